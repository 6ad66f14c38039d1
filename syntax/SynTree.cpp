/*
 * Turns the node array that a TreeBuilder fills during parsing into a FileTree that owns an
 * exact-size copy, and answers what a ten-byte node cannot hold itself. A node stores no pointer
 * to its tree, so path and oversized positions are found through a process-wide registry of live
 * trees sorted by node address. Constructing a FileTree enters it there and destroying it takes it
 * out, while lookups from other threads share the lock. The builder's working array passes from
 * one parse to the next on the same thread.
 */
#include "syntax/SynTree.h"
#include <QReadWriteLock>
#include <algorithm>
#include <cstring>
#include <functional>

namespace Ob
{

namespace
{
    // Indexed by rule id minus 76, so the order must match RuleId: id 78 gives entry 2,
    // "ArrayType". The assertion below checks only the number of names, not their order.
    const char* const s_ruleNames[] = {
        "ActualParameters", "AddOperator", "ArrayType", "BaseType", "Case", "CaseLabelList",
        "CaseStatement", "ConstDeclaration", "DeclarationSequence", "ElseStatement", "ElsifStatement",
        "ExpList", "FPSection", "FieldList", "FieldListSequence", "ForStatement", "FormalParameters",
        "FormalType", "IdentList", "IfStatement", "ImportList", "LabelRange", "LengthList",
        "MulOperator", "Oberon", "PointerType", "ProcedureBody", "ProcedureCall", "ProcedureDeclaration",
        "ProcedureHeading", "ProcedureType", "RecordType", "RepeatStatement", "ReturnStatement",
        "SimpleExpression", "StatementSequence", "TypeDeclaration", "VariableDeclaration",
        "WhileStatement", "assignment", "assignmentOrProcedureCall", "comment", "designator",
        "element", "expression", "factor", "identdef", "import", "label", "module", "number",
        "qualident", "relation", "selector", "set", "statement", "term", "type",
        "variableOrFunctionCall",
    };
    static_assert(sizeof(s_ruleNames) / sizeof(s_ruleNames[0]) == Rule_Max_ - Rule_ActualParameters,
                  "one name per rule");
    static_assert(Rule_Max_ <= 256, "a node keeps its type in a byte");
    static_assert(sizeof(SynTree) == 10, "a node is ten bytes");

    const int s_metaType = qRegisterMetaType<const Ob::SynTree*>("const Ob::SynTree*");

    // The trees that live, by the address of their nodes, for the way back from a node to its
    // file. Models are built on other threads than the one that reads them (the language server).
    class Registry
    {
    public:
        void add(const FileTree* t)
        {
            QWriteLocker g(&d_lock);
            d_trees.insert(std::upper_bound(d_trees.begin(), d_trees.end(), t, before), t);
        }
        void remove(const FileTree* t)
        {
            QWriteLocker g(&d_lock);
            const auto i = std::lower_bound(d_trees.begin(), d_trees.end(), t, before);
            if (i != d_trees.end() && *i == t)
                d_trees.erase(i);
        }
        // Finds the last tree whose root is not above the node, then checks its extent. With roots
        // at addresses 1000 and 5000, a node at 1200 is index 20 of the first tree, and belongs to
        // it only if that tree has at least 21 nodes. The lock is released on return, so the
        // caller must keep the tree alive.
        const FileTree* of(const SynTree* node) const
        {
            QReadLocker g(&d_lock);
            auto i = std::upper_bound(d_trees.begin(), d_trees.end(), node, [](const SynTree* n, const FileTree* t) {
                return std::less<const SynTree*>()(n, t->root());
            });
            if (i == d_trees.begin())
                return nullptr;
            --i;
            return (*i)->holds(node) ? *i : nullptr;
        }
    private:
        static bool before(const FileTree* a, const FileTree* b) { return std::less<const SynTree*>()(a->root(), b->root()); }
        mutable QReadWriteLock d_lock;
        std::vector<const FileTree*> d_trees;
    };

    Registry& registry()
    {
        static Registry* r = new Registry; // used until the last tree is gone, also at exit
        return *r;
    }

    const QString s_noPath;
}

const char* ruleName(quint16 id)
{
    if (id >= Rule_ActualParameters && id < Rule_Max_)
        return s_ruleNames[id - Rule_ActualParameters];
    // Token types end at 74; 75 lies between the two ranges and gets the empty string.
    if (id < Rule_ActualParameters - 1)
        return tokenName(id);
    return "";
}

int SynChildren::countAll() const
{
    int n = 0;
    for (iterator i = begin(); i != end(); ++i)
        n++;
    return n;
}

SynTree* SynChildren::last() const
{
    SynTree* res = nullptr;
    for (SynTree* c : *this)
        res = c;
    return res;
}

SynTree* SynChildren::value(int i) const
{
    // An uncounted list (127 children or more) has no bound to test here; the walk then runs to
    // its end and yields null.
    if (i < 0 || (d_count >= 0 && i >= d_count))
        return nullptr;
    for (SynTree* c : *this)
        if (i-- == 0)
            return c;
    return nullptr;
}

QList<SynTree*> SynChildren::toList() const
{
    QList<SynTree*> res;
    if (d_count >= 0)
        res.reserve(d_count);
    for (SynTree* c : *this)
        res.append(c);
    return res;
}

void SynTree::setType(quint16 ruleId)
{
    Q_ASSERT(!isLeaf() && ruleId < Rule_Max_);
    d_type = quint8(ruleId);
}

int SynTree::length() const
{
    if (!isLeaf())
        return 0;
    // A keyword leaf has no symbol, so its length comes from the token table.
    if (isKeyword(d_type))
        return int(std::strlen(tokenText(d_type)));
    return qMin(text().size(), 0xffff);
}

const QString& SynTree::sourcePath() const
{
    const FileTree* t = FileTree::of(this);
    return t ? t->path() : s_noPath;
}

Token SynTree::token() const
{
    Token t(d_type, line(), column(), quint16(length()), text());
    t.sourcePath = sourcePath();
    return t;
}

WidePosition SynTree::wide() const
{
    const FileTree* t = FileTree::of(this);
    const WidePosition* p = t ? t->widePosition(this) : nullptr;
    // Without a tree, the marker values themselves are returned as line and column.
    return p ? *p : WidePosition{ 0, int(WideLine), int(WideColumn) };
}

FileTree::FileTree(const QString& path, const SynTree* nodes, size_t count, size_t idents, WidePositions&& wide)
    : d_path(path), d_nodes(count), d_idents(idents), d_wide(std::move(wide))
{
    std::memcpy(static_cast<void*>(d_nodes.data()), nodes, count * sizeof(SynTree));
    // Comes after the nodes are in place, since the registry sorts by their address and other
    // threads can find the tree from here on.
    registry().add(this);
}

const WidePosition* FileTree::widePosition(const SynTree* node) const
{
    const quint32 index = quint32(node - root());
    // Binary search works because entries are appended as nodes are placed, in rising index.
    const auto i = std::lower_bound(d_wide.begin(), d_wide.end(), index,
                                    [](const WidePosition& p, quint32 n) { return p.node < n; });
    return i != d_wide.end() && i->node == index ? &*i : nullptr;
}

FileTree::~FileTree()
{
    // Runs before the members are destroyed: the registry still needs the root address to find the
    // entry.
    registry().remove(this);
}

const FileTree* FileTree::of(const SynTree* node)
{
    return registry().of(node);
}

namespace
{
    // The nodes of the file being parsed; kept for the next file of the thread, so that the
    // array grows only to the largest file.
    struct Scratch
    {
        SynTree* nodes = nullptr;
        quint32 capacity = 0;
        ~Scratch() { ::operator delete(nodes); }
    };
    thread_local Scratch t_scratch;
}

TreeBuilder::TreeBuilder() : d_nodes(t_scratch.nodes), d_capacity(t_scratch.capacity)
{
    // Emptying the slot gives this builder sole ownership; a second one on the same thread
    // allocates its own array.
    t_scratch.nodes = nullptr;
    t_scratch.capacity = 0;
    if (d_capacity == 0)
        grow();
    start();
}

TreeBuilder::~TreeBuilder()
{
    // Only the larger array is kept for the thread; the other is freed.
    if (d_capacity > t_scratch.capacity)
    {
        std::swap(d_nodes, t_scratch.nodes);
        std::swap(d_capacity, t_scratch.capacity);
    }
    ::operator delete(d_nodes);
}

void TreeBuilder::start()
{
    d_nodes[0] = SynTree();
    d_size = 1;
    d_open = 0;
    d_depth = 0;
    d_idents = 0;
    d_wide.clear();
}

quint32 TreeBuilder::keepWide(quint32 at, int line, int column)
{
    // the tree leaves out node 0; a column is kept in 16 bits, as a token keeps it
    d_wide.push_back({ at - 1, line, int(quint16(column)) });
    return SynTree::WideLine | SynTree::WideColumn << SynTree::ColumnShift;
}

void TreeBuilder::grow()
{
    // Grows from 0 to 4096, then doubles. At 2^31 the doubling wraps to 0, so the new capacity is
    // not larger and the check below stops the program.
    const quint32 capacity = qMax(d_capacity * 2, quint32(4096));
    if (capacity <= d_capacity)
        qFatal("a syntax tree of more than %u nodes", d_capacity);
    SynTree* nodes = static_cast<SynTree*>(::operator new(capacity * sizeof(SynTree)));
    if (d_capacity)
        std::memcpy(static_cast<void*>(nodes), d_nodes, d_capacity * sizeof(SynTree));
    ::operator delete(d_nodes);
    d_nodes = nodes;
    d_capacity = capacity;
}

std::unique_ptr<FileTree> TreeBuilder::finish(const QString& path)
{
    // An open node still holds its parent's index where its span belongs, so all must be closed
    // before the copy. Spans are relative, so dropping node 0 leaves them valid.
    while (d_depth != 0)
        close();
    std::unique_ptr<FileTree> t(new FileTree(path, d_nodes + 1, d_size - 1, d_idents, std::move(d_wide)));
    start();
    return t;
}

}
