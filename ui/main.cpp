/*
 * Starts the program: it looks for a display, creates the application, reads the command line,
 * loads the files into the window and runs the event loop. The display hint has two ways out:
 * before the application is created when no display is named, and through the message handler when
 * creating it fails fatally. The arguments are read only after that, when the framework has taken
 * out its own options.
 */
#include "ui/CommandLine.h"
#include "ui/Identity.h"
#include "ui/Tarnwick.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyleFactory>
#include <QtDebug>
#include <cstdio>

namespace
{
    const char* const s_displayHint =
        "tarnwick: there is no display to open the window on.\n"
        "On a machine without a desktop, start it under a virtual display, for example:\n"
        "    xvfb-run -a tarnwick DIR\n";

    // Tells only whether a display is named, not whether it can be reached.
    bool mayHaveDisplay(int argc, char* argv[])
    {
        if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
            || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return true;
        for (int i = 1; i < argc; i++)
            if (qstrcmp(argv[i], "-platform") == 0)
                return true;
        return false;
    }

    QtMessageHandler s_standard = nullptr;

    // The framework ends the process when the display it was given cannot be reached; its own
    // words do not say how to get one.
    void startUpHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        s_standard(type, context, text);
        if (type == QtFatalMsg)
            std::fputs(s_displayHint, stderr);
    }
}

int main(int argc, char* argv[])
{
    if (!mayHaveDisplay(argc, argv))
    {
        std::fputs(s_displayHint, stderr);
        return 1;
    }
    s_standard = qInstallMessageHandler(startUpHandler);
    QApplication app(argc, argv);
    // A fatal message after this point has another cause, so the display hint must not follow it.
    qInstallMessageHandler(s_standard);
    Ob::setApplicationIdentity();
    QApplication::setStyle(QStyleFactory::create("Fusion"));

    const Ob::CommandLine line = Ob::readCommandLine(app.arguments().mid(1));
    if (!line.invalidOption.isEmpty())
    {
        qCritical().noquote() << "error: invalid command line option" << line.invalidOption;
        return -1;
    }
    // absolutePath drops the last name: for /src/lib/A.Mod the current directory becomes /src/lib.
    if (!line.files.isEmpty())
        QDir::setCurrent(QFileInfo(line.files.first()).absolutePath());
    Ob::Tarnwick window;
    if (!line.files.isEmpty())
        window.loadFiles(line.files);
    // A missing path does not stop the start; the window still opens.
    for (const QString& path : line.missing)
        qWarning().noquote() << "path does not exist:" << path;
    window.showFullScreenSize();
    return app.exec();
}
