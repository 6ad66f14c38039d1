/*
 * Turns the uses of a declaration into the rows of the Uses panel, one row for each file and line.
 * The uses are sorted by position and cut into groups, which depend only on the declaration; a
 * UsesList then adds what depends on the moment: title, bold row, shown file and the row to scroll
 * to. UsesIndex keeps the groups by declaration, so only the first request sorts. Rows are built
 * from the groups on demand, since a list may be very long.
 */
#include "ui/UsesList.h"
#include "syntax/SynTree.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringBuilder>
#include <algorithm>
#include <vector>

namespace Ob
{

namespace
{
    QString tr(const char* text)
    {
        return QCoreApplication::translate("Ob::UsesList", text);
    }

    // The spelling at the cursor is preferred to the declared name; a declaration without a name
    // is titled by its kind alone.
    QString titleOf(const SynTree* ident, const CodeModel::NamedThing& decl)
    {
        const QString kind = QString::fromLatin1(decl.typeName());
        if (ident)
            return tr("%1 '%2'").arg(kind, QString::fromLatin1(ident->text()));
        if (decl.name.isEmpty())
            return tr("%1").arg(kind);
        return tr("%1 '%2'").arg(kind, QString::fromLatin1(decl.name));
    }

    // Position order of the uses: path, line, column. The files are ranked once by their
    // paths and the sort runs on compact keys instead of following every node.
    struct Key
    {
        int path;
        quint32 line;
        quint16 column;
        SynTree* node;
        // The node takes no part, so two uses at the same position count as equal and the stable
        // sort keeps them in the model's order.
        bool operator<(const Key& k) const
        {
            return path != k.path ? path < k.path : line != k.line ? line < k.line : column < k.column;
        }
    };
}

// The uses of one declaration, sorted and cut into the panel's groups of one file and line.
class UseGroups
{
public:
    std::vector<Key> uses;
    std::vector<int> starts; // group g is uses[starts[g]] up to uses[starts[g + 1]]
    QStringList paths;       // by rank
    QStringList fileNames;   // by rank
    const SynTree* declId = nullptr;

    int groupCount() const { return int(starts.size()) - 1; }
    const Key& first(int g) const { return uses[size_t(starts[size_t(g)])]; }
    // Relies on paths being sorted; -1 for a file without any use.
    int rankOf(const QString& path) const
    {
        const auto at = std::lower_bound(paths.begin(), paths.end(), path);
        return at != paths.end() && *at == path ? int(at - paths.begin()) : -1;
    }
    // the first group at or after the position (rank, line)
    int groupAt(int rank, quint32 line) const
    {
        int lo = 0, hi = groupCount();
        while (lo < hi)
        {
            const int mid = (lo + hi) / 2;
            const Key& k = first(mid);
            if (k.path < rank || (k.path == rank && k.line < line))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }
    // The first use in a file of this rank or a later one. Called with rank + 1 it gives the end
    // of the file's uses.
    int useAt(int rank) const
    {
        return int(std::lower_bound(uses.begin(), uses.end(), rank, [](const Key& k, int r) { return k.path < r; })
                   - uses.begin());
    }
};

namespace
{
    // The uses of one file mostly come in a run: its tree is looked up once for the run.
    std::vector<const FileTree*> treesOf(const QList<SynTree*>& uses)
    {
        std::vector<const FileTree*> treeOf;
        treeOf.reserve(size_t(uses.size()));
        const FileTree* last = nullptr;
        for (const SynTree* u : uses)
        {
            if (last == nullptr || !last->holds(u))
                last = FileTree::of(u);
            treeOf.push_back(last);
        }
        return treeOf;
    }

    void sortUses(UseGroups& g, const QList<SynTree*>& uses)
    {
        const std::vector<const FileTree*> treeOf = treesOf(uses);
        QHash<const FileTree*, int> rankOf;
        // The -1 is a placeholder: this pass only collects the distinct trees, the ranks follow
        // once the trees are sorted by path.
        for (const FileTree* t : treeOf)
            rankOf.insert(t, -1);
        std::vector<const FileTree*> files;
        for (auto i = rankOf.constBegin(); i != rankOf.constEnd(); ++i)
            files.push_back(i.key());
        // Uses that belong to no tree get the empty path, which sorts before all others.
        auto pathOf = [](const FileTree* t) { return t ? t->path() : QString(); };
        std::sort(files.begin(), files.end(), [&](const FileTree* a, const FileTree* b) {
            return pathOf(a) < pathOf(b);
        });
        // a file loaded twice has two trees: their uses rank as one path
        for (const FileTree* t : files)
        {
            const QString path = pathOf(t);
            if (g.paths.isEmpty() || g.paths.last() != path)
            {
                g.paths.append(path);
                g.fileNames.append(QFileInfo(path).fileName());
            }
            rankOf[t] = g.paths.size() - 1;
        }
        g.uses.reserve(size_t(uses.size()));
        for (int i = 0; i < uses.size(); i++)
        {
            SynTree* u = uses[i];
            g.uses.push_back({ rankOf.value(treeOf[size_t(i)]), quint32(u->line()), quint16(u->column()), u });
        }
        // the model lists a thing's uses file by file in the order of loading, each in source
        // order: mostly they are in order already
        if (!std::is_sorted(g.uses.begin(), g.uses.end()))
            std::stable_sort(g.uses.begin(), g.uses.end());
    }

    std::shared_ptr<const UseGroups> groupsOf(const CodeModel& model, const CodeModel::NamedThing& decl)
    {
        auto g = std::make_shared<UseGroups>();
        g->declId = decl.id;
        sortUses(*g, model.getUsage(&decl));
        const int n = int(g->uses.size());
        for (int i = 0; i < n; i++)
            if (i == 0 || g->uses[size_t(i)].path != g->uses[size_t(i - 1)].path
                || g->uses[size_t(i)].line != g->uses[size_t(i - 1)].line)
                g->starts.push_back(i);
        // The closing entry; a declaration without uses has just this one and so no groups.
        g->starts.push_back(n);
        return g;
    }

    UsesList listOf(std::shared_ptr<const UseGroups> groups, const SynTree* ident, const CodeModel::NamedThing& decl,
                    const QString& shownPath)
    {
        UsesList res;
        res.title = titleOf(ident, decl);
        // Taken before the pointer is moved into the result. The groups themselves stay where they
        // are, now held by res, so the reference remains good.
        const UseGroups& g = *groups;
        res.groups = std::move(groups);
        res.shownFile = g.rankOf(shownPath);
        if (ident)
        {
            const int rank = g.rankOf(ident->sourcePath());
            // groupAt may return a later group or the end, so the test below accepts it only if
            // file and line both match.
            const int at = g.groupAt(rank, quint32(ident->line()));
            if (rank >= 0 && at < g.groupCount() && g.first(at).path == rank && g.first(at).line == quint32(ident->line()))
                res.boldRow = at;
        }
        if (res.shownFile >= 0)
        {
            // Uses are sorted by rank, so those of the shown file are one unbroken stretch.
            const int from = g.useAt(res.shownFile), to = g.useAt(res.shownFile + 1);
            res.inShown.reserve(to - from);
            for (int i = from; i < to; i++)
                res.inShown.append(g.uses[size_t(i)].node);
        }
        if (res.boldRow >= 0)
            res.rowToShow = res.boldRow;
        else if (res.shownFile >= 0)
            res.rowToShow = g.groupAt(res.shownFile, 0);
        return res;
    }
}

int UsesList::rowCount() const
{
    return groups ? groups->groupCount() : 0;
}

// Needs 0 <= i < rowCount(); an empty list has no groups to read.
UsesList::Row UsesList::row(int i) const
{
    const UseGroups& g = *groups;
    const Key& k = g.first(i);
    const int count = g.starts[size_t(i) + 1] - g.starts[size_t(i)];
    Row row;
    row.first = k.node;
    row.text = g.fileNames[k.path] % " (" % QString::number(k.line) % ' ' % QString::number(count)
               % (k.node == g.declId ? " decl)" : ")");
    // Bold wins over grey, so the row of the current identifier stands out even if its file is not
    // the one shown.
    row.look = i == boldRow ? Row::Bold : k.path != shownFile ? Row::Grey : Row::Normal;
    return row;
}

QVector<UsesList::Row> UsesList::rows() const
{
    QVector<Row> res;
    res.reserve(rowCount());
    for (int i = 0; i < rowCount(); i++)
        res.append(row(i));
    return res;
}

QList<SynTree*> sortedUses(const CodeModel& model, const CodeModel::NamedThing& decl)
{
    // Only sorted, not cut: starts stays empty, so the group methods must not be called on this
    // object.
    UseGroups g;
    sortUses(g, model.getUsage(&decl));
    QList<SynTree*> res;
    res.reserve(int(g.uses.size()));
    for (const Key& k : g.uses)
        res.append(k.node);
    return res;
}

UsesList listUses(const CodeModel& model, const SynTree* ident, const CodeModel::NamedThing& decl,
                  const QString& shownPath)
{
    return listOf(groupsOf(model, decl), ident, decl, shownPath);
}

UsesList UsesIndex::list(const CodeModel& model, const SynTree* ident, const CodeModel::NamedThing& decl,
                         const QString& shownPath)
{
    // A reference into the index, so the assignment below also fills the entry. The returned list
    // shares the groups and keeps them alive even after the index is cleared.
    std::shared_ptr<const UseGroups>& groups = d_groups[&decl];
    if (!groups)
        groups = groupsOf(model, decl);
    return listOf(groups, ident, decl, shownPath);
}

}
