/*
 * Colours one text block at a time and lets the block state carry an open comment across lines.
 * highlightBlock unpacks the state of the block before, colours what still belongs to a comment,
 * then gives the rest to a fresh lexer and maps its tokens to formats through formatOf. Qt goes on
 * to the next block when the state of this one has changed, so every path through highlightBlock
 * has to set it.
 */
#include "ui/Highlighter.h"
#include "lexer/Lexer.h"
#include <QBuffer>

namespace Ob
{

namespace
{
    // The state packs the nesting depth into 8 bits and the count into 23, so that it is
    // never negative: -1 means "no state" to the framework.
    const quint32 LevelMask = 0xff;
    const quint32 CountMask = 0x7fffff;

    struct BlockState
    {
        quint32 count = 0;
        quint32 level = 0;

        explicit BlockState(int state)
        {
            if (state != -1)
            {
                level = quint32(state) & LevelMask;
                count = quint32(state) >> 8;
            }
        }
        // With level 1 and count 1 this gives 257, which unpacks to the same pair. A deeper level
        // than 255 is stored as 255, and a count that falls below zero wraps within its 23 bits,
        // so neither can spill into the other or into the sign.
        int packed() const { return int(((count & CountMask) << 8) | qMin(level, LevelMask)); }
    };

    QTextCharFormat plainFormat()
    {
        QTextCharFormat f;
        f.setFontWeight(QFont::Normal);
        f.setForeground(QBrush(Qt::black, Qt::SolidPattern));
        f.setBackground(QBrush(Qt::transparent, Qt::SolidPattern));
        return f;
    }

    QTextCharFormat colouredFormat(int r, int g, int b, bool bold)
    {
        QTextCharFormat f = plainFormat();
        f.setForeground(QBrush(QColor(r, g, b), Qt::SolidPattern));
        if (bold)
            f.setFontWeight(QFont::Bold);
        return f;
    }
}

Highlighter::Highlighter(QTextDocument* document) : QSyntaxHighlighter(document)
{
    // Ident and Unused get no colour below, so this pass is what gives them a format.
    for (QTextCharFormat& f : formats)
        f = plainFormat();
    formats[Number] = colouredFormat(0, 153, 153, false);
    formats[String] = colouredFormat(208, 16, 64, false);
    formats[Keyword] = colouredFormat(68, 85, 136, true);
    formats[Builtin] = colouredFormat(153, 0, 115, true);
    formats[Operator] = colouredFormat(153, 0, 0, true);
    formats[Comment] = colouredFormat(153, 153, 136, false);
}

Highlighter::~Highlighter() = default;

const QSet<QByteArray>& Highlighter::builtinNames()
{
    static const QSet<QByteArray> names = {
        "BOOLEAN", "CHAR", "INTEGER", "REAL", "BYTE", "SET", "LONGINT", "LONGREAL", "ABS", "ODD", "LEN",
        "LSL", "ASR", "ROR", "FLOOR", "FLT", "ORD", "CHR", "INC", "DEC", "INCL", "EXCL", "NEW", "ASSERT",
        "PACK", "UNPK", "LED" };
    return names;
}

// The first matching row wins: comment brackets are punctuation too.
QTextCharFormat Highlighter::formatOf(quint16 type, const QByteArray& text) const
{
    switch (type)
    {
    case Tok_Latt:
    case Tok_Ratt:
    case Tok_Comment:
        return formats[Comment];
    case Tok_integer:
    case Tok_real:
        return formats[Number];
    case Tok_string:
    case Tok_hexchar:
    case Tok_hexstring:
        return formats[String];
    case Tok_ident:
        // The lookup is case-sensitive: ABS is coloured as a builtin, abs as a plain identifier.
        return formats[builtinNames().contains(text) ? Builtin : Ident];
    default:
        if (isLiteral(type))
            return formats[Operator];
        if (isKeyword(type))
            return formats[Keyword];
        return QTextCharFormat();
    }
}

void Highlighter::highlightBlock(const QString& text)
{
    BlockState state(previousBlockState());
    if (text.size() > Lexer::MaxLineLength)
    {
        // the scanner skips such a line, and so a comment open before it stays open after it
        setCurrentBlockState(state.packed());
        return;
    }
    // Latin-1 has one byte per character, so byte offsets serve directly as positions in text.
    const QByteArray bytes = text.toLatin1();
    int start = 0;
    if (state.level > 0)
    {
        int level = int(state.level);
        // Moves start past the bracket that closes the comment and lowers level on the way; a
        // level still above zero means the whole line is comment.
        scanCommentBrackets(bytes, start, level);
        if (level > 0)
        {
            setFormat(0, text.size(), formats[Comment]);
            state.level = quint32(level);
            setCurrentBlockState(state.packed());
            return;
        }
        setFormat(0, start, formats[Comment]);
        state.level = 0;
        state.count--;
    }

    QBuffer in;
    in.setData(bytes.mid(start));
    in.open(QIODevice::ReadOnly);
    Lexer lex;
    // Both settings are needed for the brackets to arrive as tokens of their own, which the loop
    // below relies on.
    lex.setIgnoreComments(false);
    lex.setPackComments(false);
    lex.setStream(&in, QString());
    for (Token t = lex.nextToken(); t.type != Tok_Eof; t = lex.nextToken())
    {
        // Columns count from 1 within the part after start: with start 5, column 3 is position 7
        // of the line.
        const int from = start + t.column - 1;
        setFormat(from, t.length, formatOf(t.type, t.text));
        if (t.type == Tok_Latt)
        {
            // a comment left open: its depth may be more than one when it nests on this line
            int pos = from;
            int level = 0;
            // Scans from the opening bracket to the end of the line: "(* a (* b" gives level 2,
            // while a comment closed on this line gives 0.
            scanCommentBrackets(bytes, pos, level);
            state.level = quint32(qMax(level, 0));
            state.count++;
        }
        else if (t.type == Tok_Ratt)
        {
            state.level = 0;
            state.count--;
        }
    }
    setCurrentBlockState(state.packed());
}

}
