#ifndef OB_LSP_STDIO_H
#define OB_LSP_STDIO_H

namespace Ob
{
namespace Lsp
{
    // Serves the protocol on standard input and output until the client exits or goes away;
    // returns the exit status. Needs a running application object's event loop to be startable.
    int serveStdio();
}
}

#endif
