/*
 * Tests the main window, its log, the two syntax highlighters, command line parsing and the
 * translate dialog, partly in this process and partly by starting the built program. In-process
 * window tests first put a message handler in place, then build a window on top of it, act on it,
 * and compare the log, module tree and panels as plain strings or lists. The helpers at the top
 * turn models, documents and window state into such text, so one comparison covers many details.
 * Handlers, dialog answers and the current directory are shared by the whole process or outlive a
 * window, so the order in which locals are declared matters throughout.
 */
#include "WindowFixture.h"
#include "model/SourceFiles.h"
#include "ui/CommandLine.h"
#include "ui/Highlighter.h"
#include "ui/LogLine.h"
#include "ui/LogPainter.h"
#include "ui/TranslateDialog.h"
#include "ui/Viewer.h"
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDockWidget>
#include <QLabel>
#include <QLoggingCategory>
#include <QShortcut>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <QTreeView>
#include <QTreeView>

using Ob::Tarnwick;

namespace
{
    // The complete log of a freshly built window, one entry per line. Tests compare the whole
    // list, so a changed, added or reordered welcome line has to be repeated here.
    const QStringList s_welcome = {
        "Welcome to Tarnwick v0.7 by Tarnwick Developers (tarnwick.dev)",
        "Shortcuts:",
        "CTRL+O to open the directory containing the Oberon files",
        "Double-click on the elements in the Modules or Uses lists to show in source code",
        "CTRL-click or F2 on the idents in the source to navigate to declarations",
        "CTRL+L to go to a specific line in the source code file",
        "CTRL+F to find a string in the current file",
        "CTRL+G or F3 to find another match in the current file",
        "CTRL+T to translate the Oberon files to C++",
        "ALT+LEFT to move backwards in the navigation history",
        "ALT+RIGHT to move forward in the navigation history",
        "ESC to close Message Log",
    };

    // Visits top-level rows of the first column and no children, so expected lists name roots
    // alone, in the order the model gives them.
    QStringList rowTexts(const QAbstractItemModel* mdl)
    {
        QStringList res;
        for (int row = 0; row < mdl->rowCount(); row++)
            res << mdl->index(row, 0).data().toString();
        return res;
    }

    QDockWidget* dock(const Tarnwick& w, const char* name)
    {
        return Test::part<QDockWidget>(w, name);
    }

    // Everything that shows the model: all empty after a load.
    QString shownState(const Tarnwick& w)
    {
        const Ob::History& h = w.getHistory();
        // The first call fills %1 and %2 together, and the later ones take the lowest marker left.
        // The pointer comparison is a bool, which prints as 0 or 1, so "history 0 0 0" means no
        // current entry and nothing to go back or forward to.
        return QString("view '%1' '%2' uses %3 '%4' location '%5' history %6 %7 %8")
            .arg(Test::part<Tarnwick::Viewer>(w, "view")->getPath(),
                 Test::part<Tarnwick::Viewer>(w, "view")->toPlainText())
            .arg(Test::part<QTreeView>(w, "usedByList")->model()->rowCount())
            .arg(Test::part<QLabel>(w, "usedByTitle")->text(), Test::part<QLabel>(w, "locationLabel")->text())
            .arg(h.currentEntry != nullptr).arg(h.backHistory.size()).arg(h.forwardHistory.size());
    }
    // Has to match the format string in shownState character for character, including the quotes
    // around empty texts.
    const char* const s_nothingShown = "view '' '' uses 0 '' location '' history 0 0 0";

    // Keeps what reaches the message logging, and whether a busy cursor showed meanwhile.
    struct Witness
    {
        // The pointer is set before the handler goes in and cleared after it is taken out, so the
        // handler finds a live object. There is one static pointer, hence one Witness at a time.
        // Declare it before the window: the window then chains to it and is destroyed first.
        // Messages end here, as d_previous is kept for restoring and not called.
        Witness() { s_current = this; d_previous = qInstallMessageHandler(handler); }
        ~Witness() { qInstallMessageHandler(d_previous); s_current = nullptr; }
        QStringList lines; // as the log shows them
        QList<int> cursors; // the override cursor's shape at each message, -1 for none

    private:
        static void handler(QtMsgType type, const QMessageLogContext&, const QString& msg)
        {
            if (s_current == nullptr)
                return;
            s_current->lines << Ob::logLine(type, msg);
            const QCursor* c = QApplication::overrideCursor();
            s_current->cursors << (c ? int(c->shape()) : -1);
        }
        QtMessageHandler d_previous;
        static inline Witness* s_current = nullptr;
    };

    // Each block as "format@start+length ..." and the comment depth at its end.
    QString describe(const QTextDocument& doc, const Ob::Highlighter& h)
    {
        // Indexed by Ob::Highlighter::Format, so the order must follow that enum, and FormatCount
        // must not exceed the eight names.
        static const char* const names[] = { "num", "str", "kw", "builtin", "ident", "op", "", "comment" };
        QStringList blocks;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        {
            QStringList ranges;
            for (const QTextLayout::FormatRange& r : b.layout()->formats())
            {
                // Stays "?" if a range matches none of the highlighter's formats, which makes the
                // comparison fail visibly.
                QString name = "?";
                // Counts down without a break, so the lowest matching index wins. For an
                // identifier, index 6 sets the empty name first and index 4 then replaces it with
                // "ident"; counting up would leave the name empty.
                for (int f = Ob::Highlighter::FormatCount - 1; f >= 0; f--)
                    if (r.format == h.format(Ob::Highlighter::Format(f)))
                        name = names[f]; // the unused format looks like that of identifiers
                ranges << QString("%1@%2+%3").arg(name).arg(r.start).arg(r.length);
            }
            // The low byte of the block state is the comment depth. A block never highlighted has
            // state -1 and would print as 255.
            blocks << ranges.join(' ') + QString(" |%1").arg(b.userState() & 0xff);
        }
        return blocks.join('\n');
    }
}

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// its namesake, which then runs once per row, and init runs before each of these runs.
class TestWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void construction();
    void shortcutsWork();
    void loadFiles();
    void secondLoadWithHiddenLog();
    void open();
    void dockStateRoundTrip();
    void messageTypes_data();
    void messageTypes();
    void debugDespiteLoggingRules();
    void handlerChain();
    void messageFromWorkerThread();
    void multiLineMessage();
    void logRaisedWhenTabbed();
    void highlighter_data();
    void highlighter();
    void longLineUnformatted();
    void logPainter_data();
    void logPainter();
    void commandLine_data();
    void commandLine();
    void invalidOption_data();
    void invalidOption();
    void noDisplay();
    void missingPathNamed();
    void translateDialogRefuses();
};

void TestWindow::init()
{
    // A layout saved by an earlier test would otherwise be restored by the next window and move
    // its docks.
    QSettings().remove("DockState");
}

void TestWindow::construction()
{
    // Declared ahead of the window so that it is there while the constructor runs and is destroyed
    // after the window.
    Test::MessageCapture quiet;
    Tarnwick w;
    QCOMPARE(w.windowTitle(), QString("Tarnwick v0.7"));
    QVERIFY(w.isDockNestingEnabled());
    QCOMPARE(w.corner(Qt::TopLeftCorner), Qt::LeftDockWidgetArea);
    QCOMPARE(w.corner(Qt::BottomLeftCorner), Qt::LeftDockWidgetArea);
    QCOMPARE(w.corner(Qt::TopRightCorner), Qt::RightDockWidgetArea);
    QCOMPARE(w.corner(Qt::BottomRightCorner), Qt::RightDockWidgetArea);

    struct Panel { const char* name; const char* title; Qt::DockWidgetArea area; QDockWidget::DockWidgetFeatures features; };
    const Panel panels[] = {
        { "Modules", "Modules", Qt::LeftDockWidgetArea, QDockWidget::DockWidgetMovable },
        { "UsedBy", "Uses", Qt::RightDockWidgetArea, QDockWidget::DockWidgetMovable },
        { "Log", "Message Log", Qt::BottomDockWidgetArea, QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable },
    };
    for (const Panel& p : panels)
    {
        QDockWidget* d = dock(w, p.name);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QString(p.title));
        QCOMPARE(w.dockWidgetArea(d), p.area);
        QCOMPARE(d->features(), p.features);
        QCOMPARE(d->allowedAreas(), Qt::AllDockWidgetAreas);
    }
    QCOMPARE(Test::part<QPlainTextEdit>(w, "log")->parentWidget(), dock(w, "Log"));

    QStringList keys;
    for (const QShortcut* s : w.findChildren<QShortcut*>())
    {
        QVERIFY(!s->key().isEmpty());
        // Shortcuts owned by the window itself get no suffix; others name their parent, as in "Esc
        // on Log". A context other than the whole window adds " here only", as for Return in the
        // two lists.
        const QString owner = s->parent() == &w ? "" : " on " + s->parent()->objectName();
        const QString context = s->context() == Qt::WindowShortcut ? "" : " here only";
        keys << s->key().toString(QKeySequence::PortableText) + owner + context;
    }
    QStringList expected = { "Alt+Left", "Alt+Right", "Ctrl+Q", "Ctrl+L", "Ctrl+F", "Ctrl+G", "F3", "F2", "Ctrl+O",
                             "Ctrl+T", "Esc on Log", "Return on moduleTree here only", "Enter on moduleTree here only",
                             "Return on usedByList here only", "Enter on usedByList here only" };
    // Both sides are sorted, so the order of creation doesn't matter. Duplicates survive sorting,
    // so a key registered twice still fails the comparison.
    keys.sort();
    expected.sort();
    QCOMPARE(keys, expected);

    QCOMPARE(Test::messages(w), s_welcome);
    QCOMPARE(w.findChild<QTreeView*>("moduleTree")->model()->rowCount(), 0);
    QCOMPARE(shownState(w), QString(s_nothingShown));
}

void TestWindow::shortcutsWork()
{
    Test::MessageCapture quiet;
    // Must outlive the window, which is given a pointer to it; being declared first, it is
    // destroyed last.
    Test::Answers answers;
    Tarnwick w;
    w.setDialogs(&answers);
    w.show();
    // Qt triggers window-wide shortcuts in the active window, so the key clicks below depend on
    // the activation having happened.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QDockWidget* log = dock(w, "Log");
    QVERIFY(log->isVisible());
    // The Esc shortcut belongs to the log dock but has window context, so a key sent to the window
    // reaches it.
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!log->isVisible());
    answers.dir = Test::examplesDir();
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(answers.asked.size(), 1);
    QVERIFY(log->isVisible()); // the first message of the load shows the log again
    // Six rows from five source files: the tree also lists a module that has no file of its own in
    // the directory. loadFiles() checks the names.
    QCOMPARE(w.findChild<QTreeView*>("moduleTree")->model()->rowCount(), 6);
    QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!w.isVisible());
}

void TestWindow::loadFiles()
{
    Witness witness;
    Tarnwick w;
    const QStringList files = Ob::collectFiles(QDir(Test::examplesDir()));
    QCOMPARE(files.size(), 5);
    // Drops what arrived while the window was built, so both lists cover the load alone and stay
    // in step, one cursor for each line.
    witness.lines.clear();
    witness.cursors.clear();
    w.loadFiles(files);

    const QStringList log = Test::messages(w);
    QVERIFY(!log.isEmpty());
    QVERIFY(!log.join('\n').contains("Welcome"));
    // Pins the order of the log: with five files, entries 0 to 4 are the parsing lines in the
    // order given and entry 5 is the dependency check. value() returns an empty string past the
    // end, so a short log fails the check instead of reading out of range.
    for (int i = 0; i < files.size(); i++)
    {
        QVERIFY2(log.value(i).startsWith("INF: parsing"), qPrintable(log.value(i)));
        QVERIFY2(log.value(i).contains(files[i]), qPrintable(log.value(i)));
    }
    QCOMPARE(log.value(files.size()), QString("INF: checking dependencies..."));
    QCOMPARE(log.filter("INF: analyzing").size(), files.size());
    // A regular expression given to indexOf must match the whole entry, hence the ".*". The result
    // is the first match, so every analysis line comes after entry 5; no match gives -1 and fails
    // too.
    QVERIFY(log.indexOf(QRegularExpression("INF: analyzing.*")) > files.size());
    QCOMPARE(log, witness.lines); // every message of the load, and nothing from before

    QCOMPARE(rowTexts(w.findChild<QTreeView*>("moduleTree")->model()),
             QStringList({ "Demo", "Drawing", "Geometry", "Names", "Out", "Shapes" }));
    QCOMPARE(shownState(w), QString(s_nothingShown));
    QCOMPARE(w.windowTitle(), "Tarnwick v0.7 - " + QDir::toNativeSeparators(Test::examplesDir()));
    // Without this, an empty list would pass the next check, having no -1 in it.
    QVERIFY(!witness.cursors.isEmpty());
    QVERIFY(!witness.cursors.contains(-1)); // busy while the load ran ...
    QCOMPARE(QApplication::overrideCursor(), nullptr); // ... and no longer
}

// The log dock shown by the first progress line relayouts the window while the old model is
// already gone: nothing may still point into it (the sanitizer build watches). The handler
// below the window's lets the relayout happen at every message, as it may on a desktop.
void TestWindow::secondLoadWithHiddenLog()
{
    // Runs the event loop from inside the message handler, so pending layout and paint events are
    // delivered in the middle of a load. It is created before the window and so sits below it in
    // the handler chain.
    struct Relayout
    {
        Relayout() { d_previous = qInstallMessageHandler(handler); }
        ~Relayout() { qInstallMessageHandler(d_previous); }
        static void handler(QtMsgType, const QMessageLogContext&, const QString&) { QApplication::processEvents(); }
        QtMessageHandler d_previous;
    } relayout;
    Tarnwick w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.loadFiles(Ob::collectFiles(QDir(Test::examplesDir())));
    QTreeView* tree = w.findChild<QTreeView*>("moduleTree");
    // Opened branches give the view more state tied to the first model, which the second load
    // replaces.
    tree->expandAll();
    QDockWidget* log = dock(w, "Log");
    // Puts the log on the side where the module tree is docked, so that showing it again changes
    // the tree's geometry during the load.
    w.addDockWidget(Qt::LeftDockWidgetArea, log);
    log->hide();
    QApplication::processEvents();

    QTemporaryDir other;
    QVERIFY(Test::writeFile(other.filePath("B.Mod"), "MODULE B; VAR y: INTEGER; END B."));
    w.loadFiles(Ob::collectFiles(QDir(other.path())));
    QApplication::processEvents();
    QVERIFY(log->isVisible());
    QCOMPARE(w.dockWidgetArea(log), Qt::LeftDockWidgetArea);
    QCOMPARE(rowTexts(tree->model()), QStringList({ "B" }));
    QCOMPARE(w.windowTitle(), "Tarnwick v0.7 - " + QDir::toNativeSeparators(other.path()));
}

void TestWindow::open()
{
    Test::MessageCapture quiet;
    Test::Answers answers;
    const QString before = QDir::currentPath();
    Tarnwick w;
    w.setDialogs(&answers);

    // Calls the slot by name. The window lives in this thread, so the call is direct and has
    // finished when the next line checks its effects.
    QMetaObject::invokeMethod(&w, "onOpen"); // cancelled: nothing changes
    QCOMPARE(answers.asked, QStringList({ "Open Project Directory @ " + before }));
    QCOMPARE(QDir::currentPath(), before);
    QCOMPARE(Test::messages(w), s_welcome);

    QTemporaryDir project;
    QVERIFY(Test::writeFile(project.filePath("sub/A.Mod"), "MODULE A; END A."));
    answers.dir = project.path();
    QMetaObject::invokeMethod(&w, "onOpen");
    QCOMPARE(QDir::currentPath(), project.path()); // the chosen directory, not that of its first source
    QCOMPARE(rowTexts(w.findChild<QTreeView*>("moduleTree")->model()), QStringList({ "A" }));

    // A directory without sources still counts as a load: it clears the tree and takes the path
    // out of the title, where cancelling left everything alone.
    QTemporaryDir empty;
    answers.dir = empty.path();
    QMetaObject::invokeMethod(&w, "onOpen");
    QCOMPARE(w.findChild<QTreeView*>("moduleTree")->model()->rowCount(), 0);
    QCOMPARE(shownState(w), QString(s_nothingShown));
    QCOMPARE(w.windowTitle(), QString("Tarnwick v0.7"));
    // The current directory belongs to the process, so later tests would inherit it. It is also
    // left before the temporary directories are removed at the end of the scope.
    QDir::setCurrent(before);
}

void TestWindow::dockStateRoundTrip()
{
    // The inner scope closes and destroys the first window before the second is built, so the
    // moved dock can reach the second window only through the saved settings.
    Test::MessageCapture quiet;
    {
        Tarnwick w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.addDockWidget(Qt::LeftDockWidgetArea, dock(w, "UsedBy"));
        dock(w, "Log")->close();
        QVERIFY(w.close());
    }
    Tarnwick again;
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.dockWidgetArea(dock(again, "UsedBy")), Qt::LeftDockWidgetArea);
    QCOMPARE(again.dockWidgetArea(dock(again, "Modules")), Qt::LeftDockWidgetArea);
    QVERIFY(dock(again, "Log")->isVisible()); // the welcome text showed it again

    // A state that can't be restored leaves the default layout: the uses panel is back on the
    // right, although the window before had it on the left.
    QSettings().setValue("DockState", QByteArray("not a saved state"));
    Tarnwick third;
    QCOMPARE(third.dockWidgetArea(dock(third, "UsedBy")), Qt::RightDockWidgetArea);
}

void TestWindow::messageTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("logged");
    QTest::newRow("debug") << int(QtDebugMsg) << "INF: abc";
    QTest::newRow("warning") << int(QtWarningMsg) << "WRN: abc";
    QTest::newRow("critical") << int(QtCriticalMsg) << "ERR: abc";
    // A null string marks a type that the log leaves out. messageTypes() tests it with isNull(),
    // which tells it from an empty text.
    QTest::newRow("info") << int(QtInfoMsg) << QString();
}

void TestWindow::messageTypes()
{
    QFETCH(int, type);
    QFETCH(QString, logged);
    Test::MessageCapture capture;
    Tarnwick w;
    // The log already holds the welcome text, so the expectation is this snapshot, plus one line
    // if the type is logged.
    const QStringList before = Test::messages(w);
    capture.lines.clear();
    QMessageLogger logger;
    switch (type)
    {
    case QtDebugMsg: logger.debug("abc"); break;
    case QtWarningMsg: logger.warning("abc"); break;
    case QtCriticalMsg: logger.critical("abc"); break;
    default: logger.info("abc"); break;
    }
    QCOMPARE(capture.lines.size(), 1); // passed on once, whatever the log shows
    QCOMPARE(Test::messages(w), logged.isNull() ? before : before + QStringList(logged));
}

void TestWindow::debugDespiteLoggingRules()
{
    // Set and checked before the window exists: debug output is off at this point, so the line
    // found in the log below shows that it is on once a window has been built.
    QLoggingCategory::setFilterRules(QString()); // only the system's rule, which silences debug
    QVERIFY(!QLoggingCategory::defaultCategory()->isDebugEnabled());
    Test::MessageCapture quiet;
    Tarnwick w;
    qDebug("progress");
    QCOMPARE(Test::messages(w).last(), QString("INF: progress"));
}

// A window installs its handler after the one found; a second window must not take the
// first one's handler for the one before it, or a message would go round forever.
void TestWindow::handlerChain()
{
    Test::MessageCapture capture;
    {
        // A window that comes and goes has to leave the chain usable for those built after it.
        Tarnwick first;
    }
    {
        // With two windows open, the newer one logs the message, the older one doesn't, and the
        // capture below them receives it exactly once. "W both" is the capture's own form, "WRN:
        // both" that of the log.
        Tarnwick first;
        Tarnwick second;
        capture.lines.clear();
        qWarning("both");
        QCOMPARE(capture.lines, QStringList({ "W both" }));
        QCOMPARE(Test::messages(second).last(), QString("WRN: both"));
        QVERIFY(!Test::messages(first).contains("WRN: both"));
    }
    // Built after both others are gone, this window must again log the message and pass it on
    // once.
    Tarnwick third;
    capture.lines.clear();
    qWarning("third");
    QCOMPARE(capture.lines, QStringList({ "W third" }));
    QCOMPARE(Test::messages(third).last(), QString("WRN: third"));
}

void TestWindow::messageFromWorkerThread()
{
    Test::MessageCapture quiet;
    Tarnwick w;
    QThread* worker = QThread::create([] { qWarning("from a worker"); });
    worker->start();
    // wait() blocks this thread without running its event loop, so a line queued for the window
    // can't arrive before the next check. QTRY_VERIFY then runs the loop until it does.
    QVERIFY(worker->wait(60000));
    delete worker;
    QVERIFY(!Test::messages(w).contains("WRN: from a worker")); // never written from that thread
    QTRY_VERIFY(Test::messages(w).contains("WRN: from a worker"));
}

void TestWindow::multiLineMessage()
{
    Test::MessageCapture quiet;
    Tarnwick w;
    // Both "\n" and "\r\n" become U+2028, a line break within a block, so a message remains one
    // entry of the log. toPlainText() turns it back into "\n", which is why the two expectations
    // differ.
    qWarning("first line\nsecond line\r\nthird");
    QCOMPARE(Test::messages(w).last(), QString("WRN: first line\u2028second line\u2028third"));
    QVERIFY(Test::part<QPlainTextEdit>(w, "log")->toPlainText().endsWith("WRN: first line\nsecond line\nthird"));
}

void TestWindow::logRaisedWhenTabbed()
{
    Test::MessageCapture quiet;
    Tarnwick w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.tabifyDockWidget(dock(w, "Modules"), dock(w, "Log"));
    QApplication::processEvents();
    dock(w, "Modules")->raise();
    QApplication::processEvents();
    // The visible region is empty while another tab covers the dock, so it shows whether the user
    // could see the log. Events are processed after each step because the layout follows through
    // the event loop.
    QVERIFY(dock(w, "Log")->visibleRegion().isEmpty());
    qWarning("look here");
    QApplication::processEvents();
    QVERIFY(!dock(w, "Log")->visibleRegion().isEmpty());
}

// Expected values use the notation of describe(): "builtin@0+7" is a range of 7 characters from
// column 0, and the number after the bar is the comment depth at the end of the line. Columns
// start again at 0 on each line.
void TestWindow::highlighter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("formats");
    QTest::newRow("predeclared names, exact case")
        << "INTEGER NEW Integer new LONGINT"
        << "builtin@0+7 builtin@8+3 ident@12+7 ident@20+3 builtin@24+7 |0";
    // DIV and OR count as keywords although they are operators, and two-character symbols such as
    // ":=" and ".." form a single range.
    QTest::newRow("keywords and operators")
        << "MODULE END DIV OR # := .. ^ ~"
        << "kw@0+6 kw@7+3 kw@11+3 kw@15+2 op@18+1 op@20+2 op@23+2 op@26+1 op@28+1 |0";
    // Quotes belong to the string's range. 0AX is a character and so formatted as a string, while
    // 10H is a number; "$41 42$" is one range of 7 characters, including the space.
    QTest::newRow("literals")
        << "1 2.5 \"s\" 0AX $41 42$ 10H"
        << "num@0+1 num@2+3 str@6+3 str@10+3 str@14+7 num@22+3 |0";
    QTest::newRow("comment closed on its line")
        << "x := 1; (* c *) y"
        << "ident@0+1 op@2+2 num@5+1 op@6+1 comment@8+7 ident@16+1 |0";
    QTest::newRow("comment over two lines")
        << "x := 1; (* start\nstill comment *) y := 2"
        << "ident@0+1 op@2+2 num@5+1 op@6+1 comment@8+8 |1\n"
           "comment@0+16 ident@17+1 op@19+2 num@22+1 |0";
    // The depth goes 1, 2, 1, 0. The third line closes the inner comment only, so " still" after
    // the bracket is comment as well, giving a range over all 8 characters.
    QTest::newRow("nested on later lines")
        << "(* a\n(* b\n*) still\n*) z"
        << "comment@0+4 |1\ncomment@0+4 |2\ncomment@0+8 |1\ncomment@0+2 ident@3+1 |0";
    // Two openings on one line must leave depth 2; a mere inside-or-outside flag would end the
    // comment one line early.
    QTest::newRow("nested on one line")
        << "(* a (* b\n*) c\n*) d"
        << "comment@0+9 |2\ncomment@0+4 |1\ncomment@0+2 ident@3+1 |0";
    // The "!" at column 2 gets no range, and scanning resumes at "y" in column 4.
    QTest::newRow("an invalid character, the rest still coloured")
        << "x ! y := 1"
        << "ident@0+1 ident@4+1 op@6+2 num@9+1 |0";
    // The bracket is coloured as a comment, but the depth stays at 0 instead of going below it, so
    // the next line is read as code.
    QTest::newRow("a stray closing bracket")
        << "*) x\ny"
        << "comment@0+2 ident@3+1 |0\nident@0+1 |0";
}

void TestWindow::highlighter()
{
    QFETCH(QString, text);
    QFETCH(QString, formats);
    QTextDocument doc;
    Ob::Highlighter h(&doc);
    doc.setPlainText(text);
    // Formats all blocks at once; otherwise the highlighter may leave the work to the event loop,
    // which doesn't run here.
    h.rehighlight();
    QCOMPARE(describe(doc, h), formats);
    // Catches blocks whose state was never set, which stay at -1.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        QVERIFY(b.userState() >= 0);
}

void TestWindow::longLineUnformatted()
{
    QTextDocument doc;
    Ob::Highlighter h(&doc);
    // The long line gets no ranges but still hands on depth 1. If it reset the state, the "*)"
    // after it would be a stray bracket and the middle line would end in |0.
    doc.setPlainText("(* open\n" + QString(70000, 'x') + "\n*) y");
    h.rehighlight();
    QCOMPARE(describe(doc, h), QString("comment@0+7 |1\n |1\ncomment@0+2 ident@3+1 |0"));
}

// The prefix is matched with exact case, and lines without WRN or ERR are black.
void TestWindow::logPainter_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("warning") << "WRN: abc" << QColor(Qt::blue);
    QTest::newRow("error") << "ERR: abc" << QColor(Qt::red);
    QTest::newRow("information") << "INF: abc" << QColor(Qt::black);
    QTest::newRow("lower case") << "wrn: abc" << QColor(Qt::black);
    QTest::newRow("welcome text") << "Shortcuts:" << QColor(Qt::black);
    QTest::newRow("message of several lines") << QString("ERR: abc\u2028def") << QColor(Qt::red);
}

void TestWindow::logPainter()
{
    QFETCH(QString, line);
    QFETCH(QColor, colour);
    QTextDocument doc;
    Ob::LogPainter painter(&doc);
    doc.setPlainText(line);
    painter.rehighlight();
    const QVector<QTextLayout::FormatRange> ranges = doc.begin().layout()->formats();
    // One range must cover the whole entry, black ones included. For the two-line message that is
    // 8 + 1 + 3 = 12 characters, so the part after the separator is red as well.
    QCOMPARE(ranges.size(), 1);
    QCOMPARE(ranges.first().start, 0);
    QCOMPARE(ranges.first().length, line.size());
    QCOMPARE(ranges.first().format.foreground().color(), colour);
}

// The rows fix the rules: a directory's subdirectories come before its own files, paths given
// twice are loaded twice, a missing path is reported without stopping the others, and an option
// empties both lists, even if a path came first.
void TestWindow::commandLine_data()
{
    QTest::addColumn<QStringList>("args"); // relative to the project
    QTest::addColumn<QString>("invalid");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("nothing") << QStringList() << "" << QStringList() << QStringList();
    QTest::newRow("a directory, subdirectories first")
        << QStringList{ "p" } << "" << QStringList{ "p/sub/c.Mod", "p/A.mod", "p/b.Mod" } << QStringList();
    QTest::newRow("a file stands for its directory")
        << QStringList{ "p/x.txt" } << "" << QStringList{ "p/sub/c.Mod", "p/A.mod", "p/b.Mod" } << QStringList();
    QTest::newRow("twice")
        << QStringList{ "p/sub", "p/sub" } << "" << QStringList{ "p/sub/c.Mod", "p/sub/c.Mod" } << QStringList();
    QTest::newRow("a typo does not walk the parent")
        << QStringList{ "p/sbu" } << "" << QStringList() << QStringList{ "p/sbu" };
    QTest::newRow("missing beside existing")
        << QStringList{ "nosuch", "p/sub" } << "" << QStringList{ "p/sub/c.Mod" } << QStringList{ "nosuch" };
    QTest::newRow("an option after a path") << QStringList{ "p", "-x" } << "-x" << QStringList() << QStringList();
    QTest::newRow("an option first") << QStringList{ "--help", "p" } << "--help" << QStringList() << QStringList();
}

void TestWindow::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, invalid);
    QFETCH(QStringList, files);
    QFETCH(QStringList, missing);
    QTemporaryDir dir;
    // Written in another order than the expected one, with both spellings of the extension and one
    // file that isn't a source.
    for (const char* f : { "p/b.Mod", "p/A.mod", "p/x.txt", "p/sub/c.Mod" })
        QVERIFY(Test::writeFile(dir.filePath(f), "MODULE X; END X."));
    const QString prefix = dir.path() + '/';
    // Puts the temporary directory before arguments that don't start with "-"; the group returns
    // the character the pattern consumed. "p/sub" becomes prefix + "p/sub", and "-x" stays as it
    // is.
    const Ob::CommandLine line = Ob::readCommandLine(args.replaceInStrings(QRegularExpression("^([^-])"), prefix + "\\1"));
    QCOMPARE(line.invalidOption, invalid);
    // "^" matches without consuming anything, so the prefix is inserted before each expected path,
    // and an empty list stays empty.
    QCOMPARE(line.files, files.replaceInStrings(QRegularExpression("^"), prefix));
    QCOMPARE(line.missing, missing.replaceInStrings(QRegularExpression("^"), prefix));
}

void TestWindow::invalidOption_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("alone") << QStringList{ "-x" };
    QTest::newRow("after a directory") << QStringList{ Test::examplesDir(), "-x" };
}

// Refused before any window: the process ends at once.
void TestWindow::invalidOption()
{
    QFETCH(QStringList, args);
    QProcess p;
    p.start(TARNWICK_GUI, args);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 255);
    // Splitting first demands the message as a complete line of its own, while other lines may
    // surround it.
    QVERIFY(QString(p.readAllStandardError()).split('\n').contains("error: invalid command line option -x"));
}

void TestWindow::noDisplay()
{
    QProcess p;
    // The child would inherit the display this test itself runs on, so the variables that select
    // one are removed.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY" })
        env.remove(var);
    p.setProcessEnvironment(env);
    p.start(TARNWICK_GUI, { Test::examplesDir() });
    QVERIFY(p.waitForFinished(60000));
    // Qt aborts the process when it can't start a platform plugin, which would show as a crash
    // exit. Status 1 also differs from the 255 of an invalid option.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(p.readAllStandardError().contains("xvfb-run -a tarnwick DIR"));
}

// The window opens all the same, and says so in its log (which the default output repeats).
void TestWindow::missingPathNamed()
{
    QProcess p;
    // waitForReadyRead() watches the current read channel, which is standard output unless
    // changed, and the loop below would then wait for the wrong stream.
    p.setReadChannel(QProcess::StandardError);
    p.start(TARNWICK_GUI, { "/nosuch/lol2", Test::examplesDir() });
    QVERIFY(p.waitForStarted(60000));
    QByteArray err;
    // Output may arrive in pieces that split the message, so it is collected and searched as a
    // whole. The loop also ends when nothing more arrives in time or the process is gone.
    while (!err.contains("path does not exist: /nosuch/lol2\n") && p.waitForReadyRead(60000))
        err += p.readAllStandardError();
    // The window stays open by itself, so the process has to be ended. Nothing is read after this,
    // so the analysis lines must have arrived by the read that completed the message.
    p.kill();
    p.waitForFinished(60000);
    QVERIFY2(err.contains("path does not exist: /nosuch/lol2\n"), err.constData());
    QVERIFY(err.contains("analyzing")); // the other path was loaded
}

// Settings that would write outside the output directory, or what cannot compile, keep the
// dialog open, saying why; once mended, OK closes it.
void TestWindow::translateDialogRefuses()
{
    Ob::TranslateDialog d(nullptr);
    d.setSettings({ "a/../../up", "Tm", QDir::tempPath() });
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QPushButton* ok = d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QLabel* problem = d.findChild<QLabel*>("problem");
    QVERIFY(ok && problem && !problem->isVisible());
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(d.isVisible() && problem->isVisible());
    QCOMPARE(problem->text(),
             QString("the package 'a/../../up' has a '..' component; it must lie inside the output directory"));
    // Spaces are dropped before the check: "in t" becomes "int", a C++ keyword, and is refused.
    // The message has moved on to the namespace, so the package is now accepted.
    d.findChild<QLineEdit*>("packageName")->setText(" p k");
    d.findChild<QLineEdit*>("nameSpace")->setText("in t");
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(d.isVisible());
    QCOMPARE(problem->text(), QString("the namespace 'int' is not a C++ identifier"));
    // Becomes "Tm" once the spaces are gone, which leaves nothing to refuse.
    d.findChild<QLineEdit*>("nameSpace")->setText(" T m");
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!d.isVisible());
    // Being hidden could also mean the dialog was rejected; the result shows that OK was accepted.
    QCOMPARE(d.result(), int(QDialog::Accepted));
}

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it is included
// here, after the definition it needs.
TARNWICK_WINDOW_TEST_MAIN(TestWindow)
#include "tst_window.moc"
