#ifndef OB_TESTUTIL_H
#define OB_TESTUTIL_H

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtDebug>

namespace Test
{
    // The corpus of sources written by others lives beside the project, never inside it.
    inline QString corpusDir()
    {
        return QDir(TARNWICK_SOURCE_DIR "/../shared/corpus").absolutePath();
    }

    inline bool haveCorpus()
    {
        return QDir(corpusDir()).exists();
    }

    inline QString examplesDir()
    {
        return QDir(TARNWICK_SOURCE_DIR "/examples").absolutePath();
    }

    inline bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        return f.write(bytes) == bytes.size();
    }

    inline QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    struct Run
    {
        int status = -1; // -1 when the process did not exit normally or did not end in time
        bool timedOut = false;
        QByteArray out, err;
    };

    // Runs the built tarnwick-cli to its end, or kills it after limitMs: a hang guard only.
    inline Run cli(const QStringList& args, const QString& workDir = QString(), int limitMs = 120000)
    {
        QProcess p;
        if (!workDir.isEmpty())
            p.setWorkingDirectory(workDir);
        p.start(TARNWICK_CLI, args);
        Run r;
        if (!p.waitForFinished(limitMs))
        {
            r.timedOut = p.state() != QProcess::NotRunning;
            p.kill();
            p.waitForFinished();
        }
        if (!r.timedOut && p.exitStatus() == QProcess::NormalExit)
            r.status = p.exitCode();
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    // Collects what reaches the message logging while it lives, one line per message.
    class MessageCapture
    {
    public:
        MessageCapture() { s_current = this; d_previous = qInstallMessageHandler(handler); }
        ~MessageCapture() { qInstallMessageHandler(d_previous); s_current = nullptr; }
        QStringList lines;
    private:
        static void handler(QtMsgType type, const QMessageLogContext&, const QString& msg)
        {
            static const char* const prefix[] = { "D ", "W ", "C ", "F ", "I " };
            if (s_current)
                s_current->lines.append(QString(prefix[type]) + msg);
        }
        QtMessageHandler d_previous;
        static inline MessageCapture* s_current = nullptr;
    };
}

#endif
