#include "cli/Cli.h"

namespace Ob
{
namespace Cli
{

int outline(const QStringList&)
{
    return usageError("outline is not there yet");
}

int uses(const QStringList&)
{
    return usageError("uses is not there yet");
}

}
}
