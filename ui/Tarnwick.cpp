/*
 * Runs the browser window: it builds the panels around the source view, binds the shortcuts and
 * carries out their commands. One code model serves the window for its whole life, and the Modules
 * tree, the Uses list, the view and the history refer into it, so forgetModel empties them before
 * a load refills the model. Commands that jump somewhere move the view's cursor, and the signal of
 * that move leads to onCursorPositionChanged, which looks up the symbol there and refreshes the
 * Uses panel and the location line. Messages of the framework reach the log through a handler that
 * is global to the process and may be called on other threads.
 */
#include "ui/Tarnwick.h"
#include "cppgen/CppGen.h"
#include "lexer/Errors.h"
#include "model/SourceFiles.h"
#include "syntax/SynTree.h"
#include "ui/Dialogs.h"
#include "ui/LogLine.h"
#include "ui/LogPainter.h"
#include "ui/NamedThingsMdl.h"
#include "ui/SourceLoad.h"
#include "ui/SupportFiles.h"
#include "ui/TranslateSettings.h"
#include "ui/UsesModel.h"
#include "ui/Viewer.h"
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QMutex>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QTextBlock>
#include <QThread>
#include <QtDebug>
#include <QTreeView>
#include <QVBoxLayout>

namespace Ob
{

namespace
{
    // The window the message handler writes to and the handler installed before it. Messages
    // may come from threads of the framework, so both are read under the lock.
    QMutex s_lock;
    Tarnwick* s_instance = nullptr;
    QtMessageHandler s_previous = nullptr;
    // One flag per thread, so it needs no lock, and a GUI thread busy writing a line does not
    // silence messages from other threads.
    thread_local bool s_inHandler = false;

    // Shows the wait cursor for the length of a scope, an early return included. Override cursors
    // form a stack, so each set needs exactly one restore; a copy would restore twice.
    class BusyCursor
    {
    public:
        BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    private:
        Q_DISABLE_COPY(BusyCursor)
    };

    QKeySequence keys(const QString& text)
    {
        return QKeySequence(text, QKeySequence::NativeText);
    }

    // Enter on a row of a panel opens it as a double-click does.
    template<class F> void onEnter(QWidget* panel, F open)
    {
        // Return is the main key and Enter the one of the keypad; Qt tells them apart, so each
        // gets its own shortcut.
        for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Enter })
        {
            QShortcut* s = new QShortcut(QKeySequence(key), panel);
            // Only the focused panel reacts. With a wider context the shortcuts of the two panels
            // would compete for the same key.
            s->setContext(Qt::WidgetShortcut);
            QObject::connect(s, &QShortcut::activated, panel, open);
        }
    }

    QVBoxLayout* tightColumn(QWidget* owner)
    {
        QVBoxLayout* column = new QVBoxLayout(owner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        return column;
    }

    QDockWidget* newDock(QMainWindow* window, const QString& title, const char* name,
                         QDockWidget::DockWidgetFeatures features)
    {
        QDockWidget* dock = new QDockWidget(title, window);
        // saveState and restoreState match docks by object name. Renaming one means its stored
        // position no longer applies.
        dock->setObjectName(name);
        dock->setAllowedAreas(Qt::AllDockWidgetAreas);
        dock->setFeatures(features);
        return dock;
    }
}

// The order matters. The panels must exist before the cursor signal is connected, because its slot
// writes to them, and before the layout is restored, because restoreState only places docks it
// finds. The message handler and the welcome text need the log.
Tarnwick::Tarnwick(QWidget* parent) : QMainWindow(parent), dialogs(Dialogs::standard())
{
    codeModel = new CodeModel(this);
    codeModel->setSynthesize(true);
    codeModel->setTrackIds(true);
    enableProgressMessages();

    QWidget* centre = new QWidget(this);
    QVBoxLayout* column = tightColumn(centre);
    locationLabel = new QLabel(centre);
    locationLabel->setObjectName("locationLabel");
    locationLabel->setMargin(2);
    // a long line of text must not widen the centre, which would lay out the whole source again
    locationLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(locationLabel);
    view = new Viewer(this);
    column->addWidget(view);
    setCentralWidget(centre);

    setDockNestingEnabled(true);
    // The side panels own all four corners, so the log at the bottom is only as wide as the
    // centre.
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    createModules();
    createUsedBy();
    createLog();
    connect(view, &QPlainTextEdit::cursorPositionChanged, this, &Tarnwick::onCursorPositionChanged);

    // Null on the first start, when nothing has been stored yet: the docks then stay where the
    // create methods put them.
    const QVariant state = QSettings().value("DockState");
    if (!state.isNull())
        restoreState(state.toByteArray(), 0);
    createShortcuts();
    installMessageHandler();
    setProjectTitle(QString());
    writeWelcome();
}

// Messages may still come while the children die: from here on they only go on to the
// handler that was there before.
Tarnwick::~Tarnwick()
{
    {
        QMutexLocker lock(&s_lock);
        // With two windows the handler serves the one created last, so a window that is no longer
        // the target must leave the handler alone.
        if (s_instance == this)
        {
            qInstallMessageHandler(s_previous);
            s_instance = nullptr;
            s_previous = nullptr;
        }
    }
    // The base class deletes the child widgets after this body, when members such as history and
    // usesIndex are already gone. A cursor signal sent then must not reach the slot that uses
    // them.
    disconnect(view, nullptr, this, nullptr);
    forgetModel();
}

void Tarnwick::createModules()
{
    QDockWidget* dock = newDock(this, tr("Modules"), "Modules", QDockWidget::DockWidgetMovable);
    moduleTree = new QTreeView(dock);
    moduleTree->setObjectName("moduleTree");
    moduleTree->setAlternatingRowColors(true);
    moduleTree->setHeaderHidden(true);
    moduleTree->setSortingEnabled(false);
    moduleTree->setAllColumnsShowFocus(true);
    moduleTree->setRootIsDecorated(true);
    // A double-click opens the thing in the source; it should not fold or unfold the row as well.
    moduleTree->setExpandsOnDoubleClick(false);
    moduleModel = new NamedThingsMdl(moduleTree);
    moduleTree->setModel(moduleModel);
    dock->setWidget(moduleTree);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    connect(moduleTree, &QTreeView::doubleClicked, this, &Tarnwick::onModuleDblClick);
    onEnter(moduleTree, [this] { onModuleDblClick(moduleTree->currentIndex()); });
}

void Tarnwick::createUsedBy()
{
    QDockWidget* dock = newDock(this, tr("Uses"), "UsedBy", QDockWidget::DockWidgetMovable);
    // A dock takes a single widget, so the title and the list share this pane.
    QWidget* pane = new QWidget(dock);
    QVBoxLayout* column = tightColumn(pane);
    usedByTitle = new QLabel(pane);
    usedByTitle->setObjectName("usedByTitle");
    usedByTitle->setMargin(2);
    usedByTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(usedByTitle);
    usedByList = new QTreeView(pane);
    usedByList->setObjectName("usedByList");
    usedByList->setAlternatingRowColors(true);
    usedByList->setHeaderHidden(true);
    usedByList->setSortingEnabled(false);
    usedByList->setAllColumnsShowFocus(true);
    usedByList->setRootIsDecorated(false);
    usedByList->setUniformRowHeights(true); // a basic type fills it with tens of thousands of rows
    usedByModel = new UsesModel(usedByList);
    usedByModel->setFont(usedByList->font());
    usedByList->setModel(usedByModel);
    column->addWidget(usedByList);
    dock->setWidget(pane);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    connect(usedByList, &QTreeView::doubleClicked, this, &Tarnwick::onUsedByDblClicked);
    onEnter(usedByList, [this] { onUsedByDblClicked(); });
}

void Tarnwick::createLog()
{
    // This panel alone can be closed; logMessage brings it back with the next message.
    QDockWidget* dock = newDock(this, tr("Message Log"), "Log",
                                QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    log = new QPlainTextEdit(dock);
    log->setObjectName("log");
    log->setReadOnly(true);
    log->setLineWrapMode(QPlainTextEdit::NoWrap);
    new LogPainter(log->document());
    dock->setWidget(log);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    QShortcut* esc = new QShortcut(keys(tr("ESC")), dock);
    // The window context lets ESC close the log while the focus is in the source or another panel.
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, dock, &QDockWidget::close);
}

void Tarnwick::createShortcuts()
{
    struct Binding
    {
        const char* keys;
        void (Tarnwick::*slot)();
    };
    // A null slot stands for closing the window: QWidget::close returns bool and does not fit the
    // member pointer type. The texts are only marked for translation here and are translated in
    // the loop, when the window is built.
    static const Binding bindings[] = {
        { QT_TR_NOOP("ALT+LEFT"), &Tarnwick::onGoBack },
        { QT_TR_NOOP("ALT+RIGHT"), &Tarnwick::onGoForward },
        { QT_TR_NOOP("CTRL+Q"), nullptr },
        { QT_TR_NOOP("CTRL+L"), &Tarnwick::onGotoLine },
        { QT_TR_NOOP("CTRL+F"), &Tarnwick::onFindInFile },
        { QT_TR_NOOP("CTRL+G"), &Tarnwick::onFindAgain },
        { QT_TR_NOOP("F3"), &Tarnwick::onFindAgain },
        { QT_TR_NOOP("F2"), &Tarnwick::onGotoDefinition },
        { QT_TR_NOOP("CTRL+O"), &Tarnwick::onOpen },
        { QT_TR_NOOP("CTRL+T"), &Tarnwick::onTranslate },
    };
    for (const Binding& b : bindings)
    {
        QShortcut* s = new QShortcut(keys(tr(b.keys)), this);
        s->setContext(Qt::WindowShortcut);
        if (b.slot)
            connect(s, &QShortcut::activated, this, b.slot);
        else
            connect(s, &QShortcut::activated, this, &QWidget::close);
    }
}

// The handler is installed once per window; a handler found installed that is already this
// one (a second window) must not become its own predecessor.
void Tarnwick::installMessageHandler()
{
    // Held over both steps: a message arriving from another thread right after the installation
    // waits here until s_previous is set, and so is not lost to the earlier handler.
    QMutexLocker lock(&s_lock);
    const QtMessageHandler before = qInstallMessageHandler(messageHandler);
    if (before != messageHandler)
        s_previous = before;
    s_instance = this;
}

// Passes each message on to the earlier handler first, then writes it to the log: directly on the
// GUI thread, through a queued call from any other.
void Tarnwick::messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    QtMessageHandler previous;
    {
        // The pointer is copied and the lock given up before the call, so a slow earlier handler
        // does not hold up other threads.
        QMutexLocker lock(&s_lock);
        previous = s_previous;
    }
    if (previous)
        previous(type, context, text);
    // a message emitted while a line is written (by the widgets themselves) is only passed on
    const QString line = logLine(type, text);
    // A null line marks a message that is kept out of the log; the earlier handler has already had
    // it.
    if (line.isNull() || s_inHandler)
        return;
    QMutexLocker lock(&s_lock);
    Tarnwick* window = s_instance;
    if (window == nullptr)
        return;
    // The call is posted with the lock still held. The destructor needs the same lock to withdraw
    // s_instance, so the window cannot vanish between the test above and the posting.
    if (QThread::currentThread() != window->thread())
    {
        // the widgets belong to the GUI thread; the window dying drops the posted call
        QMetaObject::invokeMethod(window, [window, line] { window->logMessage(line); }, Qt::QueuedConnection);
        return;
    }
    // only the GUI thread destroys the window, so it outlives this call without the lock
    lock.unlock();
    s_inHandler = true;
    window->logMessage(line);
    s_inHandler = false;
}

void Tarnwick::logMessage(const QString& text)
{
    // This relies on the log being the direct child of its dock, as createLog sets it up. With a
    // container between them, the container would be shown and raised instead.
    QWidget* dock = log->parentWidget();
    // closed, or behind another panel of its tab group (where it counts as visible)
    if (dock->isHidden() || dock->visibleRegion().isEmpty())
    {
        // Showing undoes a close, raising brings the panel to the front of its tab group.
        dock->show();
        dock->raise();
    }
    // The pair \r\n goes first, otherwise it would count as two breaks: "a\r\nb" must give two
    // lines, not three. Line separators keep the message in one text block, so the start of the
    // last block is the start of the newest message, however many lines it has.
    QString message = text;
    message.replace("\r\n", "\n").replace('\r', '\n').replace('\n', QChar::LineSeparator);
    log->appendPlainText(message);
    // The log's own cursor is carried along to the end of the first line and would drag the
    // view sideways; at the start of the last line it keeps the newest message in sight. It
    // is put there once the messages of a command are in, not after each of thousands.
    if (!logTailPending)
    {
        // Set by the first message and cleared when the event loop runs the posted call. A
        // thousand messages written in between thus cost one cursor move.
        logTailPending = true;
        QMetaObject::invokeMethod(log, [this] {
            logTailPending = false;
            log->setTextCursor(QTextCursor(log->document()->lastBlock()));
        }, Qt::QueuedConnection);
    }
}

// The keys are spelled out in these texts, independent of the table in createShortcuts; a changed
// binding has to be changed here too.
void Tarnwick::writeWelcome()
{
    logMessage(tr("Welcome to %1 v%2 by %3 (%4)")
               .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
                    QCoreApplication::organizationName(), QCoreApplication::organizationDomain()));
    logMessage(tr("Shortcuts:"));
    logMessage(tr("CTRL+O to open the directory containing the Oberon files"));
    logMessage(tr("Double-click on the elements in the Modules or Uses lists to show in source code"));
    logMessage(tr("CTRL-click or F2 on the idents in the source to navigate to declarations"));
    logMessage(tr("CTRL+L to go to a specific line in the source code file"));
    logMessage(tr("CTRL+F to find a string in the current file"));
    logMessage(tr("CTRL+G or F3 to find another match in the current file"));
    logMessage(tr("CTRL+T to translate the Oberon files to C++"));
    logMessage(tr("ALT+LEFT to move backwards in the navigation history"));
    logMessage(tr("ALT+RIGHT to move forward in the navigation history"));
    logMessage(tr("ESC to close Message Log"));
}

void Tarnwick::setProjectTitle(const QString& dir)
{
    // Both values go in with one call of arg, which fills the markers in a single pass; a percent
    // sign inside a name is then not taken for a marker.
    const QString title = tr("%1 v%2").arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
    setWindowTitle(dir.isEmpty() ? title : tr("%1 - %2").arg(title, QDir::toNativeSeparators(dir)));
}

void Tarnwick::showFullScreenSize()
{
    setGeometry(QApplication::primaryScreen()->availableGeometry());
    showMaximized();
}

void Tarnwick::setDialogs(Dialogs* d)
{
    // The window keeps the bare pointer and does not delete it, so the object has to stay alive
    // while commands may still ask through it.
    dialogs = d ? d : Dialogs::standard();
}

// Everything that points into the code model, emptied before the model is replaced.
void Tarnwick::forgetModel()
{
    moduleModel->setCodeModel(nullptr);
    usedByModel->setList(UsesList());
    // The index finds its groups by the address of a declaration. After a reload a new declaration
    // may lie at an old address and would be given the uses of the former one.
    usesIndex.clear();
    usedByTitle->clear();
    view->clearFile();
    locationLabel->clear();
    history.reset();
}

// The panels stay empty from the moment the load calls beforeParse until run returns; only then
// does the Modules tree get the model back.
void Tarnwick::loadFiles(const QStringList& files)
{
    view->dropLink(); // before the busy cursor, which its cursor would otherwise take away
    BusyCursor busy;
    log->clear();
    SourceLoad load;
    // Run by the load itself, just before the model is replaced, and not earlier: the hook keeps
    // the emptying tied to the replacement.
    load.beforeParse = [this] { forgetModel(); };
    load.run(*codeModel, files);
    moduleModel->setCodeModel(codeModel);
    setProjectTitle(commonDirectory(files));
}

void Tarnwick::onOpen()
{
    view->dropLink();
    const QString dir = dialogs->directory(this, tr("Open Project Directory"), QDir::currentPath());
    // Cancelled: the loaded files, the current directory and the log stay as they were.
    if (dir.isEmpty())
        return;
    const QStringList files = collectFiles(QDir(dir));
    // The next Open starts from this directory, and it is also the default output directory while
    // no other has been stored.
    QDir::setCurrent(dir);
    loadFiles(files);
}

void Tarnwick::closeEvent(QCloseEvent* event)
{
    // The 0 is the version of the layout and must equal the one given to restoreState in the
    // constructor, which refuses a state of another version.
    QSettings().setValue("DockState", saveState(0));
    event->accept();
}

// Follows the cursor. On an identifier with a known declaration it fills the Uses panel and the
// location line; elsewhere only the location line changes and the panel keeps the last
// declaration, so its rows can still be used while the cursor wanders.
void Tarnwick::onCursorPositionChanged()
{
    const QString& path = view->getPath();
    if (path.isEmpty())
    {
        locationLabel->clear();
        view->updateExtraSelections();
        return;
    }
    const QTextCursor cur = view->textCursor();
    // Qt counts blocks and positions from 0, the code model lines and columns from 1: block 11,
    // position 4 is looked up as 12:5.
    const int line = cur.blockNumber() + 1;
    const int column = cur.positionInBlock() + 1;
    const CodeModel::IdentUse hit = codeModel->findSymbolBySourcePos(path, line, column);
    if (hit.decl && hit.id)
        fillUsedBy(hit.id, hit.decl);
    else
        locationLabel->setText(tr("%1   %2:%3").arg(path, QString::number(line), QString::number(column)));
    view->updateExtraSelections();
}

// Shows the uses of a declaration. A null ident means there is no place in the source to go with
// it: the panel is filled, but the marks in the view, the location line and the history stay as
// they are.
void Tarnwick::fillUsedBy(const SynTree* ident, const CodeModel::NamedThing* decl)
{
    // Comes from the index, so moving between identifiers of the same declaration does not sort
    // its uses again.
    const UsesList uses = usesIndex.list(*codeModel, ident, *decl, view->getPath());
    usedByModel->setList(uses);
    usedByTitle->setText(uses.title);
    if (uses.rowToShow >= 0)
        usedByList->scrollTo(usedByModel->index(uses.rowToShow));
    if (ident == nullptr)
        return;
    view->markUses(uses.inShown);
    const QTextCursor cur = view->textCursor();
    const QString line = QString::number(cur.blockNumber() + 1);
    const QString column = QString::number(cur.positionInBlock() + 1);
    // May be empty; the location line then uses the shorter pattern, which leaves no gap before
    // the name.
    const QString kind = QString::fromLatin1(decl->typeName());
    const QString name = QString::fromLatin1(ident->text());
    locationLabel->setText(kind.isEmpty() ? tr("%1   %2:%3   '%4'").arg(view->getPath(), line, column, name)
                                          : tr("%1   %2:%3   %4 '%5'").arg(view->getPath(), line, column, kind, name));
    history.record(ident);
}

void Tarnwick::onModuleDblClick(const QModelIndex& index)
{
    // Null for a row that stands for no thing, which then does nothing.
    const CodeModel::NamedThing* thing = moduleModel->getThing(index);
    if (thing == nullptr)
        return;
    // the cursor-follow sets the location line, also when the file cannot be shown
    if (thing->id)
        view->setCursorPosition(thing->id, true);
    else
        fillUsedBy(nullptr, thing);
}

// Takes no index, so that the Enter key and the double-click can share it; both act on the current
// row. A row that carries no syntax node is ignored.
void Tarnwick::onUsedByDblClicked()
{
    const QModelIndex current = usedByList->currentIndex();
    if (!current.isValid())
        return;
    if (const SynTree* id = current.data(Qt::UserRole).value<const SynTree*>())
        view->setCursorPosition(id, true);
}

void Tarnwick::onGoBack()
{
    history.historyLock = true;
    if (const SynTree* id = history.goBack())
        view->setCursorPosition(id, true);
    history.historyLock = false;
}

void Tarnwick::onGoForward()
{
    if (const SynTree* id = history.goForward())
        view->setCursorPosition(id, true);
}

void Tarnwick::onGotoLine()
{
    view->dropLink();
    // Offered as the initial value and overwritten by the dialog with the answer; a cancelled
    // dialog leaves the cursor alone.
    int line = view->textCursor().blockNumber() + 1;
    if (dialogs->integer(this, tr("Goto Line"), tr("Enter a valid line number:"), 1, 999999, line))
        view->gotoLine(line);
}

void Tarnwick::onFindInFile()
{
    view->dropLink();
    const QString selected = view->textCursor().selectedText();
    // The selection is offered as the search text. Cancelling or clearing it returns before
    // setFindText, so CTRL+G goes on with the former text.
    QString text = selected;
    if (!dialogs->text(this, tr("Find in File"), tr("Enter search string:"), text) || text.isEmpty())
        return;
    view->setFindText(text);
    // The argument is true only without a selection. With one, the search goes on in the way
    // onFindAgain does.
    view->find(selected.isEmpty());
}

void Tarnwick::onFindAgain()
{
    view->find(false);
}

// Does two independent things: jumps to the declaring identifier if there is one, and selects the
// declaration in the Modules tree if it has a row there. Selecting the row does not open it, since
// that takes a double-click or Enter.
void Tarnwick::onGotoDefinition()
{
    const QTextCursor cur = view->textCursor();
    const CodeModel::IdentUse hit =
        codeModel->findSymbolBySourcePos(view->getPath(), cur.blockNumber() + 1, cur.positionInBlock() + 1);
    if (hit.decl == nullptr)
        return;
    if (hit.id && hit.decl->id)
        view->setCursorPosition(hit.decl->id, true);
    const QModelIndex row = moduleModel->findThing(hit.decl);
    if (row.isValid())
    {
        moduleTree->setCurrentIndex(row);
        moduleTree->scrollTo(row, QAbstractItemView::PositionAtCenter);
    }
}

void Tarnwick::onTranslate()
{
    view->dropLink();
    TranslateSettings settings = TranslateSettings::stored();
    if (!dialogs->translation(this, settings))
        return;
    // The dialog hands back the fields as typed, so they are tidied before they are stored and
    // used; otherwise the stored directory could be a relative one. A cancelled dialog stores
    // nothing.
    settings.tidy();
    settings.store();
    translate(settings);
}

void Tarnwick::translate(const TranslateSettings& settings)
{
    BusyCursor busy;
    log->clear();
    qDebug() << "generating C++ files...";
    Errors* errs = codeModel->getErrs();
    // The counters belong to the model and still hold what the analysis found. Only the difference
    // is reported: 3 errors before, 5 after and 1 support file not written make 3.
    const int errorsBefore = errs->errorCount();
    const int warningsBefore = errs->warningCount();
    CppGen gen(codeModel);
    gen.translate(settings.generateTo, settings.nameSpace, settings.packageName);
    // Created even when no support files are wanted: its counters are then 0 and the sum below
    // needs no special case.
    SupportFiles support(settings.generateTo, settings.nameSpace, settings.packageName);
    if (settings.supportFiles)
        support.writeRuntime(*codeModel);
    // Output directory /tmp/out and package Tamsic are reported as /tmp/out/Tamsic; cleanPath also
    // removes doubled separators.
    const QString outDir = QDir::cleanPath(QDir(settings.generateTo).filePath(settings.packageName));
    qDebug().noquote() << tr("wrote %1 files for %2 modules to %3 (%4 errors, %5 warnings)")
                          .arg(QString::number(gen.filesWritten() + support.written),
                               QString::number(codeModel->getGlobalScope()->modules.size()), outDir,
                               QString::number(errs->errorCount() - errorsBefore + support.failed),
                               QString::number(errs->warningCount() - warningsBefore));
    qDebug() << "finished";
}

}
