#ifndef OB_LSP_ANALYSIS_H
#define OB_LSP_ANALYSIS_H

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QWaitCondition>
#include "lexer/Errors.h"
#include "lsp/Positions.h"
#include "model/CodeModel.h"

class QThread;

namespace Ob
{
namespace Lsp
{
    // An open document: the editor's text and the version the editor gave it.
    struct Document
    {
        SourceText text;
        int version = 0;
    };

    // What to analyse: the workspace folders (a file stands for its directory, as on the
    // command line) and the open documents, which are read in place of their files.
    struct Job
    {
        QStringList roots;
        QHash<QString, Document> documents;
    };

    // One complete analysis: the model and what it was made from.
    struct Snapshot
    {
        CodeModel model;
        QHash<QString, SourceText> texts;   // every loaded file's bytes, by path
        QHash<QString, int> versions;       // of the open documents analysed
        QHash<QString, QList<Errors::Diagnostic>> diagnostics; // by path; files without any are absent
    };

    // Builds snapshots on a thread of its own, one at a time. The scanner's intern table and the
    // pool of syntax tree nodes serve one thread, so that thread is the only one that makes or
    // frees a model; the owner's thread only reads the snapshots it holds and hands each back
    // with release. A request made while a build runs waits for it; a newer one replaces it.
    class Analysis : public QObject
    {
        Q_OBJECT
    public:
        explicit Analysis(QObject* parent = nullptr);
        ~Analysis() override; // waits for a build that runs; frees every snapshot not held

        void request(const Job& job);
        void release(Snapshot* snapshot);

    signals:
        // On the owner's thread; the receiver holds the snapshot until it releases it.
        void finished(Ob::Lsp::Snapshot* snapshot);

    private:
        void work();
        void deliver();
        static Snapshot* build(const Job& job);

        QThread* d_thread;
        QMutex d_mutex; // guards what follows
        QWaitCondition d_wake;
        Job d_next;
        bool d_hasNext = false;
        Snapshot* d_built = nullptr;  // made, not yet delivered
        QList<Snapshot*> d_released;
        bool d_stop = false;
    };
}
}

#endif
