#include "cppgen/CppGen.h"
#include "cppgen/CppNames.h"
#include "cppgen/SafeAccess.h"
#include "lexer/Errors.h"
#include "syntax/SynTree.h"
#include <QTextStream>
#include <cctype>

namespace Ob
{

typedef CodeModel::NamedThing NamedThing;
typedef CodeModel::Element Element;
typedef CodeModel::Type Type;
typedef CodeModel::DesigPart DesigPart;

namespace
{
    int typeOf(const SynTree* node)
    {
        return node ? int(node->token.type) : int(Tok_Invalid);
    }

    int operatorOf(SynTree* node)
    {
        return typeOf(CodeModel::flatten(node));
    }

    bool isPointer(Type* t)
    {
        return isKind(derefed(t), Type::Pointer);
    }

    // What a designator part denotes as a value: a variable's type, or the type reached.
    Type* valueType(const DesigPart& part)
    {
        if (part.kind == DesigPart::IdentOp)
        {
            const Element* e = dynamic_cast<const Element*>(part.thing);
            return e && e->kind == Element::Variable ? e->type : nullptr;
        }
        return dynamic_cast<Type*>(part.thing);
    }

    bool isCallable(const NamedThing* thing)
    {
        if (dynamic_cast<const CodeModel::Procedure*>(thing))
            return true;
        if (const Element* e = dynamic_cast<const Element*>(thing))
            return e->kind == Element::StubProc || isKind(derefed(e->type), Type::ProcRef);
        return isKind(derefed(dynamic_cast<const Type*>(thing)), Type::ProcRef);
    }

    // C++ binds || and && weaker than a comparison, Oberon OR and & stronger.
    bool hasLogicalOperator(const SynTree* simpleExpression)
    {
        for (SynTree* c : simpleExpression->children)
        {
            if (c->token.type == Rule_AddOperator && operatorOf(c) == Tok_OR)
                return true;
            if (c->token.type == Rule_term)
                for (SynTree* m : c->children)
                    if (m->token.type == Rule_MulOperator && operatorOf(m) == Tok_Amp)
                        return true;
        }
        return false;
    }

    bool isSingleFactor(const SynTree* simpleExpression)
    {
        const SynTree* term = child(simpleExpression, 0);
        return simpleExpression->children.size() == 1 && term && term->children.size() == 1;
    }

    // The characters of an Oberon string as the body of a C++ literal with the same bytes.
    QByteArray literalBody(const QByteArray& chars, char quote)
    {
        QByteArray res;
        for (char c : chars)
        {
            const uchar u = uchar(c);
            if (c == '\\' || c == quote)
                res += '\\' + QByteArray(1, c);
            else if (u < 0x20 || u >= 0x7f)
                res += '\\' + QByteArray::number(u, 8).rightJustified(3, '0');
            else
                res += c;
        }
        return res;
    }

    QByteArray stringLiteral(const QByteArray& text)
    {
        const QByteArray chars = text.mid(1, text.size() - 2);
        if (chars.size() == 1)
            return "'" + literalBody(chars, '\'') + "'";
        return '"' + literalBody(chars, '"') + '"';
    }

    // $48 49$ holds the bytes 48H and 49H, not these characters.
    QByteArray hexStringLiteral(const QByteArray& text)
    {
        return '"' + literalBody(QByteArray::fromHex(text.mid(1, text.size() - 2)), '"') + '"';
    }

    // A leading zero would make a decimal C++ literal octal.
    QByteArray numberLiteral(const QByteArray& text)
    {
        if (text.endsWith('H'))
            return "0x" + text.left(text.size() - 1);
        int zeros = 0;
        while (zeros + 1 < text.size() && text[zeros] == '0' && std::isdigit(uchar(text[zeros + 1])))
            zeros++;
        return text.mid(zeros);
    }

    const char* relationText(int op)
    {
        switch (op)
        {
        case Tok_Eq: return " == ";
        case Tok_Hash: return " != ";
        case Tok_Lt: return " < ";
        case Tok_Leq: return " <= ";
        case Tok_Gt: return " > ";
        case Tok_Geq: return " >= ";
        default: return " ?? ";
        }
    }

    const char* addOperatorText(int op)
    {
        switch (op)
        {
        case Tok_Plus: return " + ";
        case Tok_Minus: return " - ";
        case Tok_OR: return " || ";
        default: return " ?? ";
        }
    }

    const char* mulOperatorText(int op)
    {
        switch (op)
        {
        case Tok_Amp: return " && ";
        case Tok_Star: return " * ";
        case Tok_Slash: return " / ";
        default: return " ?? ";
        }
    }
}

void CppGen::writeExpression(Unit* unit, SynTree* node, QTextStream& out)
{
    if (node == nullptr || node->children.isEmpty())
        return;
    SynTree* left = node->children.first();
    const int op = node->children.size() > 2 ? operatorOf(node->children[1]) : int(Tok_Invalid);
    SynTree* right = node->children.size() > 2 ? node->children[2] : nullptr;
    if (op == Tok_IS)
    {
        out << "dynamic_cast<" << qualidentText(unit, CodeModel::flatten(right, Rule_qualident)) << ">(";
        writeSimpleExpression(unit, left, out);
        out << ") != 0 ";
    }
    else if (op == Tok_IN)
    {
        const bool group = !isSingleFactor(right);
        out << (group ? "( " : "");
        writeSimpleExpression(unit, right, out);
        out << (group ? " )" : "") << ".contains( ";
        writeSimpleExpression(unit, left, out);
        out << " )";
    }
    else if (right)
    {
        writeRelationOperand(unit, left, out);
        out << relationText(op);
        writeRelationOperand(unit, right, out);
    }
    else
        writeSimpleExpression(unit, left, out);
}

void CppGen::writeRelationOperand(Unit* unit, SynTree* node, QTextStream& out)
{
    const bool group = hasLogicalOperator(node);
    out << (group ? "(" : "");
    writeSimpleExpression(unit, node, out);
    out << (group ? ")" : "");
}

void CppGen::writeSimpleExpression(Unit* unit, SynTree* node, QTextStream& out)
{
    for (SynTree* c : node->children)
        switch (c->token.type)
        {
        case Tok_Plus:
        case Tok_Minus:
            out << c->token.text;
            break;
        case Rule_AddOperator:
            out << addOperatorText(operatorOf(c));
            break;
        case Rule_term:
            if (c->children.size() == 1)
                writeFactor(unit, c->children.first(), out);
            else
                writeTerm(unit, c->children, c->children.size() - 1, out);
            break;
        default:
            break;
        }
}

// Left-associative: the calls of DIV and MOD open before the first factor, outermost first,
// and close after their right operand; a loop, so that no chain of factors is too long.
void CppGen::writeTerm(Unit* unit, const QList<SynTree*>& factors, int last, QTextStream& out)
{
    for (int i = last; i > 0; i -= 2)
    {
        const int op = operatorOf(factors[i - 1]);
        if (op == Tok_DIV || op == Tok_MOD)
            out << (op == Tok_DIV ? "DIV(" : "MOD(");
    }
    writeFactor(unit, factors.value(0), out);
    for (int i = 2; i <= last; i += 2)
    {
        const int op = operatorOf(factors[i - 1]);
        if (op == Tok_DIV || op == Tok_MOD)
        {
            out << ",";
            writeFactor(unit, factors[i], out);
            out << ")";
        }
        else
        {
            out << mulOperatorText(op);
            writeFactor(unit, factors[i], out);
        }
    }
}

void CppGen::writeFactor(Unit* unit, SynTree* node, QTextStream& out)
{
    SynTree* first = child(node, 0);
    switch (typeOf(first))
    {
    case Tok_Lpar:
        out << "(";
        writeExpression(unit, child(node, 1), out);
        out << ")";
        break;
    case Tok_Tilde:
    {
        // ~~~~x: one "!" per "~", without a call per operator
        SynTree* f = node;
        while (typeOf(child(f, 0)) == Tok_Tilde)
        {
            out << "!";
            f = child(f, 1);
        }
        writeFactor(unit, f, out);
        break;
    }
    case Tok_TRUE:
        out << "true";
        break;
    case Tok_FALSE:
        out << "false";
        break;
    case Tok_NIL:
        out << "0";
        break;
    case Tok_string:
        out << stringLiteral(first->token.text);
        break;
    case Tok_hexchar:
        out << "0x" << first->token.text.left(first->token.text.size() - 1);
        break;
    case Tok_hexstring:
        out << hexStringLiteral(first->token.text);
        break;
    case Rule_number:
        out << numberLiteral(CodeModel::flatten(first)->token.text);
        break;
    case Rule_set:
        writeSet(unit, first, out);
        break;
    case Rule_variableOrFunctionCall:
        writeDesignator(unit, child(first, 0), false, out);
        break;
    default:
        break;
    }
}

void CppGen::writeSet(Unit* unit, SynTree* node, QTextStream& out)
{
    out << "( _Set() ";
    for (SynTree* element : node->children)
    {
        if (element->token.type != Rule_element || element->children.isEmpty())
            continue;
        out << "+ ";
        if (element->children.size() == 1)
            out << "(";
        else
        {
            out << "_Set( ";
            writeExpression(unit, element->children.first(), out);
            out << ", ";
        }
        writeExpression(unit, element->children.last(), out);
        out << ") ";
    }
    out << ")";
}

void CppGen::writeDesignator(Unit* unit, SynTree* node, bool addCall, QTextStream& out)
{
    const Designator path = d_model->resolveDesignator(unit, node);
    // p^ alone is the record itself, to be copied or overwritten as a whole
    const bool wholeRecord = !path.isEmpty() && path.last().kind == DesigPart::PointerOp;
    if (wholeRecord)
        out << "(*";
    bool arrow = false;
    bool qualified = false;
    for (int i = 0; i < path.size(); i++)
    {
        const DesigPart& part = path[i];
        switch (part.kind)
        {
        case DesigPart::IdentOp:
            if (const Element* e = dynamic_cast<const Element*>(part.thing))
                if (i == 0 && e->isPredefined() && writeBuiltinCall(unit, path, out))
                    return;
            writeName(unit, part, i == 0, arrow, qualified, out);
            break;
        case DesigPart::PointerOp:
            arrow = true;
            break;
        case DesigPart::TypeGuardOp:
            // f(T) with f a procedure guards nothing: a procedure made up for a missing module
            // is called with a type
            if (i > 0 && isCallable(path[i - 1].thing))
                out << "(" << qualidentText(unit, part.node) << ")";
            else
                out << (arrow ? "->" : ".") << "_to<" << qualidentText(unit, part.node) << ">()";
            arrow = isPointer(valueType(part));
            break;
        case DesigPart::CallOp:
        {
            out << "(";
            const QList<SynTree*> args = part.node ? part.node->children : QList<SynTree*>();
            for (int a = 0; a < args.size(); a++)
            {
                out << (a > 0 ? ", " : "");
                writeExpression(unit, args[a], out);
            }
            out << ")";
            arrow = isPointer(valueType(part));
            break;
        }
        case DesigPart::IndexOp:
            for (SynTree* index : part.node ? part.node->children : QList<SynTree*>())
            {
                out << "[";
                writeExpression(unit, index, out);
                out << "]";
            }
            arrow = isPointer(valueType(part));
            break;
        default:
            break;
        }
    }
    if (addCall && !path.isEmpty() && path.last().kind != DesigPart::CallOp && isCallable(path.last().thing))
        out << "()";
    if (wholeRecord)
        out << ")";
}

// In constant values and array lengths a module's members are written as static members: the
// instance is not there yet, and the value must stay a constant expression.
void CppGen::writeName(Unit* unit, const DesigPart& part, bool first, bool& arrow, bool& qualified, QTextStream& out)
{
    const NamedThing* thing = part.thing;
    if (first && dynamic_cast<const Module*>(thing))
    {
        // an imported thing is named by its module's own class, never by the import alias
        out << escape(thing->name) << (d_inConstant ? "::" : "::_inst()");
        qualified = d_inConstant;
        arrow = !d_inConstant;
        return;
    }
    if (!first && !qualified)
        out << (arrow ? "->" : ".");
    else if (first && thing && dynamic_cast<Module*>(thing->scope) && !dynamic_cast<Module*>(unit))
        out << (d_inConstant ? escape(thing->scope->name) + "::" : QByteArray("_this->"));
    qualified = false;
    out << escape(part.node->token.text);
    arrow = isPointer(valueType(part));
}

bool CppGen::writeBuiltinCall(Unit* unit, const Designator& path, QTextStream& out)
{
    const DesigPart& name = path.first();
    const QString procName = QString::fromLatin1(name.node->token.text);
    if (path.size() != 2 || path[1].kind != DesigPart::CallOp)
    {
        d_errors->error(Errors::Semantics, name.node->token, tr("invalid call of built-in procedure '%1'").arg(procName));
        return false;
    }
    SynTree* list = path[1].node;
    const QList<SynTree*> args = list ? list->children : QList<SynTree*>();
    const Token& at = args.isEmpty() ? name.node->token : list->token;
    const int kind = static_cast<const Element*>(name.thing)->kind;
    const bool inline_ = kind == Element::ODD || kind == Element::ORD || kind == Element::CHR
                         || kind == Element::INC || kind == Element::DEC || kind == Element::NEW;
    if (!inline_)
    {
        d_errors->warning(Errors::Generator, at, tr("built-in '%1()' not yet supported").arg(procName));
        return false;
    }
    const int most = kind == Element::INC || kind == Element::DEC ? 2 : 1;
    if (args.isEmpty() || args.size() > most)
    {
        d_errors->error(Errors::Semantics, at, kind == Element::NEW ? tr("invalid arguments of 'NEW()'")
                                                                     : tr("'%1()' with invalid arguments").arg(procName));
        return false;
    }
    switch (kind)
    {
    case Element::ODD:
        out << "( ( ";
        writeExpression(unit, args[0], out);
        out << " ) % 2 != 0 )";
        return true;
    case Element::ORD:
        if (derefed(d_model->typeOfExpression(unit, args[0])) == d_model->getGlobalScope()->setType)
        {
            out << "( ";
            writeExpression(unit, args[0], out);
            out << " ).to_ulong()";
        }
        else
        {
            out << "int( ";
            writeExpression(unit, args[0], out);
            out << " )";
        }
        return true;
    case Element::CHR:
        out << "char( ";
        writeExpression(unit, args[0], out);
        out << " )";
        return true;
    case Element::INC:
    case Element::DEC:
        writeExpression(unit, args[0], out);
        if (args.size() == 1)
            out << (kind == Element::INC ? "++" : "--");
        else
        {
            out << (kind == Element::INC ? " += " : " -= ");
            writeExpression(unit, args[1], out);
        }
        return true;
    default:
        if (writeNew(unit, args[0], out))
            return true;
        d_errors->error(Errors::Semantics, at, tr("'NEW()' expects a POINTER to RECORD"));
        return false;
    }
}

bool CppGen::writeNew(Unit* unit, SynTree* arg, QTextStream& out)
{
    SynTree* designator = CodeModel::flatten(arg, Rule_designator);
    if (typeOf(designator) != Rule_designator)
        return false;
    const Designator path = d_model->resolveDesignator(unit, designator);
    const Type* pointer = path.isEmpty() ? nullptr : derefed(valueType(path.last()));
    Type* record = pointer && pointer->kind == Type::Pointer ? derefed(pointer->baseType) : nullptr;
    if (record == nullptr || record->kind != Type::Record)
        return false;
    QString target;
    QTextStream targetOut(&target);
    writeDesignator(unit, designator, false, targetOut);
    targetOut.flush();
    out << target << " = new ";
    // an anonymous record has no name but the pointer's
    if (record->name.isEmpty())
        out << "std::remove_pointer<std::decay<decltype(" << target << ")>::type>::type";
    else
        writeScopedTypeName(unit, record, out);
    out << "()";
    return true;
}

QByteArray CppGen::qualidentText(Unit* unit, SynTree* node)
{
    if (typeOf(node) == Tok_ident)
        return escape(node->token.text);
    if (typeOf(node) != Rule_qualident || node->children.isEmpty())
        return QByteArray();
    if (node->children.size() == 1)
        return escape(node->children.first()->token.text);
    const CodeModel::Quali q = d_model->resolveQualident(unit, node);
    const QByteArray module = q.module ? q.module->name : node->children.first()->token.text;
    return escape(module) + "::" + escape(node->children[1]->token.text);
}

void CppGen::writeScopedTypeName(Unit* unit, Type* type, QTextStream& out)
{
    if (type->scope && type->scope != unit)
        out << escape(type->scope->name) << "::";
    out << escape(type->name);
}

}
