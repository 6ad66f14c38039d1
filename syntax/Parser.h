#ifndef OB_PARSER_H
#define OB_PARSER_H

#include <QList>
#include "syntax/SynTree.h"
#include <memory>

namespace Ob
{
    class Lexer;
    class Errors;

    // Recursive descent over the tokens of one file, one function per production. It never
    // skips input: a missing token is reported and parsing goes on as if it were there.
    class Parser
    {
    public:
        // Deeper trees are cut off with a syntax error, so that this parser and every later
        // pass that recurses over the tree stay well inside the default stack.
        enum { MaxDepth = 3000 };

        // Error 0 is a missing end of input, 1 to 74 a missing token of that type, these the
        // productions that found no alternative.
        enum ChoiceError { NoNumber = 75, NoType, NoSelector, NoRelation, NoAddOperator, NoFactor,
                           NoMulOperator, NoLabel };

        Parser(Lexer* scanner, Errors* errors);
        ~Parser();

        void Parse();

        // After Parse: the root of the file's tree, whose children are its module nodes; null
        // once the tree is taken.
        SynTree* root() const { return d_tree ? d_tree->root() : nullptr; }
        std::unique_ptr<FileTree> takeTree() { return std::move(d_tree); }
        QList<Token> comments;

    private:
        friend class Rule;

        void module();
        void ImportList();
        void import();
        void DeclarationSequence();
        void ConstDeclaration();
        void TypeDeclaration();
        void VariableDeclaration();
        void ProcedureDeclaration();
        void ProcedureHeading();
        void ProcedureBody();
        void ReturnStatement();
        void FormalParameters();
        void FPSection();
        void FormalType();
        void IdentList();
        void identdef();
        Q_ALWAYS_INLINE void qualident();
        void type();
        void ArrayType();
        void LengthList();
        void RecordType();
        void BaseType();
        void FieldListSequence();
        void FieldList();
        void PointerType();
        void ProcedureType();

        void StatementSequence();
        void statement();
        Q_ALWAYS_INLINE void assignmentOrProcedureCall();
        void IfStatement();
        void ElsifStatement(bool inWhile);
        void ElseStatement();
        void WhileStatement();
        void RepeatStatement();
        void ForStatement();
        void CaseStatement();
        void Case();
        void CaseLabelList();
        void LabelRange();
        void label();
        void expression();
        Q_ALWAYS_INLINE void relation();
        Q_ALWAYS_INLINE void SimpleExpression();
        Q_ALWAYS_INLINE void AddOperator();
        Q_ALWAYS_INLINE void term();
        Q_ALWAYS_INLINE void MulOperator();
        void factor();
        Q_ALWAYS_INLINE void number();
        void set();
        void element();
        Q_ALWAYS_INLINE void variableOrFunctionCall();
        void designator();
        Q_ALWAYS_INLINE void selector();
        void ExpList();

        bool la(quint16 kind) const { return d_la.type == kind; }
        bool laExpressionStart() const;
        bool laLabelStart() const;
        void next();
        void skipBetweenTokens();
        void expect(quint16 kind);
        void take();
        Q_NEVER_INLINE void missing(quint16 kind);
        void error(int number, const char* context);
        void abortTooDeep();

        Lexer* d_scanner;
        Errors* d_errors;
        int d_sinceError = 2;
        // What a leaf takes of the token last consumed.
        struct Consumed
        {
            quint16 type = Tok_Invalid;
            quint16 column = 0;
            qint32 line = 0;
            Symbol symbol = 0;
        };
        Consumed d_cur;
        Lexeme d_la;
        bool d_laFollows = false; // nothing, not even a comment, between d_cur and d_la
        TreeBuilder d_builder;
        std::unique_ptr<FileTree> d_tree;
        bool d_aborted = false;
    };

    // Composes the message of syntax error `number` and reports it, to errors when there is a
    // collector, else on the critical message channel.
    void syntaxError(const QString& path, int line, int column, int number, Errors* errors,
                     const char* context, const QString& message = QString());
}

#endif
