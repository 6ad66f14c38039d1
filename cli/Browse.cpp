/*
 * Prints two views of a loaded model as text: the tree of named things as an indented list, and
 * the declaration and uses of the identifier at a source position. Both commands check their
 * arguments before the slow load, build the text in a byte array and write it out even when the
 * load recorded errors, which then show in the exit status. A position passes through
 * parsePosition and shownPosition before the load, and through usesAt and render after it. With
 * --positions one loaded model answers the whole list.
 */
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
    // Walks the model depth first, a row before its children, with two blanks per level: a row at
    // level 2 starts with four. An invalid parent stands for the top of the tree, so the first
    // call passes QModelIndex() and level 0.
    void writeRows(const QAbstractItemModel& mdl, const QModelIndex& parent, int level, QByteArray& out)
    {
        for (int row = 0; row < mdl.rowCount(parent); row++)
        {
            const QModelIndex index = mdl.index(row, 0, parent);
            out += QByteArray(2 * level, ' ') + mdl.data(index, Qt::DisplayRole).toString().toUtf8() + '\n';
            writeRows(mdl, index, level + 1, out);
        }
    }

    // A parsed position counts lines and columns from 1, so the zeros set here never pass for one.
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
        // At 0 the file name would be empty, at -1 a number is missing.
        if (colonLine <= 0)
            return false;
        bool lineOk, columnOk;
        pos.file = arg.left(colonLine);
        pos.line = arg.mid(colonLine + 1, colonCol - colonLine - 1).toInt(&lineOk);
        pos.column = arg.mid(colonCol + 1).toInt(&columnOk);
        // By now pos is filled in even if this turns out false, so a caller may use it only after
        // true.
        return lineOk && columnOk && pos.line > 0 && pos.column > 0;
    }

    // Gives the same FILE:LINE:COL form that parsePosition reads. The id must not be null; render
    // tests it before the call.
    QByteArray positionOf(const SynTree* id)
    {
        const Token& t = id->token();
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

    // Holds at least the title and the declaration line, even with no rows. That is why usesAt can
    // use an empty array to mean that there is no identifier.
    QByteArray render(const UsesList& list, const CodeModel::NamedThing& decl)
    {
        QByteArray out = list.title.toUtf8() + '\n';
        out += decl.id ? "declared at " + positionOf(decl.id) + '\n' : QByteArray("declared nowhere\n");
        for (const UsesList::Row& row : list.rows())
            out += markOf(row.look) + QByteArray(" ") + row.text.toUtf8() + '\n';
        return out;
    }
}

int outline(const Args& args)
{
    if (args.operands.isEmpty())
        return usageError("outline expects at least one PATH");
    // Needs no start value: load sets it on every path, also when it returns null.
    int status;
    CodeModel* model = load(args.operands, status);
    if (model == nullptr)
        return status;
    NamedThingsMdl mdl;
    mdl.setCodeModel(model);
    QByteArray out;
    writeRows(mdl, QModelIndex(), 0, out);
    writeOut(out);
    return status;
}

namespace
{
    // The position as the source view holds it, FILE made absolute; a usage problem when the
    // argument is no position or FILE cannot be read.
    QString shownPosition(const QString& arg, Position& pos)
    {
        if (!parsePosition(arg, pos))
            return QString("invalid position '%1'").arg(arg);
        // Kept as typed for the message below, since pos.file is about to be replaced.
        const QString given = pos.file;
        // In the directory /w, "src/../A.Mod" becomes "/w/A.Mod". The lookup in the model gets
        // this form.
        pos.file = QDir::cleanPath(QFileInfo(given).absoluteFilePath());
        // A directory can be readable too, so both tests are needed.
        if (!QFileInfo(pos.file).isFile() || !QFileInfo(pos.file).isReadable())
            return QString("cannot read %1").arg(given);
        return QString();
    }

    // What the Uses panel shows for the identifier at pos; empty when there is none.
    QByteArray usesAt(const CodeModel& model, const Position& pos)
    {
        const CodeModel::IdentUse hit = model.findSymbolBySourcePos(pos.file, pos.line, pos.column);
        if (hit.decl == nullptr)
            return QByteArray();
        // hit.id is the identifier found at the position, hit.decl what it refers to; both go into
        // the list of uses.
        return render(listUses(model, hit.id, *hit.decl, pos.file), *hit.decl);
    }

    // One position per line; a null list (with problem set) when one of them is not a position.
    QList<Position> readPositions(const QString& from, QString& problem)
    {
        QFile in;
        // The comma operator sets the file name before opening, so both branches yield the result
        // of an open. With "-" the list comes from standard input.
        const bool opened = from == "-" ? in.open(stdin, QIODevice::ReadOnly) : (in.setFileName(from),
                                                                                 in.open(QIODevice::ReadOnly));
        if (!opened)
        {
            problem = QString("cannot read %1").arg(from);
            return QList<Position>();
        }
        QList<Position> res;
        for (const QByteArray& line : in.readAll().split('\n'))
        {
            // Trimming also takes the '\r' of CRLF line ends, and the empty piece after a final
            // '\n' is skipped below.
            const QString arg = QString::fromUtf8(line).trimmed();
            if (arg.isEmpty())
                continue;
            Position pos;
            // Overwritten for each line and empty after a good one, so the first bad position ends
            // the reading and is the one reported. A list without positions is no problem and
            // gives an empty result.
            problem = shownPosition(arg, pos);
            if (!problem.isEmpty())
                return QList<Position>();
            res.append(pos);
        }
        return res;
    }

    // Every position of the list, each block headed by its position.
    int usesOfList(const Args& args)
    {
        QString problem;
        // Read in full before the load, so that a bad entry is reported at once and before any
        // output.
        const QList<Position> positions = readPositions(args.values.value("--positions"), problem);
        if (!problem.isEmpty())
            return usageError(problem);
        if (args.operands.isEmpty())
            return usageError("uses --positions expects at least one PATH");
        int status;
        const CodeModel* model = load(args.operands, status);
        if (model == nullptr)
            return status;
        QByteArray out;
        for (const Position& pos : positions)
        {
            // A position without an identifier gets a line saying so and leaves the status alone,
            // unlike the single form in uses, which fails.
            const QByteArray rows = usesAt(*model, pos);
            out += "at " + pos.file.toUtf8() + ':' + QByteArray::number(pos.line) + ':'
                   + QByteArray::number(pos.column) + '\n' + (rows.isEmpty() ? QByteArray("no identifier\n") : rows);
            // The shift binds first: past 65536 bytes the buffer is written and emptied, which
            // bounds memory on long lists. It happens between blocks, after a whole one is added.
            if (out.size() > 1 << 16)
            {
                writeOut(out);
                out.clear();
            }
        }
        writeOut(out);
        return status;
    }
}

int uses(const Args& args)
{
    if (args.values.contains("--positions"))
        return usesOfList(args);
    // Without --positions the first operand is the position and the PATHs start at the second,
    // hence mid(1) at the load.
    const QStringList& operands = args.operands;
    if (operands.size() < 2)
        return usageError("uses expects FILE:LINE:COL and at least one PATH");
    Position pos;
    const QString problem = shownPosition(operands.first(), pos);
    if (!problem.isEmpty())
        return usageError(problem);
    int status;
    const CodeModel* model = load(operands.mid(1), status);
    if (model == nullptr)
        return status;
    const QByteArray rows = usesAt(*model, pos);
    // The message goes to stderr and stdout stays empty. The result is Failed even if the load
    // went well.
    if (rows.isEmpty())
    {
        writeErr("no identifier at " + operands.first().toUtf8() + '\n');
        return Failed;
    }
    writeOut(rows);
    return status;
}

}
}
