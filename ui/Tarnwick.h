#ifndef OB_TARNWICK_H
#define OB_TARNWICK_H

#include <QMainWindow>
#include <QModelIndex>
#include "model/CodeModel.h"
#include "ui/History.h"
#include "ui/UsesList.h"

class QLabel;
class QPlainTextEdit;
class QTreeView;

namespace Ob
{
    class Dialogs;
    class NamedThingsMdl;
    class UsesModel;
    struct TranslateSettings;

    // The browser's one window: the source of the current module in the centre, the Modules,
    // Uses and Message Log panels around it, every command a keyboard shortcut.
    class Tarnwick : public QMainWindow
    {
        Q_OBJECT
    public:
        class Viewer;

        explicit Tarnwick(QWidget* parent = nullptr);
        ~Tarnwick() override;

        // Replaces everything shown by the analysis of these files.
        void loadFiles(const QStringList& files);
        // Maximized, also where no window manager maximizes (a virtual display).
        void showFullScreenSize();
        // Shows the log panel and appends text, one line per line of text.
        void logMessage(const QString& text);
        static void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text);

        // Where the window asks its questions; null restores the framework's dialogs.
        void setDialogs(Dialogs* dialogs);
        CodeModel* getCodeModel() const { return codeModel; }
        const History& getHistory() const { return history; }

    protected:
        void closeEvent(QCloseEvent* event) override;

    private slots:
        void onModuleDblClick(const QModelIndex& index);
        void onCursorPositionChanged();
        void onUsedByDblClicked();
        void onGoBack();
        void onGoForward();
        void onGotoLine();
        void onFindInFile();
        void onFindAgain();
        void onGotoDefinition();
        void onOpen();
        void onTranslate();

    private:
        void createModules();
        void createUsedBy();
        void createLog();
        void createShortcuts();
        void installMessageHandler();
        void writeWelcome();
        void setProjectTitle(const QString& dir);
        void forgetModel();
        void fillUsedBy(const SynTree* ident, const CodeModel::NamedThing* decl);
        void translate(const TranslateSettings& settings);

        Viewer* view;
        QLabel* locationLabel;
        QPlainTextEdit* log;
        QTreeView* moduleTree;
        NamedThingsMdl* moduleModel;
        QTreeView* usedByList;
        UsesModel* usedByModel;
        UsesIndex usesIndex;
        QLabel* usedByTitle;
        CodeModel* codeModel;
        History history;
        Dialogs* dialogs;
        bool logTailPending = false;
    };
}

#endif
