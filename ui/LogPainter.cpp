#include "ui/LogPainter.h"

namespace Ob
{

LogPainter::LogPainter(QTextDocument* document) : QSyntaxHighlighter(document)
{
}

LogPainter::~LogPainter() = default;

// The log keeps each message in one block, its further lines after line separators, so the
// colour of the prefix covers the whole message.
void LogPainter::highlightBlock(const QString& text)
{
    QColor colour = Qt::black;
    if (text.startsWith("WRN:"))
        colour = Qt::blue;
    else if (text.startsWith("ERR:"))
        colour = Qt::red;
    setFormat(0, text.size(), colour);
}

}
