#ifndef OB_SYNTREE_H
#define OB_SYNTREE_H

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtEndian>
#include <memory>
#include <vector>
#include "lexer/Token.h"
#include "syntax/BlockArena.h"

namespace Ob
{
    // One id per production, numbered from 76 in byte order of the production names.
    enum RuleId : quint16
    {
        Rule_ActualParameters = 76, Rule_AddOperator, Rule_ArrayType, Rule_BaseType, Rule_Case,
        Rule_CaseLabelList, Rule_CaseStatement, Rule_ConstDeclaration, Rule_DeclarationSequence,
        Rule_ElseStatement, Rule_ElsifStatement, Rule_ExpList, Rule_FPSection, Rule_FieldList,
        Rule_FieldListSequence, Rule_ForStatement, Rule_FormalParameters, Rule_FormalType,
        Rule_IdentList, Rule_IfStatement, Rule_ImportList, Rule_LabelRange, Rule_LengthList,
        Rule_MulOperator, Rule_Oberon, Rule_PointerType, Rule_ProcedureBody, Rule_ProcedureCall,
        Rule_ProcedureDeclaration, Rule_ProcedureHeading, Rule_ProcedureType, Rule_RecordType,
        Rule_RepeatStatement, Rule_ReturnStatement, Rule_SimpleExpression, Rule_StatementSequence,
        Rule_TypeDeclaration, Rule_VariableDeclaration, Rule_WhileStatement, Rule_assignment,
        Rule_assignmentOrProcedureCall, Rule_comment, Rule_designator, Rule_element, Rule_expression,
        Rule_factor, Rule_identdef, Rule_import, Rule_label, Rule_module, Rule_number, Rule_qualident,
        Rule_relation, Rule_selector, Rule_set, Rule_statement, Rule_term, Rule_type,
        Rule_variableOrFunctionCall,
        Rule_Max_
    };

    // The production name of a rule id, or the token name of a token type.
    const char* ruleName(quint16 id);

    class SynTree;

    // The place of a node whose line or column is too large for the node, kept by its tree.
    struct WidePosition
    {
        quint32 node; // the index in the tree's array
        int line;
        int column;
    };

    // The children of a node in source order, walked one after the other.
    class SynChildren
    {
    public:
        class iterator
        {
        public:
            explicit iterator(SynTree* at) : d_at(at) {}
            SynTree* operator*() const { return d_at; }
            iterator& operator++();
            bool operator!=(const iterator& o) const { return d_at != o.d_at; }
            bool operator==(const iterator& o) const { return d_at == o.d_at; }
        private:
            SynTree* d_at;
        };

        SynChildren() = default; // none

        iterator begin() const { return iterator(d_first); }
        iterator end() const { return iterator(d_end); }
        bool isEmpty() const { return d_first == d_end; }
        // Walks the children when there are very many of them.
        int size() const { return d_count >= 0 ? d_count : countAll(); }
        SynTree* first() const { return isEmpty() ? nullptr : d_first; }
        SynTree* last() const;
        // Null when there is no child i; walks the children before it.
        SynTree* value(int i) const;
        SynTree* operator[](int i) const { return value(i); }
        // For reading by index: value and [] walk.
        QList<SynTree*> toList() const;

    private:
        friend class SynTree;
        int countAll() const;
        SynChildren(SynTree* first, SynTree* end, int count) : d_first(first), d_end(end), d_count(count) {}
        SynTree* d_first = nullptr;
        SynTree* d_end = nullptr;
        int d_count = 0; // -1: not counted
    };

    // A node of the concrete syntax tree: a leaf holds a token; a rule node holds the rule id and
    // the position of the production's first token. The nodes of a file lie in one array in
    // preorder (a node, then the subtree of each of its children), which its FileTree owns: a
    // node is ten bytes, and a pointer to it stays valid while the tree lives.
    class SynTree
    {
    public:
        // The token type of a leaf, the rule id of a rule node; the root of a file is 0.
        quint16 type() const { return d_type; }
        // The statement walk tells assignments from procedure calls by rewriting the rule id.
        void setType(quint16 ruleId);
        bool isLeaf() const { return (d_shape & RuleNode) == 0; }
        int line() const
        {
            const quint32 l = position() & WideLine;
            return l != WideLine ? int(l) : wide().line;
        }
        int column() const
        {
            const quint32 c = position() >> ColumnShift;
            return c != WideColumn ? int(c) : wide().column;
        }
        // The bytes a leaf covers; 0 for a rule node.
        int length() const;
        // The interned text of a leaf; 0 for a rule node and a keyword.
        Symbol symbol() const { return isLeaf() ? x() : 0; }
        const QByteArray& text() const { return symbolText(symbol()); }
        // The path of the file of the tree; looked up, so not for every node of a pass.
        const QString& sourcePath() const;
        // The node as a token with its path, as diagnostics take it.
        Token token() const;

        SynChildren children() const;
        int childCount() const { return children().size(); }
        SynTree* child(int i) const { return children().value(i); }
        SynTree* firstChild() const { return children().first(); }
        SynTree* lastChild() const { return children().last(); }
        // The last node of the subtree in preorder: down the last children to one without any.
        SynTree* lastNode() const { return const_cast<SynTree*>(this) + span() - 1; }
        // The nodes of the subtree, this one included.
        quint32 span() const { return isLeaf() ? 1 : x(); }

    private:
        friend class TreeBuilder;
        friend class FileTree;
        enum { RuleNode = 0x80, ManyChildren = 0x7f };
        // The line in the low 20 bits of the position, the column in the top 12; a node whose
        // line or column is too large has both all ones there, and its tree keeps them apart.
        static constexpr quint32 WideLine = 0xfffff, WideColumn = 0xfff, ColumnShift = 20;
        SynTree() = default;
        quint32 position() const { return qFromLittleEndian<quint32>(d_position); }
        quint32 x() const { return qFromLittleEndian<quint32>(d_x); }
        void setX(quint32 x) { qToLittleEndian<quint32>(x, d_x); }
        WidePosition wide() const;

        quint8 d_type = 0;
        quint8 d_shape = 0; // RuleNode, and the number of children up to ManyChildren
        quint8 d_position[4] = {};
        quint8 d_x[4] = {}; // a leaf's symbol; the number of nodes of a rule node's subtree
    };

    // The syntax tree of one source file, its nodes in one array that never moves.
    class FileTree
    {
    public:
        ~FileTree();
        const QString& path() const { return d_path; }
        // Type 0 at position 0; its children are the file's module nodes.
        SynTree* root() const { return d_nodes.data(); }
        size_t nodeCount() const { return d_nodes.size(); }
        // The leaves that are identifiers: what the index of uses may hold of the file.
        size_t identCount() const { return d_idents; }
        bool holds(const SynTree* node) const { return node >= root() && node < root() + nodeCount(); }
        // The tree a node belongs to, null for none.
        static const FileTree* of(const SynTree* node);

        typedef std::vector<WidePosition> WidePositions;

    private:
        friend class TreeBuilder;
        friend class SynTree;
        FileTree(const QString& path, const SynTree* nodes, size_t count, size_t idents, WidePositions&& wide);
        Q_DISABLE_COPY(FileTree)
        const WidePosition* widePosition(const SynTree* node) const;

        QString d_path;
        ArenaArray<SynTree> d_nodes;
        size_t d_idents;
        WidePositions d_wide; // in node order
    };

    // Builds a file's tree in preorder as the parser enters and leaves productions.
    class TreeBuilder
    {
    public:
        TreeBuilder();
        ~TreeBuilder();
        void open(quint16 ruleId, int line, int column);
        void close();
        void leaf(quint16 type, int line, int column, Symbol text);
        // The rule id of the innermost open production.
        quint16 openRule() const { return d_nodes[d_open].d_type; }
        int depth() const { return d_depth; }
        bool hasNodes() const { return d_size > 1; }
        // Closes what is still open; the nodes go to the tree, the builder is empty again.
        std::unique_ptr<FileTree> finish(const QString& path);

    private:
        Q_DISABLE_COPY(TreeBuilder)
        // The place of a new node, counted as a child of the innermost open node. An open rule
        // node counts its children in its shape and keeps its parent's index where its span goes
        // once it is closed; node 0 is the parent of the top nodes, so that every node has one.
        // The steps read the builder's fields before they write a node's bytes, which could be
        // those fields for all the compiler knows: else it reads every field again.
        Q_ALWAYS_INLINE SynTree& place()
        {
            if (Q_UNLIKELY(d_size == d_capacity))
                grow();
            SynTree* nodes = d_nodes;
            const quint32 at = d_size;
            d_size = at + 1;
            quint8& shape = nodes[d_open].d_shape;
            shape += (shape & SynTree::ManyChildren) != SynTree::ManyChildren;
            return nodes[at];
        }
        // Written field by field where it stays: a node composed on the stack and copied as a
        // whole stalls on store forwarding.
        Q_ALWAYS_INLINE void write(SynTree& n, quint32 at, quint8 type, quint8 shape, int line, int column, quint32 x)
        {
            quint32 position = quint32(line) | quint32(column) << SynTree::ColumnShift;
            if (Q_UNLIKELY((quint32(line) >= SynTree::WideLine) | (quint32(column) >= SynTree::WideColumn)))
                position = keepWide(at, line, column);
            n.d_type = type;
            n.d_shape = shape;
            qToLittleEndian<quint32>(position, n.d_position);
            n.setX(x);
        }
        Q_DECL_COLD_FUNCTION Q_NEVER_INLINE quint32 keepWide(quint32 at, int line, int column);
        void grow();
        void start();

        SynTree* d_nodes;
        quint32 d_size;
        quint32 d_capacity;
        quint32 d_open;
        int d_depth = 0;
        size_t d_idents = 0;
        FileTree::WidePositions d_wide;
    };

    // The builder's steps run once per node of every file: they are inline.
    Q_ALWAYS_INLINE void TreeBuilder::open(quint16 ruleId, int line, int column)
    {
        const quint32 at = d_size;
        const quint32 parent = d_open;
        const int depth = d_depth;
        SynTree& n = place();
        d_open = at;
        d_depth = depth + 1;
        write(n, at, quint8(ruleId), SynTree::RuleNode, line, column, parent);
    }

    Q_ALWAYS_INLINE void TreeBuilder::close()
    {
        const quint32 at = d_open;
        const quint32 size = d_size;
        const int depth = d_depth;
        SynTree& n = d_nodes[at];
        d_open = n.x();
        d_depth = depth - 1;
        n.setX(size - at);
    }

    Q_ALWAYS_INLINE void TreeBuilder::leaf(quint16 type, int line, int column, Symbol text)
    {
        const size_t idents = d_idents;
        const quint32 at = d_size;
        SynTree& n = place();
        d_idents = idents + (type == Tok_ident);
        write(n, at, quint8(type), 0, line, column, text);
    }

    inline SynChildren::iterator& SynChildren::iterator::operator++()
    {
        d_at += d_at->span();
        return *this;
    }

    inline SynChildren SynTree::children() const
    {
        SynTree* self = const_cast<SynTree*>(this);
        const int count = d_shape & ManyChildren;
        return SynChildren(self + 1, self + span(), count == ManyChildren ? -1 : count);
    }
}

Q_DECLARE_METATYPE(const Ob::SynTree*)

#endif
