#ifndef OB_HOSTILEGROWTH_H
#define OB_HOSTILEGROWTH_H

#include <QStringList>

// tarnwick-bench hostile TARNWICK_CLI [INPUT...]: how the time and the peak memory of
// tarnwick-cli grow with the size of each scalable hostile input.
int hostileGrowth(const QStringList& args);

#endif
