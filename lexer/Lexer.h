#ifndef OB_LEXER_H
#define OB_LEXER_H

#include <QObject>
#include <QList>
#include "lexer/Token.h"

class QIODevice;

namespace Ob
{
    class Errors;

    // Turns the bytes of one Oberon source into tokens, line by line. Every problem becomes a
    // Tok_Invalid token carrying its message; scanning always goes on after it.
    class Lexer : public QObject
    {
        Q_OBJECT
    public:
        // Columns and lengths are 16 bits wide; longer lines are skipped with a diagnostic.
        enum { MaxLineLength = 65535 };

        explicit Lexer(QObject* parent = nullptr);

        void setStream(QIODevice* device, const QString& sourcePath);
        bool setStream(const QString& sourcePath);
        void setErrors(Errors* errors) { d_errors = errors; }
        void setIgnoreComments(bool on) { d_ignoreComments = on; }
        void setPackComments(bool on) { d_packComments = on; }

        Token nextToken();
        Token peekToken(quint8 n = 1);

        QList<Token> tokens(const QString& code);
        QList<Token> tokens(const QByteArray& code, const QString& sourcePath = QString());

    private:
        Token fetch();
        Token scan();
        Token make(quint16 type, int len, const QByteArray& text);
        Token makeSymbol(quint16 type, int len);
        Token makeAt(quint16 type, int line, int column, int len, const QByteArray& text) const;
        Token ident();
        Token number();
        Token string();
        Token hexString();
        Token comment();
        Token longLineToken();
        void reportInvalid(const Token& t) const;
        void skipWhiteSpace();
        bool atEnd() const;
        void nextLine();
        bool readRawLine(bool& terminated);
        bool fillChunk();
        void finishInput();

        QIODevice* d_in = nullptr;
        Errors* d_errors = nullptr;
        int d_lineNr = 0;
        int d_colNr = 0;
        QString d_sourcePath;
        QByteArray d_line;
        QList<Token> d_buffer;  // peeked, not yet delivered
        QList<Token> d_pending; // scanned together with the token before them
        QByteArray d_chunk;     // bytes read ahead from the device
        int d_chunkPos = 0;
        int d_longLine = 0;     // length of a line just skipped for being too long
        bool d_ended = false;
        bool d_ignoreComments = true;
        bool d_packComments = true;
    };

    // Whether the byte continues an identifier: an ASCII or Latin-1 letter or digit.
    bool continuesIdent(char c);

    // Equal texts share one buffer for the whole run.
    QByteArray internSymbol(const QByteArray& text);

    // Follows "(*" and "*)" in text from pos, adjusting level; stops after the closing
    // bracket that brings level to 0 or below, or at the end of the text.
    void scanCommentBrackets(const QByteArray& text, int& pos, int& level);
}

#endif
