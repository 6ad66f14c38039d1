/*
 * Translates between the bytes of fixed tokens and their TokenType values, with one table in enum
 * order as the source of names and spellings. Punctuation is recognised from a character and its
 * successor. Keywords are found in two ways: matchFixedToken compares spellings at a position in a
 * text, while keywordType looks up a whole name by a hash the caller already has. The hash index
 * is filled from the same table during static initialisation and only read afterwards.
 */
#include "lexer/Token.h"
#include <cstring>

namespace Ob
{

namespace
{
    struct TokenInfo { const char* name; const char* text; };

    // Indexed by TokenType; the sentinels have neither name nor text.
    const TokenInfo s_tokens[] = {
        { "Tok_Invalid", "<invalid>" },
        { "", "" },
        { "Tok_Hash", "#" }, { "Tok_Amp", "&" }, { "Tok_Lpar", "(" }, { "Tok_Latt", "(*" },
        { "Tok_Rpar", ")" }, { "Tok_Star", "*" }, { "Tok_Ratt", "*)" }, { "Tok_Plus", "+" },
        { "Tok_Comma", "," }, { "Tok_Minus", "-" }, { "Tok_Dot", "." }, { "Tok_2Dot", ".." },
        { "Tok_Slash", "/" }, { "Tok_Colon", ":" }, { "Tok_ColonEq", ":=" }, { "Tok_Semi", ";" },
        { "Tok_Lt", "<" }, { "Tok_Leq", "<=" }, { "Tok_Eq", "=" }, { "Tok_Gt", ">" },
        { "Tok_Geq", ">=" }, { "Tok_Lbrack", "[" }, { "Tok_Rbrack", "]" }, { "Tok_Hat", "^" },
        { "Tok_Lbrace", "{" }, { "Tok_Bar", "|" }, { "Tok_Rbrace", "}" }, { "Tok_Tilde", "~" },
        { "", "" },
        { "Tok_ARRAY", "ARRAY" }, { "Tok_BEGIN", "BEGIN" }, { "Tok_BY", "BY" }, { "Tok_CASE", "CASE" },
        { "Tok_CONST", "CONST" }, { "Tok_DIV", "DIV" }, { "Tok_DO", "DO" }, { "Tok_ELSE", "ELSE" },
        { "Tok_ELSIF", "ELSIF" }, { "Tok_END", "END" }, { "Tok_FALSE", "FALSE" }, { "Tok_FOR", "FOR" },
        { "Tok_IF", "IF" }, { "Tok_IMPORT", "IMPORT" }, { "Tok_IN", "IN" }, { "Tok_IS", "IS" },
        { "Tok_MOD", "MOD" }, { "Tok_MODULE", "MODULE" }, { "Tok_NIL", "NIL" }, { "Tok_OF", "OF" },
        { "Tok_OR", "OR" }, { "Tok_POINTER", "POINTER" }, { "Tok_PROCEDURE", "PROCEDURE" },
        { "Tok_RECORD", "RECORD" }, { "Tok_REPEAT", "REPEAT" }, { "Tok_RETURN", "RETURN" },
        { "Tok_THEN", "THEN" }, { "Tok_TO", "TO" }, { "Tok_TRUE", "TRUE" }, { "Tok_TYPE", "TYPE" },
        { "Tok_UNTIL", "UNTIL" }, { "Tok_VAR", "VAR" }, { "Tok_WHILE", "WHILE" },
        { "", "" },
        { "Tok_ident", "ident" }, { "Tok_integer", "integer" }, { "Tok_real", "real" },
        { "Tok_string", "string" }, { "Tok_hexchar", "hexchar" }, { "Tok_hexstring", "hexstring" },
        { "Tok_Comment", "Comment" }, { "Tok_Eof", "<eof>" },
    };
    // This checks the count only: two swapped entries would still compile and give wrong
    // spellings, so a new token needs the same position here as in the enum.
    static_assert(sizeof(s_tokens) / sizeof(s_tokens[0]) == Tok_MaxToken_, "one entry per token type");

    // The 0 returned outside the text starts no token, so callers may look one byte ahead at the
    // end.
    inline char at(const QByteArray& b, int i)
    {
        return i >= 0 && i < b.size() ? b[i] : 0;
    }

    // The length test comes first to keep memcmp inside the text. Only a prefix is compared: "IFx"
    // starts with IF.
    bool startsWith(const QByteArray& b, int pos, const char* word)
    {
        const int n = int(std::strlen(word));
        return pos + n <= b.size() && std::memcmp(b.constData() + pos, word, size_t(n)) == 0;
    }

}

// The longer token wins: '<' followed by '=' gives Tok_Leq with len 2, '<' followed by 'a' gives
// Tok_Lt with len 1.
TokenType punctuationType(char c, char next, int& len)
{
    len = 1;
    switch (c)
    {
    case '#': return Tok_Hash;
    case '&': return Tok_Amp;
    case ')': return Tok_Rpar;
    case '+': return Tok_Plus;
    case ',': return Tok_Comma;
    case '-': return Tok_Minus;
    case '/': return Tok_Slash;
    case ';': return Tok_Semi;
    case '=': return Tok_Eq;
    case '[': return Tok_Lbrack;
    case ']': return Tok_Rbrack;
    case '^': return Tok_Hat;
    case '{': return Tok_Lbrace;
    case '|': return Tok_Bar;
    case '}': return Tok_Rbrace;
    case '~': return Tok_Tilde;
    default: break;
    }
    struct Pair { char first, second; TokenType one, two; };
    static const Pair pairs[] = {
        { '(', '*', Tok_Lpar, Tok_Latt }, { '*', ')', Tok_Star, Tok_Ratt },
        { '.', '.', Tok_Dot, Tok_2Dot }, { ':', '=', Tok_Colon, Tok_ColonEq },
        { '<', '=', Tok_Lt, Tok_Leq }, { '>', '=', Tok_Gt, Tok_Geq },
    };
    for (const Pair& p : pairs)
        if (c == p.first)
        {
            if (next == p.second)
            {
                len = 2;
                return p.two;
            }
            return p.one;
        }
    len = 0;
    return Tok_Invalid;
}

namespace
{
    // No keyword is a prefix of another except MOD of MODULE, where a U commits to MODULE.
    TokenType matchKeyword(const QByteArray& b, int pos, int& len)
    {
        const char c = at(b, pos);
        if (c < 'A' || c > 'Z')
            return Tok_Invalid;
        // Must precede the loop, which takes the first match in enum order and would find MOD in
        // "MODULE". "MODUS" therefore gives Tok_Invalid, not MOD.
        if (startsWith(b, pos, "MODU"))
        {
            len = 6;
            return startsWith(b, pos, "MODULE") ? Tok_MODULE : Tok_Invalid;
        }
        for (quint16 t = Tok_ARRAY; t < Tok_Specials_; t++)
        {
            const char* word = s_tokens[t].text;
            if (word[0] == c && startsWith(b, pos, word))
            {
                len = int(std::strlen(word));
                return TokenType(t);
            }
        }
        return Tok_Invalid;
    }
}

namespace
{
    // The keywords by the hash of their text, open addressing; a name is mostly no keyword, and
    // its hash, reckoned as it was read, finds an empty slot at once.
    class KeywordIndex
    {
    public:
        // The 33 keywords leave most of the 256 slots empty, which is what ends the probing here
        // and in find.
        KeywordIndex()
        {
            for (quint16 t = Tok_ARRAY; t < Tok_Specials_; t++)
            {
                const int n = int(std::strlen(s_tokens[t].text));
                const uint h = symbolHash(s_tokens[t].text, n);
                uint i = h & Mask;
                while (d_slots[i].type != Tok_Invalid)
                    i = (i + 1) & Mask;
                d_slots[i] = { h, quint8(n), quint8(t) };
            }
        }
        // Probes from the same slot as the constructor, up to the first empty one; nothing is ever
        // removed, so no chain has a gap. Comparing lengths before bytes keeps sameBytes within
        // the keyword's text.
        TokenType find(uint hash, const char* bytes, int length) const
        {
            for (uint i = hash & Mask; d_slots[i].type != Tok_Invalid; i = (i + 1) & Mask)
            {
                const Slot& s = d_slots[i];
                if (s.hash == hash && s.length == length && sameBytes(s_tokens[s.type].text, bytes, length))
                    return TokenType(s.type);
            }
            return Tok_Invalid;
        }
    private:
        // One less than a power of two, so that the & also wraps a probe from slot 255 to 0.
        enum { Mask = 255 };
        struct Slot { uint hash; quint8 length; quint8 type; };
        // Zeroed slots have type 0, which is Tok_Invalid and marks them empty.
        Slot d_slots[Mask + 1] = {};
    };
    static_assert(Tok_Specials_ < 256, "a keyword's type fits a byte");
    const KeywordIndex s_keywords;
}

// The hash must be the plain symbolHash; with its lowest bit forced on, as the symbol table does,
// keywords with an even hash would be missed.
TokenType keywordType(uint hash, const char* bytes, int length)
{
    return s_keywords.find(hash, bytes, length);
}

// Syntax tree rule ids lie above the table and give an empty string, never null.
const char* tokenName(quint16 type)
{
    return type < Tok_MaxToken_ ? s_tokens[type].name : "";
}

const char* tokenText(quint16 type)
{
    return type < Tok_MaxToken_ ? s_tokens[type].text : "";
}

// True for punctuation, not for numbers or strings, which come after Tok_Specials_. The strict
// comparisons leave the sentinels out.
bool isLiteral(quint16 type)
{
    return type > Tok_Literals_ && type < Tok_Keywords_;
}

bool isKeyword(quint16 type)
{
    return type > Tok_Keywords_ && type < Tok_Specials_;
}

// A keyword is matched without regard to what follows: "ENDx" at 0 gives Tok_END and moves *pos to
// 3.
TokenType matchFixedToken(const QByteArray& bytes, int* pos)
{
    const int start = pos ? *pos : 0;
    int len = 0;
    TokenType t = punctuationType(at(bytes, start), at(bytes, start + 1), len);
    if (t == Tok_Invalid)
        t = matchKeyword(bytes, start, len);
    if (t != Tok_Invalid && pos)
        *pos = start + len;
    return t;
}

}
