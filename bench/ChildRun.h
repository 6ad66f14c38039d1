#ifndef BENCH_CHILDRUN_H
#define BENCH_CHILDRUN_H

#include <QStringList>

// A whole run of another program in a process of its own, its output thrown away: its wall
// time from start to end and the peak memory of that process alone.
struct ChildRun
{
    double seconds = 0;
    long peakKb = 0;
    int status = -1;      // the exit status; -1 when it did not exit normally; 127 when it could not start
    bool started = false;
    bool stopped = false; // killed at the time limit
};

// PROGRAM_AND_ARGS[0] is looked up in PATH unless it holds a slash. A run longer than
// LIMIT_SECONDS (when above 0) is killed and reported as stopped.
ChildRun runChild(const QStringList& programAndArgs, double limitSeconds = 0);

#endif
