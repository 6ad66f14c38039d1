#include "ui/UsesList.h"
#include "syntax/SynTree.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QStringBuilder>
#include <algorithm>

namespace Ob
{

namespace
{
    QString tr(const char* text)
    {
        return QCoreApplication::translate("Ob::UsesList", text);
    }

    QString titleOf(const SynTree* ident, const CodeModel::NamedThing& decl)
    {
        const QString kind = QString::fromLatin1(decl.typeName());
        if (ident)
            return tr("%1 '%2'").arg(kind, QString::fromLatin1(ident->text()));
        if (decl.name.isEmpty())
            return tr("%1").arg(kind);
        return tr("%1 '%2'").arg(kind, QString::fromLatin1(decl.name));
    }

    // Position order of the uses: path, line, column. A basic type is used tens of thousands
    // of times in a large project, so the files are ranked once by their paths and the sort
    // runs on compact keys instead of following every node. The uses of one file mostly come
    // in a run: its tree is looked up once for the run.
    struct Key
    {
        int path;
        quint32 line;
        quint16 column;
        SynTree* node;
        bool operator<(const Key& k) const
        {
            return path != k.path ? path < k.path : line != k.line ? line < k.line : column < k.column;
        }
    };

    QVector<Key> sortedKeys(const QList<SynTree*>& uses)
    {
        std::vector<const FileTree*> treeOf;
        treeOf.reserve(size_t(uses.size()));
        QHash<const FileTree*, int> rankOf;
        const FileTree* last = nullptr;
        for (const SynTree* u : uses)
        {
            if (last == nullptr || !last->holds(u))
            {
                last = FileTree::of(u);
                rankOf.insert(last, -1);
            }
            treeOf.push_back(last);
        }
        std::vector<const FileTree*> files;
        for (auto i = rankOf.constBegin(); i != rankOf.constEnd(); ++i)
            files.push_back(i.key());
        auto pathOf = [](const FileTree* t) { return t ? t->path() : QString(); };
        std::sort(files.begin(), files.end(), [&](const FileTree* a, const FileTree* b) {
            return pathOf(a) < pathOf(b);
        });
        // a file loaded twice has two trees: their uses rank as one path
        for (size_t i = 0; i < files.size(); i++)
            rankOf[files[i]] = i > 0 && pathOf(files[i]) == pathOf(files[i - 1]) ? rankOf.value(files[i - 1]) : int(i);
        QVector<Key> keys;
        keys.reserve(uses.size());
        for (int i = 0; i < uses.size(); i++)
        {
            SynTree* u = uses[i];
            keys.append({ rankOf.value(treeOf[size_t(i)]), quint32(u->line()), quint16(u->column()), u });
        }
        std::stable_sort(keys.begin(), keys.end());
        return keys;
    }

    bool sameLine(const SynTree* a, const SynTree* b)
    {
        return a->line() == b->line() && a->sourcePath() == b->sourcePath();
    }

    UsesList::Row rowOf(const SynTree* first, const QString& fileName, int count, const CodeModel::NamedThing& decl)
    {
        UsesList::Row row;
        row.first = first;
        row.text = fileName % " (" % QString::number(first->line()) % ' ' % QString::number(count)
                   % (first == decl.id ? " decl)" : ")");
        return row;
    }
}

QList<SynTree*> sortedUses(const CodeModel& model, const CodeModel::NamedThing& decl)
{
    QList<SynTree*> res;
    const QVector<Key> keys = sortedKeys(model.getUsage(&decl));
    res.reserve(keys.size());
    for (const Key& k : keys)
        res.append(k.node);
    return res;
}

UsesList listUses(const CodeModel& model, const SynTree* ident, const CodeModel::NamedThing& decl,
                  const QString& shownPath)
{
    UsesList res;
    res.title = titleOf(ident, decl);
    const QVector<Key> uses = sortedKeys(model.getUsage(&decl));
    res.rows.reserve(uses.size());
    int pathRank = -1;
    QString fileName;
    bool inShown = false;
    for (int start = 0, end = 0; start < uses.size(); start = end)
    {
        const Key& group = uses[start];
        while (end < uses.size() && uses[end].path == group.path && uses[end].line == group.line)
            end++;
        if (group.path != pathRank)
        {
            pathRank = group.path;
            fileName = QFileInfo(group.node->sourcePath()).fileName();
            inShown = group.node->sourcePath() == shownPath;
        }
        UsesList::Row row = rowOf(group.node, fileName, end - start, decl);
        if (inShown)
            for (int i = start; i < end; i++)
                res.inShown.append(uses[i].node);
        if (ident && sameLine(row.first, ident))
        {
            row.look = UsesList::Row::Bold;
            res.rowToShow = res.rows.size();
        }
        else if (!inShown)
            row.look = UsesList::Row::Grey;
        else if (res.rowToShow < 0)
            res.rowToShow = res.rows.size();
        res.rows.append(row);
    }
    return res;
}

}
