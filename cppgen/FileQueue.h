#ifndef OB_FILEQUEUE_H
#define OB_FILEQUEUE_H

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Ob
{
    // Writes files on a thread of its own, in the order they are queued, so that making the
    // next text need not wait for the disk, where creating a file costs more than making it.
    // A file queued after the one it goes with is left unwritten when that one failed.
    class FileQueue
    {
    public:
        enum Outcome { Pending, Written, NotOpened, NotWritten, Skipped };
        struct Result
        {
            Outcome outcome = Pending;
            QString path;
            QString error; // why a file could not be written
        };

        FileQueue();
        // Writes every file queued before it returns.
        ~FileQueue();
        FileQueue(const FileQueue&) = delete;
        FileQueue& operator=(const FileQueue&) = delete;

        // The number of the file, counted from 0.
        int add(const QString& path, const QByteArray& bytes, bool afterPrevious);
        bool isDone(int file) const;
        Result wait(int file);

    private:
        struct File
        {
            QString path;
            QByteArray bytes;
            bool afterPrevious;
            Result result;
        };
        void run();
        static Result write(const File& file);

        mutable std::mutex d_lock;
        std::condition_variable d_changed;
        std::deque<File> d_files;
        int d_written = 0; // files done, from the first
        bool d_closing = false;
        std::thread d_thread;
    };
}

#endif
