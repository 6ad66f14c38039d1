/*
 * Turns a Qt message type into a prefix, with fatal messages marked like critical ones.
 */
#include "ui/LogLine.h"

QString Ob::logLine(QtMsgType type, const QString& text)
{
    switch (type)
    {
    case QtDebugMsg:
        return "INF: " + text;
    case QtWarningMsg:
        return "WRN: " + text;
    case QtCriticalMsg:
    case QtFatalMsg:
        return "ERR: " + text;
    default:
        return QString();
    }
}
