#ifndef OB_LOGLINE_H
#define OB_LOGLINE_H

#include <QString>

namespace Ob
{
    // A message of the process as the Message Log shows it: "INF: ", "WRN: " or "ERR: " and the
    // text unchanged. Info messages are not shown: the result is a null string.
    QString logLine(QtMsgType type, const QString& text);
}

#endif
