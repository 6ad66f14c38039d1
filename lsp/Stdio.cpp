/*
 * Joins a Server to standard input and output through the event loop: bytes read go to the server,
 * its frames go out, and its exit status becomes the loop's.
 */
#include "lsp/Stdio.h"
#include "lsp/Server.h"
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace Ob
{
namespace Lsp
{

namespace
{
    void write(const QByteArray& frame)
    {
        std::fwrite(frame.constData(), 1, size_t(frame.size()), stdout);
        // A piped stdout is buffered, so an unflushed frame could leave the client waiting.
        std::fflush(stdout);
    }
}

int serveStdio()
{
    // A client that went away closes our input too; that ends the server, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    Server server;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&server, &Server::send, write);
    QObject::connect(&server, &Server::exited, [&input](int status) {
        input.setEnabled(false);
        QCoreApplication::exit(status);
    });
    QObject::connect(&input, &QSocketNotifier::activated, [&server, &input] {
        char buffer[64 * 1024];
        ssize_t n;
        // A signal can interrupt the read before any byte arrives, which is not end of input.
        do
            n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        while (n < 0 && errno == EINTR);
        if (n > 0)
            server.receive(QByteArray(buffer, int(n)));
        else
        {
            // At end of input the descriptor stays readable, so an enabled notifier would fire
            // again and again.
            input.setEnabled(false);
            server.endOfInput();
        }
    });
    return QCoreApplication::exec();
}

}
}
