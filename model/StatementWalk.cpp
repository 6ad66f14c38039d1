#include "model/CodeModel.h"
#include "lexer/Errors.h"
#include "syntax/SynTree.h"
#include <QSet>
#include <QtDebug>

namespace Ob
{

typedef CodeModel::NamedThing NamedThing;
typedef CodeModel::Element Element;
typedef CodeModel::Type Type;
typedef CodeModel::DesigPart DesigPart;

namespace
{
    int operatorOf(const SynTree* node, int rule)
    {
        const SynTree* op = CodeModel::findFirstChild(node, rule);
        return op && !op->children().isEmpty() ? int(op->children().first()->type()) : int(Tok_Invalid);
    }
}

void CodeModel::processBodies(Unit* unit)
{
    for (Element* e : unit->elems)
        walk(unit, e->expr, nullptr);
    for (Type* t : unit->types)
        if (t->kind == Type::Array)
            walk(unit, t->expr, d_globals.intType);
    // The statements are listed as they are walked: their nodes are read once, in order, and
    // not once more by a pass over the declarations.
    const bool procedure = thing_cast<Procedure>(unit) != nullptr;
    SynTree* node = procedure ? findFirstChild(unit->decl, Rule_ProcedureBody) : unit->decl;
    if (SynTree* stats = findFirstChild(node, Rule_StatementSequence))
        for (SynTree* s : stats->children())
            if (!s->children().isEmpty())
            {
                unit->body.append(s->children().first());
                walk(unit, unit->body.last(), nullptr);
            }
    SynTree* ret = procedure ? findFirstChild(node, Rule_ReturnStatement) : nullptr;
    if (ret)
    {
        unit->body.append(ret);
        walk(unit, ret, nullptr);
    }
    for (Procedure* p : unit->procs)
        processBodies(p);
}

// A leaf has nothing to walk: most children are passed over without a call.
void CodeModel::walkChildren(Unit* scope, SynTree* node, Type* expectedType, int from)
{
    for (SynTree* c : node->children())
        if (from-- <= 0 && !c->isLeaf())
            walk(scope, c, expectedType);
}

void CodeModel::walk(Unit* scope, SynTree* node, Type* expectedType)
{
    if (node == nullptr)
        return;
    // The subtree's nodes lie in preorder. Most rule nodes have nothing of their own to look
    // at: the walk goes on to the next node, their first child, and so through all of their
    // descendants; a node that is looked at takes care of its subtree, which is then skipped.
    SynTree* const end = node + node->span();
    while (node < end)
    {
        if (node->isLeaf())
        {
            node++;
            continue;
        }
        switch (node->type())
        {
        case Rule_CaseStatement:
            handleTypeCase(scope, node);
            break;
        case Rule_IfStatement:
        case Rule_ElsifStatement:
        case Rule_WhileStatement:
            walk(scope, node->children().value(1), d_globals.boolType);
            walkChildren(scope, node, nullptr, 3);
            break;
        case Rule_RepeatStatement:
            walk(scope, node->children().value(3), d_globals.boolType);
            walk(scope, node->children().value(1), nullptr);
            break;
        case Rule_ForStatement:
        {
            resolveIdent(scope, node->children().value(1));
            walk(scope, node->children().value(3), d_globals.intType);
            walk(scope, node->children().value(5), d_globals.intType);
            SynTree* step = findFirstChild(node, Rule_expression, 6);
            walk(scope, step, d_globals.intType);
            walkChildren(scope, node, nullptr, step ? 8 : 6);
            break;
        }
        case Rule_assignmentOrProcedureCall:
            walkStatement(scope, node);
            break;
        case Rule_designator:
            // most designators are a name alone, a qualident of one identifier: it is resolved
            // as the designator would be, without its parts
            if (node->span() == 3 && node[2].type() == Tok_ident)
            {
                resolveIdent(scope, node + 2);
                break;
            }
            walkChildren(scope, node, nullptr, 1);
            resolveDesignator(scope, node, true, d_synthesize, expectedType);
            break;
        case Rule_expression:
        {
            if (node->children().size() == 1)
            {
                node++;
                continue;
            }
            walk(scope, node->children().first(), nullptr);
            const int relation = flatten(node->children().value(1))->type();
            SynTree* right = node->children().last();
            SynTree* typeName = relation == Tok_IS ? flatten(right, Rule_qualident) : nullptr;
            // x IS M.T names a type, also of a missing module
            if (typeName && typeName->type() == Rule_qualident)
                resolveQualident(scope, typeName, true, d_synthesize);
            else
                walk(scope, right, relation == Tok_IN ? d_globals.setType : nullptr);
            break;
        }
        case Rule_qualident:
            resolveQualident(scope, node, true, false);
            break;
        default:
            node++;
            continue;
        }
        node += node->span();
    }
}

// Tells an assignment from a procedure call by rewriting the node's rule id.
void CodeModel::walkStatement(Unit* scope, SynTree* node)
{
    SynTree* designator = node->children().first();
    walkChildren(scope, designator, nullptr, 1);
    const Designator parts = resolveDesignator(scope, designator, true, d_synthesize, nullptr);
    if (node->children().size() < 2)
    {
        node->setType(Rule_ProcedureCall);
        // Out.Ln with Out not loaded: a call without parentheses still shows a procedure
        if (d_synthesize && !parts.isEmpty() && parts.last().kind == DesigPart::IdentOp
            && isStubMember(parts.last().thing))
            makeStubProc(scope, static_cast<Element*>(parts.last().thing), nullptr, nullptr);
    }
    else
    {
        node->setType(Rule_assignment);
        handleAssignment(scope, parts, node->children().value(2));
    }
}

void CodeModel::handleAssignment(Unit* scope, const Designator& parts, SynTree* rhs)
{
    NamedThing* target = parts.isEmpty() ? nullptr : parts.last().thing;
    if (target == nullptr)
    {
        const Token at = parts.isEmpty() || !parts.first().node ? rhs->token() : parts.first().node->token();
        d_errs->error(Errors::Semantics, at, tr("cannot assign to '%1'").arg(renderDesignator(parts)));
        walk(scope, rhs, nullptr);
        return;
    }
    walk(scope, rhs, target->getType());
    if (target->decl)
        return;
    // A stub takes the type of what is assigned to it; predeclared things stay what they are.
    const DesigPart& last = parts.last();
    if (last.kind == DesigPart::IdentOp && isStubMember(target))
    {
        Element* e = static_cast<Element*>(target);
        redeclare(e, Element::Variable);
        if (e->type)
            return;
        e->type = typeOfExpression(scope, rhs);
        if (e->type == nullptr || (e->type->kind == Type::TypeRef && e->type->deref() == nullptr))
            qWarning() << "unknown type of expression in" << rhs->sourcePath() << rhs->line() << ":"
                       << rhs->column();
    }
    else if (last.kind == DesigPart::IndexOp && parts.size() > 1 && isStubMember(parts[parts.size() - 2].thing))
    {
        Element* e = static_cast<Element*>(parts[parts.size() - 2].thing);
        redeclare(e, Element::Variable);
        if (e->type == nullptr)
            e->type = typeOfExpression(scope, rhs);
    }
}

void CodeModel::handleTypeCase(Unit* scope, SynTree* node)
{
    SynTree* caseExpr = node->children().value(1);
    SynTree* ident = flatten(caseExpr);
    bool reported;
    NamedThing* var = ident && ident->type() == Tok_ident ? findVisible(scope, ident, false, reported) : nullptr;
    // nested type cases on one variable all narrow the declared variable itself
    if (TypeAlias* alias = thing_cast<TypeAlias>(var))
        var = alias->var;
    struct Branch { Type* type; SynTree* labels; SynTree* statements; };
    QList<Branch> branches;
    bool typeCase = var != nullptr;
    // the labels of a case over a record or pointer are types, also those of a missing module
    const bool makeTypes = var && d_synthesize && takesGuard(derefed(var->getType()));
    int index = 0;
    for (SynTree* c : node->children())
    {
        if (!typeCase)
            break;
        if (index++ < 3 || c->type() != Rule_Case || c->children().isEmpty())
            continue;
        SynTree* q = flatten(c->children().first(), Rule_qualident);
        Type* t = q->type() == Rule_qualident ? thing_cast<Type>(resolveQualident(scope, q, false, makeTypes).thing)
                                                  : nullptr;
        if (t == nullptr)
            typeCase = false;
        else
            branches.append({ t, c->children().first(), c->children().last() });
    }
    if (!typeCase)
    {
        walkChildren(scope, node, nullptr);
        return;
    }
    for (const Branch& b : branches)
    {
        walk(scope, b.labels, nullptr);
        Unit branchScope;
        branchScope.outer = scope;
        TypeAlias alias;
        alias.name = ident->text();
        alias.var = var;
        alias.type = b.type;
        alias.scope = &branchScope;
        branchScope.names.insert(alias.name, &alias);
        walk(&branchScope, b.statements, nullptr);
    }
    walk(scope, caseExpr, nullptr);
}

bool CodeModel::isStubMember(const NamedThing* thing)
{
    const Element* e = thing_cast<Element>(thing);
    return e && e->isStub();
}

// Constants are typed in the scope that declares them; one that refers to itself has no type.
Type* CodeModel::typeOfConstant(Element* constant)
{
    if (constant->d_typed)
        return constant->d_constType;
    if (d_constsInProgress.contains(constant))
        return nullptr;
    d_constsInProgress.insert(constant);
    Type* t = typeOfExpression(thing_cast<Unit>(constant->scope), constant->expr);
    d_constsInProgress.remove(constant);
    return t;
}

// Once the analysis is over each constant's type is kept, reckoned in declaration order so that
// a constant naming the one before it finds that type at once: a chain of constants is typed in
// time linear in its length.
void CodeModel::typeConstants()
{
    for (Element* e : d_constants)
    {
        e->d_constType = typeOfExpression(thing_cast<Unit>(e->scope), e->expr);
        e->d_typed = true;
    }
    std::vector<Element*>().swap(d_constants);
}

Type* CodeModel::typeOfExpression(Unit* scope, SynTree* node)
{
    if (node == nullptr || scope == nullptr)
        return nullptr;
    switch (node->type())
    {
    case Tok_TRUE:
    case Tok_FALSE:
        return d_globals.boolType;
    case Tok_NIL:
        return d_globals.nilType;
    case Tok_integer:
        return d_globals.intType;
    case Tok_real:
        return d_globals.realType;
    case Tok_string:
        return d_globals.stringType;
    case Rule_designator:
    {
        const Designator parts = resolveDesignator(scope, node);
        NamedThing* t = parts.isEmpty() ? nullptr : parts.last().thing;
        if (Element* e = thing_cast<Element>(t))
        {
            if (e->kind == Element::Constant)
                return typeOfConstant(e);
            return e->kind == Element::Variable ? e->type : nullptr;
        }
        return thing_cast<Type>(t);
    }
    case Rule_set:
        return d_globals.setType;
    default:
        break;
    }
    if (node->children().size() == 1)
        return typeOfExpression(scope, node->children().first());
    switch (node->type())
    {
    case Rule_SimpleExpression:
        if (operatorOf(node, Rule_AddOperator) == Tok_OR)
            return d_globals.boolType;
        return typeOfExpression(scope, findFirstChild(node, Rule_term));
    case Rule_expression:
        return d_globals.boolType;
    case Rule_factor:
    {
        const int first = node->children().isEmpty() ? int(Tok_Invalid) : int(node->children().first()->type());
        if (first == Tok_Lpar)
            return typeOfExpression(scope, node->children().value(1));
        return first == Tok_Tilde ? d_globals.boolType : nullptr;
    }
    case Rule_term:
        if (operatorOf(node, Rule_MulOperator) == Tok_Amp)
            return d_globals.boolType;
        return typeOfExpression(scope, findFirstChild(node, Rule_factor));
    default:
        return nullptr;
    }
}

Type* CodeModel::typeOfBuiltinCall(Unit* scope, int kind, SynTree* args)
{
    switch (kind)
    {
    case Element::ABS: return typeOfExpression(scope, args);
    case Element::ODD: return d_globals.boolType;
    case Element::LEN: case Element::LSL: case Element::ASR: case Element::ROR: case Element::FLOOR:
    case Element::ORD: return d_globals.intType;
    case Element::FLT: return d_globals.realType;
    case Element::CHR: return d_globals.charType;
    default: return nullptr;
    }
}

}
