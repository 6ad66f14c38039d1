#ifndef OB_SYNTREE_H
#define OB_SYNTREE_H

#include <QList>
#include <QMetaType>
#include "lexer/Token.h"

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

    // A node of the concrete syntax tree: a leaf holds its token; a rule node holds the rule id
    // in token.type and the position of the production's first token. A node owns its children.
    class SynTree
    {
    public:
        SynTree(quint16 ruleId, const Token& at);
        explicit SynTree(const Token& t) : token(t) {}
        ~SynTree();

        // Nodes come in the millions: they are taken from a pool, which is given back once
        // the last node is gone. Like the scanner's intern table it serves one thread.
        static void* operator new(size_t size);
        static void operator delete(void* p);

        Token token;
        QList<SynTree*> children;

    private:
        Q_DISABLE_COPY(SynTree)
    };
}

Q_DECLARE_METATYPE(const Ob::SynTree*)

#endif
