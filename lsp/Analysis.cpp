/*
 * Analyses sources on one worker thread. A request waits in a single place until work takes it,
 * build turns it into a Snapshot, and deliver hands that out through finished in the thread of the
 * Analysis object. Receivers give snapshots back through release, and the worker deletes them.
 * d_mutex guards the fields both sides use, but is not held while building or deleting.
 */
#include "lsp/Analysis.h"
#include "model/SourceFiles.h"
#include "ui/SourceLoad.h"
#include <QFile>
#include <QThread>

namespace Ob
{
namespace Lsp
{

namespace
{
    // The open documents are sources too, wherever they lie.
    QStringList filesOf(const Job& job)
    {
        QStringList open = job.documents.keys();
        open.sort();
        QStringList files = collectFromPaths(job.roots.isEmpty() ? open : job.roots);
        for (const QString& path : open)
            if (!files.contains(path))
                files.append(path);
        return files;
    }

    // A file that cannot be read, or is no regular file, is left to the model, which reports it.
    void readTexts(const QStringList& files, const Job& job, Snapshot& s)
    {
        for (const QString& path : files)
        {
            // An open document's text takes precedence over the file on disk, and only open
            // documents get a version.
            const auto doc = job.documents.constFind(path);
            if (doc != job.documents.constEnd())
            {
                s.texts.insert(path, doc->text);
                s.versions.insert(path, doc->version);
                continue;
            }
            QFile f;
            QString problem;
            if (openSourceFile(f, path, problem) == SourceOpen::Opened)
                s.texts.insert(path, SourceText::fromDisk(f.readAll()));
        }
    }
}

Analysis::Analysis(QObject* parent) : QObject(parent)
{
    d_thread = QThread::create([this] { work(); });
    d_thread->start();
}

// Waits for a running build to finish. Once the thread has ended, the remaining snapshots can be
// deleted without the lock.
Analysis::~Analysis()
{
    {
        QMutexLocker lock(&d_mutex);
        d_stop = true;
        d_wake.wakeAll();
    }
    d_thread->wait();
    delete d_thread;
    delete d_built;
    qDeleteAll(d_released);
}

void Analysis::request(const Job& job)
{
    QMutexLocker lock(&d_mutex);
    // Replaces a job still waiting, so only the latest is built; a running build is not
    // interrupted.
    d_next = job;
    d_hasNext = true;
    d_wake.wakeAll();
}

void Analysis::release(Snapshot* snapshot)
{
    if (snapshot == nullptr)
        return;
    QMutexLocker lock(&d_mutex);
    d_released.append(snapshot);
    d_wake.wakeAll();
}

void Analysis::work()
{
    QMutexLocker lock(&d_mutex);
    while (!d_stop)
    {
        // Released snapshots go first, so their memory is freed before the next build.
        if (!d_released.isEmpty())
        {
            const QList<Snapshot*> old = d_released;
            d_released.clear();
            lock.unlock();
            qDeleteAll(old);
            lock.relock();
        }
        else if (d_hasNext)
        {
            const Job job = d_next;
            // Cleared before unlocking: a request made during the build sets it again and is not
            // lost.
            d_hasNext = false;
            d_next = Job();
            lock.unlock();
            Snapshot* s = build(job);
            lock.relock();
            if (d_built) // never delivered, and older than this one
                d_released.append(d_built);
            d_built = s;
            QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
        }
        else
            d_wake.wait(&d_mutex);
    }
}

// Two builds may finish before the first queued call runs; that call then takes the newer snapshot
// and the second finds null.
void Analysis::deliver()
{
    Snapshot* s;
    {
        QMutexLocker lock(&d_mutex);
        s = d_built;
        d_built = nullptr;
    }
    // Emitted without the lock, so a slot may call request or release directly.
    if (s)
        emit finished(s);
}

Snapshot* Analysis::build(const Job& job)
{
    Snapshot* s = new Snapshot();
    const QStringList files = filesOf(job);
    readTexts(files, job, *s);
    QHash<QString, QByteArray> bytes;
    for (auto t = s->texts.begin(); t != s->texts.end(); ++t)
        bytes.insert(t.key(), t->bytes());
    CodeModel& m = s->model;
    m.setSourceTexts(bytes);
    m.getErrs()->setKeepDiagnostics(true);
    SourceLoad().run(m, files);
    for (const Errors::Diagnostic& d : m.getErrs()->diagnostics())
        s->diagnostics[d.file].append(d);
    return s;
}

}
}
