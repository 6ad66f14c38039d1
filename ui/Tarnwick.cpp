#include "ui/Tarnwick.h"
#include "model/CodeModel.h"
#include "model/SourceFiles.h"
#include "ui/Dialogs.h"
#include "ui/LogLine.h"
#include "ui/LogPainter.h"
#include "ui/NamedThingsMdl.h"
#include "ui/SourceLoad.h"
#include "ui/Viewer.h"
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QMutex>
#include <QSettings>
#include <QShortcut>
#include <QTextBlock>
#include <QThread>
#include <QTreeView>
#include <QTreeWidget>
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
    thread_local bool s_inHandler = false;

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
        dock->setObjectName(name);
        dock->setAllowedAreas(Qt::AllDockWidgetAreas);
        dock->setFeatures(features);
        return dock;
    }
}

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
    column->addWidget(locationLabel);
    view = new Viewer(this);
    column->addWidget(view);
    setCentralWidget(centre);

    setDockNestingEnabled(true);
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    createModules();
    createUsedBy();
    createLog();
    connect(view, &QPlainTextEdit::cursorPositionChanged, this, &Tarnwick::onCursorPositionChanged);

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
        if (s_instance == this)
        {
            qInstallMessageHandler(s_previous);
            s_instance = nullptr;
            s_previous = nullptr;
        }
    }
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
    moduleTree->setExpandsOnDoubleClick(false);
    moduleModel = new NamedThingsMdl(moduleTree);
    moduleTree->setModel(moduleModel);
    dock->setWidget(moduleTree);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    connect(moduleTree, &QTreeView::doubleClicked, this, &Tarnwick::onModuleDblClick);
}

void Tarnwick::createUsedBy()
{
    QDockWidget* dock = newDock(this, tr("Uses"), "UsedBy", QDockWidget::DockWidgetMovable);
    QWidget* pane = new QWidget(dock);
    QVBoxLayout* column = tightColumn(pane);
    usedByTitle = new QLabel(pane);
    usedByTitle->setObjectName("usedByTitle");
    usedByTitle->setMargin(2);
    column->addWidget(usedByTitle);
    usedByList = new QTreeWidget(pane);
    usedByList->setObjectName("usedByList");
    usedByList->setAlternatingRowColors(true);
    usedByList->setHeaderHidden(true);
    usedByList->setSortingEnabled(false);
    usedByList->setAllColumnsShowFocus(true);
    usedByList->setRootIsDecorated(false);
    column->addWidget(usedByList);
    dock->setWidget(pane);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    connect(usedByList, &QTreeWidget::itemDoubleClicked, this, &Tarnwick::onUsedByDblClicked);
}

void Tarnwick::createLog()
{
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
    QMutexLocker lock(&s_lock);
    const QtMessageHandler before = qInstallMessageHandler(messageHandler);
    if (before != messageHandler)
        s_previous = before;
    s_instance = this;
}

void Tarnwick::messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    QtMessageHandler previous;
    {
        QMutexLocker lock(&s_lock);
        previous = s_previous;
    }
    if (previous)
        previous(type, context, text);
    // a message emitted while a line is written (by the widgets themselves) is only passed on
    const QString line = logLine(type, text);
    if (line.isNull() || s_inHandler)
        return;
    QMutexLocker lock(&s_lock);
    Tarnwick* window = s_instance;
    if (window == nullptr)
        return;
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
    QWidget* dock = log->parentWidget();
    dock->show();
    dock->raise();
    QString message = text;
    message.replace("\r\n", "\n").replace('\r', '\n').replace('\n', QChar::LineSeparator);
    log->appendPlainText(message);
    // the log's own cursor would be carried along to the end of the first line and drag the
    // view sideways; at the start of the last line it keeps the newest message in sight
    log->setTextCursor(QTextCursor(log->document()->lastBlock()));
}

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
    const QString title = tr("%1 v%2").arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
    setWindowTitle(dir.isEmpty() ? title : tr("%1 - %2").arg(title, QDir::toNativeSeparators(dir)));
}

void Tarnwick::setDialogs(Dialogs* d)
{
    dialogs = d ? d : Dialogs::standard();
}

// Everything that points into the code model, emptied before the model is replaced.
void Tarnwick::forgetModel()
{
    moduleModel->setCodeModel(nullptr);
    usedByList->clear();
    usedByTitle->clear();
    view->clearFile();
    locationLabel->clear();
    history.reset();
}

void Tarnwick::loadFiles(const QStringList& files)
{
    BusyCursor busy;
    log->clear();
    SourceLoad load;
    load.beforeParse = [this] { forgetModel(); };
    load.run(*codeModel, files);
    moduleModel->setCodeModel(codeModel);
    setProjectTitle(commonDirectory(files));
}

void Tarnwick::onOpen()
{
    const QString dir = dialogs->directory(this, tr("Open Project Directory"), QDir::currentPath());
    if (dir.isEmpty())
        return;
    const QStringList files = collectFiles(QDir(dir));
    QDir::setCurrent(dir);
    loadFiles(files);
}

void Tarnwick::closeEvent(QCloseEvent* event)
{
    QSettings().setValue("DockState", saveState(0));
    event->accept();
}

void Tarnwick::onModuleDblClick(const QModelIndex&)
{
}

void Tarnwick::onCursorPositionChanged()
{
}

void Tarnwick::onUsedByDblClicked()
{
}

void Tarnwick::onGoBack()
{
}

void Tarnwick::onGoForward()
{
}

void Tarnwick::onGotoLine()
{
}

void Tarnwick::onFindInFile()
{
}

void Tarnwick::onFindAgain()
{
}

void Tarnwick::onGotoDefinition()
{
}

void Tarnwick::onTranslate()
{
}

}
