#ifndef OB_SOURCELOAD_H
#define OB_SOURCELOAD_H

#include <QStringList>
#include <functional>

namespace Ob
{
    class CodeModel;

    // How every front end loads sources into a code model: the window, tarnwick-cli, the tests,
    // the benchmark and the fuzz target. Parsing destroys the old model first, so whatever points
    // into it (tree rows, use lists, history) must be dropped in beforeParse, not after.
    struct SourceLoad
    {
        bool synthesize = true; // stubs for what missing modules must hold
        bool trackIds = true;   // the cross-reference index
        std::function<void()> beforeParse;

        // True when the load recorded no error.
        bool run(CodeModel& model, const QStringList& files) const;
    };

    // Debug messages carry the progress lines of every stage; a logging rule of the system
    // that silences them must not empty the Message Log.
    void enableProgressMessages();

    // The innermost directory holding every file; empty for no files.
    QString commonDirectory(const QStringList& files);
}

#endif
