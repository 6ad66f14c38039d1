#include "HostileGrowth.h"
#include "HostileInputs.h"
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
    // A run that takes longer is stopped and shown as a hang.
    const double LimitSeconds = 600;

    struct Measure
    {
        double seconds = 0;
        long peakKb = 0;
        int status = -1;
        bool stopped = false;
    };

    // The command in a process of its own, its output thrown away, so that its peak memory
    // is its own.
    Measure run(const QString& program, const QStringList& args)
    {
        std::vector<QByteArray> bytes{ QFile::encodeName(program) };
        for (const QString& a : args)
            bytes.push_back(QFile::encodeName(a));
        std::vector<char*> argv;
        for (QByteArray& b : bytes)
            argv.push_back(b.data());
        argv.push_back(nullptr);
        Measure m;
        QElapsedTimer timer;
        timer.start();
        // fork, not posix_spawn: a child that shares the parent's memory until it runs the
        // program inherits the parent's peak, and the large inputs made before would show as
        // the peak of every later run
        const pid_t pid = fork();
        if (pid == 0)
        {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (pid > 0)
        {
            int status = 0;
            struct rusage usage;
            while (wait4(pid, &status, WNOHANG, &usage) == 0)
            {
                if (timer.elapsed() > LimitSeconds * 1000 && !m.stopped)
                {
                    kill(pid, SIGKILL);
                    m.stopped = true;
                }
                usleep(2000);
            }
            m.seconds = double(timer.nsecsElapsed()) / 1e9;
            m.peakKb = usage.ru_maxrss;
            m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return m;
    }

    Measure measure(const QString& cli, const Hostile::Input& in, const QString& command, int n)
    {
        QTemporaryDir dir;
        const QString path = in.make(dir.path(), n);
        QStringList args{ command };
        if (command == "translate")
            args << "--out" << dir.filePath("out");
        return run(cli, args << path);
    }
}

int hostileGrowth(const QStringList& args)
{
    if (args.isEmpty())
    {
        std::fprintf(stderr, "usage: tarnwick-bench hostile TARNWICK_CLI [INPUT...]\n");
        return 2;
    }
    const QString cli = args.first();
    std::printf("%-36s %-9s %9s %8s %8s %9s %8s %8s %6s %6s\n", "input", "command", "n", "seconds", "peak MB",
                "10n", "seconds", "peak MB", "time", "memory");
    for (const Hostile::Input& in : Hostile::inputs())
    {
        if (args.size() > 1 && !args.mid(1).contains(in.name))
            continue;
        for (const QString command : { "check", "translate" })
        {
            const int n = qMax(1, in.size / 10);
            const Measure large = measure(cli, in, command, in.size);
            if (!in.scalable)
            {
                std::printf("%-36s %-9s %9s %8s %8s %9d %8.3f %8.1f%s\n", qPrintable(in.name), qPrintable(command),
                            "", "", "", in.size, large.seconds, large.peakKb / 1024.0,
                            large.stopped ? "  (stopped: a hang)" : "");
                continue;
            }
            const Measure small = measure(cli, in, command, n);
            std::printf("%-36s %-9s %9d %8.3f %8.1f %9d %8.3f %8.1f %6.1f %6.1f%s\n", qPrintable(in.name),
                        qPrintable(command), n, small.seconds, small.peakKb / 1024.0, in.size, large.seconds,
                        large.peakKb / 1024.0, large.seconds / qMax(small.seconds, 1e-3),
                        double(large.peakKb) / qMax(small.peakKb, 1L),
                        small.stopped || large.stopped ? "  (stopped: a hang)"
                        : small.status < 0 || large.status < 0 ? "  (did not exit normally)" : "");
            std::fflush(stdout);
        }
    }
    return 0;
}
