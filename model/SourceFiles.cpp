#include "model/SourceFiles.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ob
{

namespace
{
    // visited holds the canonical paths of the directories collected so far, so that symbolic
    // links, whether they loop or fan out, never make the walk revisit a directory.
    void collect(const QDir& dir, QSet<QString>& visited, QStringList& out)
    {
        const QString canonical = dir.canonicalPath();
        if (canonical.isEmpty() || visited.contains(canonical))
            return;
        visited.insert(canonical);
        const QStringList subDirs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& sub : subDirs)
            collect(QDir(dir.absoluteFilePath(sub)), visited, out);
        const QStringList files = dir.entryList(QStringList() << "*.Mod" << "*.mod" << "*.obn",
                                                QDir::Files | QDir::System, QDir::Name);
        for (const QString& f : files)
            out.append(dir.absoluteFilePath(f));
    }
}

QStringList collectFiles(const QDir& dir)
{
    QSet<QString> visited;
    QStringList out;
    collect(QDir(dir.absolutePath()), visited, out);
    return out;
}

QStringList collectFromPaths(const QStringList& paths, QStringList* missing)
{
    QStringList files;
    for (const QString& p : paths)
    {
        const QFileInfo info(p);
        if (!info.exists())
        {
            if (missing)
                missing->append(p);
            continue;
        }
        files += collectFiles(info.isDir() ? QDir(info.absoluteFilePath()) : info.absoluteDir());
    }
    return files;
}

// Opened without blocking and checked on the open descriptor, so that a pipe put in the
// file's place after a check by name cannot block the open either.
SourceOpen openSourceFile(QFile& file, const QString& path, QString& problem)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        problem = QString::fromLocal8Bit(std::strerror(errno));
        return SourceOpen::Failed;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0)
        st.st_mode = 0;
    if (!S_ISREG(st.st_mode))
    {
        ::close(fd);
        problem = "not a regular file";
        return SourceOpen::NotRegular;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
    {
        ::close(fd);
        problem = file.errorString();
        return SourceOpen::Failed;
    }
    return SourceOpen::Opened;
}

}
