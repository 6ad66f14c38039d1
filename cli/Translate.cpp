#include "cli/Cli.h"

namespace Ob
{
namespace Cli
{

int translate(const QStringList&)
{
    return usageError("translate is not there yet");
}

}
}
