/*
 * Lets callers queue files and ask for results by number while one worker thread writes them in
 * order. d_written is both the index of the next file to finish and the count of finished ones, so
 * a file is done once its number is below it. One condition variable wakes the worker and the
 * waiting callers alike.
 */
#include "cppgen/FileQueue.h"
#include <QFile>

namespace Ob
{

// d_thread is declared last, so the other members exist before run() uses them.
FileQueue::FileQueue() : d_thread(&FileQueue::run, this)
{
}

FileQueue::~FileQueue()
{
    {
        std::lock_guard<std::mutex> guard(d_lock);
        d_closing = true;
    }
    d_changed.notify_all();
    d_thread.join();
}

int FileQueue::add(const QString& path, const QByteArray& bytes, bool afterPrevious)
{
    int number;
    {
        std::lock_guard<std::mutex> guard(d_lock);
        number = int(d_files.size());
        d_files.push_back(File{ path, bytes, afterPrevious, Result() });
    }
    d_changed.notify_all();
    return number;
}

bool FileQueue::isDone(int file) const
{
    std::lock_guard<std::mutex> guard(d_lock);
    return file < d_written;
}

FileQueue::Result FileQueue::wait(int file)
{
    std::unique_lock<std::mutex> guard(d_lock);
    d_changed.wait(guard, [&] { return file < d_written; });
    return d_files[size_t(file)].result;
}

// The texts are dropped once written; the results stay for wait().
void FileQueue::run()
{
    std::unique_lock<std::mutex> guard(d_lock);
    for (;;)
    {
        d_changed.wait(guard, [&] { return d_closing || d_written < int(d_files.size()); });
        // Closing ends the loop only once the queue is empty.
        if (d_written == int(d_files.size()))
            return;
        // Adding to the end of a deque leaves references valid, so this one survives the unlocked
        // write.
        File& file = d_files[size_t(d_written)];
        // Skipped is not Written either, so one failure passes down a whole run of dependent
        // files.
        const bool skip = file.afterPrevious && d_written > 0 && d_files[size_t(d_written) - 1].result.outcome != Written;
        guard.unlock();
        Result result;
        result.outcome = Skipped;
        if (!skip)
            result = write(file);
        result.path = file.path;
        guard.lock();
        file.result = result;
        file.bytes.clear();
        d_written++;
        d_changed.notify_all();
    }
}

// A write that fails (a full disk) may show only when the file is closed.
FileQueue::Result FileQueue::write(const File& file)
{
    Result result;
    QFile to(file.path);
    if (!to.open(QIODevice::WriteOnly))
    {
        result.outcome = NotOpened;
        return result;
    }
    const bool written = to.write(file.bytes) == file.bytes.size();
    to.close();
    if (written && to.error() == QFileDevice::NoError)
        result.outcome = Written;
    else
    {
        result.outcome = NotWritten;
        result.error = to.errorString();
    }
    return result;
}

}
