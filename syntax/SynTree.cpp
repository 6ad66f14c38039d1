#include "syntax/SynTree.h"
#include <vector>

namespace Ob
{

namespace
{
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

    const int s_metaType = qRegisterMetaType<const Ob::SynTree*>("const Ob::SynTree*");
}

// Under AddressSanitizer every node is its own allocation, so that a stale pointer into a
// freed tree is caught. GCC defines the first macro, clang answers the feature test.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWICK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TARNWICK_ASAN)
void* SynTree::operator new(size_t size)
{
    return ::operator new(size);
}

void SynTree::operator delete(void* p)
{
    ::operator delete(p);
}
#else
namespace
{
    class NodePool
    {
    public:
        void* take()
        {
            if (d_free == nullptr)
                addChunk();
            Free* f = d_free;
            d_free = f->next;
            d_live++;
            return f;
        }
        void give(void* p)
        {
            Free* f = static_cast<Free*>(p);
            f->next = d_free;
            d_free = f;
            if (--d_live == 0)
                release();
        }
    private:
        union Free
        {
            Free* next;
            alignas(SynTree) char bytes[sizeof(SynTree)];
        };
        enum { ChunkNodes = 4096 };
        void addChunk()
        {
            Free* chunk = static_cast<Free*>(::operator new(sizeof(Free) * ChunkNodes));
            d_chunks.push_back(chunk);
            for (int i = 0; i < ChunkNodes; i++)
            {
                chunk[i].next = d_free;
                d_free = &chunk[i];
            }
        }
        void release()
        {
            for (Free* chunk : d_chunks)
                ::operator delete(chunk);
            d_chunks.clear();
            d_free = nullptr;
        }
        std::vector<Free*> d_chunks;
        Free* d_free = nullptr;
        qint64 d_live = 0;
    };

    NodePool& pool()
    {
        static NodePool p;
        return p;
    }
}

void* SynTree::operator new(size_t size)
{
    Q_ASSERT(size == sizeof(SynTree));
    Q_UNUSED(size);
    return pool().take();
}

void SynTree::operator delete(void* p)
{
    if (p)
        pool().give(p);
}
#endif

const char* ruleName(quint16 id)
{
    if (id >= Rule_ActualParameters && id < Rule_Max_)
        return s_ruleNames[id - Rule_ActualParameters];
    if (id < Rule_ActualParameters - 1)
        return tokenName(id);
    return "";
}

SynTree::SynTree(quint16 ruleId, const Token& at)
{
    token.type = ruleId;
    token.line = at.line;
    token.column = at.column;
    token.sourcePath = at.sourcePath;
}

SynTree::~SynTree()
{
    qDeleteAll(children);
}

}
