/*
 * Appends a syntax tree to one shared buffer, parent before children, escaping token text so that
 * a node stays on one line.
 */
#include "syntax/TreeDump.h"
#include "syntax/SynTree.h"
#include <QString>

namespace Ob
{

QByteArray printableText(const Token& t)
{
    QByteArray s = t.type == Tok_Invalid ? t.text : QString::fromLatin1(t.text).toUtf8();
    // Backslashes go first, or the one added for a line feed would be doubled.
    s.replace('\\', "\\\\");
    s.replace('\n', "\\n");
    return s;
}

void dumpTree(const SynTree& node, QByteArray& out, int level)
{
    out += QByteArray(2 * level, ' ') + ruleName(node.type()) + ' '
           + QByteArray::number(node.line()) + ':' + QByteArray::number(node.column());
    const QByteArray text = printableText(node.token());
    if (!text.isEmpty())
        out += ' ' + text;
    out += '\n';
    for (const SynTree* child : node.children())
        dumpTree(*child, out, level + 1);
}

}
