#include "model/SourceFiles.h"
#include <QDir>
#include <QFileInfo>

namespace Ob
{

namespace
{
    // ancestors holds the canonical paths of the directories being collected, so that a
    // symbolic link back into one of them ends the descent instead of running forever.
    void collect(const QDir& dir, QStringList& ancestors, QStringList& out)
    {
        const QString canonical = dir.canonicalPath();
        if (canonical.isEmpty() || ancestors.contains(canonical))
            return;
        ancestors.append(canonical);
        const QStringList subDirs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& sub : subDirs)
            collect(QDir(dir.absoluteFilePath(sub)), ancestors, out);
        const QStringList files = dir.entryList(QStringList() << "*.Mod" << "*.mod", QDir::Files, QDir::Name);
        for (const QString& f : files)
            out.append(dir.absoluteFilePath(f));
        ancestors.removeLast();
    }
}

QStringList collectFiles(const QDir& dir)
{
    QStringList ancestors, out;
    collect(QDir(dir.absolutePath()), ancestors, out);
    return out;
}

QStringList collectFromPaths(const QStringList& paths)
{
    QStringList files;
    for (const QString& p : paths)
    {
        const QFileInfo info(p);
        files += collectFiles(info.isDir() ? QDir(info.absoluteFilePath()) : info.absoluteDir());
    }
    return files;
}

}
