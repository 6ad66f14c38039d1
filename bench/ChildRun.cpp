#include "ChildRun.h"
#include <QElapsedTimer>
#include <QFile>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

ChildRun runChild(const QStringList& programAndArgs, double limitSeconds)
{
    std::vector<QByteArray> bytes;
    for (const QString& a : programAndArgs)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    ChildRun run;
    if (bytes.empty())
        return run;
    QElapsedTimer timer;
    timer.start();
    // fork, not posix_spawn: a child that shares the parent's memory until it runs the program
    // inherits the parent's peak, and the large inputs a benchmark made before would show as
    // the peak of every later run
    const pid_t pid = fork();
    if (pid < 0)
        return run;
    if (pid == 0)
    {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    run.started = true;
    int status = 0;
    struct rusage usage;
    if (limitSeconds <= 0)
        wait4(pid, &status, 0, &usage);
    else
        while (wait4(pid, &status, WNOHANG, &usage) == 0)
        {
            if (timer.elapsed() > limitSeconds * 1000 && !run.stopped)
            {
                kill(pid, SIGKILL);
                run.stopped = true;
            }
            usleep(2000);
        }
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.peakKb = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
