#ifndef OB_HIGHLIGHTER_H
#define OB_HIGHLIGHTER_H

#include <QSet>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace Ob
{
    // Colours Oberon source line by line. A comment that stays open at the end of a line is
    // carried into the next one through the block state: its nesting depth in the low 8 bits,
    // a running count of openings minus closings above them.
    class Highlighter : public QSyntaxHighlighter
    {
        Q_OBJECT
    public:
        enum Format { Number, String, Keyword, Builtin, Ident, Operator, Unused, Comment, FormatCount };

        explicit Highlighter(QTextDocument* document);
        ~Highlighter() override;

        QTextCharFormat format(Format f) const { return formats[f]; }
        static const QSet<QByteArray>& builtinNames();

    protected:
        void highlightBlock(const QString& text) override;

    private:
        QTextCharFormat formatOf(quint16 tokenType, const QByteArray& text) const;

        QTextCharFormat formats[FormatCount];
    };
}

#endif
