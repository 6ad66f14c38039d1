#ifndef OB_SOURCEFILES_H
#define OB_SOURCEFILES_H

#include <QStringList>

class QDir;
class QFile;

namespace Ob
{
    // The absolute paths of the Oberon sources (*.Mod, *.mod, *.obn) below dir, depth first:
    // every subdirectory's sources, in name order, before the directory's own files. Entries
    // that are not regular files (pipes, devices) are listed too, so that the reader can say
    // why it skips them. A directory reached twice through symbolic links is listed once.
    QStringList collectFiles(const QDir& dir);

    // What a command line names: each directory collected, a file standing for its directory.
    // A path that does not exist contributes nothing (never its parent directory) and is
    // appended to missing.
    QStringList collectFromPaths(const QStringList& paths, QStringList* missing = nullptr);

    // Opens path for reading only when it is a regular file, so that a pipe or a device never
    // blocks or feeds the reader forever. Else the reason is in problem. The file is opened
    // on its descriptor, so its fileName() is empty.
    enum class SourceOpen { Opened, NotRegular, Failed };
    SourceOpen openSourceFile(QFile& file, const QString& path, QString& problem);
}

#endif
