/*
 * Keeps the log quiet, sets up Qt without a screen, and cuts one fuzz input into several source
 * files for the targets.
 */
#include "fuzz/FuzzSupport.h"
#include <QGuiApplication>
#include <cstdio>

namespace Fuzz
{

namespace
{
    void quiet(QtMsgType type, const QMessageLogContext&, const QString& msg)
    {
        // a failed check must still say what failed
        if (type == QtCriticalMsg && msg.startsWith("fuzz check failed"))
            fprintf(stderr, "%s\n", qPrintable(msg));
    }
}

void silenceMessages()
{
    qInstallMessageHandler(quiet);
}

void makeGuiApplication()
{
    // QGuiApplication keeps references to argc and argv, so both must live as long as it does.
    static int argc = 1;
    static char name[] = "tarnwick-fuzz";
    static char* argv[] = { name, nullptr };
    qputenv("QT_QPA_PLATFORM", "minimal");
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    Q_UNUSED(app);
}

QList<QByteArray> splitFiles(const QByteArray& input)
{
    static const QByteArray separator = "\n=====\n";
    QList<QByteArray> files;
    int from = 0;
    for (int at; files.size() < 3 && (at = input.indexOf(separator, from)) >= 0; from = at + separator.size())
        files.append(input.mid(from, at - from));
    // What follows the last cut is appended even when empty, so the list has at least one element.
    files.append(input.mid(from));
    return files;
}

}
