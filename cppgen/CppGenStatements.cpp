#include "cppgen/CppGen.h"
#include "cppgen/SafeAccess.h"
#include "lexer/Errors.h"
#include "syntax/SynTree.h"
#include <QTextStream>

namespace Ob
{

namespace
{
    QList<SynTree*> childrenOf(const SynTree* node)
    {
        return node ? node->children : QList<SynTree*>();
    }

    bool startsWith(const SynTree* sequence, int rule)
    {
        const SynTree* first = child(sequence, 0);
        const SynTree* statement = child(first, 0);
        return first && first->token.type == Rule_statement && statement && statement->token.type == rule;
    }
}

void CppGen::writeStatements(Unit* unit, const QList<SynTree*>& statements, QTextStream& out, int level)
{
    int count = 0;
    for (SynTree* node : statements)
    {
        if (node->token.type == Rule_statement)
        {
            if (node->children.isEmpty())
                continue;
            node = node->children.first();
        }
        writeComments(node, out, level);
        count++;
        writeStatement(unit, node, out, level);
    }
    if (count == 0)
        out << indent(level) << "; // empty statement\n";
}

void CppGen::writeStatement(Unit* unit, SynTree* node, QTextStream& out, int level)
{
    switch (node->token.type)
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
    case Rule_ProcedureCall:
        out << indent(level);
        writeDesignator(unit, child(node, 0), true, out);
        out << ";\n";
        break;
    case Rule_assignment:
        out << indent(level);
        writeDesignator(unit, child(node, 0), false, out);
        out << " = ";
        writeExpression(unit, node->children.last(), out);
        out << ";\n";
        break;
    case Rule_ReturnStatement:
        out << indent(level) << "return ";
        writeExpression(unit, node->children.isEmpty() ? nullptr : node->children.last(), out);
        out << ";\n";
        break;
    case Rule_assignmentOrProcedureCall:
        break;
    default:
        out << indent(level) << "; // unknown statement " << ruleName(node->token.type) << "\n";
        d_errors->warning(Errors::Generator, node->token, tr("'%1' not yet supported").arg(ruleName(node->token.type)));
        break;
    }
}

// A lone IF or WHILE is braced too, so that an "else" after it binds to the right "if".
bool CppGen::needsBraces(const SynTree* sequence)
{
    if (sequence == nullptr)
        return false;
    return sequence->children.size() > 1 || startsWith(sequence, Rule_IfStatement)
           || startsWith(sequence, Rule_WhileStatement);
}

// Leaves the line open after the indentation or the closing brace, for an "else" to follow.
void CppGen::writeBranch(Unit* unit, SynTree* sequence, QTextStream& out, int level)
{
    const bool braces = needsBraces(sequence);
    if (braces)
        out << indent(level) << "{\n";
    writeStatements(unit, childrenOf(sequence), out, level + 1);
    out << indent(level);
    if (braces)
        out << "}";
}

void CppGen::writeIf(Unit* unit, SynTree* node, QTextStream& out, int level)
{
    out << indent(level) << "if( ";
    writeExpression(unit, child(node, 1), out);
    out << " )\n";
    writeBranch(unit, child(node, 3), out, level);
    for (int i = 4; i < node->children.size(); i++)
    {
        SynTree* c = node->children[i];
        if (c->token.type == Rule_ElsifStatement)
        {
            out << "else if( ";
            writeExpression(unit, child(c, 1), out);
            out << " )\n";
            writeBranch(unit, child(c, 3), out, level);
        }
        else if (c->token.type == Rule_ElseStatement)
        {
            out << "else\n";
            SynTree* sequence = child(c, 1);
            const bool braces = needsBraces(sequence);
            if (braces)
                out << indent(level) << "{\n";
            writeStatements(unit, childrenOf(sequence), out, level + 1);
            if (braces)
                out << indent(level) << "}";
        }
    }
    out << "\n";
}

void CppGen::writeWhile(Unit* unit, SynTree* node, QTextStream& out, int level)
{
    out << indent(level) << "while( ";
    writeExpression(unit, child(node, 1), out);
    out << " )\n";
    SynTree* sequence = child(node, 3);
    const bool braces = sequence && sequence->children.size() > 1;
    if (braces)
        out << indent(level) << "{\n";
    writeStatements(unit, childrenOf(sequence), out, level + 1);
    out << indent(level) << (braces ? "}" : "") << "\n";
    if (CodeModel::findFirstChild(node, Rule_ElsifStatement))
        d_errors->warning(Errors::Generator, node->token, tr("ELSIF statement in WHILE statement not supported"));
}

void CppGen::writeRepeat(Unit* unit, SynTree* node, QTextStream& out, int level)
{
    out << indent(level) << "do \n";
    out << indent(level) << "{\n";
    writeStatements(unit, childrenOf(child(node, 1)), out, level + 1);
    out << indent(level) << "} while( !( ";
    writeExpression(unit, child(node, 3), out);
    out << " ) );\n";
}

}
