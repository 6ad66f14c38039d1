#ifndef OB_TOKEN_H
#define OB_TOKEN_H

#include <QByteArray>
#include <QString>
#include "lexer/Symbols.h"

namespace Ob
{
    // The values are compared numerically everywhere and syntax tree nodes keep rule ids
    // (76 and up) in the same field, so they never change.
    enum TokenType : quint16
    {
        Tok_Invalid = 0,

        Tok_Literals_,
        Tok_Hash, Tok_Amp, Tok_Lpar, Tok_Latt, Tok_Rpar, Tok_Star, Tok_Ratt,
        Tok_Plus, Tok_Comma, Tok_Minus, Tok_Dot, Tok_2Dot, Tok_Slash,
        Tok_Colon, Tok_ColonEq, Tok_Semi, Tok_Lt, Tok_Leq, Tok_Eq, Tok_Gt, Tok_Geq,
        Tok_Lbrack, Tok_Rbrack, Tok_Hat, Tok_Lbrace, Tok_Bar, Tok_Rbrace, Tok_Tilde,

        Tok_Keywords_,
        Tok_ARRAY, Tok_BEGIN, Tok_BY, Tok_CASE, Tok_CONST, Tok_DIV, Tok_DO, Tok_ELSE,
        Tok_ELSIF, Tok_END, Tok_FALSE, Tok_FOR, Tok_IF, Tok_IMPORT, Tok_IN, Tok_IS,
        Tok_MOD, Tok_MODULE, Tok_NIL, Tok_OF, Tok_OR, Tok_POINTER, Tok_PROCEDURE,
        Tok_RECORD, Tok_REPEAT, Tok_RETURN, Tok_THEN, Tok_TO, Tok_TRUE, Tok_TYPE,
        Tok_UNTIL, Tok_VAR, Tok_WHILE,

        Tok_Specials_,
        Tok_ident, Tok_integer, Tok_real, Tok_string, Tok_hexchar, Tok_hexstring,
        Tok_Comment, Tok_Eof,

        Tok_MaxToken_
    };

    struct Token
    {
        quint16 type = Tok_Invalid; // a rule id in syntax tree rule nodes
        qint32 line = 0;            // from 1
        quint16 column = 0;         // byte column, from 1
        quint16 length = 0;         // bytes covered; line breaks count one each
        QByteArray text;
        QString sourcePath;

        Token() = default;
        Token(quint16 t, qint32 l, quint16 c, quint16 len, const QByteArray& txt = QByteArray())
            : type(t), line(l), column(c), length(len), text(txt) {}

        bool isValid() const { return type != Tok_Eof && type != Tok_Invalid; }
    };

    // A token as the parser takes it: the text of an identifier, a literal or a symbol as its
    // interned number, without bytes or path; comments and scanner errors carry their bytes.
    struct Lexeme
    {
        quint16 type = Tok_Invalid;
        quint16 column = 0;
        quint16 length = 0;
        qint32 line = 0;
        Symbol symbol = 0;
        QByteArray text; // of Tok_Comment, Tok_Latt and Tok_Invalid

        QByteArray bytes() const { return symbol ? symbolText(symbol) : text; }
    };

    const char* tokenName(quint16 type);
    const char* tokenText(quint16 type);
    bool isLiteral(quint16 type);
    bool isKeyword(quint16 type);

    // Recognises one punctuation token or keyword at *pos (0 when pos is null) and
    // advances *pos past it; Tok_Invalid leaves *pos alone. Bytes past the end read as 0.
    TokenType matchFixedToken(const QByteArray& bytes, int* pos);

    // The keyword whose text is exactly these bytes, else Tok_Invalid; hash is their symbolHash.
    TokenType keywordType(uint hash, const char* bytes, int length);

    // The punctuation token that starts with c, followed by next, and its length; Tok_Invalid
    // (length 0) when c starts none.
    TokenType punctuationType(char c, char next, int& length);
}

#endif
