#ifndef OB_COMMANDLINE_H
#define OB_COMMANDLINE_H

#include <QStringList>

namespace Ob
{
    // What the arguments of tarnwick ask for: each a directory, or a file standing for its
    // directory. An argument beginning with '-' makes the whole command line invalid.
    struct CommandLine
    {
        QString invalidOption; // the first such argument; nothing else is filled then
        QStringList files;     // the sources of all paths, in argument order
        QStringList missing;   // paths that do not exist; they contribute nothing
    };

    CommandLine readCommandLine(const QStringList& args);
}

#endif
