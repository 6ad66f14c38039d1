// Bytes as one source, scanned to its end in both comment modes, with look-ahead as the parser
// uses it. Every token stays on or after the line of the one before, a name, number or string
// is the bytes at its position, and the end is reached.

#include "fuzz/FuzzSupport.h"
#include "lexer/Lexer.h"
#include <QBuffer>

namespace
{
    // The lines as the scanner reads them: ended by LF, CR LF or a lone CR.
    QList<QByteArray> linesOf(const QByteArray& source)
    {
        QList<QByteArray> lines;
        int start = 0;
        for (int i = 0; i < source.size(); i++)
            if (source[i] == '\n' || source[i] == '\r')
            {
                lines.append(source.mid(start, i - start));
                if (source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n')
                    i++;
                start = i + 1;
            }
        lines.append(source.mid(start));
        return lines;
    }

    bool atItsPosition(const Ob::Token& t, const QList<QByteArray>& lines)
    {
        switch (t.type)
        {
        case Ob::Tok_ident: case Ob::Tok_integer: case Ob::Tok_real: case Ob::Tok_string: case Ob::Tok_hexchar:
            return t.line >= 1 && t.line <= lines.size() && lines[t.line - 1].mid(t.column - 1, t.length) == t.text;
        default:
            return true;
        }
    }

    void scan(const QByteArray& source, bool packComments)
    {
        const QList<QByteArray> lines = linesOf(source);
        QBuffer in;
        in.setData(source);
        in.open(QIODevice::ReadOnly);
        Ob::Lexer lex;
        lex.setIgnoreComments(false);
        lex.setPackComments(packComments);
        lex.setStream(&in, "F.Mod");
        // every token but the end consumes a byte or a line; the count guards against a loop
        const qint64 most = 2 * qint64(source.size()) + 4;
        int line = 0;
        for (qint64 n = 0;; n++)
        {
            Fuzz::check(n <= most, "the scanner reaches the end");
            if (n % 7 == 0)
                lex.peekToken(quint8(1 + n % 3));
            const Ob::Token t = lex.nextToken();
            Fuzz::check(t.line >= line, "tokens come in line order");
            Fuzz::check(atItsPosition(t, lines), "a token is the bytes at its position");
            line = t.line;
            if (t.type == Ob::Tok_Eof)
                break;
        }
        Fuzz::check(lex.nextToken().type == Ob::Tok_Eof, "the end stays the end");
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    const QByteArray source = Fuzz::bytes(data, size);
    scan(source, true);
    scan(source, false);
    int pos = 0, level = 0;
    Ob::scanCommentBrackets(source, pos, level);
    Fuzz::check(pos <= source.size(), "the bracket scan stays inside the text");
    Ob::Lexer().tokens(source, "F.Mod");
    return 0;
}
