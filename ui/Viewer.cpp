#include "ui/Viewer.h"
#include "model/SourceFiles.h"
#include "syntax/SynTree.h"
#include "ui/Highlighter.h"
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QtDebug>

namespace Ob
{

namespace
{
    // The scanner ends a line at LF, CR LF or a lone CR (the usual form of texts exported
    // from Oberon systems); the view must count lines the same way.
    QString asViewText(QByteArray bytes)
    {
        bytes.replace("\r\n", "\n");
        bytes.replace('\r', '\n');
        return QString::fromLatin1(bytes);
    }

    QTextEdit::ExtraSelection markOf(const QTextCursor& range, const QTextCharFormat& format)
    {
        QTextEdit::ExtraSelection s;
        s.cursor = range;
        s.format = format;
        return s;
    }
}

Tarnwick::Viewer::Viewer(Tarnwick* window) : QPlainTextEdit(window), mainWindow(window)
{
    setObjectName("view");
    setReadOnly(true);
    // read-only, but with a keyboard cursor: arrows, pages and F2 work without a click first
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabStopDistance(30);
    setTabChangesFocus(true);
    viewport()->setMouseTracking(true);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &Viewer::updateExtraSelections);
    highlighter = new Highlighter(document());
    QFont font("Mono", 9);
    font.setStyleHint(QFont::TypeWriter);
    setFont(font);
}

bool Tarnwick::Viewer::loadFile(const QString& p)
{
    if (p == path)
        return true;
    QFile file;
    QString problem;
    if (openSourceFile(file, p, problem) != SourceOpen::Opened)
    {
        qWarning().noquote() << tr("cannot show %1: %2").arg(p, problem);
        return false;
    }
    dropLink();
    useMarks.clear();
    path = p;
    // the cursor is placed by the caller, which then follows it once
    const QSignalBlocker quiet(this);
    setPlainText(asViewText(file.readAll()));
    return true;
}

void Tarnwick::Viewer::clearFile()
{
    dropLink();
    useMarks.clear();
    path.clear();
    clear();
    updateExtraSelections();
}

// The column is clamped to the line: a position outside the text (a stale entry) must not
// spill into the next line.
QTextCursor Tarnwick::Viewer::cursorAt(int line, int column, int length) const
{
    const QTextBlock block = document()->findBlockByNumber(line);
    if (line < 0 || !block.isValid())
        return QTextCursor();
    const int inBlock = block.length() - 1;
    QTextCursor c(block);
    c.setPosition(block.position() + qBound(0, column, inBlock));
    if (length > 0)
        c.setPosition(block.position() + qBound(0, column + length, inBlock), QTextCursor::KeepAnchor);
    return c;
}

// The window follows every placement, also one where the cursor already stands, which the
// editor does not signal.
void Tarnwick::Viewer::moveTo(const QTextCursor& cursor, bool center)
{
    const int before = textCursor().position();
    setTextCursor(cursor);
    if (center)
        centerCursor();
    else
        ensureCursorVisible();
    if (textCursor().position() == before)
        mainWindow->onCursorPositionChanged();
}

void Tarnwick::Viewer::setCursorPosition(const SynTree* id, bool center)
{
    if (id == nullptr || !loadFile(id->sourcePath()))
        return;
    const QTextCursor c = cursorAt(id->line() - 1, id->column() - 1, 0);
    if (!c.isNull())
        moveTo(c, center);
    else
        mainWindow->onCursorPositionChanged(); // a stale line: the location still names the file shown
}

void Tarnwick::Viewer::setCursorPosition(int line, int column, bool center, int length)
{
    const QTextCursor c = cursorAt(line, column, length);
    if (c.isNull())
        return;
    moveTo(c, center);
    updateExtraSelections();
}

void Tarnwick::Viewer::gotoLine(int line)
{
    const QTextBlock block = document()->findBlockByNumber(line - 1);
    moveTo(block.isValid() ? QTextCursor(block) : QTextCursor(document()), true);
    updateExtraSelections();
}

void Tarnwick::Viewer::markUses(const QList<const SynTree*>& uses)
{
    useMarks.clear();
    for (const SynTree* id : uses)
        useMarks.append({ id->line() - 1, id->column() - 1, int(id->text().size()) });
    updateExtraSelections();
}

// Only the marks on the lines in sight become text cursors: placing a cursor lays out its
// line, so a declaration used hundreds of times in a file would make every cursor move
// slow. Scrolling brings the others in.
void Tarnwick::Viewer::updateExtraSelections()
{
    QTextCharFormat line;
    line.setBackground(QColor(Qt::yellow).lighter(150));
    line.setProperty(QTextFormat::FullWidthSelection, true);
    QTextCharFormat use;
    use.setBackground(QColor(247, 245, 243).darker(120));
    QTextCursor here = textCursor();
    here.clearSelection();
    QList<QTextEdit::ExtraSelection> shown;
    shown << markOf(here, line);
    const int first = firstVisibleBlock().blockNumber();
    const int last = cursorForPosition(QPoint(0, viewport()->height())).blockNumber();
    for (const Mark& m : useMarks)
        if (m.line >= first && m.line <= last)
        {
            const QTextCursor c = cursorAt(m.line, m.column, m.length);
            if (!c.isNull())
                shown << markOf(c, use);
        }
    setExtraSelections(shown << linkSelections);
}

void Tarnwick::Viewer::find(bool fromTop)
{
    if (findText.isEmpty())
        return;
    const QTextCursor cur = textCursor();
    int line = fromTop ? 0 : qMax(cur.blockNumber(), 0);
    int column = fromTop ? 0 : cur.positionInBlock() + 1;
    const int startLine = line;
    const int lines = document()->blockCount();
    bool wrapped = false;
    while (line < lines)
    {
        const int at = document()->findBlockByNumber(line).text().indexOf(findText, column, Qt::CaseInsensitive);
        if (at >= 0)
        {
            setCursorPosition(line, at, true, findText.size());
            return;
        }
        column = 0;
        if (startLine != 0 && !wrapped && line == lines - 1)
        {
            wrapped = true;
            line = 0;
        }
        else
            line++;
    }
}

// A point right of a line's end or below the last line is on no identifier, although the
// nearest text position would be just after the line's last one.
CodeModel::IdentUse Tarnwick::Viewer::identAt(const QPoint& pos) const
{
    const QTextCursor c = cursorForPosition(pos);
    QTextCursor end(c.block());
    end.movePosition(QTextCursor::EndOfBlock);
    const QRect endRect = cursorRect(end);
    if (path.isEmpty() || pos.x() > endRect.right() || pos.y() > endRect.bottom())
        return CodeModel::IdentUse();
    return mainWindow->codeModel->findSymbolBySourcePos(path, c.blockNumber() + 1, c.positionInBlock() + 1);
}

void Tarnwick::Viewer::showLinkAt(const QPoint& pos)
{
    const CodeModel::IdentUse hit = identAt(pos);
    const bool shownBefore = showsLink();
    linkSelections.clear();
    if (hit.decl && hit.decl->id)
    {
        const QTextCursor at = cursorForPosition(pos);
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        underline.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        linkSelections.append(markOf(cursorAt(at.blockNumber(), hit.id->column() - 1, hit.id->length()),
                                     underline));
        linkTarget = hit.decl;
        if (!shownBefore)
        {
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            qApp->installEventFilter(this); // Ctrl may be released over another widget
        }
    }
    else if (shownBefore)
    {
        QApplication::restoreOverrideCursor();
        qApp->removeEventFilter(this);
        linkTarget = nullptr;
    }
    updateExtraSelections();
}

void Tarnwick::Viewer::dropLink()
{
    if (!showsLink())
        return;
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(this);
    linkSelections.clear();
    linkTarget = nullptr;
    updateExtraSelections();
}

void Tarnwick::Viewer::mouseMoveEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseMoveEvent(event);
    if (event->modifiers() == Qt::ControlModifier)
        showLinkAt(event->pos());
    else
        dropLink();
}

// A Ctrl-click is handled whole: the cursor goes to the click (so that going back returns
// there), then to the declaration, and no drag selection starts.
void Tarnwick::Viewer::followClick(QMouseEvent* event)
{
    const CodeModel::NamedThing* target = linkTarget;
    if (target == nullptr)
        target = identAt(event->pos()).decl;
    dropLink();
    moveTo(cursorForPosition(event->pos()), false);
    if (target && target->id)
        setCursorPosition(target->id, true);
    event->accept();
}

void Tarnwick::Viewer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && (showsLink() || event->modifiers() == Qt::ControlModifier))
    {
        followClick(event);
        return;
    }
    QPlainTextEdit::mousePressEvent(event);
    updateExtraSelections();
}

// The second press of a Ctrl double-click lands where the first one jumped to.
void Tarnwick::Viewer::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->modifiers() == Qt::ControlModifier)
        event->accept();
    else
        QPlainTextEdit::mouseDoubleClickEvent(event);
}

void Tarnwick::Viewer::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    updateExtraSelections();
}

void Tarnwick::Viewer::focusOutEvent(QFocusEvent* event)
{
    dropLink();
    QPlainTextEdit::focusOutEvent(event);
}

void Tarnwick::Viewer::hideEvent(QHideEvent* event)
{
    dropLink();
    QPlainTextEdit::hideEvent(event);
}

bool Tarnwick::Viewer::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave)
        dropLink();
    return QPlainTextEdit::viewportEvent(event);
}

// Watches the whole application only while a link shows.
bool Tarnwick::Viewer::eventFilter(QObject* watched, QEvent* event)
{
    const bool ctrlReleased = event->type() == QEvent::KeyRelease
                              && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Control;
    if (ctrlReleased || event->type() == QEvent::ApplicationDeactivate)
        dropLink();
    return QPlainTextEdit::eventFilter(watched, event);
}

}
