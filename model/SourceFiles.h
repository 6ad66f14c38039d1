#ifndef OB_SOURCEFILES_H
#define OB_SOURCEFILES_H

#include <QStringList>

class QDir;

namespace Ob
{
    // The absolute paths of the Oberon sources (*.Mod, *.mod) below dir, depth first:
    // every subdirectory's sources, in name order, before the directory's own files.
    QStringList collectFiles(const QDir& dir);

    // What a command line names: each directory collected, a file standing for its directory.
    QStringList collectFromPaths(const QStringList& paths);
}

#endif
