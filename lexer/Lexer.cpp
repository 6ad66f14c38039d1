/*
 * Cuts a source text into lexemes, line by line. setText() starts a text; takeBuffered() and
 * peek() both draw on fetch(), which hands out queued lexemes before it scans on. scan() makes
 * names and punctuation in place, scanAfterLineEnd() moves to the next line, and scanOther() hands
 * strings, numbers and comments to their own methods. d_line points into d_text, so that text must
 * stay unchanged until endInput(). Texts met lately are found again through d_recent, which spares
 * interning them anew.
 */
#include "lexer/Lexer.h"
#include "lexer/Errors.h"
#include <QFile>
#include <QtEndian>
#include <cstring>

namespace Ob
{

namespace
{
    // What each byte starts or continues, looked up once per byte instead of asked anew.
    struct CharClass
    {
        // Judged as Latin-1, so byte 0xE9 continues a name, though scan() begins one only at A to
        // Z or a to z.
        bool identPart[256];
        // The punctuation token of the byte alone, and of it followed by pairSecond: 0 for none.
        quint8 single[256];
        // There is room for one second byte per first byte: if two pairs began with the same byte,
        // the later one would replace the earlier.
        quint8 pair[256];
        char pairSecond[256];
        CharClass()
        {
            for (int c = 0; c < 256; c++)
            {
                identPart[c] = QChar(QLatin1Char(char(c))).isLetterOrNumber();
                int len = 0;
                single[c] = quint8(punctuationType(char(c), 0, len));
                pair[c] = 0;
                pairSecond[c] = 0;
                // a two-byte token starts with a byte that is a token alone
                for (int next = 1; single[c] != Tok_Invalid && next < 256; next++)
                    if (punctuationType(char(c), char(next), len) != Tok_Invalid && len == 2)
                    {
                        pair[c] = quint8(punctuationType(char(c), char(next), len));
                        pairSecond[c] = char(next);
                    }
            }
        }
    };
    static_assert(Tok_Keywords_ < 256, "a punctuation token's type fits a byte");
    const CharClass s_class;

    // The text of a punctuation token is its display text: interned once for all.
    struct PunctuationSymbols
    {
        Symbol of[Tok_Keywords_];
        PunctuationSymbols()
        {
            for (int t = 0; t < Tok_Keywords_; t++)
                of[t] = isLiteral(quint16(t)) ? intern(tokenText(quint16(t)), int(std::strlen(tokenText(quint16(t))))) : 0;
        }
    };
    const PunctuationSymbols s_punctuation;

    inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
    inline bool isHexDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'F'); }
    inline bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    inline bool isWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    // Positions and lengths saturate: a comment of 70000 bytes gets length 65535 instead of
    // wrapping round to 4464.
    inline quint16 clamp16(int v) { return quint16(qBound(0, v, 0xffff)); }

    inline quint64 word(const char* p) { return qFromLittleEndian<quint64>(p); }

    // Whether the n bytes at a, met before, and at b, both in text, are the same. Names are
    // short: away from the end of the text they are compared by whole words, the last one cut
    // to what is left of them.
    inline bool sameText(const QByteArray& text, const char* a, const char* b, int n)
    {
        // Whole words read up to 7 bytes past the name: 9 bytes at b take two words, 16 bytes. The
        // text at a begins earlier, so the room behind b is enough for both.
        if (Q_UNLIKELY(text.constData() + text.size() - b < n + 7))
            return sameBytes(a, b, n);
        for (; n > 8; n -= 8, a += 8, b += 8)
            if (word(a) != word(b))
                return false;
        // From 1 to 8 bytes are left here. Little-endian order puts the first byte lowest, so for
        // n = 3 the shift by 40 drops the five bytes behind the name. With n = 0 the shift by 64
        // would be undefined, so callers need at least one byte.
        return ((word(a) ^ word(b)) << (64 - 8 * n)) == 0;
    }
}

bool continuesIdent(char c)
{
    return s_class.identPart[uchar(c)];
}

QByteArray internSymbol(const QByteArray& text)
{
    if (text.isEmpty())
        return text;
    return symbolText(intern(text));
}

// Goes on from pos and level, so a caller can feed a comment line by line. It stops just behind
// the bracket that brings level to 0 or below, or else at n. From pos 0 and level 0,
// "(*a(*b*)c*)x" takes level through 1, 2, 1 and 0 and stops with pos 11, at the x.
void scanCommentBrackets(const char* text, int n, int& pos, int& level)
{
    while (pos < n)
    {
        const char c = text[pos];
        const char next = pos + 1 < n ? text[pos + 1] : 0;
        if (c == '(' && next == '*')
        {
            level++;
            pos += 2;
        }
        else if (c == '*' && next == ')')
        {
            level--;
            pos += 2;
            if (level <= 0)
                return;
        }
        else
            pos++;
    }
}

void scanCommentBrackets(const QByteArray& text, int& pos, int& level)
{
    scanCommentBrackets(text.constData(), text.size(), pos, level);
}

Lexer::Lexer(QObject* parent) : QObject(parent)
{
}

void Lexer::setText(const QByteArray& text, const QString& sourcePath)
{
    d_text = text;
    // The slots hold offsets into the former text; length 0 marks them empty.
    for (Recent& r : d_recent)
        r.length = 0;
    d_hasCR = std::memchr(text.constData(), '\r', size_t(text.size())) != nullptr;
    d_next = 0;
    d_line = "";
    d_lineLength = 0;
    d_buffer.clear();
    d_bufferHead = 0;
    d_pending.clear();
    d_queued = false;
    d_lineNr = 0;
    d_colNr = 0;
    d_sourcePath = sourcePath;
    d_hasInput = true;
    d_ended = false;
}

void Lexer::setStream(QIODevice* device, const QString& sourcePath)
{
    if (device == nullptr)
        setStream(sourcePath);
    else
        setText(device->readAll(), sourcePath);
}

bool Lexer::setStream(const QString& sourcePath)
{
    QFile file(sourcePath);
    if (!file.open(QIODevice::ReadOnly))
    {
        if (d_errors)
            d_errors->error(Errors::Io, sourcePath, 0, 0, tr("cannot open file from path %1").arg(sourcePath));
        return false;
    }
    setStream(&file, sourcePath);
    return true;
}

Token Lexer::toToken(const Lexeme& l) const
{
    Token t(l.type, l.line, l.column, l.length, l.bytes());
    t.sourcePath = d_sourcePath;
    return t;
}

void Lexer::takeBuffered(Lexeme& l)
{
    if (d_buffer.empty())
        fetch(l);
    else
    {
        l = std::move(d_buffer[d_bufferHead++]);
        if (d_bufferHead == d_buffer.size())
        {
            d_buffer.clear();
            d_bufferHead = 0;
        }
    }
    d_queued = !d_buffer.empty() || !d_pending.empty();
}

// n counts from 1, and 0 is taken as 1. With one lexeme waiting, peek(3) fetches two more. The
// reference points into d_buffer and must not be used after a call that changes the buffer.
const Lexeme& Lexer::peek(quint8 n)
{
    const size_t want = qMax(int(n), 1);
    while (d_buffer.size() - d_bufferHead < want)
    {
        d_buffer.emplace_back();
        fetch(d_buffer.back());
    }
    d_queued = true;
    return d_buffer[d_bufferHead + want - 1];
}

Token Lexer::nextToken()
{
    Lexeme l;
    nextLexeme(l);
    return toToken(l);
}

Token Lexer::peekToken(quint8 n)
{
    return toToken(peek(n));
}

QList<Token> Lexer::tokens(const QString& code)
{
    return tokens(code.toLatin1(), QString());
}

// Replaces any text the lexer was on. The first token that is not valid ends the list and is not
// part of it.
QList<Token> Lexer::tokens(const QByteArray& code, const QString& sourcePath)
{
    setText(code, sourcePath);
    QList<Token> res;
    for (Token t = nextToken(); t.isValid(); t = nextToken())
        res.append(t);
    endInput();
    d_ended = false; // the scanner has no input any more
    return res;
}

void Lexer::fetch(Lexeme& l)
{
    if (Q_LIKELY(d_pending.empty()))
    {
        scan(l);
        return;
    }
    // Queued lexemes stand in the text before d_colNr, so they must go out before anything new is
    // scanned.
    l = std::move(d_pending.front());
    d_pending.erase(d_pending.begin());
}

void Lexer::queue(Lexeme l)
{
    d_pending.push_back(std::move(l));
    d_queued = true;
}

// The slot of the n bytes at p among the texts met lately, its length n when they are there.
inline Lexer::Recent& Lexer::recent(uint hash, const char* p, int n)
{
    // The multiplication spreads the hash into its top bits, which choose the slot. Each slot
    // holds one text, and a newcomer displaces it.
    Recent& r = d_recent[(hash * 0x9E3779B1u) >> RecentShift];
    // The length is compared first, so an empty slot never reaches sameText(). A miss leaves
    // length 0, which the callers can tell from n because n is at least 1.
    if (r.length != n || r.hash != hash || !sameText(d_text, d_text.constData() + r.at, p, n))
        r.length = 0;
    return r;
}

void Lexer::remember(Recent& r, uint hash, const char* p, int n, quint16 type, Symbol symbol)
{
    r.hash = hash;
    r.length = quint16(n);
    r.type = type;
    r.at = int(p - d_text.constData());
    r.symbol = symbol;
}

// Most tokens are names and symbols on a line already read: those are made here in place.
void Lexer::scan(Lexeme& l)
{
    if (Q_UNLIKELY(!l.text.isEmpty())) // a text is never empty but null
        l.text = QByteArray();
    l.symbol = 0;
    const char* p = d_line + d_colNr;
    const char* end = d_line + d_lineLength;
    while (p < end && isWhite(*p))
        p++;
    d_colNr = int(p - d_line);
    if (Q_UNLIKELY(p >= end))
    {
        scanAfterLineEnd(l);
        return;
    }
    const char c = *p;
    l.line = d_lineNr;
    l.column = quint16(d_colNr + 1);
    if (isLetter(c))
    {
        // Hashed while its end is sought, so the name is read once and the hash serves the slot,
        // the keyword lookup and interning alike.
        uint hash = symbolHash(SymbolHashStart, c);
        const char* q = p + 1;
        while (q < end && s_class.identPart[uchar(*q)])
            hash = symbolHash(hash, *q++);
        const int n = int(q - p);
        d_colNr += n;
        l.length = quint16(n);
        Recent& r = recent(hash, p, n);
        if (Q_UNLIKELY(r.length != n))
            rememberName(r, hash, p, n);
        l.type = r.type;
        l.symbol = r.symbol;
        return;
    }
    const uchar u = uchar(c);
    // A two-byte token wins over the one-byte token it starts with, but only when both bytes are
    // on this line.
    const bool pair = s_class.pair[u] != 0 && p + 1 < end && p[1] == s_class.pairSecond[u];
    const TokenType t = TokenType(pair ? s_class.pair[u] : s_class.single[u]);
    if (t != Tok_Invalid && t != Tok_Latt)
    {
        const int len = pair ? 2 : 1;
        l.type = t;
        l.length = quint16(len);
        l.symbol = s_punctuation.of[t];
        d_colNr += len;
        return;
    }
    scanOther(l, c, t);
}

// The rarer tokens are made apart, so that the common ones need no room for them.
void Lexer::scanAfterLineEnd(Lexeme& l)
{
    if (!d_hasInput && !d_ended)
    {
        l = make(Tok_Eof, 1);
        return;
    }
    // Passes over empty and blank lines. The loop ends at a byte that is not white, so the scan()
    // below does not come back here.
    while (d_colNr >= d_lineLength)
    {
        if (atEnd())
        {
            endInput();
            l = makeAt(Tok_Eof, d_lineNr, d_colNr + 1, 0, QByteArray());
            return;
        }
        nextLine();
        if (d_longLine)
        {
            l = longLineToken();
            return;
        }
        skipWhiteSpace();
    }
    scan(l);
}

void Lexer::scanOther(Lexeme& l, char c, TokenType punctuation)
{
    if (c == '"')
        l = string();
    else if (c == '$')
        l = hexString();
    else if (isDigit(c))
        l = number();
    else if (punctuation == Tok_Latt)
        l = comment();
    else
    {
        // The byte is shown as Latin-1 with its signed value: 0xE9 gives 'é' -23.
        const QString msg = QString("unexpected character '%1' %2").arg(QChar(QLatin1Char(c))).arg(int(qint8(c)));
        l = make(Tok_Invalid, 1, msg.toUtf8());
    }
}

void Lexer::rememberName(Recent& r, uint hash, const char* p, int n)
{
    // Only a name that begins with a capital can be a keyword, so others skip the lookup. A
    // keyword is kept with symbol 0 and is known by its type alone.
    const TokenType keyword = p[0] <= 'Z' ? keywordType(hash, p, n) : Tok_Invalid;
    remember(r, hash, p, n, keyword == Tok_Invalid ? Tok_ident : keyword, keyword == Tok_Invalid ? intern(hash, p, n) : 0);
}

Lexeme Lexer::makeAt(quint16 type, int line, int column, int len, const QByteArray& text) const
{
    Lexeme l;
    l.type = type;
    l.line = line;
    l.column = clamp16(column);
    l.length = clamp16(len);
    l.text = text;
    return l;
}

Lexeme Lexer::make(quint16 type, int len, const QByteArray& text)
{
    Lexeme l = makeAt(type, d_lineNr, d_colNr + 1, len, text);
    d_colNr += len;
    if (type == Tok_Invalid)
        reportInvalid(l);
    return l;
}

// A token whose text is the len bytes at the column, interned.
Lexeme Lexer::makeSymbol(quint16 type, int len)
{
    Lexeme l;
    l.type = type;
    l.line = d_lineNr;
    l.column = clamp16(d_colNr + 1);
    l.length = clamp16(len);
    const char* p = d_line + d_colNr;
    const uint hash = symbolHash(p, len);
    Recent& r = recent(hash, p, len);
    if (r.length != len)
        remember(r, hash, p, len, type, intern(hash, p, len));
    l.symbol = r.symbol;
    d_colNr += len;
    return l;
}

void Lexer::reportInvalid(const Lexeme& l) const
{
    if (d_errors)
        d_errors->error(Errors::Syntax, d_sourcePath, l.line, l.column,
                        QString::fromUtf8(l.text.constData(), l.text.size())); // NULs too
}

Lexeme Lexer::number()
{
    int n = d_colNr + 1;
    // Hex digits are taken before the suffix is known: 0FFH is an integer of length 4, 0DX a
    // hexchar of length 3, 1.5E-3 a real of length 6.
    while (isHexDigit(at(n)))
        n++;
    quint16 type = Tok_integer;
    const char c = at(n);
    if (c == 'H')
        n++;
    else if (c == 'X')
    {
        type = Tok_hexchar;
        n++;
    }
    else if (c == '.' && at(n + 1) != '.') // 1..9 is a range, not the real 1.
    {
        type = Tok_real;
        n++;
        while (isDigit(at(n)))
            n++;
        if (at(n) == 'E')
        {
            n++;
            if (at(n) == '+' || at(n) == '-')
                n++;
            // 1.5E+ ends here as an invalid token of length 5, because an exponent needs a digit.
            if (!isDigit(at(n)))
                return make(Tok_Invalid, n - d_colNr, "invalid real");
            while (isDigit(at(n)))
                n++;
        }
    }
    return makeSymbol(type, n - d_colNr);
}

Lexeme Lexer::string()
{
    int n = d_colNr + 1;
    while (n < d_lineLength && d_line[n] != '"' && d_line[n] != '\0')
        n++;
    if (n < d_lineLength && d_line[n] == '"')
        return makeSymbol(Tok_string, n - d_colNr + 1);
    // The length reaches past the line's end, so the next scan begins on the following line.
    return make(Tok_Invalid, d_lineLength - d_colNr + 1, "non-terminated string");
}

namespace
{
    int indexOf(const char* line, int length, char c, int from)
    {
        const void* p = from < length ? std::memchr(line + from, c, size_t(length - from)) : nullptr;
        return p ? int(static_cast<const char*>(p) - line) : -1;
    }
}

Lexeme Lexer::hexString()
{
    const int startLine = d_lineNr;
    const int startCol = d_colNr;
    QByteArray text;
    int p = indexOf(d_line, d_lineLength, '$', d_colNr + 1);
    // Joins lines until one has the closing '$'. "$0A" on one line and "FF$" on the next give
    // "$0A\nFF$" of length 7, placed at the opening '$'.
    while (p < 0)
    {
        if (atEnd())
        {
            d_colNr = d_lineLength;
            return makeAt(Tok_Invalid, startLine, startCol + 1, text.size(),
                          tr("non-terminated hexadecimal string").toLatin1());
        }
        if (!text.isEmpty())
            text += '\n';
        text.append(d_line + d_colNr, d_lineLength - d_colNr);
        nextLine();
        // nextLine() has emptied an overlong line, so the string goes on without it; the error
        // token comes out after the string.
        if (d_longLine)
            queue(longLineToken());
        p = indexOf(d_line, d_lineLength, '$', 0);
    }
    if (!text.isEmpty())
        text += '\n';
    text.append(d_line + d_colNr, p - d_colNr + 1);
    d_colNr = p + 1;
    bool ok = true;
    // The '$' at each end is left out of the check. Lower-case a to f are refused, white space and
    // joined line ends are allowed.
    for (int i = 1; i < text.size() - 1 && ok; i++)
        ok = isHexDigit(text[i]) || isWhite(text[i]);
    if (!ok)
        return makeAt(Tok_Invalid, startLine, startCol + 1, text.size(), "invalid hexadecimal string");
    Lexeme l = makeAt(Tok_hexstring, startLine, startCol + 1, text.size(), QByteArray());
    // Interned without d_recent, whose entries are compared with bytes in d_text, where a joined
    // text does not exist.
    l.symbol = intern(text);
    return l;
}

Lexeme Lexer::comment()
{
    const int startLine = d_lineNr;
    const int startCol = d_colNr;
    int pos = d_colNr;
    int level = 0;
    scanCommentBrackets(d_line, d_lineLength, pos, level);
    QByteArray text(d_line + d_colNr, pos - d_colNr);
    while (level > 0 && !atEnd())
    {
        nextLine();
        if (d_longLine)
            queue(longLineToken());
        pos = 0;
        scanCommentBrackets(d_line, d_lineLength, pos, level);
        if (!text.isEmpty())
            text += '\n';
        text.append(d_line, pos);
    }
    if (d_packComments && level > 0)
    {
        d_colNr = d_lineLength;
        const Lexeme l = makeAt(Tok_Invalid, startLine, startCol + 1, text.size(),
                                tr("non-terminated comment").toLatin1());
        reportInvalid(l);
        return l;
    }
    const Lexeme l = makeAt(d_packComments ? Tok_Comment : Tok_Latt, startLine, startCol + 1, text.size(), text);
    d_colNr = pos;
    // Unpacked, the closing bracket is a token of its own: for "(*x*)" at column 1, pos is 5 and
    // the bracket's column 4. An unclosed comment gets none.
    if (!d_packComments && level <= 0)
        queue(makeAt(Tok_Ratt, d_lineNr, pos - 1, 2, QByteArray()));
    return l;
}

Lexeme Lexer::longLineToken()
{
    const Lexeme l = makeAt(Tok_Invalid, d_lineNr, 1, 0,
                            QString("line %1 is %2 bytes long, more than the %3 supported; its text is skipped")
                            .arg(d_lineNr).arg(d_longLine).arg(int(MaxLineLength)).toUtf8());
    d_longLine = 0;
    reportInvalid(l);
    return l;
}

void Lexer::skipWhiteSpace()
{
    while (d_colNr < d_lineLength && isWhite(d_line[d_colNr]))
        d_colNr++;
}

// Ends a line at LF, CR LF or a lone CR; a final byte 21 of an unterminated last line goes too.
void Lexer::nextLine()
{
    d_lineNr++;
    d_colNr = 0;
    const char* start = d_text.constData() + d_next;
    const char* end = d_text.constData() + d_text.size();
    const char* p = start;
    if (d_hasCR)
        while (p < end && *p != '\n' && *p != '\r')
            p++;
    else
    {
        // Without a CR in the text LF is the only line end, so memchr() can look for it.
        p = static_cast<const char*>(std::memchr(start, '\n', size_t(end - start)));
        if (p == nullptr)
            p = end;
    }
    const int n = int(p - start);
    const bool terminated = p < end;
    d_next += n;
    if (terminated)
    {
        d_next++;
        // CR LF is one end: in "A\r\nB" the first call leaves d_next at 3, on the B.
        if (*p == '\r' && p + 1 < end && p[1] == '\n')
            d_next++;
    }
    d_line = start;
    d_lineLength = n;
    if (n > MaxLineLength)
    {
        // The line counts for numbering but shows no text; d_longLine makes the caller report it
        // through longLineToken().
        d_longLine = n;
        d_lineLength = 0;
    }
    else if (!terminated && n > 0 && start[n - 1] == char(21))
        d_lineLength--;
}

// Only the position stays: every later token is the end at the same place.
void Lexer::endInput()
{
    d_text.clear();
    // d_line pointed into the text just cleared.
    d_line = "";
    d_lineLength = 0;
    d_hasInput = false;
    d_ended = true;
}

}
