/*
 * Shows how run time and peak memory grow when a hostile input gets ten times larger. For each
 * chosen input and each command it makes the input afresh, runs the given program on it as a child
 * process, and prints a row with both runs and their ratios. An input that is not scalable runs at
 * its full size alone and gets no ratio.
 */
#include "HostileGrowth.h"
#include "HostileInputs.h"
#include "ChildRun.h"
#include <QTemporaryDir>
#include <cstdio>

namespace
{
    // A run that takes longer is stopped and shown as a hang.
    const double LimitSeconds = 600;

    // The temporary directory, with the input and the output of translate, goes away on return; by
    // then the child has ended, as runChild waits for it.
    ChildRun measure(const QString& cli, const Hostile::Input& in, const QString& command, int n)
    {
        QTemporaryDir dir;
        const QString path = in.make(dir.path(), n);
        QStringList args{ command };
        if (command == "translate")
            args << "--out" << dir.filePath("out");
        return runChild(QStringList{ cli } << args << path, LimitSeconds);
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
            const ChildRun large = measure(cli, in, command, in.size);
            if (!in.scalable)
            {
                std::printf("%-36s %-9s %9s %8s %8s %9d %8.3f %8.1f%s\n", qPrintable(in.name), qPrintable(command),
                            "", "", "", in.size, large.seconds, large.peakKb / 1024.0,
                            large.stopped ? "  (stopped: a hang)" : "");
                continue;
            }
            const ChildRun small = measure(cli, in, command, n);
            // With ten times the input, a ratio near 10 means linear growth and near 100
            // quadratic: 0.2 s against 2.0 s prints 10.0. The floors of 1 ms and 1 KB keep the
            // divisors above zero.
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
