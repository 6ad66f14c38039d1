#include "model/CodeModel.h"
#include "lexer/Errors.h"
#include "lexer/Lexer.h"
#include "model/ParsedFiles.h"
#include "syntax/SynTree.h"
#include <QSet>
#include <QtDebug>
#include <algorithm>
#include <functional>

namespace Ob
{

CodeModel::CodeModel(QObject* parent) : QObject(parent)
{
    d_errs = new Errors(this, false);
    d_errs->setReportToConsole(true);
}

CodeModel::~CodeModel() = default;

void CodeModel::clear()
{
    d_errs->clear();
    d_uses.clear();
    d_usedBy = ArenaArray<SynTree*>();
    d_lastNodes = 0;
    d_lastNodesBytes = 0;
    d_lastUses = nullptr;
    d_comments.clear();
    d_constants.clear();
    d_fields.clear();
    d_globals.destroyAll();
    d_trees.clear();

    GlobalScope& g = d_globals;
    Type** const fields[] = { &g.boolType, &g.charType, &g.intType, &g.realType, nullptr, &g.setType,
                              &g.stringType, &g.nilType };
    static const char* const names[] = { "BOOLEAN", "CHAR", "INTEGER", "REAL", "BYTE", "SET" };
    for (int kind = Type::BOOLEAN; kind <= Type::NIL; kind++)
    {
        Type* t = new Type();
        t->kind = kind;
        g.types.append(t);
        if (Type** field = fields[kind - Type::BOOLEAN])
            *field = t;
        if (kind <= Type::SET)
        {
            t->name = internSymbol(names[kind - Type::BOOLEAN]);
            t->scope = &g;
            g.names.insert(t->name, t);
        }
    }
    g.names.insert(internSymbol("LONGINT"), g.intType);
    g.names.insert(internSymbol("LONGREAL"), g.realType);
    for (int kind = Element::ABS; kind <= Element::LED; kind++)
    {
        Element* e = new Element();
        e->kind = kind;
        e->name = internSymbol(Element::kindLabel(kind));
        e->scope = &g;
        g.builtins.append(e);
        g.names.insert(e->name, e);
    }
}

bool CodeModel::parseFiles(const QStringList& files)
{
    clear();
    if (files.isEmpty())
    {
        qDebug() << "nothing to parse";
        return false;
    }
    int leftOut = 0;
    std::vector<ParsedFile> parsed = parseSourceFiles(files, d_sourceTexts);
    for (int i = 0; i < files.size(); i++)
    {
        qDebug() << "parsing" << files[i];
        if (!takeIn(parsed[size_t(i)]))
            leftOut++;
    }
    qDebug() << "checking dependencies...";
    resolveImports();
    const QList<Module*> order = processingOrder();
    for (Module* m : order)
    {
        if (m->isStub())
            continue;
        qDebug() << "analyzing" << m->decl->sourcePath();
        processDeclarations(m, m->decl);
        resolveTypeRefs(m);
        checkTypes(m, recordsExtendingThemselves(m));
        processBodies(m);
    }
    typeConstants();
    sortUses();
    indexUsedBy();
    if (leftOut == 1)
        qCritical().noquote() << tr("1 file with syntax errors was left out of the analysis");
    else if (leftOut > 1)
        qCritical().noquote() << tr("%1 files with syntax errors were left out of the analysis").arg(leftOut);
    return d_errs->errorCount() == 0;
}

// A file with syntax errors is reported and left out: its modules are not registered, so that
// their importers see stubs, as of a module that is missing, and every other file is analysed.
// The model keeps the trees of the others; what they hold besides modules is never looked at.
bool CodeModel::takeIn(ParsedFile& file)
{
    for (const Errors::Diagnostic& d : file.diagnostics)
        if (d.isError)
            d_errs->error(d.source, d.file, d.line, d.column, d.message);
        else
            d_errs->warning(d.source, d.file, d.line, d.column, d.message);
    takeComments(file.comments);
    if (file.syntaxErrors)
        return false;
    if (file.tree == nullptr)
        return true;
    d_trees.push_back(std::move(file.tree));
    for (SynTree* node : d_trees.back()->root()->children())
        registerModule(node);
    return true;
}

// The comments of a file carry its path: they join the list of that path at once, and are
// shared with the parse when they are all there is.
void CodeModel::takeComments(const QList<Token>& comments)
{
    for (int i = 0; i < comments.size();)
    {
        const QString& path = comments[i].sourcePath;
        int end = i + 1;
        while (end < comments.size() && comments[end].sourcePath == path)
            end++;
        QList<Token>& list = d_comments[path];
        if (i == 0 && end == comments.size() && list.isEmpty())
            list = comments;
        else
            for (int j = i; j < end; j++)
                list.append(comments[j]);
        i = end;
    }
}

void CodeModel::registerModule(SynTree* node)
{
    SynTree* ident = node->type() == Rule_module ? findFirstChild(node, Tok_ident) : nullptr;
    if (ident == nullptr)
        return;
    if (d_globals.names.contains(ident->symbol()))
    {
        d_errs->error(Errors::Semantics, ident->token(),
                      tr("duplicate name: '%1'").arg(QString::fromLatin1(ident->text())));
        return;
    }
    Module* m = new Module();
    m->outer = &d_globals;
    m->scope = &d_globals;
    m->name = ident->text();
    m->decl = node;
    m->id = ident;
    d_globals.modules.append(m);
    d_globals.names.insert(ident->symbol(), m);
    addUse(ident, m);
    addEndName(node->children().last(), m);
}

// The name repeated after END is a use of what it ends, when it is that name.
void CodeModel::addEndName(SynTree* ident, NamedThing* thing)
{
    if (ident && ident != thing->id && ident->type() == Tok_ident && ident->text() == thing->name)
        addUse(ident, thing);
}

void CodeModel::resolveImports()
{
    const QList<Module*> parsed = d_globals.modules;
    for (Module* m : parsed)
    {
        SynTree* list = m->isStub() ? nullptr : findFirstChild(m->decl, Rule_ImportList);
        if (list == nullptr)
            continue;
        for (SynTree* imp : list->children())
        {
            if (imp->type() != Rule_import || imp->children().isEmpty())
                continue;
            SynTree* alias = imp->children().first();
            SynTree* named = imp->children().size() > 1 ? imp->children().value(2) : alias;
            const QByteArray name = (named ? named : alias)->text();
            NamedThing* found = d_globals.names.value((named ? named : alias)->symbol());
            Module* target = thing_cast<Module>(found);
            if (found && !target)
            {
                d_errs->error(Errors::Semantics, imp->token(), tr("'%1' is not a module").arg(QString::fromLatin1(name)));
                continue;
            }
            if (!found && !d_synthesize)
            {
                d_errs->error(Errors::Semantics, imp->token(),
                              tr("imported module '%1' not found").arg(QString::fromLatin1(name)));
                continue;
            }
            if (!found)
            {
                qDebug() << "synthesizing module" << name;
                target = new Module();
                target->name = name;
                target->outer = &d_globals;
                target->scope = &d_globals;
                d_globals.modules.append(target);
                d_globals.names.insert(name, target);
            }
            m->imports.append(target);
            target->importedBy.append(m);
            m->names.insert(alias->symbol(), target);
            addUse(alias, target);
            if (imp->children().size() > 2 && imp->children()[2]->type() == Tok_ident)
                addUse(imp->children()[2], target); // the module's own name in A := B
        }
    }
}

// Every module comes after the modules it imports; those on or behind a cycle never get ready.
// The order is that of passes over the module list: the first pass takes the modules that import
// nothing, each later pass every module whose imports are all taken, counting those taken
// earlier in the same pass. Instead of passing over the list again and again, each module's
// place (pass, then list position) is reckoned once its imports are placed: the pass of the
// latest of them when that one stands earlier in the list, else the pass after it.
QList<CodeModel::Module*> CodeModel::processingOrder()
{
    struct Place
    {
        int pass = 0;
        int index = 0;
        bool operator<(const Place& o) const { return pass != o.pass ? pass < o.pass : index < o.index; }
    };
    const QList<Module*>& all = d_globals.modules;
    QHash<const Module*, int> indexOf, unplacedImports;
    QHash<const Module*, Place> placeOf, latestImport;
    QList<Module*> placed;
    for (int i = 0; i < all.size(); i++)
    {
        indexOf.insert(all[i], i);
        unplacedImports.insert(all[i], all[i]->imports.size());
        if (all[i]->imports.isEmpty())
        {
            placeOf.insert(all[i], Place{ 1, i });
            placed.append(all[i]);
        }
    }
    for (int next = 0; next < placed.size(); next++)
    {
        const Place done = placeOf.value(placed[next]);
        for (Module* importer : placed[next]->importedBy)
        {
            Place& latest = latestImport[importer];
            if (latest < done)
                latest = done;
            if (--unplacedImports[importer] != 0)
                continue;
            const int index = indexOf.value(importer);
            const int pass = latest.pass == 1 ? 2 : latest.index < index ? latest.pass : latest.pass + 1;
            placeOf.insert(importer, Place{ pass, index });
            placed.append(importer);
        }
    }
    std::sort(placed.begin(), placed.end(), [&placeOf](const Module* a, const Module* b) {
        return placeOf.value(a) < placeOf.value(b);
    });
    for (Module* m : all)
        if (!placeOf.contains(m) && !m->isStub())
            d_errs->error(Errors::Semantics, m->decl->sourcePath(), 0, 0,
                          tr("module '%1' has circular import dependencies").arg(QString::fromLatin1(m->name)));
    return placed;
}

void CodeModel::addUse(SynTree* id, NamedThing* thing)
{
    if (!d_trackIds || id == nullptr || thing == nullptr)
        return;
    if (TypeAlias* alias = thing_cast<TypeAlias>(thing))
        thing = alias->var;
    // The uses of one file come one after the other: its list is looked up once for them.
    if (quintptr(id) - d_lastNodes >= d_lastNodesBytes)
        takeUsesOfFileOf(id);
    d_lastUses->push_back(IdentUse{ id, thing });
    thing->d_useCount++;
}

void CodeModel::takeUsesOfFileOf(const SynTree* id)
{
    const FileTree* tree = FileTree::of(id);
    Q_ASSERT(tree); // every identifier is a leaf of a tree of the model
    d_lastNodes = quintptr(tree->root());
    d_lastNodesBytes = tree->nodeCount() * sizeof(SynTree);
    d_lastUses = &d_uses[tree->path()];
    // nearly every identifier is recorded once: the list never grows by copying
    if (d_lastUses->capacity() == 0)
        d_lastUses->reserve(tree->identCount());
}

namespace
{
    // A stable sort of a file's uses by the addresses of their leaves, which lie in the node
    // array in source order. The uses come in many short runs (a unit's declarations, its
    // types, its statements, each procedure's end name): one pass puts each use into a bucket
    // of a few nodes, in order of buckets, and what is left out of order lies within a bucket,
    // where an insertion moves it a step or two. The addresses of a file loaded twice, which
    // has two arrays, are ordered in the same way.
    void sortByPlace(std::vector<CodeModel::IdentUse>& uses, std::vector<CodeModel::IdentUse>& scratch)
    {
        typedef CodeModel::IdentUse Use;
        const size_t n = uses.size();
        if (n < 2)
            return;
        quintptr low = quintptr(uses[0].id);
        quintptr high = low;
        for (const Use& u : uses)
        {
            low = qMin(low, quintptr(u.id));
            high = qMax(high, quintptr(u.id));
        }
        const int maxBucketBits = 12;
        int bucketBits = 1;
        while (bucketBits < maxBucketBits && (size_t(1) << bucketBits) < n)
            bucketBits++;
        int rangeBits = 0;
        for (quintptr range = high - low; range != 0; range >>= 1)
            rangeBits++;
        const int shift = qMax(rangeBits - bucketBits, 0);
        const size_t buckets = ((high - low) >> shift) + 1;
        auto bucketOf = [low, shift](const Use& u) { return (quintptr(u.id) - low) >> shift; };
        quint32 start[1 << maxBucketBits];
        std::fill(start, start + buckets, 0);
        for (const Use& u : uses)
            start[bucketOf(u)]++;
        quint32 sum = 0;
        for (size_t b = 0; b < buckets; b++)
        {
            const quint32 count = start[b];
            start[b] = sum;
            sum += count;
        }
        scratch.assign(uses.begin(), uses.end());
        Use* const sorted = uses.data();
        for (const Use& u : scratch)
            sorted[start[bucketOf(u)]++] = u;
        const std::less<const SynTree*> before;
        for (size_t i = 1; i < n; i++)
        {
            if (!before(sorted[i].id, sorted[i - 1].id))
                continue;
            const Use u = sorted[i];
            size_t j = i;
            for (; j > 0 && before(u.id, sorted[j - 1].id); j--)
                sorted[j] = sorted[j - 1];
            sorted[j] = u;
        }
    }
}

// Every file's uses in source order, also of files whose modules were not analysed, since the
// position lookup relies on it.
void CodeModel::sortUses()
{
    std::vector<IdentUse> scratch;
    for (auto& file : d_uses)
        sortByPlace(file.second, scratch);
}

// The uses of each thing, counted as recorded, gathered from the files' lists once they are
// complete, file by file in the order of loading: each thing, where first met, is given the
// next run of one array, which fills in that order.
void CodeModel::indexUsedBy()
{
    std::vector<const std::vector<IdentUse>*> lists;
    QSet<const std::vector<IdentUse>*> seen; // a file loaded twice has one list
    auto take = [&](const std::vector<IdentUse>& list) {
        if (!seen.contains(&list))
        {
            seen.insert(&list);
            lists.push_back(&list);
        }
    };
    for (const auto& tree : d_trees)
    {
        const auto found = d_uses.find(tree->path());
        if (found != d_uses.end())
            take(found->second);
    }
    // every list is of a loaded file; any other still gets its uses to the runs counted for them
    for (const auto& file : d_uses)
        take(file.second);
    size_t total = 0;
    for (const std::vector<IdentUse>* list : lists)
        total += list->size();
    if (total == 0)
        return;
    d_usedBy = ArenaArray<SynTree*>(total);
    SynTree** next = d_usedBy.data();
    for (const std::vector<IdentUse>* list : lists)
        for (const IdentUse& u : *list)
        {
            NamedThing* t = u.decl;
            if (t->d_usedBy == nullptr)
            {
                t->d_usedBy = next;
                next += t->d_useCount;
                t->d_useCount = 0;
            }
            t->d_usedBy[t->d_useCount++] = u.id;
        }
}

// The use list of a file is sorted by position, so the lookup is a binary search.
CodeModel::IdentUse CodeModel::findSymbolBySourcePos(const QString& path, int line, int column) const
{
    if (!d_trackIds)
        return IdentUse();
    const auto found = d_uses.find(path);
    return found == d_uses.end() ? IdentUse() : findInUses(found->second, line, column);
}

// A binary search for the last identifier that starts at or before the position.
CodeModel::IdentUse CodeModel::findInUses(const std::vector<IdentUse>& uses, int line, int column)
{
    auto after = std::upper_bound(uses.begin(), uses.end(), qMakePair(line, column),
                                  [](const QPair<int, int>& pos, const IdentUse& u) {
        if (pos.first != u.id->line())
            return pos.first < u.id->line();
        return pos.second < int(u.id->column());
    });
    if (after == uses.begin())
        return IdentUse();
    auto hit = after - 1;
    const SynTree* id = hit->id;
    if (id->line() != line || column > id->column() + id->length())
        return IdentUse();
    while (hit != uses.begin() && (hit - 1)->id->line() == line && (hit - 1)->id->column() == id->column())
        --hit;
    return *hit;
}

QList<SynTree*> CodeModel::getUsage(const NamedThing* thing, const QString& path) const
{
    QList<SynTree*> res;
    if (thing == nullptr)
        return res;
    const SynTree* const* const end = thing->d_usedBy + thing->d_useCount;
    if (path.isEmpty())
    {
        res.reserve(int(thing->d_useCount));
        for (SynTree* const* id = thing->d_usedBy; id != end; ++id)
            res.append(*id);
        return res;
    }
    for (SynTree* const* id = thing->d_usedBy; id != end; ++id)
        if ((*id)->sourcePath() == path)
            res.append(*id);
    return res;
}

SynTree* CodeModel::findFirstChild(const SynTree* node, int type, int startIndex)
{
    if (node == nullptr)
        return nullptr;
    for (SynTree* c : node->children())
        if (startIndex-- <= 0 && c->type() == type)
            return c;
    return nullptr;
}

SynTree* CodeModel::flatten(SynTree* node, int stopAt)
{
    if (node == nullptr)
        return nullptr;
    while (node->children().size() == 1 && (stopAt == 0 || node->type() != stopAt))
        node = node->children().first();
    return node;
}

}
