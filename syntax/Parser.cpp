#include "syntax/Parser.h"
#include "lexer/Errors.h"
#include "lexer/Lexer.h"
#include <QtDebug>

namespace Ob
{

// Opens the node of a production on entry and closes it on exit; the node is positioned at
// the look-ahead token and attached even when the production consumes nothing.
class Rule
{
public:
    Q_ALWAYS_INLINE Rule(Parser* p, quint16 id) : d_p(p)
    {
        p->d_builder.open(id, p->d_la.line, p->d_la.column);
        if (p->d_builder.depth() > Parser::MaxDepth && !p->d_aborted)
            p->abortTooDeep();
    }
    Q_ALWAYS_INLINE ~Rule() { d_p->d_builder.close(); }
private:
    Parser* d_p;
};

namespace
{
    void report(Errors* errors, const QString& path, int line, int column, const QString& text)
    {
        if (errors)
            errors->error(Errors::Syntax, path, line, column, text);
        else
            qCritical() << "Error Parser" << line << column << text;
    }
}

void syntaxError(const QString& path, int line, int column, int number, Errors* errors,
                 const char* context, const QString& message)
{
    static const char* const choices[] = { "invalid number", "invalid type", "invalid selector",
        "invalid relation", "invalid AddOperator", "invalid factor", "invalid MulOperator", "invalid label" };
    const QString where = context ? QString(" in %1").arg(context) : QString();
    QString text;
    if (number == 0)
        text = QString("EOF expected%1").arg(where);
    else if (number > 0 && number < Tok_Specials_)
        text = QString("'%2' expected%1").arg(where, tokenText(number));
    else if (number > 0 && number < Parser::NoNumber)
        text = QString("%2 expected%1").arg(where, tokenText(number));
    else if (number >= Parser::NoNumber && number <= Parser::NoLabel)
        text = choices[number - Parser::NoNumber];
    else
        text = QString("generic error %1").arg(number);
    if (!message.isEmpty())
        text = QString("%1 %2").arg(text, message);
    report(errors, path, line, column, text);
}

Parser::Parser(Lexer* scanner, Errors* errors) : d_scanner(scanner), d_errors(errors)
{
}

Parser::~Parser() = default;

// Parse = {module} EOF
void Parser::Parse()
{
    d_cur = Consumed();
    d_la = Lexeme();
    next();
    d_builder.open(0, 0, 0);
    bool modules = false;
    while (la(Tok_MODULE))
    {
        module();
        modules = true;
    }
    d_tree = d_builder.finish(d_scanner->sourcePath());
    if (d_aborted)
        return;
    // what follows the final point of the last module is no Oberon and is ignored, as the
    // language has it
    if (la(Tok_Eof))
        next();
    else if (!modules)
        error(0, "Ob::Parser::Parse");
}

// Every token passes here: what is seldom met between tokens is passed over apart. Once the
// parse is cut off the look-ahead reads as the end, which no production takes.
Q_ALWAYS_INLINE void Parser::next()
{
    d_cur.type = d_la.type;
    d_cur.column = d_la.column;
    d_cur.line = d_la.line;
    d_cur.symbol = d_la.symbol;
    d_laFollows = true;
    d_scanner->nextRawLexeme(d_la);
    if (Q_UNLIKELY(d_la.type == Tok_Comment || d_la.type == Tok_Invalid))
        skipBetweenTokens();
    d_sinceError++;
}

// Comments are kept and the scanner's errors reported, until the next token.
void Parser::skipBetweenTokens()
{
    for (;;)
    {
        if (d_la.type == Tok_Comment)
        {
            if (!d_scanner->ignoresComments())
            {
                Token t(d_la.type, d_la.line, d_la.column, d_la.length, d_la.text);
                t.sourcePath = d_scanner->sourcePath();
                comments.append(t);
            }
        }
        else if (d_la.type == Tok_Invalid)
        {
            if (!d_la.text.isEmpty())
            {
                if (d_sinceError >= 2)
                {
                    const QString message = QString::fromUtf8(d_la.text.constData(), d_la.text.size()); // NULs too
                    report(d_errors, d_scanner->sourcePath(), d_la.line, d_la.column, message);
                }
                d_sinceError = 0;
            }
        }
        else
            return;
        d_laFollows = false;
        d_scanner->nextRawLexeme(d_la);
    }
}

namespace
{
    // Separators structure the text but make no leaves.
    inline bool isSeparator(quint16 type)
    {
        return type == Tok_Comma || type == Tok_Dot || type == Tok_Colon || type == Tok_Semi;
    }
}

// Where the terminal is written, its type is mostly known: inline, the test of whether it is a
// leaf goes away.
Q_ALWAYS_INLINE void Parser::expect(quint16 kind)
{
    if (Q_LIKELY(la(kind)))
    {
        if (!isSeparator(kind))
            d_builder.leaf(kind, d_la.line, d_la.column, d_la.symbol);
        next();
    }
    else
        missing(kind);
}

// The look-ahead, known to be one of the terminals of the production, none of them a separator.
Q_ALWAYS_INLINE void Parser::take()
{
    d_builder.leaf(d_la.type, d_la.line, d_la.column, d_la.symbol);
    next();
}

// A missing terminal is reported and taken as present: the leaf repeats the token before.
void Parser::missing(quint16 kind)
{
    const QByteArray ctx = QByteArray("Ob::Parser::") + ruleName(d_builder.openRule());
    error(kind, ctx.constData());
    if (!isSeparator(d_cur.type))
        d_builder.leaf(d_cur.type, d_cur.line, d_cur.column, d_cur.symbol);
}

void Parser::error(int number, const char* context)
{
    if (d_sinceError >= 2 && !d_aborted)
        syntaxError(d_scanner->sourcePath(), d_la.line, d_la.column, number, d_errors, context);
    d_sinceError = 0;
}

// What is left of the file reads as its end, so every open production unwinds at once.
void Parser::abortTooDeep()
{
    report(d_errors, d_scanner->sourcePath(), d_la.line, d_la.column,
           QString("nested too deeply (a syntax tree of more than %1 levels); the rest of the file is not parsed")
               .arg(int(MaxDepth)));
    d_aborted = true;
    d_la.type = Tok_Eof;
}

bool Parser::laExpressionStart() const
{
    switch (d_la.type)
    {
    case Tok_Lpar: case Tok_Plus: case Tok_Minus: case Tok_Lbrace: case Tok_Tilde:
    case Tok_FALSE: case Tok_NIL: case Tok_TRUE:
    case Tok_ident: case Tok_integer: case Tok_real: case Tok_string: case Tok_hexchar: case Tok_hexstring:
        return true;
    default:
        return false;
    }
}

bool Parser::laLabelStart() const
{
    switch (d_la.type)
    {
    case Tok_ident: case Tok_integer: case Tok_string: case Tok_hexchar: case Tok_hexstring:
        return true;
    default:
        return false;
    }
}

// module = MODULE ident ";" [ImportList] DeclarationSequence [BEGIN StatementSequence] END ident "."
void Parser::module()
{
    Rule r(this, Rule_module);
    expect(Tok_MODULE);
    expect(Tok_ident);
    expect(Tok_Semi);
    if (la(Tok_IMPORT))
        ImportList();
    DeclarationSequence();
    if (la(Tok_BEGIN))
    {
        expect(Tok_BEGIN);
        StatementSequence();
    }
    expect(Tok_END);
    expect(Tok_ident);
    expect(Tok_Dot);
}

// ImportList = IMPORT import {"," import} ";"
void Parser::ImportList()
{
    Rule r(this, Rule_ImportList);
    expect(Tok_IMPORT);
    import();
    while (la(Tok_Comma))
    {
        expect(Tok_Comma);
        import();
    }
    expect(Tok_Semi);
}

// import = ident [":=" ident]
void Parser::import()
{
    Rule r(this, Rule_import);
    expect(Tok_ident);
    if (la(Tok_ColonEq))
    {
        expect(Tok_ColonEq);
        expect(Tok_ident);
    }
}

// DeclarationSequence = [CONST {ConstDeclaration ";"}] [TYPE {TypeDeclaration ";"}]
//                       [VAR {VariableDeclaration ";"}] {ProcedureDeclaration ";"}
void Parser::DeclarationSequence()
{
    Rule r(this, Rule_DeclarationSequence);
    struct Section { quint16 keyword; void (Parser::*declaration)(); };
    static const Section sections[] = { { Tok_CONST, &Parser::ConstDeclaration },
        { Tok_TYPE, &Parser::TypeDeclaration }, { Tok_VAR, &Parser::VariableDeclaration } };
    for (const Section& s : sections)
    {
        if (!la(s.keyword))
            continue;
        expect(s.keyword);
        while (la(Tok_ident))
        {
            (this->*s.declaration)();
            expect(Tok_Semi);
        }
    }
    while (la(Tok_PROCEDURE))
    {
        ProcedureDeclaration();
        expect(Tok_Semi);
    }
}

// ConstDeclaration = identdef "=" expression
void Parser::ConstDeclaration()
{
    Rule r(this, Rule_ConstDeclaration);
    identdef();
    expect(Tok_Eq);
    expression();
}

// TypeDeclaration = identdef "=" type
void Parser::TypeDeclaration()
{
    Rule r(this, Rule_TypeDeclaration);
    identdef();
    expect(Tok_Eq);
    type();
}

// VariableDeclaration = IdentList ":" type
void Parser::VariableDeclaration()
{
    Rule r(this, Rule_VariableDeclaration);
    IdentList();
    expect(Tok_Colon);
    type();
}

// ProcedureDeclaration = ProcedureHeading ";" ProcedureBody ident
void Parser::ProcedureDeclaration()
{
    Rule r(this, Rule_ProcedureDeclaration);
    ProcedureHeading();
    expect(Tok_Semi);
    ProcedureBody();
    expect(Tok_ident);
}

// ProcedureHeading = PROCEDURE identdef [FormalParameters]
void Parser::ProcedureHeading()
{
    Rule r(this, Rule_ProcedureHeading);
    expect(Tok_PROCEDURE);
    identdef();
    if (la(Tok_Lpar))
        FormalParameters();
}

// ProcedureBody = DeclarationSequence [BEGIN StatementSequence] [ReturnStatement] END
void Parser::ProcedureBody()
{
    Rule r(this, Rule_ProcedureBody);
    DeclarationSequence();
    if (la(Tok_BEGIN))
    {
        expect(Tok_BEGIN);
        StatementSequence();
    }
    if (la(Tok_RETURN))
        ReturnStatement();
    expect(Tok_END);
}

// ReturnStatement = RETURN expression
void Parser::ReturnStatement()
{
    Rule r(this, Rule_ReturnStatement);
    expect(Tok_RETURN);
    expression();
}

// FormalParameters = "(" [FPSection {";" FPSection}] ")" [":" qualident]
void Parser::FormalParameters()
{
    Rule r(this, Rule_FormalParameters);
    expect(Tok_Lpar);
    if (la(Tok_VAR) || la(Tok_ident))
    {
        FPSection();
        while (la(Tok_Semi))
        {
            expect(Tok_Semi);
            FPSection();
        }
    }
    expect(Tok_Rpar);
    if (la(Tok_Colon))
    {
        expect(Tok_Colon);
        qualident();
    }
}

// FPSection = [VAR] ident {"," ident} ":" FormalType
void Parser::FPSection()
{
    Rule r(this, Rule_FPSection);
    if (la(Tok_VAR))
        expect(Tok_VAR);
    expect(Tok_ident);
    while (la(Tok_Comma))
    {
        expect(Tok_Comma);
        expect(Tok_ident);
    }
    expect(Tok_Colon);
    FormalType();
}

// FormalType = {ARRAY OF} (qualident | ProcedureType)
// The compilers take a procedure type written in place, as in PROCEDURE P(h: PROCEDURE (x: INTEGER)).
void Parser::FormalType()
{
    Rule r(this, Rule_FormalType);
    while (la(Tok_ARRAY))
    {
        expect(Tok_ARRAY);
        expect(Tok_OF);
    }
    if (la(Tok_PROCEDURE))
        ProcedureType();
    else
        qualident();
}

// IdentList = identdef {"," identdef}
void Parser::IdentList()
{
    Rule r(this, Rule_IdentList);
    identdef();
    while (la(Tok_Comma))
    {
        expect(Tok_Comma);
        identdef();
    }
}

// identdef = ident ["*"]
void Parser::identdef()
{
    Rule r(this, Rule_identdef);
    expect(Tok_ident);
    if (la(Tok_Star))
        expect(Tok_Star);
}

// qualident = [ident "."] ident
inline void Parser::qualident()
{
    Rule r(this, Rule_qualident);
    // Which identifiers name modules is unknown here: any identifier directly followed by a
    // point, not even a comment between them, starts a two-part qualident, and the code model
    // decides what it denotes.
    const bool ident = la(Tok_ident);
    expect(Tok_ident);
    if (ident && d_laFollows && la(Tok_Dot))
    {
        expect(Tok_Dot);
        expect(Tok_ident);
    }
}

// type = qualident | ArrayType | RecordType | PointerType | ProcedureType
void Parser::type()
{
    Rule r(this, Rule_type);
    switch (d_la.type)
    {
    case Tok_ident: qualident(); break;
    case Tok_ARRAY: ArrayType(); break;
    case Tok_RECORD: RecordType(); break;
    case Tok_POINTER: PointerType(); break;
    case Tok_PROCEDURE: ProcedureType(); break;
    default: error(NoType, nullptr); break;
    }
}

// ArrayType = ARRAY LengthList OF type
void Parser::ArrayType()
{
    Rule r(this, Rule_ArrayType);
    expect(Tok_ARRAY);
    LengthList();
    expect(Tok_OF);
    type();
}

// LengthList = expression {"," expression}
void Parser::LengthList()
{
    Rule r(this, Rule_LengthList);
    expression();
    while (la(Tok_Comma))
    {
        expect(Tok_Comma);
        expression();
    }
}

// RecordType = RECORD ["(" BaseType ")"] [FieldListSequence] END
void Parser::RecordType()
{
    Rule r(this, Rule_RecordType);
    expect(Tok_RECORD);
    if (la(Tok_Lpar))
    {
        expect(Tok_Lpar);
        BaseType();
        expect(Tok_Rpar);
    }
    if (la(Tok_ident))
        FieldListSequence();
    expect(Tok_END);
}

// BaseType = qualident
void Parser::BaseType()
{
    Rule r(this, Rule_BaseType);
    qualident();
}

// FieldListSequence = FieldList {";" [FieldList]}
void Parser::FieldListSequence()
{
    Rule r(this, Rule_FieldListSequence);
    FieldList();
    while (la(Tok_Semi))
    {
        expect(Tok_Semi);
        if (la(Tok_ident))
            FieldList();
    }
}

// FieldList = IdentList ":" type
void Parser::FieldList()
{
    Rule r(this, Rule_FieldList);
    IdentList();
    expect(Tok_Colon);
    type();
}

// PointerType = POINTER TO type
void Parser::PointerType()
{
    Rule r(this, Rule_PointerType);
    expect(Tok_POINTER);
    expect(Tok_TO);
    type();
}

// ProcedureType = PROCEDURE [FormalParameters]
void Parser::ProcedureType()
{
    Rule r(this, Rule_ProcedureType);
    expect(Tok_PROCEDURE);
    if (la(Tok_Lpar))
        FormalParameters();
}

// StatementSequence = statement {";" statement}
void Parser::StatementSequence()
{
    Rule r(this, Rule_StatementSequence);
    statement();
    while (la(Tok_Semi))
    {
        expect(Tok_Semi);
        statement();
    }
}

// statement = [assignmentOrProcedureCall | IfStatement | CaseStatement | WhileStatement
//             | RepeatStatement | ForStatement]
void Parser::statement()
{
    Rule r(this, Rule_statement);
    switch (d_la.type)
    {
    case Tok_ident: assignmentOrProcedureCall(); break;
    case Tok_IF: IfStatement(); break;
    case Tok_CASE: CaseStatement(); break;
    case Tok_WHILE: WhileStatement(); break;
    case Tok_REPEAT: RepeatStatement(); break;
    case Tok_FOR: ForStatement(); break;
    default: break;
    }
}

// assignmentOrProcedureCall = designator [":=" expression]
inline void Parser::assignmentOrProcedureCall()
{
    Rule r(this, Rule_assignmentOrProcedureCall);
    designator();
    if (la(Tok_ColonEq))
    {
        expect(Tok_ColonEq);
        expression();
    }
}

// IfStatement = IF expression THEN StatementSequence {ElsifStatement} [ElseStatement] END
void Parser::IfStatement()
{
    Rule r(this, Rule_IfStatement);
    expect(Tok_IF);
    expression();
    expect(Tok_THEN);
    StatementSequence();
    while (la(Tok_ELSIF))
        ElsifStatement(false);
    if (la(Tok_ELSE))
        ElseStatement();
    expect(Tok_END);
}

// ElsifStatement = ELSIF expression (THEN | DO) StatementSequence   (DO only inside WHILE)
void Parser::ElsifStatement(bool inWhile)
{
    Rule r(this, Rule_ElsifStatement);
    expect(Tok_ELSIF);
    expression();
    expect(inWhile && la(Tok_DO) ? Tok_DO : Tok_THEN);
    StatementSequence();
}

// ElseStatement = ELSE StatementSequence
void Parser::ElseStatement()
{
    Rule r(this, Rule_ElseStatement);
    expect(Tok_ELSE);
    StatementSequence();
}

// WhileStatement = WHILE expression DO StatementSequence {ElsifStatement} END
void Parser::WhileStatement()
{
    Rule r(this, Rule_WhileStatement);
    expect(Tok_WHILE);
    expression();
    expect(Tok_DO);
    StatementSequence();
    while (la(Tok_ELSIF))
        ElsifStatement(true);
    expect(Tok_END);
}

// RepeatStatement = REPEAT StatementSequence UNTIL expression
void Parser::RepeatStatement()
{
    Rule r(this, Rule_RepeatStatement);
    expect(Tok_REPEAT);
    StatementSequence();
    expect(Tok_UNTIL);
    expression();
}

// ForStatement = FOR ident ":=" expression TO expression [BY expression] DO StatementSequence END
void Parser::ForStatement()
{
    Rule r(this, Rule_ForStatement);
    expect(Tok_FOR);
    expect(Tok_ident);
    expect(Tok_ColonEq);
    expression();
    expect(Tok_TO);
    expression();
    if (la(Tok_BY))
    {
        expect(Tok_BY);
        expression();
    }
    expect(Tok_DO);
    StatementSequence();
    expect(Tok_END);
}

// CaseStatement = CASE expression OF Case {"|" Case} END
void Parser::CaseStatement()
{
    Rule r(this, Rule_CaseStatement);
    expect(Tok_CASE);
    expression();
    expect(Tok_OF);
    Case();
    while (la(Tok_Bar))
    {
        expect(Tok_Bar);
        Case();
    }
    expect(Tok_END);
}

// Case = [CaseLabelList ":" StatementSequence]
void Parser::Case()
{
    Rule r(this, Rule_Case);
    if (!laLabelStart())
        return;
    CaseLabelList();
    expect(Tok_Colon);
    StatementSequence();
}

// CaseLabelList = LabelRange {"," LabelRange}
void Parser::CaseLabelList()
{
    Rule r(this, Rule_CaseLabelList);
    LabelRange();
    while (la(Tok_Comma))
    {
        expect(Tok_Comma);
        LabelRange();
    }
}

// LabelRange = label [".." label]
void Parser::LabelRange()
{
    Rule r(this, Rule_LabelRange);
    label();
    if (la(Tok_2Dot))
    {
        expect(Tok_2Dot);
        label();
    }
}

// label = integer | string | hexchar | hexstring | qualident
void Parser::label()
{
    Rule r(this, Rule_label);
    switch (d_la.type)
    {
    case Tok_integer: case Tok_string: case Tok_hexchar: case Tok_hexstring:
        take();
        break;
    case Tok_ident:
        qualident();
        break;
    default:
        error(NoLabel, nullptr);
        break;
    }
}

// expression = SimpleExpression [relation SimpleExpression]
void Parser::expression()
{
    Rule r(this, Rule_expression);
    SimpleExpression();
    switch (d_la.type)
    {
    case Tok_Eq: case Tok_Hash: case Tok_Lt: case Tok_Leq: case Tok_Gt: case Tok_Geq: case Tok_IN: case Tok_IS:
        relation();
        SimpleExpression();
        break;
    default:
        break;
    }
}

// relation = "=" | "#" | "<" | "<=" | ">" | ">=" | IN | IS
inline void Parser::relation()
{
    Rule r(this, Rule_relation);
    switch (d_la.type)
    {
    case Tok_Eq: case Tok_Hash: case Tok_Lt: case Tok_Leq: case Tok_Gt: case Tok_Geq: case Tok_IN: case Tok_IS:
        take();
        break;
    default:
        error(NoRelation, nullptr);
        break;
    }
}

// SimpleExpression = ["+" | "-"] term {AddOperator term}
inline void Parser::SimpleExpression()
{
    Rule r(this, Rule_SimpleExpression);
    if (la(Tok_Plus) || la(Tok_Minus))
        take();
    term();
    while (la(Tok_Plus) || la(Tok_Minus) || la(Tok_OR))
    {
        AddOperator();
        term();
    }
}

// AddOperator = "+" | "-" | OR
inline void Parser::AddOperator()
{
    Rule r(this, Rule_AddOperator);
    if (la(Tok_Plus) || la(Tok_Minus) || la(Tok_OR))
        take();
    else
        error(NoAddOperator, nullptr);
}

// term = factor {MulOperator factor}
inline void Parser::term()
{
    Rule r(this, Rule_term);
    factor();
    while (la(Tok_Star) || la(Tok_Slash) || la(Tok_DIV) || la(Tok_MOD) || la(Tok_Amp))
    {
        MulOperator();
        factor();
    }
}

// MulOperator = "*" | "/" | DIV | MOD | "&"
inline void Parser::MulOperator()
{
    Rule r(this, Rule_MulOperator);
    if (la(Tok_Star) || la(Tok_Slash) || la(Tok_DIV) || la(Tok_MOD) || la(Tok_Amp))
        take();
    else
        error(NoMulOperator, nullptr);
}

// factor = number | string | hexchar | hexstring | NIL | TRUE | FALSE | set
//          | variableOrFunctionCall | "(" expression ")" | "~" factor
void Parser::factor()
{
    Rule r(this, Rule_factor);
    switch (d_la.type)
    {
    case Tok_integer: case Tok_real:
        number();
        break;
    case Tok_string: case Tok_hexchar: case Tok_hexstring: case Tok_NIL: case Tok_TRUE: case Tok_FALSE:
        take();
        break;
    case Tok_Lbrace:
        set();
        break;
    case Tok_ident:
        variableOrFunctionCall();
        break;
    case Tok_Lpar:
        expect(Tok_Lpar);
        expression();
        expect(Tok_Rpar);
        break;
    case Tok_Tilde:
        expect(Tok_Tilde);
        factor();
        break;
    default:
        error(NoFactor, nullptr);
        break;
    }
}

// number = integer | real
inline void Parser::number()
{
    Rule r(this, Rule_number);
    if (la(Tok_integer) || la(Tok_real))
        take();
    else
        error(NoNumber, nullptr);
}

// set = "{" [element {"," element}] "}"
void Parser::set()
{
    Rule r(this, Rule_set);
    expect(Tok_Lbrace);
    if (laExpressionStart())
    {
        element();
        while (la(Tok_Comma))
        {
            expect(Tok_Comma);
            element();
        }
    }
    expect(Tok_Rbrace);
}

// element = expression [".." expression]
void Parser::element()
{
    Rule r(this, Rule_element);
    expression();
    if (la(Tok_2Dot))
    {
        expect(Tok_2Dot);
        expression();
    }
}

// variableOrFunctionCall = designator
inline void Parser::variableOrFunctionCall()
{
    Rule r(this, Rule_variableOrFunctionCall);
    designator();
}

// designator = qualident {selector}
void Parser::designator()
{
    Rule r(this, Rule_designator);
    qualident();
    while (la(Tok_Dot) || la(Tok_Lbrack) || la(Tok_Hat) || la(Tok_Lpar))
        selector();
}

// selector = "." ident | "[" ExpList "]" | "^" | "(" [ExpList] ")"
inline void Parser::selector()
{
    Rule r(this, Rule_selector);
    switch (d_la.type)
    {
    case Tok_Dot:
        expect(Tok_Dot);
        expect(Tok_ident);
        break;
    case Tok_Lbrack:
        expect(Tok_Lbrack);
        ExpList();
        expect(Tok_Rbrack);
        break;
    case Tok_Hat:
        expect(Tok_Hat);
        break;
    case Tok_Lpar:
        expect(Tok_Lpar);
        if (laExpressionStart())
            ExpList();
        expect(Tok_Rpar);
        break;
    default:
        error(NoSelector, nullptr);
        break;
    }
}

// ExpList = expression {"," expression}
void Parser::ExpList()
{
    Rule r(this, Rule_ExpList);
    expression();
    while (la(Tok_Comma))
    {
        expect(Tok_Comma);
        expression();
    }
}

}
