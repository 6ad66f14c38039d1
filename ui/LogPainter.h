#ifndef OB_LOGPAINTER_H
#define OB_LOGPAINTER_H

#include <QSyntaxHighlighter>

namespace Ob
{
    // Colours each message of the log by its severity: warnings blue, errors red, the rest black.
    class LogPainter : public QSyntaxHighlighter
    {
        Q_OBJECT
    public:
        explicit LogPainter(QTextDocument* document);
        ~LogPainter() override;

    protected:
        void highlightBlock(const QString& text) override;
    };
}

#endif
