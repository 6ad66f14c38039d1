/*
 * Answers editor queries from one finished snapshot of the code model, as the JSON values that the
 * Language Server Protocol expects. A query by position first goes through identAt, which turns
 * the editor's position into the model's byte columns and finds the identifier and its
 * declaration; range and location then turn syntax tree places back into the editor's terms. The
 * outline walks a tree model that is made once and kept, while the workspace search reads the code
 * model directly. The snapshot is held by reference, so it has to outlive the object.
 */
#include "lsp/Answers.h"
#include "lexer/Lexer.h"
#include "lsp/Analysis.h"
#include "syntax/SynTree.h"
#include "ui/NamedThingsMdl.h"
#include "ui/UsesList.h"
#include <QJsonObject>

namespace Ob
{
namespace Lsp
{

typedef CodeModel::NamedThing NamedThing;

namespace
{
    // The protocol's symbol kinds.
    enum SymbolKind { ModuleKind = 2, ClassKind = 5, FieldKind = 8, FunctionKind = 12, VariableKind = 13,
                      ConstantKind = 14, StructKind = 23 };

    // The first test that fits decides, so the order matters: a procedure or type that belongs to
    // a type keeps its own kind, and only what is left there counts as a field. What fits no test
    // is a variable.
    int symbolKind(const NamedThing* thing, const NamedThing* owner)
    {
        if (thing_cast<CodeModel::Module>(thing))
            return ModuleKind;
        if (thing_cast<CodeModel::Procedure>(thing))
            return FunctionKind;
        if (const CodeModel::Type* t = thing_cast<CodeModel::Type>(thing))
            return t->kind == CodeModel::Type::Record ? StructKind : ClassKind;
        if (thing_cast<CodeModel::Type>(owner))
            return FieldKind;
        const CodeModel::Element* e = thing_cast<CodeModel::Element>(thing);
        if (e && e->kind == CodeModel::Element::Constant)
            return ConstantKind;
        if (e && e->kind == CodeModel::Element::StubProc)
            return FunctionKind;
        return VariableKind;
    }

    QJsonObject position(const Position& p)
    {
        return QJsonObject{ { "line", p.line }, { "character", p.character } };
    }

    QJsonObject span(const Position& from, const Position& to)
    {
        return QJsonObject{ { "start", position(from) }, { "end", position(to) } };
    }

    // Strictly before: equal positions give false, so declarationRange leaves a bound alone that
    // already fits.
    bool before(const Position& a, const Position& b)
    {
        return a.line < b.line || (a.line == b.line && a.character < b.character);
    }

    // The last leaf that holds a token; rule nodes without children have no extent.
    const SynTree* lastLeaf(const SynTree* node)
    {
        for (const SynTree* n = node->lastNode(); n >= node; n--) // the subtree lies behind it, in preorder
            if (n->isLeaf())
                return n;
        // Without a token in the subtree, declarationRange keeps the end of the identifier.
        return nullptr;
    }

    QString codeBlock(const QString& code)
    {
        // The fence grows until the code does not contain it, so backticks in the code cannot
        // close the block early: code with a run of three gets a fence of four.
        QString fence = "```";
        while (code.contains(fence))
            fence += '`';
        return fence + "oberon\n" + code + '\n' + fence;
    }
}

// Both pointers are null when nothing was found. Callers test decl before they use either one, and
// hover then reads id as well.
struct Answers::Hit
{
    const SynTree* id = nullptr;
    const NamedThing* decl = nullptr;
};

Answers::Answers(Snapshot& snapshot) : d_snapshot(snapshot)
{
}

// Defined here because the unique_ptr can delete the outline only where NamedThingsMdl is a
// complete type.
Answers::~Answers() = default;

Answers::Hit Answers::identAt(const QString& path, const Position& pos) const
{
    int line, column;
    Hit hit;
    // A path that was not loaded yields a default SourceText, which has no lines, so toModel fails
    // and the empty hit is returned.
    if (!d_snapshot.texts.value(path).toModel(pos, line, column))
        return hit;
    const CodeModel::IdentUse use = d_snapshot.model.findSymbolBySourcePos(path, line, column);
    hit.id = use.id;
    hit.decl = use.decl;
    return hit;
}

QJsonObject Answers::range(const SynTree* id) const
{
    const Token& t = id->token();
    // The text is that of the token's own file, which for a declaration is often not the file the
    // request named.
    const SourceText text = d_snapshot.texts.value(t.sourcePath);
    return span(text.toEditor(t.line, t.column), text.toEditor(t.line, t.column + t.length));
}

QJsonObject Answers::location(const SynTree* id) const
{
    return QJsonObject{ { "uri", uriOfPath(id->sourcePath()) }, { "range", range(id) } };
}

// From the declaration's first token to the end of its last, and never without its identifier.
QJsonObject Answers::declarationRange(const SynTree* decl, const SynTree* id) const
{
    const SourceText text = d_snapshot.texts.value(id->sourcePath());
    const Token& i = id->token();
    // The range starts as the identifier alone and is only ever widened, because the protocol
    // wants a symbol's selectionRange to lie within its range.
    Position from = text.toEditor(i.line, i.column);
    Position to = text.toEditor(i.line, i.column + i.length);
    const SynTree* last = decl ? lastLeaf(decl) : nullptr;
    // Line and column of a node from another file would mean nothing in this text, so such a node
    // does not move the bound. The same holds for the last leaf below.
    if (decl && decl->sourcePath() == i.sourcePath)
    {
        const Position start = text.toEditor(decl->line(), decl->column());
        if (before(start, from))
            from = start;
    }
    if (last && last->sourcePath() == i.sourcePath)
    {
        const Position end = text.toEditor(last->line(), last->column() + last->length());
        if (before(to, end))
            to = end;
    }
    return span(from, to);
}

QJsonValue Answers::definition(const QString& path, const Position& pos) const
{
    const Hit hit = identAt(path, pos);
    // A thing can be known to the model and still have no identifier in a source, and then there
    // is no place to jump to.
    if (hit.decl == nullptr || hit.decl->id == nullptr)
        return QJsonValue::Null;
    return location(hit.decl->id);
}

QJsonValue Answers::references(const QString& path, const Position& pos, bool withDeclaration) const
{
    const Hit hit = identAt(path, pos);
    if (hit.decl == nullptr)
        return QJsonValue::Null;
    // The declaring identifier is told apart from the other uses by its node, not by its position.
    // The uses may lie in any loaded file.
    QJsonArray res;
    for (const SynTree* use : sortedUses(d_snapshot.model, *hit.decl))
        if (withDeclaration || use != hit.decl->id)
            res.append(location(use));
    return res;
}

QJsonValue Answers::highlights(const QString& path, const Position& pos) const
{
    const Hit hit = identAt(path, pos);
    if (hit.decl == nullptr)
        return QJsonValue::Null;
    // Same uses as in references, cut down to the file asked about; each needs only a range, as
    // the file is known.
    QJsonArray res;
    for (const SynTree* use : sortedUses(d_snapshot.model, *hit.decl))
        if (use->sourcePath() == path)
            res.append(QJsonObject{ { "range", range(use) } });
    return res;
}

// The location line's words, "Procedure 'Clamp'", and the line that declares the thing.
QJsonValue Answers::hover(const QString& path, const Position& pos, bool markdown) const
{
    const Hit hit = identAt(path, pos);
    if (hit.decl == nullptr)
        return QJsonValue::Null;
    // The kind comes from the declaration, the name from the identifier under the cursor, as it is
    // spelled there.
    QString text = QString("%1 '%2'").arg(QString::fromLatin1(hit.decl->typeName()),
                                          QString::fromLatin1(hit.id->text()));
    if (const SynTree* id = hit.decl->id)
    {
        // The line is taken from the declaring file and decoded for display. If that text is not
        // loaded the line is empty, and the hover shows only the words above.
        const QString line = d_snapshot.texts.value(id->sourcePath()).shownLine(id->line()).trimmed();
        if (!line.isEmpty())
            text += "\n\n" + (markdown ? codeBlock(line) : line);
    }
    const QJsonObject contents{ { "kind", markdown ? "markdown" : "plaintext" }, { "value", text } };
    return QJsonObject{ { "contents", contents }, { "range", range(hit.id) } };
}

QJsonValue Answers::documentSymbols(const QString& path)
{
    // Built on first use and kept for the life of this object, so later outlines of the same
    // snapshot reuse it. This is why the method is not const.
    if (!d_outline)
    {
        d_outline.reset(new NamedThingsMdl());
        d_outline->setCodeModel(&d_snapshot.model);
    }
    QJsonArray res;
    for (int row = 0; row < d_outline->rowCount(); row++)
    {
        const QModelIndex index = d_outline->index(row, 0);
        const NamedThing* m = d_outline->getThing(index);
        // The top rows cover the modules of the whole model, so those of other files are passed
        // over here.
        if (m->id == nullptr || m->id->sourcePath() != path)
            continue;
        QJsonObject symbol{ { "name", index.data().toString() }, { "detail", QString::fromLatin1(m->typeName()) },
                            { "kind", ModuleKind }, { "range", declarationRange(m->decl, m->id) },
                            { "selectionRange", range(m->id) } };
        symbol.insert("children", symbolsBelow(index));
        res.append(symbol);
    }
    return res;
}

// Rows without a position (things made up for a missing module) cannot be shown in a file.
QJsonArray Answers::symbolsBelow(const QModelIndex& parent) const
{
    const NamedThing* owner = d_outline->getThing(parent);
    QJsonArray res;
    for (int row = 0; row < d_outline->rowCount(parent); row++)
    {
        const QModelIndex index = d_outline->index(row, 0, parent);
        const NamedThing* thing = d_outline->getThing(index);
        // A heading row stands for no thing. Its children are added to this list in its place, so
        // a heading with two procedures below it gives two symbols and no level of its own.
        if (thing == nullptr)
        {
            for (const QJsonValue& below : symbolsBelow(index))
                res.append(below);
            continue;
        }
        if (thing->id == nullptr)
            continue;
        QJsonObject symbol{ { "name", index.data().toString() }, { "detail", QString::fromLatin1(thing->typeName()) },
                            { "kind", symbolKind(thing, owner) }, { "range", declarationRange(thing->decl, thing->id) },
                            { "selectionRange", range(thing->id) } };
        const QJsonArray children = symbolsBelow(index);
        if (!children.isEmpty())
            symbol.insert("children", children);
        res.append(symbol);
    }
    return res;
}

QJsonValue Answers::workspaceSymbols(const QString& query) const
{
    // The names in the model are byte strings, so the query is brought to the same form once,
    // before the loops.
    const QByteArray wanted = query.toLatin1().toLower();
    QJsonArray res;
    // A thing without an identifier is dropped, since the answer needs a location. The search
    // matches anywhere in the name: "lam" finds "Clamp".
    auto add = [&](const NamedThing* thing, const NamedThing* owner) {
        if (thing->id && thing->name.toLower().contains(wanted))
            res.append(QJsonObject{ { "name", QString::fromLatin1(thing->name) },
                                    { "kind", symbolKind(thing, owner) },
                                    { "location", location(thing->id) },
                                    { "containerName", QString::fromLatin1(owner->name) } });
    };
    for (const CodeModel::Module* m : d_snapshot.model.getGlobalScope()->modules)
    {
        if (m->isStub())
            continue;
        add(m, m->scope);
        for (const CodeModel::Element* e : m->elems)
            add(e, m);
        for (const CodeModel::Type* t : m->types)
        {
            add(t, m);
            // Fields are offered only for records that have an identifier themselves, whose name
            // then serves as the containerName.
            if (t->kind == CodeModel::Type::Record && t->id)
                for (const NamedThing* field : t->members)
                    if (field->isPublic)
                        add(field, t);
        }
        for (const CodeModel::Procedure* p : m->procs)
            add(p, m);
    }
    return res;
}

QJsonArray Answers::diagnostics(const QString& path) const
{
    const SourceText text = d_snapshot.texts.value(path);
    QJsonArray res;
    for (const Errors::Diagnostic& d : d_snapshot.diagnostics.value(path))
    {
        // The squiggle covers the identifier or number that the position starts, else one byte.
        const QByteArray line = text.line(d.line);
        // Here end is an exclusive byte column. In "x := foo;" a diagnostic at column 6 moves it
        // over the three letters to 9, which gives characters 5 to 8 in the editor.
        int end = d.column;
        while (end - 1 < line.size() && end > 0 && continuesIdent(line[end - 1]))
            end++;
        // Nothing was covered, as at an operator, so one byte is taken. At the end of the line
        // there is no byte left and the range stays empty.
        if (end == d.column && d.column - 1 < line.size())
            end++;
        // A diagnostic without a line is shown at the very start of the file.
        const Position from = d.line > 0 ? text.toEditor(d.line, d.column) : Position();
        const Position to = d.line > 0 ? text.toEditor(d.line, end) : Position();
        // In the protocol severity 1 is an error and 2 a warning.
        res.append(QJsonObject{ { "range", span(from, to) }, { "severity", d.isError ? 1 : 2 },
                                { "source", "tarnwick" }, { "message", d.message } });
    }
    return res;
}

}
}
