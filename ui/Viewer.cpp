#include "ui/Viewer.h"
#include "model/SourceFiles.h"
#include "ui/Highlighter.h"
#include <QFile>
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
}

Tarnwick::Viewer::Viewer(Tarnwick* window) : QPlainTextEdit(window), mainWindow(window)
{
    setObjectName("view");
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabStopDistance(30);
    setTabChangesFocus(true);
    viewport()->setMouseTracking(true);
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
    path = p;
    setPlainText(asViewText(file.readAll()));
    return true;
}

void Tarnwick::Viewer::clearFile()
{
    path.clear();
    clear();
}

}
