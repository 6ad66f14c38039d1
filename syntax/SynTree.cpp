#include "syntax/SynTree.h"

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
