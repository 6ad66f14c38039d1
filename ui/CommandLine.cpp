/*
 * Looks for an argument beginning with '-' in a full first pass, and collects sources only when
 * there is none.
 */
#include "ui/CommandLine.h"
#include "model/SourceFiles.h"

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
    res.files = collectFromPaths(args, &res.missing);
    return res;
}

}
