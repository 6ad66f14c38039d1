#ifndef OB_TREEDUMP_H
#define OB_TREEDUMP_H

#include <QByteArray>

namespace Ob
{
    struct Token;
    class SynTree;

    // A token's text on one line: line feeds as \n, backslashes doubled, Latin-1 source bytes
    // as UTF-8 (scanner messages already are).
    QByteArray printableText(const Token& t);

    // One line per node, depth first, two blanks of indentation per level: a rule node as
    // "NAME LINE:COLUMN", a leaf as "TOKNAME LINE:COLUMN TEXT".
    void dumpTree(const SynTree& node, QByteArray& out, int level = 0);
}

#endif
