#ifndef OB_USESLIST_H
#define OB_USESLIST_H

#include "model/CodeModel.h"

namespace Ob
{
    // What the Uses panel shows for a declaration: one row per line of a file that uses it.
    struct UsesList
    {
        struct Row
        {
            // Bold: the line of the identifier under the cursor; Grey: a line of another file.
            enum Look { Normal, Bold, Grey };

            QString text;
            const SynTree* first = nullptr; // the use the row opens
            Look look = Normal;
        };

        QString title;
        QVector<Row> rows;
        int rowToShow = -1;            // the bold row, else the first of the shown file; -1 for none
        QList<const SynTree*> inShown; // the uses in the shown file, in source order
    };

    // Every use of decl in the panel's order: by path, then line, then column.
    QList<SynTree*> sortedUses(const CodeModel& model, const CodeModel::NamedThing& decl);

    // ident is the identifier under the cursor, or null when the declaration was picked elsewhere.
    UsesList listUses(const CodeModel& model, const SynTree* ident, const CodeModel::NamedThing& decl,
                      const QString& shownPath);
}

#endif
