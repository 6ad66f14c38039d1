#include "lexer/Lexer.h"
#include "lexer/Errors.h"
#include <QBuffer>
#include <QFile>
#include <cstring>
#include <vector>
#include <cstring>

namespace Ob
{

namespace
{
    const int ChunkSize = 64 * 1024;

    struct CharClass
    {
        bool identPart[256];
        CharClass()
        {
            for (int c = 0; c < 256; c++)
                identPart[c] = QChar(QLatin1Char(char(c))).isLetterOrNumber();
        }
    };
    const CharClass s_class;

    inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
    inline bool isHexDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'F'); }
    inline bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    inline bool isWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    inline char byteAt(const QByteArray& b, int i) { return i < b.size() ? b[i] : 0; }
    inline quint16 clamp16(int v) { return quint16(qBound(0, v, 0xffff)); }

    // Open addressing over the interned texts; lookups take the bytes where they lie, so a
    // text that is there already costs no allocation.
    class InternTable
    {
    public:
        QByteArray intern(const char* data, int len)
        {
            if (d_used * 2 >= int(d_slots.size()))
                grow();
            const uint hash = qHashBits(data, size_t(len)) | 1; // 0 marks a free slot
            const uint mask = uint(d_slots.size() - 1);
            for (uint i = home(hash);; i = (i + 1) & mask)
            {
                Slot& slot = d_slots[i];
                if (slot.hash == 0)
                {
                    slot.hash = hash;
                    slot.text = QByteArray(data, len);
                    d_used++;
                    return slot.text;
                }
                if (slot.hash == hash && slot.text.size() == len && std::memcmp(slot.text.constData(), data, size_t(len)) == 0)
                    return slot.text;
            }
        }
    private:
        struct Slot
        {
            uint hash = 0;
            QByteArray text;
        };
        // The hash's low bits cluster; multiplying spreads them into the high bits taken here.
        uint home(uint hash) const
        {
            return (hash * 0x9E3779B1u) >> d_shift;
        }
        void grow()
        {
            std::vector<Slot> old(qMax<size_t>(1024, d_slots.size() * 2));
            old.swap(d_slots);
            d_shift = 32 - uint(qCountTrailingZeroBits(uint(d_slots.size())));
            const uint mask = uint(d_slots.size() - 1);
            for (Slot& s : old)
                if (s.hash != 0)
                {
                    uint i = home(s.hash);
                    while (d_slots[i].hash != 0)
                        i = (i + 1) & mask;
                    d_slots[i] = std::move(s);
                }
        }
        std::vector<Slot> d_slots;
        uint d_shift = 32;
        int d_used = 0;
    };

    InternTable& internTable()
    {
        static InternTable table;
        return table;
    }

    QByteArray intern(const char* data, int len)
    {
        return len == 0 ? QByteArray() : internTable().intern(data, len);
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
    return internTable().intern(text.constData(), text.size());
}

void scanCommentBrackets(const QByteArray& text, int& pos, int& level)
{
    const int n = text.size();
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

Lexer::Lexer(QObject* parent) : QObject(parent)
{
}

void Lexer::setStream(QIODevice* device, const QString& sourcePath)
{
    if (device == nullptr)
    {
        setStream(sourcePath);
        return;
    }
    d_in = device;
    d_lineNr = 0;
    d_colNr = 0;
    d_sourcePath = sourcePath;
    d_line.clear();
    d_buffer.clear();
    d_pending.clear();
    d_chunk.clear();
    d_chunkPos = 0;
    d_ended = false;
}

bool Lexer::setStream(const QString& sourcePath)
{
    QFile* file = new QFile(sourcePath, this);
    if (!file->open(QIODevice::ReadOnly))
    {
        if (d_errors)
            d_errors->error(Errors::Io, sourcePath, 0, 0, tr("cannot open file from path %1").arg(sourcePath));
        delete file;
        return false;
    }
    setStream(file, sourcePath);
    return true;
}

Token Lexer::nextToken()
{
    Token t = d_buffer.isEmpty() ? fetch() : d_buffer.takeFirst();
    while (t.type == Tok_Comment && d_ignoreComments)
        t = d_buffer.isEmpty() ? fetch() : d_buffer.takeFirst();
    return t;
}

Token Lexer::peekToken(quint8 n)
{
    const int want = qMax(int(n), 1);
    while (d_buffer.size() < want)
        d_buffer.append(fetch());
    return d_buffer[want - 1];
}

QList<Token> Lexer::tokens(const QString& code)
{
    return tokens(code.toLatin1(), QString());
}

QList<Token> Lexer::tokens(const QByteArray& code, const QString& sourcePath)
{
    QBuffer in;
    in.setData(code);
    in.open(QIODevice::ReadOnly);
    setStream(&in, sourcePath);
    QList<Token> res;
    for (Token t = nextToken(); t.isValid(); t = nextToken())
        res.append(t);
    d_in = nullptr; // the buffer dies here
    return res;
}

Token Lexer::fetch()
{
    return d_pending.isEmpty() ? scan() : d_pending.takeFirst();
}

Token Lexer::scan()
{
    if (d_in == nullptr && !d_ended)
        return make(Tok_Eof, 1, QByteArray());
    skipWhiteSpace();
    while (d_colNr >= d_line.size())
    {
        if (atEnd())
        {
            finishInput();
            return makeAt(Tok_Eof, d_lineNr, d_colNr + 1, 0, QByteArray());
        }
        nextLine();
        if (d_longLine)
            return longLineToken();
        skipWhiteSpace();
    }
    const char c = d_line[d_colNr];
    if (c == '"')
        return string();
    if (c == '$')
        return hexString();
    if (isLetter(c))
        return ident();
    if (isDigit(c))
        return number();
    int pos = d_colNr;
    const TokenType t = matchFixedToken(d_line, &pos);
    if (t == Tok_Latt)
        return comment();
    if (t != Tok_Invalid)
        return makeSymbol(t, pos - d_colNr);
    const QString msg = QString("unexpected character '%1' %2").arg(QChar(QLatin1Char(c))).arg(int(qint8(c)));
    return make(Tok_Invalid, 1, msg.toUtf8());
}

Token Lexer::makeAt(quint16 type, int line, int column, int len, const QByteArray& text) const
{
    Token t(type, line, clamp16(column), clamp16(len), text);
    t.sourcePath = d_sourcePath;
    return t;
}

Token Lexer::make(quint16 type, int len, const QByteArray& text)
{
    Token t = makeAt(type, d_lineNr, d_colNr + 1, len, text);
    d_colNr += len;
    if (type == Tok_Invalid)
        reportInvalid(t);
    return t;
}

// A token whose text is the len bytes at the column, interned.
Token Lexer::makeSymbol(quint16 type, int len)
{
    Token t = makeAt(type, d_lineNr, d_colNr + 1, len, intern(d_line.constData() + d_colNr, len));
    d_colNr += len;
    return t;
}

void Lexer::reportInvalid(const Token& t) const
{
    if (d_errors)
        d_errors->error(Errors::Syntax, t, QString::fromUtf8(t.text.constData(), t.text.size())); // NULs too
}

Token Lexer::ident()
{
    int n = 1;
    while (d_colNr + n < d_line.size() && continuesIdent(d_line[d_colNr + n]))
        n++;
    const TokenType keyword = keywordType(d_line.constData() + d_colNr, n);
    if (keyword != Tok_Invalid)
        return make(keyword, n, QByteArray());
    return makeSymbol(Tok_ident, n);
}

Token Lexer::number()
{
    const QByteArray& l = d_line;
    int n = d_colNr + 1;
    while (isHexDigit(byteAt(l, n)))
        n++;
    quint16 type = Tok_integer;
    const char c = byteAt(l, n);
    if (c == 'H')
        n++;
    else if (c == 'X')
    {
        type = Tok_hexchar;
        n++;
    }
    else if (c == '.' && byteAt(l, n + 1) != '.') // 1..9 is a range, not the real 1.
    {
        type = Tok_real;
        n++;
        while (isDigit(byteAt(l, n)))
            n++;
        if (byteAt(l, n) == 'E')
        {
            n++;
            if (byteAt(l, n) == '+' || byteAt(l, n) == '-')
                n++;
            if (!isDigit(byteAt(l, n)))
                return make(Tok_Invalid, n - d_colNr, "invalid real");
            while (isDigit(byteAt(l, n)))
                n++;
        }
    }
    return makeSymbol(type, n - d_colNr);
}

Token Lexer::string()
{
    int n = d_colNr + 1;
    while (n < d_line.size() && d_line[n] != '"' && d_line[n] != '\0')
        n++;
    if (n < d_line.size() && d_line[n] == '"')
    {
        return makeSymbol(Tok_string, n - d_colNr + 1);
    }
    return make(Tok_Invalid, d_line.size() - d_colNr + 1, "non-terminated string");
}

Token Lexer::hexString()
{
    const int startLine = d_lineNr;
    const int startCol = d_colNr;
    QByteArray text;
    int p = d_line.indexOf('$', d_colNr + 1);
    while (p < 0)
    {
        if (atEnd())
        {
            d_colNr = d_line.size();
            return makeAt(Tok_Invalid, startLine, startCol + 1, text.size(),
                          tr("non-terminated hexadecimal string").toLatin1());
        }
        if (!text.isEmpty())
            text += '\n';
        text += d_line.mid(d_colNr);
        nextLine();
        if (d_longLine)
            d_pending.append(longLineToken());
        p = d_line.indexOf('$');
    }
    if (!text.isEmpty())
        text += '\n';
    text += d_line.mid(d_colNr, p - d_colNr + 1);
    d_colNr = p + 1;
    bool ok = true;
    for (int i = 1; i < text.size() - 1 && ok; i++)
        ok = isHexDigit(text[i]) || isWhite(text[i]);
    if (ok)
        return makeAt(Tok_hexstring, startLine, startCol + 1, text.size(), text);
    return makeAt(Tok_Invalid, startLine, startCol + 1, text.size(), "invalid hexadecimal string");
}

Token Lexer::comment()
{
    const int startLine = d_lineNr;
    const int startCol = d_colNr;
    int pos = d_colNr;
    int level = 0;
    scanCommentBrackets(d_line, pos, level);
    QByteArray text = d_line.mid(d_colNr, pos - d_colNr);
    while (level > 0 && !atEnd())
    {
        nextLine();
        if (d_longLine)
            d_pending.append(longLineToken());
        pos = 0;
        scanCommentBrackets(d_line, pos, level);
        if (!text.isEmpty())
            text += '\n';
        text += d_line.left(pos);
    }
    if (d_packComments && level > 0)
    {
        d_colNr = d_line.size();
        const Token t = makeAt(Tok_Invalid, startLine, startCol + 1, text.size(),
                               tr("non-terminated comment").toLatin1());
        reportInvalid(t);
        return t;
    }
    const Token t = makeAt(d_packComments ? Tok_Comment : Tok_Latt, startLine, startCol + 1, text.size(), text);
    d_colNr = pos;
    if (!d_packComments && level <= 0)
        d_pending.append(makeAt(Tok_Ratt, d_lineNr, pos - 1, 2, QByteArray()));
    return t;
}

Token Lexer::longLineToken()
{
    const Token t = makeAt(Tok_Invalid, d_lineNr, 1, 0,
                           QString("line %1 is %2 bytes long, more than the %3 supported; its text is skipped")
                           .arg(d_lineNr).arg(d_longLine).arg(int(MaxLineLength)).toUtf8());
    d_longLine = 0;
    reportInvalid(t);
    return t;
}

void Lexer::skipWhiteSpace()
{
    while (d_colNr < d_line.size() && isWhite(d_line[d_colNr]))
        d_colNr++;
}

bool Lexer::atEnd() const
{
    return d_in == nullptr || (d_chunkPos >= d_chunk.size() && d_in->atEnd());
}

// Ends a line at LF, CR LF or a lone CR; a final byte 21 of an unterminated last line goes too.
void Lexer::nextLine()
{
    d_lineNr++;
    d_colNr = 0;
    bool terminated = false;
    const bool tooLong = readRawLine(terminated);
    if (tooLong)
        d_line.clear();
    else if (!terminated && d_line.endsWith(char(21)))
        d_line.chop(1);
}

// Reads into d_line; returns true (with d_longLine set) when the line exceeded the limit.
bool Lexer::readRawLine(bool& terminated)
{
    d_line.clear();
    qint64 total = 0;
    while (d_chunkPos < d_chunk.size() || fillChunk())
    {
        const char* start = d_chunk.constData() + d_chunkPos;
        const int avail = d_chunk.size() - d_chunkPos;
        const char* end = start;
        const char* stop = start + avail;
        while (end < stop && *end != '\n' && *end != '\r')
            end++;
        const int n = int(end - start);
        if (total + n <= MaxLineLength)
            d_line.append(start, n);
        total += n;
        d_chunkPos += n;
        if (end < stop)
        {
            const char term = *end;
            d_chunkPos++;
            if (term == '\r' && (d_chunkPos < d_chunk.size() || fillChunk()) && d_chunk[d_chunkPos] == '\n')
                d_chunkPos++;
            terminated = true;
            break;
        }
    }
    if (total > MaxLineLength)
    {
        d_longLine = int(qMin<qint64>(total, INT_MAX));
        return true;
    }
    return false;
}

bool Lexer::fillChunk()
{
    if (d_in == nullptr || d_in->atEnd())
        return false;
    d_chunk = d_in->read(ChunkSize);
    d_chunkPos = 0;
    return !d_chunk.isEmpty();
}

void Lexer::finishInput()
{
    if (d_in && d_in->parent() == this)
    {
        d_in->close();
        d_in->deleteLater();
    }
    d_in = nullptr;
    d_ended = true;
    d_chunk.clear();
    d_chunkPos = 0;
}

}
