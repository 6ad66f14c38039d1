#include "ui/UsesList.h"
#include "syntax/SynTree.h"
#include <QCoreApplication>
#include <QFileInfo>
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
            return tr("%1 '%2'").arg(kind, QString::fromLatin1(ident->token.text));
        if (decl.name.isEmpty())
            return tr("%1").arg(kind);
        return tr("%1 '%2'").arg(kind, QString::fromLatin1(decl.name));
    }

    bool before(const SynTree* a, const SynTree* b)
    {
        const Token& x = a->token;
        const Token& y = b->token;
        if (x.sourcePath != y.sourcePath)
            return x.sourcePath < y.sourcePath;
        if (x.line != y.line)
            return quint32(x.line) < quint32(y.line);
        return x.column < y.column;
    }

    bool sameLine(const SynTree* a, const SynTree* b)
    {
        return a->token.line == b->token.line && a->token.sourcePath == b->token.sourcePath;
    }

    UsesList::Row rowOf(const SynTree* first, int count, const CodeModel::NamedThing& decl)
    {
        const Token& at = first->token;
        UsesList::Row row;
        row.first = first;
        row.text = QString("%1 (%2 %3%4)").arg(QFileInfo(at.sourcePath).fileName(), QString::number(at.line),
                                                QString::number(count), first == decl.id ? " decl" : "");
        return row;
    }
}

QList<SynTree*> sortedUses(const CodeModel& model, const CodeModel::NamedThing& decl)
{
    QList<SynTree*> uses = model.getUsage(&decl);
    std::stable_sort(uses.begin(), uses.end(), before);
    return uses;
}

UsesList listUses(const CodeModel& model, const SynTree* ident, const CodeModel::NamedThing& decl,
                  const QString& shownPath)
{
    UsesList res;
    res.title = titleOf(ident, decl);
    const QList<SynTree*> uses = sortedUses(model, decl);

    for (int start = 0, end = 0; start < uses.size(); start = end)
    {
        while (end < uses.size() && sameLine(uses[start], uses[end]))
            end++;
        UsesList::Row row = rowOf(uses[start], end - start, decl);
        const bool inShown = row.first->token.sourcePath == shownPath;
        if (inShown)
            for (int i = start; i < end; i++)
                res.inShown.append(uses[i]);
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
