#ifndef OB_WINDOWFIXTURE_H
#define OB_WINDOWFIXTURE_H

#include "ui/Dialogs.h"
#include "ui/Identity.h"
#include "ui/Tarnwick.h"
#include "TestUtil.h"
#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

namespace Test
{
    // Answers the window's questions in place of a person and notes what was asked.
    class Answers : public Ob::Dialogs
    {
    public:
        QString directory(QWidget*, const QString& caption, const QString& start) override
        {
            asked << caption + " @ " + start;
            return dir;
        }

        QString dir;
        QStringList asked;
    };

    // The messages of the Message Log, one entry per message.
    inline QStringList messages(const Ob::Tarnwick& w)
    {
        QStringList res;
        const QPlainTextEdit* log = w.findChild<QPlainTextEdit*>("log");
        for (QTextBlock b = log->document()->begin(); b.isValid(); b = b.next())
            res << b.text();
        if (res == QStringList(QString()))
            res.clear();
        return res;
    }

    template<class T> T* part(const Ob::Tarnwick& w, const char* name)
    {
        T* p = w.findChild<T*>(name);
        if (p == nullptr)
            qWarning("the window has no %s", name);
        return p;
    }
}

// The tests run as on a system whose logging rules silence debug output, and with settings
// of their own, so that a developer's settings neither leak in nor get overwritten.
#define TARNWICK_WINDOW_TEST_MAIN(TestClass)                                                   \
    int main(int argc, char* argv[])                                                           \
    {                                                                                          \
        QTemporaryDir config;                                                                  \
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());                               \
        Test::writeFile(config.filePath("QtProject/qtlogging.ini"), "[Rules]\n*.debug=false\n"); \
        QApplication app(argc, argv);                                                          \
        Ob::setApplicationIdentity();                                                          \
        TestClass tc;                                                                          \
        return QTest::qExec(&tc, argc, argv);                                                  \
    }

#endif
