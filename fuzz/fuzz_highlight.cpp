// Bytes as the text of the source view, highlighted, then edited as a user would: what the
// highlighter made of the edited text, line by line, must be what it makes of the same text
// afresh. The input's first part is the text; an optional second part (after a line of five
// '=') holds the edits, three bytes each.

#include "fuzz/FuzzSupport.h"
#include "ui/Highlighter.h"
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <iterator>

namespace
{
    const char* const s_snippets[] = { "(*", "*)", "\n", "\"", "$", "MODULE", " ", "x", "(**)", "\t" };

    void edit(QTextDocument& doc, const QByteArray& edits)
    {
        for (int i = 0; i + 2 < edits.size() && i < 3 * 16; i += 3)
        {
            QTextCursor c(&doc);
            const int length = doc.characterCount() - 1;
            c.setPosition(length ? uchar(edits[i + 1]) * length / 255 : 0);
            if (uchar(edits[i]) % 2 == 0)
                c.insertText(QString::fromLatin1(s_snippets[uchar(edits[i + 2]) % std::size(s_snippets)]));
            else
            {
                c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 1 + uchar(edits[i + 2]) % 8);
                c.removeSelectedText();
            }
        }
    }

    // toPlainText() would turn non-breaking spaces into blanks
    QString textOf(const QTextDocument& doc)
    {
        QStringList lines;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            lines << b.text();
        return lines.join('\n');
    }

    // The format of each character; the framework may leave ranges behind the end of a line
    // that an edit emptied, which show nothing.
    QVector<QTextCharFormat> formatsOf(const QTextBlock& block)
    {
        QVector<QTextCharFormat> res(block.text().size());
        for (const QTextLayout::FormatRange& r : block.layout()->formats())
            for (int i = qMax(r.start, 0); i < r.start + r.length && i < res.size(); i++)
                res[i] = r.format;
        return res;
    }

    bool sameHighlighting(const QTextDocument& a, const QTextDocument& b)
    {
        QTextBlock x = a.begin();
        QTextBlock y = b.begin();
        for (; x.isValid() && y.isValid(); x = x.next(), y = y.next())
            if (x.text() != y.text() || x.userState() != y.userState() || formatsOf(x) != formatsOf(y))
                return false;
        return !x.isValid() && !y.isValid();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::makeGuiApplication();
    Fuzz::silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    const QList<QByteArray> parts = Fuzz::splitFiles(Fuzz::bytes(data, size));
    // without a layout, as without a view, the document would not report its changes
    QTextDocument edited;
    edited.documentLayout();
    edited.setPlainText(QString::fromLatin1(parts.first()));
    // the first highlighting would wait for the event loop
    Ob::Highlighter highlighter(&edited);
    highlighter.rehighlight();
    edit(edited, parts.value(1));
    QTextDocument fresh;
    fresh.setPlainText(textOf(edited));
    Ob::Highlighter again(&fresh);
    again.rehighlight();
    Fuzz::check(sameHighlighting(edited, fresh), "an edited text is highlighted as the same text afresh");
    return 0;
}
