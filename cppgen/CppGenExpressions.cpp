/*
 * Turns the syntax trees of Oberon expressions into C++ source text. The work runs down the
 * grammar from relation to simple expression, term and factor, and a factor leads back up through
 * parentheses, set elements, indexes and arguments. Types taken from the model decide between a
 * plain C++ operator and a call of a support function. The shared flag d_inConstant switches off
 * the wrap-around functions and makes names be reached through a class instead of an instance. A
 * designator is first resolved to a path of parts, then built in a buffer of its own, because a
 * later part may have to enclose the earlier ones. Predefined procedures and SYSTEM branch off at
 * the first name of such a path.
 */
#include "cppgen/CppGen.h"
#include "cppgen/CppNames.h"
#include "cppgen/CppText.h"
#include "cppgen/SafeAccess.h"
#include "lexer/Errors.h"
#include "syntax/SynTree.h"
#include <QVarLengthArray>
#include <algorithm>
#include <cctype>

namespace Ob
{

typedef CodeModel::NamedThing NamedThing;
typedef CodeModel::Element Element;
typedef CodeModel::Type Type;
typedef CodeModel::DesigPart DesigPart;

namespace
{
    // Accepts null and gives Tok_Invalid for it, so callers can test an optional child without
    // checking it first.
    int typeOf(const SynTree* node)
    {
        return node ? int(node->type()) : int(Tok_Invalid);
    }

    // A node's children for reading by index, mostly without the heap.
    typedef QVarLengthArray<SynTree*, 16> Nodes;
    Nodes childrenOf(const SynTree* node)
    {
        Nodes res;
        if (node)
            for (SynTree* c : node->children())
                res.append(c);
        return res;
    }

    // An operator is a rule node around its token, so the token has to be dug out before it can be
    // compared with Tok_ values.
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
            // An identifier that is not a variable, such as a constant or a procedure, has no
            // value type here; callers then treat it as no pointer and write "." after it.
            const Element* e = thing_cast<Element>(part.thing);
            return e && e->kind == Element::Variable ? e->type : nullptr;
        }
        return thing_cast<Type>(part.thing);
    }

    // True for declared procedures, procedures made up for a missing module, and anything whose
    // type is a procedure type. The last test serves parts such as an index or a call, where the
    // thing is the type itself.
    bool isCallable(const NamedThing* thing)
    {
        if (thing_cast<CodeModel::Procedure>(thing))
            return true;
        if (const Element* e = thing_cast<Element>(thing))
            return e->kind == Element::StubProc || isKind(derefed(e->type), Type::ProcRef);
        return isKind(derefed(thing_cast<Type>(thing)), Type::ProcRef);
    }

    // C++ binds || and && weaker than a comparison, Oberon OR and & stronger.
    bool hasLogicalOperator(const SynTree* simpleExpression)
    {
        // Looks at the operators of this level only. One inside parentheses belongs to a nested
        // factor, which writes its own parentheses.
        for (SynTree* c : simpleExpression->children())
        {
            if (c->type() == Rule_AddOperator && operatorOf(c) == Tok_OR)
                return true;
            if (c->type() == Rule_term)
                for (SynTree* m : c->children())
                    if (m->type() == Rule_MulOperator && operatorOf(m) == Tok_Amp)
                        return true;
        }
        return false;
    }

    // A leading sign counts as a child, so a signed operand is not a single factor and gets
    // grouped.
    bool isSingleFactor(const SynTree* simpleExpression)
    {
        const SynTree* term = child(simpleExpression, 0);
        return simpleExpression->children().size() == 1 && term && term->children().size() == 1;
    }

    // The characters of an Oberon string as the body of a C++ literal with the same bytes.
    QByteArray literalBody(const QByteArray& chars, char quote)
    {
        // The casts to uchar matter: with a signed char, bytes from 80H up would be negative and
        // fall below 0x20 for the wrong reason.
        const auto plain = [quote](char c) { return c != '\\' && c != quote && uchar(c) >= 0x20 && uchar(c) < 0x7f; };
        if (std::all_of(chars.begin(), chars.end(), plain))
            return chars;
        QByteArray res;
        for (char c : chars)
        {
            // Octal escapes are padded to three digits because C++ reads at most three. Byte 0AH
            // followed by the character 1 becomes \0121, which is still two characters; a shorter
            // or a hexadecimal escape could swallow the digit.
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
        // Cuts off the quote at either end. Exactly one character becomes a char literal, so "a"
        // turns into 'a' and can be used as a CHAR; other lengths stay double-quoted.
        const QByteArray chars = text.mid(1, text.size() - 2);
        if (chars.size() == 1)
            return "'" + literalBody(chars, '\'') + "'";
        return '"' + literalBody(chars, '"') + '"';
    }

    // $48 49$ holds the bytes 48H and 49H, not these characters.
    QByteArray hexStringLiteral(const QByteArray& text)
    {
        // QByteArray::fromHex skips the blanks between the digits, so $48 49$ gives "HI". Unlike
        // stringLiteral, a single byte stays a double-quoted string.
        return '"' + literalBody(QByteArray::fromHex(text.mid(1, text.size() - 2)), '"') + '"';
    }

    // A leading zero would make a decimal C++ literal octal. A hexadecimal number beyond
    // 7FFFFFFFH is the negative INTEGER of its bits; a REAL is a float, with E for D.
    QByteArray numberLiteral(const QByteArray& text, bool real)
    {
        if (real)
        {
            // 1.5D3 becomes 1.5E3f. Without the suffix the C++ literal would be a double.
            QByteArray r = text;
            r.replace('D', 'E');
            return r + 'f';
        }
        if (text.endsWith('H'))
        {
            const QByteArray digits = text.left(text.size() - 1);
            bool ok = false;
            // 0FFFFFFFFH is 4294967295, above 7FFFFFFFH, and becomes int(0x0FFFFFFFFu), which is
            // -1 with a 32-bit int; 10H is simply 0x10. Digits that do not fit 64 bits leave ok
            // false and are passed on as they are.
            const qulonglong value = digits.toULongLong(&ok, 16);
            return ok && value > 0x7FFFFFFFull ? "int(0x" + digits + "u)" : "0x" + digits;
        }
        // Stops before the last digit, so 007 becomes 7 and 000 becomes 0, never an empty text.
        int zeros = 0;
        while (zeros + 1 < text.size() && text[zeros] == '0' && std::isdigit(uchar(text[zeros + 1])))
            zeros++;
        return text.mid(zeros);
    }

    // 41X as the character itself, so that it compares as a CHAR.
    QByteArray hexCharLiteral(const QByteArray& text)
    {
        // 0DX gives the byte 13, which is written '\015'.
        const char c = char(text.left(text.size() - 1).toUInt(nullptr, 16));
        return "'" + literalBody(QByteArray(1, c), '\'') + "'";
    }

    // -1 for no string literal, else its length in characters
    int stringLiteralLength(const SynTree* simpleExpression)
    {
        // The length is counted from the source text less its two delimiters: "ab" has four
        // characters of text and the length 2. A hexadecimal string has two digits to a byte, so
        // $4849$ also gives 2.
        const SynTree* leaf = CodeModel::flatten(const_cast<SynTree*>(simpleExpression));
        if (leaf && leaf->type() == Tok_string)
            return leaf->text().size() - 2;
        return leaf && leaf->type() == Tok_hexstring ? (leaf->text().size() - 2) / 2 : -1;
    }

    // Lets a minus sign before a number stay a plain sign instead of a call of _Neg.
    bool isNumberLiteral(const SynTree* term)
    {
        const SynTree* leaf = CodeModel::flatten(const_cast<SynTree*>(term));
        return leaf && (leaf->type() == Tok_integer || leaf->type() == Tok_real);
    }

    // These are the relations whose result depends on the signedness of char; equality comes out
    // the same either way.
    bool isOrdering(int op)
    {
        return op == Tok_Lt || op == Tok_Leq || op == Tok_Gt || op == Tok_Geq;
    }

    // Tells a procedure held in a variable or reached as a value from one called by its declared
    // name. The former is called through _Call, the latter directly.
    bool isProcedureValue(const DesigPart& part)
    {
        if (thing_cast<CodeModel::Procedure>(part.thing))
            return false;
        // An element other than a variable is called by its name, as a declared procedure is.
        if (const Element* e = thing_cast<Element>(part.thing))
            if (e->kind != Element::Variable)
                return false;
        return isKind(derefed(valueType(part)), Type::ProcRef);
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
        // Not a C++ operator, so a token without an entry here makes the generated code fail to
        // compile instead of quietly meaning something else. The two tables below do the same.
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

    // DIV and MOD have no entry because writeTerm writes them as function calls before it would
    // ask here.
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

// The model's type of an expression, and CHAR for a character written in hexadecimal (41X),
// which the model leaves untyped.
CodeModel::Type* CppGen::expressionType(Unit* unit, SynTree* node)
{
    const SynTree* leaf = CodeModel::flatten(node);
    if (leaf && leaf->type() == Tok_hexchar)
        return d_model->getGlobalScope()->charType;
    if (leaf && leaf->type() == Tok_hexstring)
        return d_model->getGlobalScope()->stringType;
    // A constant's type comes from constantType, ahead of the model's answer for the expression as
    // a whole.
    SynTree* designator = CodeModel::flatten(node, Rule_designator);
    if (designator && designator->type() == Rule_designator)
        if (Element* c = constantOf(unit, designator))
            return constantType(c);
    return d_model->typeOfExpression(unit, node);
}

// INTEGER and BYTE are the types whose arithmetic is written through the wrap-around functions. An
// expression without a known type is not integral and keeps the plain C++ operators.
bool CppGen::isIntegral(Unit* unit, SynTree* node)
{
    const Type* t = derefed(expressionType(unit, node));
    return t && (t->kind == Type::INTEGER || t->kind == Type::BYTE);
}

bool CppGen::isCharValue(Unit* unit, SynTree* node)
{
    const Type* t = derefed(expressionType(unit, node));
    return t && t->kind == Type::CHAR;
}

void CppGen::writeExpression(Unit* unit, SynTree* node, CppText& out)
{
    if (node == nullptr || node->children().isEmpty())
        return;
    SynTree* left = node->children().first();
    // The children are left operand, relation, right operand. With fewer than three there is no
    // relation, and the left operand is written alone.
    const int op = node->children().size() > 2 ? operatorOf(node->children()[1]) : int(Tok_Invalid);
    SynTree* right = node->children().size() > 2 ? node->children()[2] : nullptr;
    if (op == Tok_IS)
    {
        out << "_Is<" << qualidentText(unit, CodeModel::flatten(right, Rule_qualident)) << ">(";
        writeSimpleExpression(unit, left, out);
        out << ")";
    }
    else if (op == Tok_IN)
    {
        // The operands change places: x IN a + b becomes ( a + b ).contains( x ). The parentheses
        // are needed because the member call would otherwise bind to b alone; a single factor does
        // without them.
        const bool group = !isSingleFactor(right);
        out << (group ? "( " : "");
        writeSimpleExpression(unit, right, out);
        out << (group ? " )" : "") << ".contains( ";
        writeSimpleExpression(unit, left, out);
        out << " )";
    }
    else if (right)
    {
        // CHAR orders as 0..255 whatever the signedness of char; two string literals compare
        // as strings, not as addresses
        const bool asChar = isOrdering(op) && (isCharValue(unit, left) || isCharValue(unit, right));
        // Either length is -1 when its operand is not a string literal, which rules out the string
        // comparison below.
        const int leftLength = stringLiteralLength(left);
        const int rightLength = stringLiteralLength(right);
        // Two literals of one character each are char literals and compare correctly as they are.
        // For "ab" = "abc" the lengths are 2 and 3, so the result is _ValArray<char>("ab") ==
        // "abc".
        const bool asString = leftLength >= 0 && rightLength >= 0 && (leftLength != 1 || rightLength != 1);
        writeRelationOperand(unit, left, asChar, asString, out);
        out << relationText(op);
        // The right operand is not wrapped: one operand of class type is enough to keep C++ from
        // comparing two addresses.
        writeRelationOperand(unit, right, asChar, false, out);
    }
    else
        writeSimpleExpression(unit, left, out);
}

// In Oberon a OR b = c compares a OR b with c, while a || b == c in C++ would compare b with c
// first; the operand is therefore written as (a || b). If both flags are set, asChar wins. The
// closing texts must mirror the opening ones.
void CppGen::writeRelationOperand(Unit* unit, SynTree* node, bool asChar, bool asString, CppText& out)
{
    const bool group = hasLogicalOperator(node);
    out << (asChar ? "uint8_t( " : asString ? "_ValArray<char>(" : "") << (group ? "(" : "");
    writeSimpleExpression(unit, node, out);
    out << (group ? ")" : "") << (asChar ? " )" : asString ? ")" : "");
}

// Integers add, subtract and negate through functions that wrap around; the calls open before
// the first term, outermost first. In constants the C++ compiler checks what overflows.
void CppGen::writeSimpleExpression(Unit* unit, SynTree* node, CppText& out)
{
    // The children are an optional sign, then terms with operators between them; first is the
    // index of the first term, 0 or 1.
    const Nodes c = childrenOf(node);
    int first = 0;
    const SynTree* sign = nullptr;
    if (!c.isEmpty() && (c[0]->type() == Tok_Plus || c[0]->type() == Tok_Minus))
    {
        sign = c[0];
        first = 1;
    }
    // the type matters only where an operator or a minus sign could wrap around
    const bool arithmetic = c.size() > first + 1 || (sign && sign->type() == Tok_Minus);
    // The cheap tests stand first, so the model is not asked for a type in constants or for a lone
    // unsigned term.
    const bool integral = arithmetic && !d_inConstant && isIntegral(unit, node);
    // Goes from the last operator to the first, since the last one is the outermost call. For a -
    // b + c it writes _Add( and then _Sub(, and the loop after the first term completes this to
    // _Add(_Sub(a, b), c).
    for (int i = c.size() - 2; i > first; i -= 2)
    {
        const int op = operatorOf(c[i]);
        if (integral && (op == Tok_Plus || op == Tok_Minus))
            out << (op == Tok_Plus ? "_Add(" : "_Sub(");
    }
    SynTree* firstTerm = c.value(first);
    // The sign belongs to the first term alone, so the call closes right after it: -a + b becomes
    // _Add(_Neg(a), b). A number keeps its sign, as in -5.
    const bool negate = sign && sign->type() == Tok_Minus && integral && !isNumberLiteral(firstTerm);
    if (negate)
        out << "_Neg(";
    else if (sign)
        out << sign->text();
    if (firstTerm)
        writeTerm(unit, firstTerm, out);
    if (negate)
        out << ")";
    // Must choose between call and infix by the same test as the opening loop, or the parentheses
    // no longer match. An operator without a term after it is dropped in both loops.
    for (int i = first + 1; i + 1 < c.size(); i += 2)
    {
        const int op = operatorOf(c[i]);
        if (integral && (op == Tok_Plus || op == Tok_Minus))
        {
            out << ", ";
            writeTerm(unit, c[i + 1], out);
            out << ")";
        }
        else
        {
            out << addOperatorText(op);
            writeTerm(unit, c[i + 1], out);
        }
    }
}

// Left-associative: the calls of DIV, MOD and of integer products open before the first factor,
// outermost first, and close after their right operand; a loop, so that no chain of factors is
// too long.
void CppGen::writeTerm(Unit* unit, SynTree* term, CppText& out)
{
    const Nodes factors = childrenOf(term);
    // A lone factor needs no operator and so no type; this saves asking the model for the type of
    // every simple operand.
    if (factors.size() == 1)
    {
        writeFactor(unit, factors.first(), out);
        return;
    }
    const bool integral = !d_inConstant && isIntegral(unit, term);
    // Null means an infix operator. DIV and MOD are calls even in constants, as no C++ operator
    // matches them: in Oberon -7 DIV 2 is -4, while -7 / 2 in C++ is -3. Only the product depends
    // on the type and on d_inConstant.
    auto call = [integral](int op) {
        return op == Tok_DIV ? "DIV(" : op == Tok_MOD ? "MOD(" : op == Tok_Star && integral ? "_Mul(" : nullptr;
    };
    const int last = factors.size() - 1;
    // For a * b DIV c with integers this writes DIV( and then _Mul(, and the factors that follow
    // complete it to DIV(_Mul(a, b),c).
    for (int i = last; i > 0; i -= 2)
        if (const char* f = call(operatorOf(factors[i - 1])))
            out << f;
    writeFactor(unit, factors.value(0), out);
    for (int i = 2; i <= last; i += 2)
    {
        const int op = operatorOf(factors[i - 1]);
        // Asks the same function as the opening loop, so that one parenthesis closes for each one
        // opened.
        if (call(op))
        {
            out << (op == Tok_Star ? ", " : ",");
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

void CppGen::writeFactor(Unit* unit, SynTree* node, CppText& out)
{
    // The first child decides the kind of factor. A missing child gives Tok_Invalid, which ends in
    // the default case and writes nothing.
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
        // The factor reached here no longer starts with "~", so this recursion happens once
        // however many there were.
        writeFactor(unit, f, out);
        break;
    }
    case Tok_TRUE:
        out << "true";
        break;
    case Tok_FALSE:
        out << "false";
        break;
    // A literal 0 is a null pointer constant in C++ and converts to any pointer type.
    case Tok_NIL:
        out << "0";
        break;
    case Tok_string:
    case Tok_hexchar:
    case Tok_hexstring:
        writeLiteral(first, out);
        break;
    case Rule_number:
        writeLiteral(CodeModel::flatten(first), out);
        break;
    case Rule_set:
        writeSet(unit, first, out);
        break;
    case Rule_variableOrFunctionCall:
        // No call is added: within an expression a procedure's name without arguments is the
        // procedure as a value, not its result.
        writeDesignator(unit, child(first, 0), false, out);
        break;
    default:
        break;
    }
}

// Chooses the C++ spelling by the kind of token. The leaf must not be null.
void CppGen::writeLiteral(SynTree* leaf, CppText& out)
{
    const QByteArray& text = leaf->text();
    switch (leaf->type())
    {
    case Tok_string:
        out << stringLiteral(text);
        break;
    case Tok_hexchar:
        out << hexCharLiteral(text);
        break;
    case Tok_hexstring:
        out << hexStringLiteral(text);
        break;
    case Tok_integer:
    case Tok_real:
        out << numberLiteral(text, leaf->type() == Tok_real);
        break;
    default:
        out << text;
        break;
    }
}

void CppGen::writeSet(Unit* unit, SynTree* node, CppText& out)
{
    // The set is a sum that starts from the empty set: {1, 3..5} becomes ( _Set() + (1) + _Set( 3,
    // 5) ), and {} is just ( _Set() ).
    out << "( _Set() ";
    for (SynTree* element : node->children())
    {
        if (element->type() != Rule_element || element->children().isEmpty())
            continue;
        out << "+ ";
        // One child is a single element, more are a range from the first child to the last.
        if (element->children().size() == 1)
            out << "(";
        else
        {
            out << "_Set( ";
            writeExpression(unit, element->children().first(), out);
            out << ", ";
        }
        writeExpression(unit, element->children().last(), out);
        out << ") ";
    }
    out << ")";
}

void CppGen::writeArguments(Unit* unit, SynTree* list, CppText& out)
{
    out << "(";
    // A null list has no children, so a call without arguments still gets its "()".
    const Nodes args = childrenOf(list);
    for (int a = 0; a < args.size(); a++)
    {
        out << (a > 0 ? ", " : "");
        writeExpression(unit, args[a], out);
    }
    out << ")";
}

// Built up as a text, since a guard through a pointer and a call through a procedure variable
// wrap what stands before them.
void CppGen::writeDesignator(Unit* unit, SynTree* node, bool addCall, CppText& out, bool target)
{
    // With addCall, a callable designator that has no arguments of its own gets an empty argument
    // list. With target, the designator is assigned to, which writeName has to know for case
    // variables.
    const Designator path = d_model->resolveDesignator(unit, node);
    // p^ alone is the record itself, to be copied or overwritten as a whole
    const bool wholeRecord = !path.isEmpty() && path.last().kind == DesigPart::PointerOp;
    CppText text;
    text.reserve(64); // enough for most, so that it is not grown piece by piece
    // True while the value in text is a pointer, so that the next selector is written with "->"
    // and not ".". Every part that changes the value has to set it anew.
    bool arrow = false;
    bool qualified = false; // after M:: in a constant
    for (int i = 0; i < path.size(); i++)
    {
        const DesigPart& part = path[i];
        const bool last = i == path.size() - 1;
        switch (part.kind)
        {
        case DesigPart::IdentOp:
            if (i == 0)
            {
                if (const Module* m = thing_cast<Module>(part.thing))
                {
                    // Written straight to out, since this is the first part and text is still
                    // empty.
                    if (isBuiltinModule(m))
                    {
                        writeSystemCall(unit, path, out);
                        return;
                    }
                    // an imported thing is named by its module's own class, never by the import alias
                    text << escape(m->name) << (d_inConstant ? "::" : "::_inst()");
                    // M.x becomes M::_inst()->x, or M::x in a constant. In the second case the
                    // name after "::" takes neither "." nor "->", which is what qualified records.
                    qualified = d_inConstant;
                    arrow = !d_inConstant;
                    break;
                }
                // If writeBuiltinCall returns false it has written nothing, and the name goes on
                // as an ordinary one with its arguments following as a CallOp.
                if (const Element* e = thing_cast<Element>(part.thing))
                    if (e->isPredefined() && writeBuiltinCall(unit, path, out))
                        return;
                writeName(unit, part, target, last, arrow, text);
            }
            else
            {
                if (!qualified)
                    text << (arrow ? "->" : ".");
                qualified = false;
                // A name the model could not resolve is kept as it stands in the source, escaped
                // for C++.
                text << (part.thing ? cppName(part.thing) : escape(part.node->text()));
                arrow = isPointer(valueType(part));
            }
            break;
        case DesigPart::PointerOp:
            // Writes nothing yet: p^.x is p->x, and a p^ at the end gets its "*" after the loop.
            arrow = true;
            break;
        case DesigPart::TypeGuardOp:
        {
            // f(T) with f a procedure guards nothing: a procedure made up for a missing module
            // is called with a type
            const QByteArray type = qualidentText(unit, part.node);
            if (i > 0 && isCallable(path[i - 1].thing))
                text << "(" << type << ")";
            else if (arrow)
            {
                // The guard has to enclose all that was written so far, so the buffer is emptied
                // and refilled: p(T).x becomes _Guard<T>(p)->x.
                const QByteArray guarded = text.bytes();
                text = CppText();
                text << "_Guard<" << type << ">(" << guarded << ")";
                arrow = true;
            }
            else
            {
                // A record is guarded in place and not through a pointer: r(T).x becomes
                // r._to<T>().x.
                text << "._to<" << type << ">()";
                arrow = false;
            }
            break;
        }
        case DesigPart::CallOp:
            if (i > 0 && isProcedureValue(path[i - 1]))
            {
                // A procedure variable f called with x becomes _Call(f)(x); a declared procedure
                // is called as f(x).
                const QByteArray called = text.bytes();
                text = CppText();
                text << "_Call(" << called << ")";
            }
            writeArguments(unit, part.node, text);
            // The part's type is that of the result, so a selector after a call that returns a
            // pointer gets "->".
            arrow = isPointer(valueType(part));
            break;
        case DesigPart::IndexOp:
            // Several indexes in one pair of brackets are split up: a[i, j] becomes a[i][j].
            for (SynTree* index : part.node ? part.node->children() : SynChildren())
            {
                text << "[";
                writeExpression(unit, index, text);
                text << "]";
            }
            arrow = isPointer(valueType(part));
            break;
        default:
            break;
        }
    }
    // A path that ends in a call already has its arguments and must not get a second pair of
    // parentheses.
    if (addCall && !path.isEmpty() && path.last().kind != DesigPart::CallOp && isCallable(path.last().thing))
    {
        if (isProcedureValue(path.last()))
        {
            const QByteArray called = text.bytes();
            text = CppText();
            text << "_Call(" << called << ")";
        }
        text << "()";
    }
    if (wholeRecord)
        out << "(*" << text.bytes() << ")";
    else
        out << text.bytes();
}

// A module's thing used in one of its procedures is reached through the instance; a case
// variable inside a branch of its type case is seen with the branch's type, except where it is
// assigned to.
void CppGen::writeName(Unit* unit, const DesigPart& part, bool target, bool last, bool& arrow, CppText& out)
{
    NamedThing* thing = part.thing;
    if (CodeModel::TypeAlias* alias = thing_cast<CodeModel::TypeAlias>(thing))
    {
        // A copy of the part that names the variable itself, so that the recursion writes the
        // plain variable, prefix included, for the cast to enclose.
        DesigPart declared = part;
        declared.thing = alias->var;
        // Holds for the variable as a whole. In an assignment to one of its fields the variable is
        // not the last part and still needs the cast to make the field visible.
        if (target && last)
        {
            writeName(unit, declared, target, last, arrow, out);
            return;
        }
        CppText base;
        writeName(unit, declared, target, last, arrow, base);
        CppText type;
        writeType(unit, alias->type, type);
        // Replaces what the recursion set, since what follows is applied to the branch's type.
        arrow = isPointer(alias->type);
        // A record is cast to a reference, so that a field assigned through it changes the
        // variable and not a copy.
        out << "static_cast<" << type.bytes() << (arrow ? ">(" : "&>(") << base.bytes() << ")";
        return;
    }
    if (thing && thing_cast<Module>(thing->scope) && thing_cast<Procedure>(homeUnit(unit)))
    {
        // A constant has no instance to go through, so the thing is named by the module's class.
        if (d_inConstant)
            out << escape(thing->scope->name) << "::";
        else
            out << "_this->";
    }
    arrow = isPointer(valueType(part));
    out << (thing ? cppName(thing) : escape(part.node->text()));
}

// Writes a lone identifier as an assignment target would be, so a case variable appears without a
// cast. A null identifier gives an empty text, an unknown one its own escaped name.
QByteArray CppGen::identText(Unit* unit, SynTree* ident)
{
    DesigPart part;
    part.kind = DesigPart::IdentOp;
    part.node = ident;
    part.thing = ident ? unit->findByName(ident->symbol()) : nullptr;
    if (part.node == nullptr)
        return QByteArray();
    bool arrow = false;
    CppText text;
    writeName(unit, part, true, true, arrow, text);
    return text.bytes();
}

// True means the whole call stands in out. Each way of returning false comes before the first
// write, which the caller relies on when it then writes the name as usual.
bool CppGen::writeBuiltinCall(Unit* unit, const Designator& path, CppText& out)
{
    const DesigPart& name = path.first();
    const auto procName = [&name] { return QString::fromLatin1(name.node->text()); }; // for messages only
    // The path must be the name and one argument list and nothing else. This is checked for all
    // predefined procedures, also for those left to the support header.
    if (path.size() != 2 || path[1].kind != DesigPart::CallOp)
    {
        d_errors->error(Errors::Semantics, name.node->token(), tr("invalid call of built-in procedure '%1'").arg(procName()));
        return false;
    }
    SynTree* list = path[1].node;
    const Nodes args = childrenOf(list);
    const SynTree* at = args.isEmpty() ? name.node : list;
    const int kind = static_cast<const Element*>(name.thing)->kind;
    const bool inline_ = kind == Element::ODD || kind == Element::ORD || kind == Element::CHR
                         || kind == Element::INC || kind == Element::DEC || kind == Element::NEW;
    // the others are functions of the support header, called by their Oberon names
    if (!inline_)
        return false;
    // INC and DEC take an optional second argument, the step; the others take exactly one.
    const int most = kind == Element::INC || kind == Element::DEC ? 2 : 1;
    if (args.isEmpty() || args.size() > most)
    {
        d_errors->error(Errors::Semantics, at->token(), kind == Element::NEW ? tr("invalid arguments of 'NEW()'")
                                                                     : tr("'%1()' with invalid arguments").arg(procName()));
        return false;
    }
    switch (kind)
    {
    case Element::ODD:
        // Compares with 0 and not with 1, because the remainder of a negative number is negative
        // in C++: -3 % 2 is -1.
        out << "( ( ";
        writeExpression(unit, args[0], out);
        out << " ) % 2 != 0 )";
        return true;
    case Element::ORD:
    {
        const Type* t = derefed(expressionType(unit, args[0]));
        // Sets are recognized by the identity of the global set type, and their ordinal is the
        // number their bits form.
        if (t == d_model->getGlobalScope()->setType)
        {
            out << "( ";
            writeExpression(unit, args[0], out);
            out << " ).to_ulong()";
        }
        else
        {
            // a CHAR's ordinal is 0..255, whatever the signedness of char
            const bool c = t && (t->kind == Type::CHAR || t->kind == Type::STRING);
            // STRING is included because a string of one character is written as a char literal:
            // ORD("a") becomes int( uint8_t( 'a' ) ).
            out << (c ? "int( uint8_t( " : "int( ");
            writeExpression(unit, args[0], out);
            out << (c ? " ) )" : " )");
        }
        return true;
    }
    case Element::CHR:
        out << "char( ";
        writeExpression(unit, args[0], out);
        out << " )";
        return true;
    case Element::INC:
    case Element::DEC:
        out << (kind == Element::INC ? "_Inc(" : "_Dec(");
        writeExpression(unit, args[0], out);
        if (args.size() == 2)
        {
            out << ", ";
            writeExpression(unit, args[1], out);
        }
        out << ")";
        return true;
    // NEW is the one kind left here, as the others either have a case above or returned before the
    // switch.
    default:
        if (writeNew(unit, args[0], out))
            return true;
        d_errors->error(Errors::Semantics, at->token(), tr("'NEW()' expects a POINTER to RECORD"));
        return false;
    }
}

// SYSTEM.SIZE(T) and SYSTEM.VAL(T, x) take a type, written as a template argument; the other
// procedures of SYSTEM are functions of the support header.
bool CppGen::writeSystemCall(Unit* unit, const Designator& path, CppText& out)
{
    if (path.size() < 2 || path[1].kind != DesigPart::IdentOp)
    {
        out << "SYSTEM";
        return false;
    }
    const QByteArray name = path[1].node->text();
    out << "SYSTEM::" << name;
    if (path.size() < 3 || path[2].kind != DesigPart::CallOp)
        return true;
    const Nodes args = childrenOf(path[2].node);
    int from = 0;
    // SYSTEM.VAL(T, x) becomes SYSTEM::VAL<T>(x) and SYSTEM.SIZE(T) becomes SYSTEM::SIZE<T>().
    if ((name == "SIZE" || name == "VAL") && !args.isEmpty())
    {
        SynTree* designator = CodeModel::flatten(args.first(), Rule_designator);
        const Designator d = typeOf(designator) == Rule_designator ? d_model->resolveDesignator(unit, designator)
                                                                  : Designator();
        // A type is named either T or M.T, hence one part, or two with a module in front. If the
        // first argument is anything else, from stays 0 and it is written as an ordinary argument.
        if (Type* t = d.size() == 1 || (d.size() == 2 && thing_cast<Module>(d.first().thing))
                          ? thing_cast<Type>(d.last().thing) : nullptr)
        {
            out << "<";
            writeType(unit, t, out);
            out << ">";
            from = 1;
        }
    }
    out << "(";
    for (int a = from; a < args.size(); a++)
    {
        out << (a > from ? ", " : "");
        writeExpression(unit, args[a], out);
    }
    out << ")";
    return true;
}

// A pointer of a missing module's type is taken to point to a record, as NEW requires.
bool CppGen::writeNew(Unit* unit, SynTree* arg, CppText& out)
{
    SynTree* designator = CodeModel::flatten(arg, Rule_designator);
    if (typeOf(designator) != Rule_designator)
        return false;
    const Designator path = d_model->resolveDesignator(unit, designator);
    Type* declared = path.isEmpty() ? nullptr : valueType(path.last());
    const Type* pointer = derefed(declared);
    Type* record = pointer && pointer->kind == Type::Pointer ? derefed(pointer->baseType) : nullptr;
    // The variable has a declared type that is not basic, but it leads to nothing known, so there
    // is no record to check or to name.
    const bool stub = declared && !declared->isBasic() && (pointer == nullptr || pointer->kind == Type::Unknown);
    if (!stub && (record == nullptr || record->kind != Type::Record))
        return false;
    CppText target;
    // Written as a target, since the result of a cast to a pointer type could not be assigned to.
    // It goes into a text of its own because it may be needed twice.
    writeDesignator(unit, designator, false, target, true);
    // For an anonymous record the result is p = new
    // std::remove_pointer_t<std::decay_t<decltype(p)>>(). The decay removes the reference that
    // decltype yields for an expression such as an array element.
    out << target.bytes() << " = new ";
    // an anonymous record is named by its pointer, also in another module
    if (stub || record->name.isEmpty())
        out << "std::remove_pointer_t<std::decay_t<decltype(" << target.bytes() << ")>>";
    else
        writeTypeName(unit, record, out);
    // The parentheses are not decoration: they value-initialize the record, so its plain fields
    // start at zero if its class has no constructor of its own.
    out << "()";
    return true;
}

// Type names in guards and tests are those of their declarations, hoisted ones included.
QByteArray CppGen::qualidentText(Unit* unit, SynTree* node)
{
    // Anything but a qualified identifier or a bare identifier token, null included, gives an
    // empty text.
    if (typeOf(node) != Rule_qualident && typeOf(node) != Tok_ident)
        return QByteArray();
    if (typeOf(node) == Rule_qualident && node->children().isEmpty())
        return QByteArray();
    // A bare token is not looked up but written by its own name in the branch below.
    const CodeModel::Quali q = typeOf(node) == Tok_ident ? CodeModel::Quali() : d_model->resolveQualident(unit, node);
    if (q.thing == nullptr)
    {
        // An unresolved name is taken over from the source, with M.T written as M::T.
        const QList<SynTree*> parts = typeOf(node) == Tok_ident ? QList<SynTree*>{ node } : node->children().toList();
        QByteArray res = escape(parts.first()->text());
        if (parts.size() > 1)
            res += "::" + escape(parts[1]->text());
        return res;
    }
    // The module prefix appears only where the model names a module for the identifier.
    return (q.module ? escape(q.module->name) + "::" : QByteArray()) + cppName(q.thing);
}

}
