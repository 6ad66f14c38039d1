#ifndef OB_CLI_H
#define OB_CLI_H

#include <QStringList>

namespace Ob
{
    class CodeModel;

    // The headless front end: the window's source collection, model, tree and translator
    // driven from the command line.
    namespace Cli
    {
        enum ExitStatus { Ok = 0, Failed = 1, Usage = 2 };

        int run(const QStringList& args);

        // What the commands share.
        void writeOut(const QByteArray& bytes);
        void writeErr(const QByteArray& bytes);
        int usageError(const QString& line);
        // Log lines are the result of check and translate, a side channel of the others.
        void logToStdout(bool on);
        // Loads PATHs as the window does. False (with status the usage error) when they hold
        // no source; else status tells whether the load recorded an error.
        bool load(CodeModel& model, const QStringList& paths, int& status);

        int check(const QStringList& args);
        int tokens(const QStringList& args);
        int tree(const QStringList& args);
        int outline(const QStringList& args);
        int uses(const QStringList& args);
        int translate(const QStringList& args);
    }
}

#endif
