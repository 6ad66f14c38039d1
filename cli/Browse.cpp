#include "cli/Cli.h"
#include "model/CodeModel.h"
#include "syntax/SynTree.h"
#include "ui/NamedThingsMdl.h"
#include "ui/UsesList.h"
#include <QDir>
#include <QFileInfo>

namespace Ob
{
namespace Cli
{

namespace
{
    void writeRows(const QAbstractItemModel& mdl, const QModelIndex& parent, int level, QByteArray& out)
    {
        for (int row = 0; row < mdl.rowCount(parent); row++)
        {
            const QModelIndex index = mdl.index(row, 0, parent);
            out += QByteArray(2 * level, ' ') + mdl.data(index, Qt::DisplayRole).toString().toUtf8() + '\n';
            writeRows(mdl, index, level + 1, out);
        }
    }

    struct Position
    {
        QString file;
        int line = 0;
        int column = 0;
    };

    // The file name may itself hold colons, so the numbers are taken from the right.
    bool parsePosition(const QString& arg, Position& pos)
    {
        const int colonCol = arg.lastIndexOf(':');
        const int colonLine = colonCol > 0 ? arg.lastIndexOf(':', colonCol - 1) : -1;
        if (colonLine <= 0)
            return false;
        bool lineOk, columnOk;
        pos.file = arg.left(colonLine);
        pos.line = arg.mid(colonLine + 1, colonCol - colonLine - 1).toInt(&lineOk);
        pos.column = arg.mid(colonCol + 1).toInt(&columnOk);
        return lineOk && columnOk && pos.line > 0 && pos.column > 0;
    }

    QByteArray positionOf(const SynTree* id)
    {
        const Token& t = id->token;
        return t.sourcePath.toUtf8() + ':' + QByteArray::number(t.line) + ':' + QByteArray::number(t.column);
    }

    char markOf(UsesList::Row::Look look)
    {
        switch (look)
        {
        case UsesList::Row::Bold: return '>';
        case UsesList::Row::Grey: return '~';
        default: return '=';
        }
    }

    QByteArray render(const UsesList& list, const CodeModel::NamedThing& decl)
    {
        QByteArray out = list.title.toUtf8() + '\n';
        out += decl.id ? "declared at " + positionOf(decl.id) + '\n' : QByteArray("declared nowhere\n");
        for (const UsesList::Row& row : list.rows)
            out += markOf(row.look) + QByteArray(" ") + row.text.toUtf8() + '\n';
        return out;
    }
}

int outline(const Args& args)
{
    if (args.operands.isEmpty())
        return usageError("outline expects at least one PATH");
    CodeModel model;
    int status;
    if (!load(model, args.operands, status))
        return status;
    NamedThingsMdl mdl;
    mdl.setCodeModel(&model);
    QByteArray out;
    writeRows(mdl, QModelIndex(), 0, out);
    writeOut(out);
    return status;
}

int uses(const Args& args)
{
    const QStringList& operands = args.operands;
    if (operands.size() < 2)
        return usageError("uses expects FILE:LINE:COL and at least one PATH");
    Position pos;
    if (!parsePosition(operands.first(), pos))
        return usageError(QString("invalid position '%1'").arg(operands.first()));
    const QString shown = QDir::cleanPath(QFileInfo(pos.file).absoluteFilePath());
    if (!QFileInfo(shown).isFile() || !QFileInfo(shown).isReadable())
        return usageError(QString("cannot read %1").arg(pos.file));
    CodeModel model;
    int status;
    if (!load(model, operands.mid(1), status))
        return status;
    const CodeModel::IdentUse hit = model.findSymbolBySourcePos(shown, pos.line, pos.column);
    if (hit.decl == nullptr)
    {
        writeErr("no identifier at " + operands.first().toUtf8() + '\n');
        return Failed;
    }
    writeOut(render(listUses(model, hit.id, *hit.decl, shown), *hit.decl));
    return status;
}

}
}
