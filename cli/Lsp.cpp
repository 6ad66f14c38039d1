#include "cli/Cli.h"
#include "lsp/Stdio.h"

namespace Ob
{
namespace Cli
{

// Editors' generic clients often add --stdio, the only transport there is.
int lsp(const Args& args)
{
    if (!args.operands.isEmpty())
        return usageError("lsp takes no PATH; the client names the workspace");
    return Lsp::serveStdio();
}

}
}
