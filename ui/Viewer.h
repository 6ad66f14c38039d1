#ifndef OB_VIEWER_H
#define OB_VIEWER_H

#include <QPlainTextEdit>
#include "model/CodeModel.h"
#include "ui/Tarnwick.h"

namespace Ob
{
    class Highlighter;

    // The read-only source view in the centre of the window: one file at a time, split into
    // lines as the scanner splits it, so that block n is source line n and one character is
    // one byte. With Ctrl held the identifier under the mouse is a link to its declaration.
    class Tarnwick::Viewer : public QPlainTextEdit
    {
        Q_OBJECT
    public:
        explicit Viewer(Tarnwick* window);

        // False, with a warning and nothing changed, when the file cannot be read.
        bool loadFile(const QString& path);
        // Nothing shown, nothing marked, no link: the state right after a load.
        void clearFile();
        const QString& getPath() const { return path; }

        // Shows the identifier's file with the cursor on it.
        void setCursorPosition(const SynTree* id, bool center);
        // line and column from 0; a length above 0 selects that many characters.
        void setCursorPosition(int line, int column, bool center, int length = 0);
        // line from 1; past the last line the cursor goes to the start of the text.
        void gotoLine(int line);
        void markUses(const QList<const SynTree*>& uses);
        void updateExtraSelections();
        // Case-insensitive, within lines, from just after the cursor or from the top; wraps
        // once to the top unless it started on the first line.
        void find(bool fromTop);
        void setFindText(const QString& text) { findText = text; }
        const QString& getFindText() const { return findText; }
        // The Ctrl link and its mouse cursor go, before anything that may outdate them.
        void dropLink();
        bool showsLink() const { return !linkSelections.isEmpty(); }

    protected:
        void mouseMoveEvent(QMouseEvent* event) override;
        void mousePressEvent(QMouseEvent* event) override;
        void mouseDoubleClickEvent(QMouseEvent* event) override;
        void resizeEvent(QResizeEvent* event) override;
        void focusOutEvent(QFocusEvent* event) override;
        void hideEvent(QHideEvent* event) override;
        bool viewportEvent(QEvent* event) override;
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        CodeModel::IdentUse identAt(const QPoint& pos) const;
        QTextCursor cursorAt(int line, int column, int length) const;
        void moveTo(const QTextCursor& cursor, bool center);
        void showLinkAt(const QPoint& pos);
        void followClick(QMouseEvent* event);

        QString path;
        QList<QTextEdit::ExtraSelection> linkSelections;
        const CodeModel::NamedThing* linkTarget = nullptr;
        struct Mark
        {
            int line;   // from 0
            int column; // from 0
            int length;
        };
        QList<Mark> useMarks; // the uses of the current declaration in this file
        Tarnwick* mainWindow;
        QString findText;
        Highlighter* highlighter;
    };
}

#endif
