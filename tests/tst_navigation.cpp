/*
 * Drives the main window with synthetic mouse moves, clicks, keys and scripted dialog answers, and
 * checks how it navigates between source files. Each test writes small modules into a temporary
 * directory, loads them through a Browser, acts on the window and then compares text snapshots of
 * its state: history, cursor, location label, uses rows and highlights. The snapshots give lines
 * and columns from 1, so the expected strings depend on the exact layout of the module texts.
 * Dialogs never open for real: Answers records what was asked and replies from fields the test
 * sets beforehand.
 */
#include "WindowFixture.h"
#include "model/SourceFiles.h"
#include "syntax/SynTree.h"
#include "ui/NamedThingsMdl.h"
#include "ui/TranslateSettings.h"
#include "ui/UsesModel.h"
#include "ui/Viewer.h"
#include <QDockWidget>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTreeView>

using Ob::Tarnwick;
typedef Tarnwick::Viewer Viewer;

namespace
{
    // A use of a procedure of another module, a variable, a constant, a stub and a stub type.
    const QByteArray s_a =
        "MODULE A;\n"
        "  IMPORT B, Out, S;\n"
        "  VAR x: INTEGER; t: S.T;\n"
        "BEGIN\n"
        "  x := B.Max(x, 1);\n"
        "  x := x + B.k; Out.Ln\n"
        "END A.\n";
    // Expected positions elsewhere are counted in these texts: Max is declared at 3:13 and named
    // again at 7:7, and k stands at 2:9. A blank or line added here, or in s_a, shifts them.
    const QByteArray s_b =
        "MODULE B;\n"
        "  CONST k* = 2;\n"
        "  PROCEDURE Max*(a, b: INTEGER): INTEGER;\n"
        "  BEGIN\n"
        "    IF a > b THEN b := a END;\n"
        "    RETURN b\n"
        "  END Max;\n"
        "END B.\n";

    // The answers a person would give, and what was asked.
    class Answers : public Test::Answers
    {
    public:
        bool integer(QWidget*, const QString& caption, const QString& label, int minimum, int maximum,
                     int& answer) override
        {
            // On entry answer holds the value the dialog would propose, so it is recorded before
            // being overwritten. Cancelled questions are recorded as well.
            asked << QString("%1|%2|%3|%4..%5").arg(caption, label).arg(answer).arg(minimum).arg(maximum);
            if (number < 0)
                return false;
            answer = number;
            return true;
        }
        bool text(QWidget*, const QString& caption, const QString& label, QString& answer) override
        {
            asked << QString("%1|%2|%3").arg(caption, label, answer);
            // A null string means that the dialog is cancelled, which is also the state of a fresh
            // Answers.
            if (search.isNull())
                return false;
            answer = search;
            return true;
        }
        bool translation(QWidget*, Ob::TranslateSettings& s) override
        {
            asked << QString("%1|%2|%3|%4").arg(s.packageName, s.nameSpace, s.generateTo,
                                                 s.supportFiles ? "support" : "bare");
            if (!translate)
                return false;
            // Accepting replaces all the proposed settings at once, so a test must fill every
            // field of typed, not just the one it cares about.
            s = typed;
            return true;
        }

        // Any negative number cancels the question; with this default a dialog opened by a test
        // that sets nothing is cancelled.
        int number = -1;
        QString search;
        bool translate = false;
        Ob::TranslateSettings typed;
    };

    // File name, relative to the project directory, and contents.
    typedef QList<QPair<QString, QByteArray>> Files;

    // A window showing a project written into a directory whose name holds "%1", so that a
    // text filled in two passes would show garbled.
    class Browser
    {
    public:
        // The files must be on disk before they are collected, and the dialogs replaced before any
        // key can ask a question. The window has to be active because shortcuts such as F2 and
        // Ctrl+L are delivered only to an active window; if activation fails the test goes on with
        // a warning, and the cause of later failures can be read from it.
        explicit Browser(const Files& files)
        {
            QDir().mkpath(root());
            for (const auto& f : files)
                Test::writeFile(path(f.first), f.second);
            w.setDialogs(&answers);
            w.loadFiles(Ob::collectFiles(QDir(root())));
            w.show();
            QApplication::setActiveWindow(&w);
            if (!QTest::qWaitForWindowActive(&w))
                qWarning("the window did not become active: its shortcuts will not work");
            view = Test::part<Viewer>(w, "view");
        }
        // A failed check returns from the test at once, perhaps with a link's cursor still pushed.
        // Popping it here keeps it from reaching the next test; with nothing pushed the call does
        // nothing.
        ~Browser() { QApplication::restoreOverrideCursor(); }

        QString root() const { return dir.filePath("p%1"); }
        QString path(const QString& file) const { return root() + '/' + file; }

        // The identifier as the view shows it: "File:line:col".
        QString where(const Ob::SynTree* id) const
        {
            // Only the file name is shown, since the temporary directory differs from run to run.
            // A null identifier, such as the current entry before any navigation, becomes "-".
            return id ? QString("%1:%2:%3").arg(QFileInfo(id->sourcePath()).fileName())
                            .arg(id->line()).arg(id->column())
                      : QString("-");
        }
        QString history() const
        {
            // Both lists are printed in stored order, and the end of each is the entry visited
            // next. In "A.Mod:1:8 [] [B.Mod:3:13 A.Mod:5:10]" going forward leads to A.Mod:5:10
            // first.
            const Ob::History& h = w.getHistory();
            QStringList back, forward;
            for (const Ob::SynTree* id : h.backHistory)
                back << where(id);
            for (const Ob::SynTree* id : h.forwardHistory)
                forward << where(id);
            return QString("%1 [%2] [%3]").arg(where(h.currentEntry), back.join(' '), forward.join(' '));
        }
        QString cursor() const
        {
            // Qt counts blocks and positions from 0, hence the two additions.
            const QTextCursor c = view->textCursor();
            return QString("%1:%2:%3").arg(QFileInfo(view->getPath()).fileName())
                .arg(c.blockNumber() + 1).arg(c.positionInBlock() + 1);
        }

        // The point in the viewport that hits the character at line:column. The cursor rectangle
        // lies on the character's left edge, so two pixels to the right fall inside the character
        // yet still nearest to that edge: a click at 5:15 leaves the cursor at 5:15.
        QPoint pointAt(int line, int column) const
        {
            QTextCursor c(view->document()->findBlockByNumber(line - 1));
            c.setPosition(c.position() + column - 1);
            return view->cursorRect(c).center() + QPoint(2, 0);
        }
        void click(int line, int column, Qt::KeyboardModifiers mods = Qt::NoModifier)
        {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, pointAt(line, column));
        }
        void hover(const QPoint& at, Qt::KeyboardModifiers mods = Qt::ControlModifier)
        {
            // The event is built by hand because QTest::mouseMove takes no modifiers. It goes
            // straight to the viewport, whose coordinates pointAt() uses, with no button down.
            QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, mods);
            QApplication::sendEvent(view->viewport(), &move);
        }
        // Walks down the module tree with one text per level, for example module "A", group "VAR",
        // name "x". Texts must match exactly, including marks such as the star in "Max*". If the
        // last text is not found the result is an invalid index.
        QModelIndex moduleRow(const QStringList& texts) const
        {
            const QAbstractItemModel* mdl = Test::part<QTreeView>(w, "moduleTree")->model();
            QModelIndex at;
            for (const QString& t : texts)
            {
                const QModelIndexList hits = mdl->match(mdl->index(0, 0, at), Qt::DisplayRole, t, 1, Qt::MatchExactly);
                at = hits.value(0);
            }
            return at;
        }
        void openRow(const QStringList& texts)
        {
            // The slot is looked up by name at run time, so renaming it or changing its argument
            // type still compiles here but leaves the double-click without effect.
            QMetaObject::invokeMethod(&w, "onModuleDblClick", Q_ARG(QModelIndex, moduleRow(texts)));
        }
        void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
        {
            QTest::keyClick(view, Qt::Key(key), mods);
        }

        QString location() const { return Test::part<QLabel>(w, "locationLabel")->text(); }
        QTreeView* uses() const { return Test::part<QTreeView>(w, "usedByList"); }
        int useCount() const { return uses()->model()->rowCount(); }
        QModelIndex useRow(int i) const { return uses()->model()->index(i, 0); }
        // Each row as its text after a sign for its look: "> " bold, "~ " grey, "= " plain. Bold
        // is tested first, so it wins over a colour. A row without a font or colour of its own
        // yields Qt's default values, which are neither bold nor grey, and so counts as plain.
        QStringList useRows() const
        {
            QStringList res;
            for (int i = 0; i < useCount(); i++)
            {
                const QModelIndex row = useRow(i);
                const char* look = row.data(Qt::FontRole).value<QFont>().weight() == QFont::Bold ? "> "
                                   : row.data(Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::gray) ? "~ " : "= ";
                res << look + row.data().toString();
            }
            return res;
        }
        // opens a row of the Uses panel as a double-click does
        void openUse(int i) const
        {
            // The signal is emitted directly, so the row need not be scrolled into sight as it
            // would for a real mouse click.
            uses()->setCurrentIndex(useRow(i));
            emit uses()->doubleClicked(useRow(i));
        }
        // The view's highlights: the current line, the use marks and the link.
        QStringList marks() const
        {
            QStringList res;
            for (const QTextEdit::ExtraSelection& s : view->extraSelections())
            {
                const QTextCursor& c = s.cursor;
                const QString at = QString("%1:%2").arg(c.blockNumber() + 1).arg(c.selectionStart() - c.block().position() + 1);
                if (s.format.property(QTextFormat::FullWidthSelection).toBool()
                    && s.format.background().color() == QColor(Qt::yellow).lighter(150) && !c.hasSelection())
                    res << "line " + QString::number(c.blockNumber() + 1);
                else if (s.format.background().color() == QColor(247, 245, 243).darker(120))
                    res << "use " + at + "+" + QString::number(c.selectionEnd() - c.selectionStart());
                else if (s.format.fontUnderline())
                    res << "link " + at + "+" + QString::number(c.selectionEnd() - c.selectionStart());
                else
                    res << "?";
            }
            return res;
        }

        // Members are destroyed in reverse order, so the window goes first, while the answers it
        // points to and the directory with its files still exist. Keep w below them.
        QTemporaryDir dir;
        Test::MessageCapture quiet;
        Answers answers;
        Tarnwick w;
        Viewer* view = nullptr;
    };

    // Copies s_a and s_b when the program starts, so it has to stay below them: objects of one
    // source file are initialised in the order of their definitions.
    const Files s_ab = { { "A.Mod", s_a }, { "B.Mod", s_b } };

    // How many override cursors are pushed.
    int overrideDepth()
    {
        // Qt shows just the topmost override cursor, so the stack is emptied to count it and then
        // rebuilt. Prepending puts the bottom one first: with X below Y the list ends as X, Y, and
        // pushing in that order restores the stack.
        QList<QCursor> pushed;
        while (QApplication::overrideCursor())
        {
            pushed.prepend(*QApplication::overrideCursor());
            QApplication::restoreOverrideCursor();
        }
        for (const QCursor& c : pushed)
            QApplication::setOverrideCursor(c);
        return pushed.size();
    }
}

// The test functions build their own Browser, so they share no window state and can run in any
// order. A name ending in _data supplies the rows for the function it is named after. As the class
// is declared in a source file, its moc output has to be included after it, at the end.
class TestNavigation : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void sequences_data();
    void sequences();
    void followsWhereTheCursorStands();
    void ctrlHover();
    void ctrlClickHandledWhole();
    void keyboardCursor();
    void findInFile_data();
    void findInFile();
    void gotoLine();
    void usesRows();
    void usesPanelOpens();
    void crOnlyFile();
    void staleAndMissingFiles();
    void marksOfLinesOutOfSight();
    void translate();
};

void TestNavigation::init()
{
    // Qt Test runs this before each test function and each data row. Translating stores the names
    // typed in, which would otherwise be proposed by a later run in place of the defaults.
    QSettings().clear();
}

// Steps: "row A" (double-click in Modules), "click L:C", "ctrl L:C" (Ctrl-click), "f2",
// "back", "forward"; after each step the history, current [back] [forward], and where the
// cursor stands.
void TestNavigation::sequences_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("histories");
    // One Ctrl-click records two places, the use that was clicked and the declaration reached, so
    // going back leads first to 5:10 and then to 1:8. The last "back" finds the back list empty
    // and must change nothing.
    QTest::newRow("into another module and back and forth")
        << QStringList{ "row A", "ctrl 5:10", "back", "forward", "back", "back", "back" }
        << QStringList{ "A.Mod:1:8 [] [] @ A.Mod:1:8",
                        "B.Mod:3:13 [A.Mod:1:8 A.Mod:5:10] [] @ B.Mod:3:13",
                        "A.Mod:5:10 [A.Mod:1:8] [B.Mod:3:13] @ A.Mod:5:10",
                        "B.Mod:3:13 [A.Mod:1:8 A.Mod:5:10] [] @ B.Mod:3:13",
                        "A.Mod:5:10 [A.Mod:1:8] [B.Mod:3:13] @ A.Mod:5:10",
                        "A.Mod:1:8 [] [B.Mod:3:13 A.Mod:5:10] @ A.Mod:1:8",
                        "A.Mod:1:8 [] [B.Mod:3:13 A.Mod:5:10] @ A.Mod:1:8" };
    // Column 15 is just behind the one-letter x at column 14. It still counts as on x, and the
    // history holds the identifier's start while the cursor stays where it was clicked. F2 on the
    // declaration leads to itself and adds no entry.
    QTest::newRow("F2 on a use, then on the declaration")
        << QStringList{ "row A", "click 5:15", "f2", "f2" }
        << QStringList{ "A.Mod:1:8 [] [] @ A.Mod:1:8",
                        "A.Mod:5:14 [A.Mod:1:8] [] @ A.Mod:5:15",
                        "A.Mod:3:7 [A.Mod:1:8 A.Mod:5:14] [] @ A.Mod:3:7",
                        "A.Mod:3:7 [A.Mod:1:8 A.Mod:5:14] [] @ A.Mod:3:7" };
    // Unlike in a web browser, visiting a new place after going back does not empty the forward
    // list: 6:3 survives the click on 5:10 and is still reached by "forward", with 5:10 then added
    // to the back list.
    QTest::newRow("a new recording leaves going forward alone")
        << QStringList{ "row A", "click 5:14", "click 6:3", "back", "click 5:10", "forward" }
        << QStringList{ "A.Mod:1:8 [] [] @ A.Mod:1:8",
                        "A.Mod:5:14 [A.Mod:1:8] [] @ A.Mod:5:14",
                        "A.Mod:6:3 [A.Mod:1:8 A.Mod:5:14] [] @ A.Mod:6:3",
                        "A.Mod:5:14 [A.Mod:1:8] [A.Mod:6:3] @ A.Mod:5:14",
                        "A.Mod:5:10 [A.Mod:1:8 A.Mod:5:14] [A.Mod:6:3] @ A.Mod:5:10",
                        "A.Mod:6:3 [A.Mod:1:8 A.Mod:5:14 A.Mod:5:10] [] @ A.Mod:6:3" };
    // 4:2 lies in BEGIN, so neither the click nor F2 records anything. 3:11 lies in INTEGER, which
    // has no declaration to jump to; the Ctrl-click then acts like a plain one and records the
    // identifier at its start, 3:10.
    QTest::newRow("a keyword and a declaration without a source go nowhere")
        << QStringList{ "row A", "click 4:2", "f2", "ctrl 3:11" }
        << QStringList{ "A.Mod:1:8 [] [] @ A.Mod:1:8", "A.Mod:1:8 [] [] @ A.Mod:4:2",
                        "A.Mod:1:8 [] [] @ A.Mod:4:2", "A.Mod:3:10 [A.Mod:1:8] [] @ A.Mod:3:11" };
}

void TestNavigation::sequences()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, histories);
    Browser b(s_ab);
    b.key(Qt::Key_Left, Qt::AltModifier); // nothing to go back to after a load
    QCOMPARE(b.history(), QString("- [] []"));
    // histories is indexed along with steps, so a data row needs one expected entry for each step.
    for (int i = 0; i < steps.size(); i++)
    {
        const QStringList step = steps[i].split(' ');
        // "back", "forward" and "f2" have no second word; value() then gives an empty string
        // rather than failing, and the missing column is not read for them.
        const QStringList at = step.value(1).split(':');
        if (step[0] == "row")
            b.openRow({ step[1] });
        else if (step[0] == "click" || step[0] == "ctrl")
            b.click(at[0].toInt(), at[1].toInt(), step[0] == "ctrl" ? Qt::ControlModifier : Qt::NoModifier);
        else if (step[0] == "f2")
            b.key(Qt::Key_F2);
        else
            b.key(step[0] == "back" ? Qt::Key_Left : Qt::Key_Right, Qt::AltModifier);
        const QString got = b.history() + " @ " + b.cursor();
        QVERIFY2(got == histories[i], qPrintable(steps[i] + " gave " + got));
        QCOMPARE(b.marks().first(), "line " + b.cursor().section(':', 1, 1)); // the highlight follows
        QCOMPARE(b.marks().filter("link"), QStringList());
        // A Ctrl-click sends no release of the Ctrl key, so the jump itself has to take away the
        // link and its cursor.
        QCOMPARE(overrideDepth(), 0);
    }
}

// Qt signals nothing when the cursor is put where it stands; the panels must follow anyway.
void TestNavigation::followsWhereTheCursorStands()
{
    Browser b(s_ab);
    b.openRow({ "A", "VAR", "x" });
    const QString where = b.path("A.Mod") + "   3:7   Variable 'x'";
    QCOMPARE(b.location(), where);
    const QStringList rows = { "> A.Mod (3 1 decl)", "= A.Mod (5 2)", "= A.Mod (6 2)" };
    QCOMPARE(b.useRows(), rows);
    QCOMPARE(b.marks(), QStringList({ "line 3", "use 3:7+1", "use 5:3+1", "use 5:14+1", "use 6:3+1", "use 6:8+1" }));

    // Overwrites the label and empties the uses list, so that the expected contents can only come
    // from the window filling them again.
    const auto stale = [&] {
        Test::part<QLabel>(b.w, "locationLabel")->setText("stale");
        qobject_cast<Ob::UsesModel*>(b.uses()->model())->setList(Ob::UsesList());
    };
    stale();
    b.openRow({ "A", "VAR", "x" });
    QCOMPARE(b.location(), where);
    QCOMPARE(b.useRows(), rows);
    stale();
    b.key(Qt::Key_F2);
    QCOMPARE(b.location(), where);
    QCOMPARE(b.useRows(), rows);
    QCOMPARE(Test::part<QTreeView>(b.w, "moduleTree")->currentIndex(), b.moduleRow({ "A", "VAR", "x" }));
    // Only the label is spoilt this time, because the next step needs a row in the uses list to
    // open.
    Test::part<QLabel>(b.w, "locationLabel")->setText("stale");
    b.openUse(0);
    QCOMPARE(b.location(), where);
}

void TestNavigation::ctrlHover()
{
    Browser b(s_ab);
    QVERIFY(b.view->viewport()->hasMouseTracking()); // else moves arrive only with a button down
    b.openRow({ "A" });
    // Column 11 is in the middle of Max, yet the link must cover the whole name from column 10.
    b.hover(b.pointAt(5, 11));
    QCOMPARE(b.marks().filter("link"), QStringList({ "link 5:10+3" }));
    QCOMPARE(overrideDepth(), 1);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    b.hover(b.pointAt(5, 15)); // another link: still one cursor
    QCOMPARE(b.marks().filter("link"), QStringList({ "link 5:14+1" }));
    QCOMPARE(overrideDepth(), 1);
    b.hover(b.pointAt(5, 7)); // white space
    QCOMPARE(b.marks().filter("link"), QStringList());
    QCOMPARE(overrideDepth(), 0);

    b.hover(b.pointAt(3, 11)); // INTEGER: declared nowhere in a source
    QCOMPARE(b.marks().filter("link"), QStringList());
    QCOMPARE(overrideDepth(), 0);
    b.hover(b.pointAt(6, 22) + QPoint(40, 0)); // right of the line's end, past "Ln"
    QCOMPARE(b.marks().filter("link"), QStringList());

    b.hover(b.pointAt(5, 11));
    // The release goes to the module tree, not the view: letting go of Ctrl must end the link
    // whichever widget has the keyboard. The cases that follow end it by a move without Ctrl, by
    // leaving the view, by a dialog and by a change of focus.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(Test::part<QTreeView>(b.w, "moduleTree"), &release);
    QCOMPARE(overrideDepth(), 0);
    QCOMPARE(b.marks().filter("link"), QStringList());

    b.hover(b.pointAt(5, 11));
    b.hover(b.pointAt(5, 11), Qt::NoModifier);
    QCOMPARE(overrideDepth(), 0);

    b.hover(b.pointAt(5, 11));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b.view->viewport(), &leave);
    QCOMPARE(overrideDepth(), 0);

    b.hover(b.pointAt(5, 11));
    b.key(Qt::Key_L, Qt::ControlModifier); // a dialog opens (and is cancelled)
    QCOMPARE(overrideDepth(), 0);

    b.hover(b.pointAt(5, 11));
    Test::part<QTreeView>(b.w, "moduleTree")->setFocus();
    QCOMPARE(overrideDepth(), 0);

    b.view->setFocus();
    b.hover(b.pointAt(5, 11));
    QCOMPARE(overrideDepth(), 1);
    // A reload comes without any mouse or key event for the view, so loading itself must drop the
    // link shown.
    b.w.loadFiles(Ob::collectFiles(QDir(b.root())));
    QCOMPARE(overrideDepth(), 0);
    QVERIFY(!b.view->showsLink());
}

void TestNavigation::ctrlClickHandledWhole()
{
    Browser b(s_ab);
    b.openRow({ "A" });
    b.hover(b.pointAt(5, 11));
    QTest::mousePress(b.view->viewport(), Qt::RightButton, Qt::ControlModifier, b.pointAt(5, 11));
    QCOMPARE(b.cursor(), QString("A.Mod:1:8")); // only the left button follows a link
    QTest::mouseRelease(b.view->viewport(), Qt::RightButton, Qt::ControlModifier, b.pointAt(5, 11));
    // The jump happens on the press, before any release.
    QTest::mousePress(b.view->viewport(), Qt::LeftButton, Qt::ControlModifier, b.pointAt(5, 11));
    QCOMPARE(b.cursor(), QString("B.Mod:3:13"));
    // The button is still down when B is shown. A drag to 1:1 and the release there belong to the
    // click that was already used up, so they must neither select text from 3:13 nor move the
    // cursor.
    QMouseEvent drag(QEvent::MouseMove, b.pointAt(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(b.view->viewport(), &drag);
    QTest::mouseRelease(b.view->viewport(), Qt::LeftButton, Qt::ControlModifier, b.pointAt(1, 1));
    QVERIFY(!b.view->textCursor().hasSelection());
    QCOMPARE(b.marks(), QStringList({ "line 3", "use 3:13+3", "use 7:7+3" }));
    QCOMPARE(b.location(), b.path("B.Mod") + "   3:13   Procedure 'Max'");
    QCOMPARE(Test::part<QLabel>(b.w, "usedByTitle")->text(), QString("Procedure 'Max'"));
}

void TestNavigation::keyboardCursor()
{
    Browser b(s_ab);
    b.openRow({ "A" });
    for (int i = 0; i < 4; i++)
        b.key(Qt::Key_Down);
    QCOMPARE(b.marks().first(), QString("line 5"));
    b.key(Qt::Key_End);
    b.key(Qt::Key_Home);
    for (int i = 0; i < 13; i++)
        b.key(Qt::Key_Right);
    QCOMPARE(b.cursor(), QString("A.Mod:5:14"));
    QCOMPARE(b.location(), b.path("A.Mod") + "   5:14   Variable 'x'");
    b.key(Qt::Key_F2);
    QCOMPARE(b.cursor(), QString("A.Mod:3:7"));
    QCOMPARE(b.marks().first(), QString("line 3"));
    b.key(Qt::Key_Up);
    QCOMPARE(b.location(), b.path("A.Mod") + "   2:7"); // no identifier there
    QCOMPARE(b.marks().first(), QString("line 2"));
}

// "row" rows of text, the cursor put at line:column (from 1), then searches: "find ab" as
// asked through the dialog, "again" for F3; after each the selection "line:column+length".
void TestNavigation::findInFile_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("selections");
    // In "abab" the second match, at 1:3, touches the end of the first. The expected next hit is
    // 2:3, after which the search wraps to 1:1.
    QTest::newRow("the match after a match is skipped")
        << QStringList{ "abab", "x ab" } << "1:1" << QStringList{ "find ab", "again", "again" }
        << QStringList{ "1:1+2", "2:3+2", "1:1+2" };
    // Repeating before anything was searched for leaves the cursor alone. The search then ignores
    // case and wraps past the end to row 4; as that is the sole match, repeating finds it again.
    QTest::newRow("wraps from line 10")
        << QStringList{ "a", "b", "c", "needle", "e", "f", "g", "h", "i", "j", "k", "l" } << "10:1"
        << QStringList{ "again", "find NEEDLE", "again" } << QStringList{ "10:1+0", "4:1+6", "4:1+6" };
    QTest::newRow("no wrap from the first line")
        << QStringList{ "ab x", "y" } << "1:3" << QStringList{ "find x", "again" }
        << QStringList{ "1:4+1", "1:4+1" };
    // A failed search must leave the cursor in place with nothing selected, shown as length 0.
    QTest::newRow("not found")
        << QStringList{ "ab", "cd" } << "2:1" << QStringList{ "find zz" } << QStringList{ "2:1+0" };
    QTest::newRow("an empty string does nothing")
        << QStringList{ "ab", "cd" } << "2:1" << QStringList{ "find ab", "find", "again" }
        << QStringList{ "1:1+2", "1:1+2", "1:1+2" };
}

void TestNavigation::findInFile()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, start);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, selections);
    // The module text takes up the file's first line, so row n of the data is block n counted from
    // 0. That is why the start line is passed on as it is, while its column is reduced by 1, and
    // why blockNumber() is used below without an addition.
    Browser b(Files{ { "F.Mod", "MODULE F; END F.\n" + lines.join('\n').toLatin1() } });
    b.openRow({ "F" });
    b.view->setCursorPosition(start.section(':', 0, 0).toInt(), start.section(':', 1).toInt() - 1, false);
    for (int i = 0; i < steps.size(); i++)
    {
        if (steps[i].startsWith("find"))
        {
            b.answers.search = steps[i].section(' ', 1);
            b.key(Qt::Key_F, Qt::ControlModifier);
        }
        else
            b.key(Qt::Key_F3);
        const QTextCursor c = b.view->textCursor();
        const QString got = QString("%1:%2+%3").arg(c.blockNumber()).arg(c.selectionStart() - c.block().position() + 1)
                                .arg(c.selectionEnd() - c.selectionStart());
        QVERIFY2(got == selections[i], qPrintable(steps[i] + " gave " + got));
    }
}

void TestNavigation::gotoLine()
{
    Browser b(s_ab);
    b.openRow({ "B", "PROC", "Max*" });
    b.answers.number = 6;
    b.key(Qt::Key_L, Qt::ControlModifier);
    // The proposed number, 3, is the line the cursor stands on after Max was opened.
    QCOMPARE(b.answers.asked, QStringList({ "Goto Line|Enter a valid line number:|3|1..999999" }));
    QCOMPARE(b.cursor(), QString("B.Mod:6:1"));
    QCOMPARE(b.marks().first(), QString("line 6"));
    // The dialog's range allows 500, but B has just eight lines of text. The cursor is expected at
    // the start of the file, not on its last line.
    b.answers.number = 500;
    b.key(Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(b.cursor(), QString("B.Mod:1:1"));
    b.answers.number = -1; // cancelled
    b.key(Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(b.cursor(), QString("B.Mod:1:1"));
}

void TestNavigation::usesRows()
{
    Browser b(Files{ { "M.Mod", "MODULE M;\n\n\n\n  VAR v: INTEGER;\n\nBEGIN\n\n  v := v;\n\n\n  INC(v)\nEND M.\n" },
                { "N.Mod", "MODULE N; IMPORT M; END N.\n" } });
    b.openRow({ "M", "VAR", "v" });
    QCOMPARE(b.useRows(), QStringList({ "> M.Mod (5 1 decl)", "= M.Mod (9 2)", "= M.Mod (12 1)" }));
    for (int i = 0; i < b.useCount(); i++)
    {
        const QModelIndex row = b.useRow(i);
        QCOMPARE(row.data(Qt::ToolTipRole).toString(), row.data().toString());
        QVERIFY(!row.data(Qt::ForegroundRole).isValid()
                || row.data(Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::gray));
    }

    Browser ab(s_ab);
    ab.openRow({ "A" });
    // The use in the shown file is plain or bold, while those in B, where Max is declared, are
    // grey.
    ab.click(5, 11);
    QCOMPARE(ab.useRows(), QStringList({ "> A.Mod (5 1)", "~ B.Mod (3 1 decl)", "~ B.Mod (7 1)" }));
    QVERIFY(!ab.useRow(0).data(Qt::ForegroundRole).isValid()); // the palette's colour
    QCOMPARE(ab.useRow(1).data(Qt::UserRole).value<const Ob::SynTree*>()->line(), 3);

    // a declaration picked in Modules that has no source: all its uses, the view stays
    const QString before = ab.location();
    ab.openRow({ "Out", "STUB", "Ln (StubProc)" });
    QCOMPARE(Test::part<QLabel>(ab.w, "usedByTitle")->text(), QString("StubProc 'Ln'"));
    QCOMPARE(ab.useRows(), QStringList({ "= A.Mod (6 1)" }));
    QCOMPARE(ab.location(), before);
    QCOMPARE(ab.cursor(), QString("A.Mod:5:11"));

    ab.click(3, 24); // the stub type S.T has no kind name
    QCOMPARE(ab.location(), ab.path("A.Mod") + "   3:24   'T'");
}

void TestNavigation::usesPanelOpens()
{
    Browser b(s_ab);
    b.openRow({ "A" });
    b.click(5, 11);
    b.openUse(1); // a grey row
    QCOMPARE(b.cursor(), QString("B.Mod:3:13"));
    // With B now shown the looks change sides: the use in A turns grey and the opened declaration
    // bold, while the order of the rows stays the same.
    QCOMPARE(b.useRows(), QStringList({ "~ A.Mod (5 1)", "> B.Mod (3 1 decl)", "= B.Mod (7 1)" }));

    b.uses()->setFocus();
    b.uses()->setCurrentIndex(b.useRow(0));
    QTest::keyClick(b.uses(), Qt::Key_Return);
    QCOMPARE(b.cursor(), QString("A.Mod:5:10"));

    QTreeView* tree = Test::part<QTreeView>(b.w, "moduleTree");
    tree->setFocus();
    tree->setCurrentIndex(b.moduleRow({ "B", "CONST", "k*" }));
    // Key_Enter is the key on the number pad and Key_Return, used above, the main one; both lists
    // are opened from the keyboard.
    QTest::keyClick(tree, Qt::Key_Enter);
    QCOMPARE(b.cursor(), QString("B.Mod:2:9"));
}

void TestNavigation::crOnlyFile()
{
    // A lone carriage return ends a line, and one followed by a line feed ends just one line. That
    // makes five lines and an empty last block, six in all. The view and the parser must count
    // alike, or marks and jumps would land on the wrong lines.
    Browser b(Files{ { "C.Mod", "MODULE C;\r  VAR v: INTEGER;\rBEGIN\r  v := 1\r\nEND C.\r" } });
    b.openRow({ "C" });
    QCOMPARE(b.view->document()->blockCount(), 6);
    // Line and column are counted from 0 here, so this is 4:3.
    b.view->setCursorPosition(3, 2, false);
    QCOMPARE(b.location(), b.path("C.Mod") + "   4:3   Variable 'v'");
    QCOMPARE(b.useRows(), QStringList({ "= C.Mod (2 1 decl)", "> C.Mod (4 1)" }));
    QCOMPARE(b.marks(), QStringList({ "line 4", "use 2:7+1", "use 4:3+1" }));
    b.key(Qt::Key_F2);
    QCOMPARE(b.cursor(), QString("C.Mod:2:7"));
}

void TestNavigation::staleAndMissingFiles()
{
    Browser b(s_ab);
    b.openRow({ "A" });
    // the file changed on disk since the load: positions are clamped to its lines
    QVERIFY(Test::writeFile(b.path("A.Mod"), "MODULE A;\n  IMPORT B, Out, S;\n  V\n\n  x\nEND A.\n"));
    b.openRow({ "B" });
    b.openRow({ "A", "VAR", "x" });
    QCOMPARE(b.cursor(), QString("A.Mod:3:4"));
    QCOMPARE(b.location(), b.path("A.Mod") + "   3:4");
    Ob::TreeBuilder uses;
    uses.open(0, 0, 0);
    uses.leaf(Ob::Tok_ident, 5, 2, Ob::intern(QByteArray("xyzzyx")));
    uses.leaf(Ob::Tok_ident, 40, 1, Ob::intern(QByteArray("x")));
    const std::unique_ptr<Ob::FileTree> tree = uses.finish(b.path("A.Mod"));
    b.view->markUses({ tree->root()->child(0), tree->root()->child(1) });
    QCOMPARE(b.marks(), QStringList({ "line 3", "use 5:2+2" }));

    QVERIFY(QFile::remove(b.path("B.Mod")));
    b.openRow({ "B", "PROC", "Max*" }); // B is gone since the load
    // A file that cannot be read must leave the old one in view, with path, text and label still
    // agreeing, and a warning in the messages.
    QCOMPARE(b.view->getPath(), b.path("A.Mod"));
    QVERIFY(b.view->toPlainText().startsWith("MODULE A;"));
    QVERIFY(b.location().startsWith(b.path("A.Mod") + "   "));
    QVERIFY(Test::messages(b.w).last().startsWith("WRN: cannot show " + b.path("B.Mod")));
}

// The editor gets only the marks of the lines in sight; scrolling brings the others.
void TestNavigation::marksOfLinesOutOfSight()
{
    Browser b(Files{ { "L.Mod", "MODULE L; VAR v: INTEGER;\nBEGIN\n" + QByteArray("  v := 1;\n").repeated(400)
                                    + "  v := 2\nEND L.\n" } });
    b.openRow({ "L", "VAR", "v" });
    QCOMPARE(b.useRows().size(), 402);
    const QStringList top = b.marks();
    QVERIFY(top.contains("use 1:15+1"));
    QVERIFY(!top.contains("use 403:3+1"));
    QVERIFY(top.size() < 200);
    // Moving the scroll bar leaves the cursor alone, so scrolling by itself has to renew the
    // marks.
    b.view->verticalScrollBar()->setValue(b.view->verticalScrollBar()->maximum());
    const QStringList bottom = b.marks();
    QVERIFY(bottom.contains("use 403:3+1"));
    QVERIFY(!bottom.contains("use 1:15+1"));
}

void TestNavigation::translate()
{
    Browser b(s_ab);
    // The current directory belongs to the whole process and is the proposed target, so it is kept
    // here and put back right after the translation below.
    const QString here = QDir::currentPath();
    b.key(Qt::Key_T, Qt::ControlModifier); // cancelled
    QCOMPARE(b.answers.asked, QStringList({ "Tamsic|Tm|" + here + "|support" }));
    QVERIFY(!QSettings().contains("PackageName"));
    // The first message is still the one from loading: a cancelled dialog must start nothing and
    // store nothing.
    QVERIFY(Test::messages(b.w).first().startsWith("INF: parsing"));

    QTemporaryDir out;
    QVERIFY(QDir::setCurrent(out.path()));
    b.answers.translate = true;
    // Blanks are taken out of both names, giving "mypkg" and "Ns", and the relative "gen" is
    // resolved against the current directory, which is why that was changed first. Files go into a
    // subdirectory named after the package, with the namespace in front of the module name.
    b.answers.typed = { " my  pkg ", "N s", "gen", false };
    b.key(Qt::Key_T, Qt::ControlModifier);
    QDir::setCurrent(here);
    QSettings s;
    QCOMPARE(s.value("PackageName").toString(), QString("mypkg"));
    QCOMPARE(s.value("Namespace").toString(), QString("Ns"));
    QCOMPARE(s.value("GenerateTo").toString(), out.filePath("gen"));
    const QString dir = out.filePath("gen/mypkg");
    QVERIFY(QFile::exists(dir + "/NsA.cpp"));
    QVERIFY(QFile::exists(dir + "/NsOut.h"));
    QVERIFY(!QFile::exists(dir + "/NsOut.cpp"));
    QVERIFY(!QFile::exists(dir + "/Ns_Global.h"));
    QStringList log = Test::messages(b.w);
    QCOMPARE(log.first(), QString("INF: generating C++ files..."));
    QCOMPARE(log.last(), QString("INF: finished"));
    // The four modules are A, B and the imported Out and S, which have no source here. The number
    // of warnings is taken from the same log, so this checks that the summary agrees with it, not
    // a fixed count.
    QCOMPARE(log.value(log.size() - 2), QString("INF: wrote 6 files for 4 modules to %1 (0 errors, %2 warnings)")
                                            .arg(dir).arg(log.filter("WRN: ").size()));
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // With the support files the platform module Out is the runtime's, header and body.
    b.answers.typed.supportFiles = true;
    // The current directory has been restored, so a relative path would now lead elsewhere; the
    // full path writes into the same directory again.
    b.answers.typed.generateTo = out.filePath("gen");
    b.key(Qt::Key_T, Qt::ControlModifier);
    // The dialog proposes what the first run stored: cleaned names, the full path and no support
    // files. The values typed now replace these only after the question was recorded.
    QCOMPARE(b.answers.asked.last(), "mypkg|Ns|" + out.filePath("gen") + "|bare");
    QVERIFY(QFile::exists(dir + "/Ns_Global.h"));
    QVERIFY(QFile::exists(dir + "/Ns_Global.cpp"));
    QVERIFY(QFile::exists(dir + "/NsOut.cpp"));
    QVERIFY(QFile(dir + "/NsOut.h").size() > 0);
    log = Test::messages(b.w);
    QCOMPARE(log.value(log.size() - 2), QString("INF: wrote 10 files for 4 modules to %1 (0 errors, %2 warnings)")
                                            .arg(dir).arg(log.filter("WRN: ").size()));

    b.answers.translate = false;
    b.key(Qt::Key_T, Qt::ControlModifier); // shown again as stored
    QCOMPARE(b.answers.asked.last(), "mypkg|Ns|" + out.filePath("gen") + "|support");
}

TARNWICK_WINDOW_TEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
