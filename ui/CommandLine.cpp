#include "ui/CommandLine.h"
#include "model/SourceFiles.h"
#include <QFileInfo>

namespace Ob
{

CommandLine readCommandLine(const QStringList& args)
{
    CommandLine res;
    for (const QString& a : args)
        if (a.startsWith('-'))
        {
            res.invalidOption = a;
            return res;
        }
    for (const QString& a : args)
        if (!QFileInfo::exists(a))
            res.missing.append(a);
    res.files = collectFromPaths(args);
    return res;
}

}
