/*
 * Turns the syntax tree of a statement sequence into indented C++ text. writeStatements walks a
 * sequence and hands each node to writeStatement, which picks a writer by node type; the writers
 * of compound statements call back into writeStatements for their bodies. Text is appended to the
 * one CppText passed along, so the order of calls is the order of the output. IF, CASE and a WHILE
 * with ELSIF share writeBranch and writeElse, and carry a flag between them that tells whether a
 * closing brace has left its line open. The Unit passed along is the scope for name lookup, and a
 * type case replaces it in each branch.
 */
#include "cppgen/CppGen.h"
#include "cppgen/CppNames.h"
#include "cppgen/CppText.h"
#include "cppgen/SafeAccess.h"
#include "lexer/Errors.h"
#include "syntax/SynTree.h"

namespace Ob
{

namespace
{
    SynChildren childrenOf(const SynTree* node)
    {
        // A missing node counts as a sequence with no statements, so an absent body still comes
        // out as an empty statement.
        return node ? node->children() : SynChildren();
    }

    bool startsWith(const SynTree* sequence, int rule)
    {
        // Each statement in a sequence sits inside a Rule_statement node, so the rule asked for is
        // looked up one level further down.
        const SynTree* first = child(sequence, 0);
        const SynTree* statement = child(first, 0);
        return first && first->type() == Rule_statement && statement && statement->type() == rule;
    }

    QList<SynTree*> casesOf(const SynTree* node)
    {
        // A case without children is dropped here, so callers can take the first child of a case,
        // its labels, without a test.
        QList<SynTree*> res;
        for (SynTree* c : childrenOf(node))
            if (c->type() == Rule_Case && !c->children().isEmpty())
                res.append(c);
        return res;
    }
}

template <class Statements> void CppGen::writeStatements(Unit* unit, const Statements& statements, CppText& out, int level)
{
    // Counts the statements handed on, not the nodes: a sequence made up of empty statements
    // leaves it at 0.
    int count = 0;
    for (SynTree* node : statements)
    {
        if (node->type() == Rule_statement)
        {
            if (node->children().isEmpty())
                continue;
            node = node->children().first();
        }
        writeComments(node, out, level);
        count++;
        writeLine(node, out);
        writeStatement(unit, node, out, level);
    }
    // An unbraced body needs some statement, or the next line of output would become the body of
    // the "if" or loop before it.
    if (count == 0)
        out << indent(level) << "; // empty statement\n";
}

// The template is defined in this source file, so other sources can link to just the
// instantiations named here; a further container type needs a line of its own.
template void CppGen::writeStatements(Unit*, const QList<SynTree*>&, CppText&, int);
template void CppGen::writeStatements(Unit*, const SynChildren&, CppText&, int);

void CppGen::writeStatement(Unit* unit, SynTree* node, CppText& out, int level)
{
    switch (node->type())
    {
    case Rule_IfStatement:
        writeIf(unit, node, out, level);
        break;
    case Rule_WhileStatement:
        writeWhile(unit, node, out, level);
        break;
    case Rule_RepeatStatement:
        writeRepeat(unit, node, out, level);
        break;
    case Rule_ForStatement:
        writeFor(unit, node, out, level);
        break;
    case Rule_CaseStatement:
        writeCase(unit, node, out, level);
        break;
    case Rule_ProcedureCall:
        out << indent(level);
        writeDesignator(unit, child(node, 0), true, out);
        out << ";\n";
        break;
    case Rule_assignment:
        out << indent(level);
        writeDesignator(unit, child(node, 0), false, out, true);
        out << " = ";
        writeExpression(unit, node->children().last(), out);
        out << ";\n";
        break;
    case Rule_ReturnStatement:
        out << indent(level) << "return ";
        writeExpression(unit, node->children().isEmpty() ? nullptr : node->children().last(), out);
        out << ";\n";
        break;
    case Rule_assignmentOrProcedureCall:
        break;
    default:
        // The lone semicolon keeps the output a valid statement, even as the unbraced body of a
        // branch, while the warning reports the position.
        out << indent(level) << "; // unknown statement " << ruleName(node->type()) << "\n";
        d_errors->warning(Errors::Generator, node->token(), tr("'%1' not yet supported").arg(ruleName(node->type())));
        break;
    }
}

// A lone IF or WHILE is braced too, so that an "else" after it binds to the right "if".
bool CppGen::needsBraces(const SynTree* sequence)
{
    if (sequence == nullptr)
        return false;
    // In IF a THEN IF b THEN x END ELSE y END, an unbraced inner "if" would take the "else" meant
    // for a. FOR is listed because writeFor leaves a single IF in its body unbraced. REPEAT can go
    // without, as a do-while ends with its own semicolon.
    return sequence->children().size() > 1 || startsWith(sequence, Rule_IfStatement)
           || startsWith(sequence, Rule_WhileStatement) || startsWith(sequence, Rule_ForStatement)
           || startsWith(sequence, Rule_CaseStatement);
}

// True when it ends with a closing brace and leaves that line open, for an "else" to follow.
bool CppGen::writeBranch(Unit* unit, SynTree* sequence, CppText& out, int level)
{
    const bool braces = needsBraces(sequence);
    if (braces)
        out << indent(level) << "{\n";
    // The statements go one level deeper whether or not braces are written.
    writeStatements(unit, childrenOf(sequence), out, level + 1);
    if (braces)
        out << indent(level) << "}";
    return braces;
}

// Continues after a branch with "else ...": on the line of its closing brace, or on a new line;
// a position for the line of ELSIF goes on a line of its own.
void CppGen::writeElse(bool afterBrace, const SynTree* position, const char* what, CppText& out, int level)
{
    if (position)
    {
        // The brace's line is ended first; clearing afterBrace then makes the "else" start with
        // its own indentation.
        if (afterBrace)
            out << "\n";
        writeLine(position, out);
        afterBrace = false;
    }
    if (!afterBrace)
        out << indent(level);
    out << what;
}

// Child 1 is the condition and child 3 its branch. The loop passes over the first four children,
// so it sees just what follows that branch. The flag braced always describes the branch written
// last, which is the one the next writeElse continues.
void CppGen::writeIf(Unit* unit, SynTree* node, CppText& out, int level)
{
    out << indent(level) << "if( ";
    writeExpression(unit, child(node, 1), out);
    out << " )\n";
    bool braced = writeBranch(unit, child(node, 3), out, level);
    int i = 0;
    for (SynTree* c : node->children())
    {
        if (i++ < 4)
            continue;
        if (c->type() == Rule_ElsifStatement)
        {
            writeElse(braced, c, "else if( ", out, level);
            writeExpression(unit, child(c, 1), out);
            out << " )\n";
            braced = writeBranch(unit, child(c, 3), out, level);
        }
        else if (c->type() == Rule_ElseStatement)
        {
            writeElse(braced, nullptr, "else\n", out, level);
            braced = writeBranch(unit, child(c, 1), out, level);
        }
    }
    // A last branch with braces still has its line open; one without has ended its line with its
    // statement.
    if (braced)
        out << "\n";
}

// With ELSIF branches, WHILE runs the first branch whose condition holds, until none does.
void CppGen::writeWhile(Unit* unit, SynTree* node, CppText& out, int level)
{
    if (CodeModel::findFirstChild(node, Rule_ElsifStatement) == nullptr)
    {
        out << indent(level) << "while( ";
        writeExpression(unit, child(node, 1), out);
        out << " )\n";
        SynTree* sequence = child(node, 3);
        // Counting is enough here, since a loop writes no "else" after its body. Where the loop is
        // itself a branch, needsBraces has already put braces around it.
        const bool braces = sequence && sequence->children().size() > 1;
        if (braces)
            out << indent(level) << "{\n";
        writeStatements(unit, childrenOf(sequence), out, level + 1);
        out << indent(level) << (braces ? "}" : "") << "\n";
        return;
    }
    // After any branch has run, control returns to the top and the conditions are tested again
    // from the first. The final "else" is reached when all of them fail, and its "break" leaves
    // this loop; CASE is written as an "if" chain, so no "switch" can catch it.
    out << indent(level) << "for( ;; )\n";
    out << indent(level) << "{\n";
    out << indent(level + 1) << "if( ";
    writeExpression(unit, child(node, 1), out);
    out << " )\n";
    bool braced = writeBranch(unit, child(node, 3), out, level + 1);
    for (SynTree* c : childrenOf(node))
    {
        if (c->type() != Rule_ElsifStatement)
            continue;
        writeElse(braced, c, "else if( ", out, level + 1);
        writeExpression(unit, child(c, 1), out);
        out << " )\n";
        braced = writeBranch(unit, child(c, 3), out, level + 1);
    }
    writeElse(braced, nullptr, "else\n", out, level + 1);
    out << indent(level + 2) << "break;\n";
    out << indent(level) << "}\n";
}

void CppGen::writeRepeat(Unit* unit, SynTree* node, CppText& out, int level)
{
    out << indent(level) << "do \n";
    out << indent(level) << "{\n";
    writeStatements(unit, childrenOf(child(node, 1)), out, level + 1);
    writeLine(child(node, 3), out);
    // The loop runs until the condition holds, so it is negated. The inner parentheses make the
    // negation cover all of it: for x > 3, a bare !x > 3 would negate x alone.
    out << indent(level) << "} while( !( ";
    writeExpression(unit, child(node, 3), out);
    out << " ) );\n";
}

// FOR v := a TO b BY s is WHILE v <= b (v >= b for a negative s) with v := v + s at the end:
// the bound is evaluated before every iteration, as the language defines it.
void CppGen::writeFor(Unit* unit, SynTree* node, CppText& out, int level)
{
    // FOR ident := expr TO expr [BY ConstExpression] DO StatementSequence END
    SynTree* var = child(node, 1);
    SynTree* from = child(node, 3);
    SynTree* to = child(node, 5);
    // Without BY, child 6 is another token and the step stays 1.
    SynTree* step = child(node, 6) && child(node, 6)->type() == Tok_BY ? child(node, 7) : nullptr;
    SynTree* body = CodeModel::findFirstChild(node, Rule_StatementSequence);
    const QByteArray name = identText(unit, var);
    QByteArray stepText = "1";
    bool down = false;
    if (step)
    {
        // The step is written to a text of its own because its first character is needed before
        // the comparison can be written.
        CppText s;
        writeConstantExpression(unit, step, s);
        stepText = s.bytes();
        // The direction is taken from the written text. With i from 9 to 0, a step text of -2
        // gives for( i = 9; i >= 0; _Inc(i, -2) ), and a step of 1 is left out of the call, as in
        // _Inc(i).
        down = stepText.startsWith('-');
    }
    out << indent(level) << "for( " << name << " = ";
    writeExpression(unit, from, out);
    out << "; " << name << (down ? " >= " : " <= ");
    writeExpression(unit, to, out);
    out << "; _Inc(" << name;
    if (stepText != "1")
        out << ", " << stepText;
    out << ") )\n";
    const bool braces = body && body->children().size() > 1;
    if (braces)
        out << indent(level) << "{\n";
    writeStatements(unit, childrenOf(body), out, level + 1);
    if (braces)
        out << indent(level) << "}\n";
}

// A CASE on integers or characters is a chain of comparisons with a value computed once; one on
// types tests the variable's dynamic type, and each branch sees it with that type.
void CppGen::writeCase(Unit* unit, SynTree* node, CppText& out, int level)
{
    SynTree* selector = child(node, 1);
    const QList<SynTree*> cases = casesOf(node);
    SynTree* ident = CodeModel::flatten(selector);
    if (ident && ident->type() == Tok_ident && !cases.isEmpty())
    {
        // The first label of the first case decides for the whole statement: if it resolves to a
        // type, this is a type case.
        SynTree* q = CodeModel::flatten(cases.first()->children().first(), Rule_qualident);
        if (q->type() == Rule_qualident && thing_cast<Type>(d_model->resolveQualident(unit, q).thing))
        {
            writeTypeCase(unit, node, out, level);
            return;
        }
    }
    if (ident && ident->type() == Tok_ident && cases.isEmpty())
    {
        // CASE x OF END: no label matches whatever x is, unless x names a type case's variable
        NamedThing* thing = unit->findByName(ident->symbol());
        if (thing && !isCharValue(unit, selector) && !isIntegral(unit, selector))
        {
            writeTypeCase(unit, node, out, level);
            return;
        }
    }
    const bool chars = isCharValue(unit, selector);
    // The block gives each CASE its own _case, so CASE statements can follow one another or nest
    // without a clash of names.
    out << indent(level) << "{\n";
    out << indent(level + 1) << "const int _case = ";
    // Where char is signed, a character with code 228 would become -28 as an int. The cast keeps
    // the value within 0 to 255, and writeLabel casts the labels the same way so that both sides
    // agree.
    if (chars)
        out << "uint8_t( ";
    writeExpression(unit, selector, out);
    if (chars)
        out << " )";
    out << ";\n";
    bool braced = false;
    for (int i = 0; i < cases.size(); i++)
    {
        SynTree* c = cases[i];
        if (i == 0)
            out << indent(level + 1) << "if( ";
        else
            writeElse(braced, nullptr, "else if( ", out, level + 1);
        writeCaseLabels(unit, c->children().first(), chars, out);
        out << " )\n";
        // A case with a single child has labels but no statements; the null sequence becomes an
        // empty statement, so a match there does nothing and does not trap.
        braced = writeBranch(unit, c->children().size() > 1 ? c->children().last() : nullptr, out, level + 1);
    }
    writeNoCase(node, !cases.isEmpty(), braced, out, level + 1);
    out << indent(level) << "}\n";
}

// The trap where no label matched, with the position of the CASE.
void CppGen::writeNoCase(const SynTree* node, bool afterBranches, bool braced, CppText& out, int level)
{
    // With no branches there is no "if" for an "else" to continue, so the trap stands alone and is
    // hit whenever control gets there.
    if (afterBranches)
    {
        writeElse(braced, nullptr, "else\n", out, level);
        writeLine(node, out);
        out << indent(level + 1) << "_NoCase();\n";
    }
    else
        out << indent(level) << "_NoCase();\n";
}

// The labels 1, 3..5 become _case == 1 || ( _case >= 3 && _case <= 5 ). The parentheses keep each
// range together between the alternatives.
void CppGen::writeCaseLabels(Unit* unit, SynTree* labels, bool chars, CppText& out)
{
    int n = 0;
    for (SynTree* range : childrenOf(labels))
    {
        if (range->type() != Rule_LabelRange || range->children().isEmpty())
            continue;
        out << (n++ > 0 ? " || " : "");
        const SynTree* last = range->children().last();
        const bool isRange = range->children().size() > 1;
        out << (isRange ? "( _case >= " : "_case == ");
        writeLabel(unit, range->children().first(), chars, out);
        if (isRange)
        {
            out << " && _case <= ";
            writeLabel(unit, const_cast<SynTree*>(last), chars, out);
            out << " )";
        }
    }
    // Keeps the condition valid C++ when no label was written; such a branch never runs.
    if (n == 0)
        out << "false";
}

// A label is a literal or the name of a constant; a character is compared by its ordinal.
void CppGen::writeLabel(Unit* unit, SynTree* label, bool chars, CppText& out)
{
    SynTree* value = child(label, 0);
    if (chars)
        out << "uint8_t( ";
    if (value && value->type() == Rule_qualident)
    {
        // A constant of another module needs that module's class in front of its name. A name that
        // does not resolve is written from its source text.
        const CodeModel::Quali q = d_model->resolveQualident(unit, value);
        if (q.module)
            out << escape(q.module->name) << "::";
        out << (q.thing ? cppName(q.thing) : qualidentText(unit, value));
    }
    else if (value)
        writeLiteral(value, out);
    if (chars)
        out << " )";
}

// Writes a chain of tests in source order, so the first type that matches wins. It needs neither a
// block nor _case, since every test names the variable itself.
void CppGen::writeTypeCase(Unit* unit, SynTree* node, CppText& out, int level)
{
    SynTree* ident = CodeModel::flatten(child(node, 1));
    NamedThing* var = unit->findByName(ident->symbol());
    // Inside a branch of an enclosing type case the name finds that branch's alias. Aliases made
    // below hold the variable itself, so one step reaches it however deep the nesting.
    if (CodeModel::TypeAlias* alias = thing_cast<CodeModel::TypeAlias>(var))
        var = alias->var;
    const QList<SynTree*> cases = casesOf(node);
    const QByteArray name = identText(unit, ident);
    bool braced = false;
    for (int i = 0; i < cases.size(); i++)
    {
        SynTree* c = cases[i];
        SynTree* q = CodeModel::flatten(c->children().first(), Rule_qualident);
        Type* t = thing_cast<Type>(d_model->resolveQualident(unit, q).thing);
        if (i == 0)
            out << indent(level) << "if( ";
        else
            writeElse(braced, nullptr, "else if( ", out, level);
        out << "_Is<" << qualidentText(unit, q) << ">(" << name << ") )\n";
        // the branch sees the variable with the narrower type, as the model saw it
        Unit branch;
        // The outer link lets homeUnit climb from the branch to the procedure or module around it.
        branch.outer = unit;
        CodeModel::TypeAlias narrowed;
        narrowed.name = ident->text();
        narrowed.var = var;
        narrowed.type = t;
        narrowed.scope = &branch;
        // The name is the key, so it has to be set before this insertion.
        branch.names.insert(narrowed.name, &narrowed);
        // Passing the branch scope instead of unit is what makes the narrower type visible to the
        // statements inside.
        braced = writeBranch(&branch, c->children().size() > 1 ? c->children().last() : nullptr, out, level);
    }
    writeNoCase(node, !cases.isEmpty(), braced, out, level);
}

}
