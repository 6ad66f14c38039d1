#ifndef OB_CLI_H
#define OB_CLI_H

#include <QStringList>

namespace Ob
{
    // The headless front end: the window's source collection, model, tree and translator
    // driven from the command line.
    namespace Cli
    {
        enum ExitStatus { Ok = 0, Failed = 1, Usage = 2 };

        int run(const QStringList& args);
    }
}

#endif
