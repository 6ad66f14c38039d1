/*
 * Holds a source text as bytes with the start of each line, and converts between the model's byte
 * columns and the editor's UTF-16 characters. A text from the disk may be UTF-8, where the two
 * differ; a text from the editor is stored with one byte per code unit, so they differ only by the
 * count from 1. Each way of making a text ends in splitLines, on which every lookup by line
 * relies.
 */
#include "lsp/Positions.h"
#include <QTextCodec>
#include <QUrl>
#include <algorithm>

namespace Ob
{
namespace Lsp
{

namespace
{
    // Plain ASCII counts one character per byte either way.
    bool needsUtf8(const QByteArray& bytes)
    {
        // For ASCII the answer makes no difference, and false spares the conversions a decoding of
        // each line.
        if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
            return false;
        QTextCodec::ConverterState state;
        QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
        // Remaining characters mean a sequence cut off at the end: the bytes C3 A9 pass, a lone E9
        // does not.
        return state.invalidChars == 0 && state.remainingChars == 0;
    }
}

QString pathOfUri(const QString& uri)
{
    const QUrl url(uri);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QString uriOfPath(const QString& path)
{
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
}

SourceText SourceText::fromDisk(const QByteArray& bytes)
{
    SourceText t;
    t.d_bytes = bytes;
    t.d_utf8 = needsUtf8(bytes);
    t.splitLines();
    return t;
}

// A code unit above 0xff is no Latin-1 byte and never part of an identifier; a stand-in keeps
// the columns.
SourceText SourceText::fromEditor(const QString& text)
{
    SourceText t;
    t.d_bytes.resize(text.size());
    for (int i = 0; i < text.size(); i++)
    {
        const ushort u = text[i].unicode();
        t.d_bytes[i] = char(u <= 0xff ? u : '?');
    }
    t.splitLines();
    return t;
}

SourceText SourceText::edited(const Position& from, const Position& to, const QString& text) const
{
    const int start = offset(from);
    // A range whose end lies before its start becomes an insertion at the start.
    const int end = qMax(start, offset(to));
    SourceText t = fromEditor(text);
    t.d_bytes = d_bytes.left(start) + t.d_bytes + d_bytes.mid(end);
    t.splitLines();
    return t;
}

int SourceText::offset(const Position& pos) const
{
    if (pos.line < 0)
        return 0;
    // A line past the last one means the end of the text; this also covers a default text, which
    // has no lines at all.
    if (pos.line >= d_lineStarts.size())
        return d_bytes.size();
    return d_lineStarts[pos.line] + qBound(0, pos.character, line(pos.line + 1).size());
}

// Line breaks as the scanner takes them: LF, CR LF, or CR alone.
void SourceText::splitLines()
{
    d_lineStarts = { 0 };
    const int n = d_bytes.size();
    for (int i = 0; i < n; i++)
    {
        const char c = d_bytes[i];
        // Steps over the LF of a CR LF pair, so it counts as one break: "a\r\nb\rc" gives the line
        // starts 0, 3 and 5.
        if (c == '\r' && i + 1 < n && d_bytes[i + 1] == '\n')
            i++;
        if (c == '\r' || c == '\n')
            d_lineStarts.append(i + 1);
    }
}

QByteArray SourceText::line(int line) const
{
    if (line < 1 || line > d_lineStarts.size())
        return QByteArray();
    const int start = d_lineStarts[line - 1];
    int end = line < d_lineStarts.size() ? d_lineStarts[line] : d_bytes.size();
    while (end > start && (d_bytes[end - 1] == '\n' || d_bytes[end - 1] == '\r'))
        end--;
    return d_bytes.mid(start, end - start);
}

QString SourceText::shownLine(int line) const
{
    const QByteArray bytes = this->line(line);
    return d_utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

int SourceText::characters(const QByteArray& bytes) const
{
    return d_utf8 ? QString::fromUtf8(bytes).size() : bytes.size();
}

Position SourceText::toEditor(int line, int column) const
{
    Position pos;
    pos.line = qMax(line - 1, 0);
    const QByteArray text = this->line(line);
    // Counts the characters before the column. In the UTF-8 line "é := 1" the colon is at byte
    // column 4, and the 3 bytes before it make character 2.
    pos.character = characters(text.left(qMax(column - 1, 0)));
    if (column - 1 > text.size())
        pos.character += column - 1 - text.size();
    return pos;
}

bool SourceText::toModel(const Position& pos, int& line, int& column) const
{
    if (pos.line < 0 || pos.line >= d_lineStarts.size() || pos.character < 0)
        return false;
    line = pos.line + 1;
    const QByteArray text = this->line(line);
    if (!d_utf8)
    {
        column = pos.character + 1;
        // The place just behind the last character is still valid, as a cursor can stand there.
        return pos.character <= text.size();
    }
    const QString shown = QString::fromUtf8(text);
    if (pos.character > shown.size())
        return false;
    // The inverse of toEditor: the characters before the position are encoded again and their
    // bytes counted.
    column = shown.left(pos.character).toUtf8().size() + 1;
    return true;
}

}
}
