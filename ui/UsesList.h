#ifndef OB_USESLIST_H
#define OB_USESLIST_H

#include "model/CodeModel.h"
#include <QHash>
#include <memory>

namespace Ob
{
    class UseGroups;

    // What the Uses panel shows for a declaration: one row per line of a file that uses it. A
    // basic type of a large project is used on tens of thousands of lines, so a row's text is
    // made only when the row is asked for.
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
        int rowToShow = -1;            // the bold row, else the first of the shown file; -1 for none
        QList<const SynTree*> inShown; // the uses in the shown file, in source order

        int rowCount() const;
        Row row(int i) const;
        QVector<Row> rows() const;

        std::shared_ptr<const UseGroups> groups;
        int boldRow = -1;
        int shownFile = -1; // the rank of the shown file among the files that use the declaration
    };

    // Every use of decl in the panel's order: by path, then line, then column.
    QList<SynTree*> sortedUses(const CodeModel& model, const CodeModel::NamedThing& decl);

    // ident is the identifier under the cursor, or null when the declaration was picked elsewhere.
    UsesList listUses(const CodeModel& model, const SynTree* ident, const CodeModel::NamedThing& decl,
                      const QString& shownPath);

    // The grouped uses of every declaration listed so far, so that moving the cursor onto a name
    // again costs no sort. Emptied whenever the model changes.
    class UsesIndex
    {
    public:
        UsesList list(const CodeModel& model, const SynTree* ident, const CodeModel::NamedThing& decl,
                      const QString& shownPath);
        void clear() { d_groups.clear(); }

    private:
        QHash<const CodeModel::NamedThing*, std::shared_ptr<const UseGroups>> d_groups;
    };
}

#endif
