#ifndef OB_LEXER_H
#define OB_LEXER_H

#include <QObject>
#include <QList>
#include <vector>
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

        // The device is read to its end at once.
        void setStream(QIODevice* device, const QString& sourcePath);
        bool setStream(const QString& sourcePath);
        // The whole source at once.
        void setText(const QByteArray& text, const QString& sourcePath);
        void setErrors(Errors* errors) { d_errors = errors; }
        void setIgnoreComments(bool on) { d_ignoreComments = on; }
        void setPackComments(bool on) { d_packComments = on; }
        const QString& sourcePath() const { return d_sourcePath; }

        Token nextToken();
        Token peekToken(quint8 n = 1);
        // The same tokens as lexemes, for the parser.
        void nextLexeme(Lexeme& l)
        {
            do
                nextRawLexeme(l);
            while (l.type == Tok_Comment && d_ignoreComments);
        }
        // The next lexeme, a comment too whatever setIgnoreComments says.
        void nextRawLexeme(Lexeme& l)
        {
            if (Q_LIKELY(!d_queued))
                scan(l);
            else
                takeBuffered(l);
        }
        bool ignoresComments() const { return d_ignoreComments; }

        QList<Token> tokens(const QString& code);
        QList<Token> tokens(const QByteArray& code, const QString& sourcePath = QString());

    private:
        Token toToken(const Lexeme& l) const;
        const Lexeme& peek(quint8 n);
        void takeBuffered(Lexeme& l);
        void fetch(Lexeme& l);
        void queue(Lexeme l);
        void scan(Lexeme& l);
        void scanAfterLineEnd(Lexeme& l);
        void scanOther(Lexeme& l, char c, TokenType punctuation);
        struct Recent;
        Recent& recent(uint hash, const char* p, int n);
        void remember(Recent& r, uint hash, const char* p, int n, quint16 type, Symbol symbol);
        Q_NEVER_INLINE void rememberName(Recent& r, uint hash, const char* p, int n);
        Lexeme make(quint16 type, int len, const QByteArray& text = QByteArray());
        Lexeme makeSymbol(quint16 type, int len);
        Lexeme makeAt(quint16 type, int line, int column, int len, const QByteArray& text) const;
        Lexeme number();
        Lexeme string();
        Lexeme hexString();
        Lexeme comment();
        Lexeme longLineToken();
        void reportInvalid(const Lexeme& t) const;
        void skipWhiteSpace();
        bool atEnd() const { return !d_hasInput || d_next >= d_text.size(); }
        char at(int i) const { return i < d_lineLength ? d_line[i] : 0; }
        void nextLine();
        void endInput();

        Errors* d_errors = nullptr;
        QByteArray d_text;       // the whole input
        int d_next = 0;          // where the line after the current one starts in d_text
        const char* d_line = ""; // the current line without its terminator
        int d_lineLength = 0;
        int d_lineNr = 0;
        int d_colNr = 0;
        int d_longLine = 0;      // length of a line just skipped for being too long
        QString d_sourcePath;
        // The names, keywords and literals met lately in this input, by hash, each with where it
        // was met: most recur within a file, and this table stays in the fastest cache, where the
        // process-wide one and the keywords' do not. Emptied for each input, so never read
        // before it is written.
        struct Recent
        {
            uint hash;
            quint16 length; // 0: empty
            quint16 type;
            int at;         // in d_text
            Symbol symbol;
        };
        enum { RecentShift = 22, RecentSize = 1 << (32 - RecentShift) };
        Recent d_recent[RecentSize];
        std::vector<Lexeme> d_buffer;  // peeked, not yet delivered, from d_bufferHead on (empty when none is)
        size_t d_bufferHead = 0;
        std::vector<Lexeme> d_pending; // scanned together with the token before them
        bool d_queued = false;         // whether d_buffer or d_pending holds any
        bool d_hasCR = false;    // whether a line may end in a CR: else the search is for LF alone
        bool d_hasInput = false;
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
    void scanCommentBrackets(const char* text, int length, int& pos, int& level);
}

#endif
