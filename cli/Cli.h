#ifndef OB_CLI_H
#define OB_CLI_H

#include <QHash>
#include <QSet>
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

        // A command's arguments with its options taken out.
        struct Args
        {
            QStringList operands;
            QHash<QString, QString> values; // options that take a value, by name ("--out")
            QSet<QString> flags;            // options that take none
        };

        // What the commands share.
        void writeOut(const QByteArray& bytes);
        void writeErr(const QByteArray& bytes);
        int usageError(const QString& line);
        // Log lines are the result of check and translate, a side channel of the others.
        void logToStdout(bool on);
        // Loads PATHs as the window does. Null (with status the usage error) when they hold no
        // source; else status tells whether the load recorded an error. The model lives until
        // the process ends, which gives its memory back at once: freeing millions of tree nodes
        // and names one by one would take seconds.
        CodeModel* load(const QStringList& paths, int& status);

        int check(const Args& args);
        int tokens(const Args& args);
        int tree(const Args& args);
        int outline(const Args& args);
        int uses(const Args& args);
        int translate(const Args& args);
        int lsp(const Args& args);
    }
}

#endif
