/*
 * Resolves identifiers, qualified names and designators to the things they denote, and declares
 * members of stub modules as their uses show them. resolveDesignator cuts a designator into parts,
 * finds the first with findVisible and hands each result to applySelector for the next part.
 * applySelector passes elements and types on to selectOnElement and selectOnType, which call it
 * again with the type behind a variable, reference or pointer. Null can be a valid result, so
 * failure is read from the status, not from the pointer. With report set errors are issued and
 * uses recorded; with synthesize set an absent stub member is made and entered.
 */
#include "model/CodeModel.h"
#include "lexer/Errors.h"
#include "syntax/SynTree.h"
#include <QSet>
#include <QtDebug>
#include <functional>

namespace Ob
{

typedef CodeModel::NamedThing NamedThing;
typedef CodeModel::Element Element;
typedef CodeModel::Type Type;
typedef CodeModel::DesigPart DesigPart;

namespace
{
    QString text(const SynTree* ident)
    {
        return ident ? QString::fromLatin1(ident->text()) : QString();
    }

    int indexCount(const DesigPart& part)
    {
        // At least 1, also for a part without a node, so the loop over the dimensions in
        // selectOnType has a sound starting count.
        return part.node ? qMax(part.node->children().size(), 1) : 1;
    }

    // The result of a guard is the type it names, which resolveDesignator has put into the part.
    // The thing the guard is applied to is not compared with it here.
    NamedThing* guarded(const DesigPart& guard, CodeModel::Status& status)
    {
        if (guard.thing == nullptr)
            status = CodeModel::Unresolved;
        return guard.thing;
    }

    // The made-up type that a record extends, directly or through its bases, if any.
    Type* stubBase(const Type* record)
    {
        // Records can extend each other in a circle, and the set ends the walk then. Each base is
        // examined before stepping to it, because baseRecord gives null for a stub whose kind is
        // still unknown and the walk would miss it.
        QSet<const Type*> seen;
        for (const Type* r = record; r && !seen.contains(r); r = r->baseRecord())
        {
            seen.insert(r);
            Type* b = derefed(r->baseType);
            if (b && b->kind == Type::Pointer)
                b = derefed(b->baseType);
            if (b && b->isStub())
                return b;
        }
        return nullptr;
    }
}

// Only pointers and records take a type guard; what is not known may be either.
bool CodeModel::takesGuard(const Type* t)
{
    return t == nullptr || t->kind == Type::Pointer || t->kind == Type::Record || t->isStub();
}

namespace
{
    // What a selector does. Inline where designators are resolved: a part returned through
    // memory and read back at once stalls on store forwarding.
    inline DesigPart partOf(SynTree* node)
    {
        DesigPart p;
        p.node = node;
        if (node == nullptr)
            return p;
        if (node->type() == Tok_ident)
        {
            p.kind = DesigPart::IdentOp;
            return p;
        }
        if (node->type() != Rule_selector)
            return p;
        const SynChildren c = node->children();
        SynTree* first = c.first();
        if (c.size() == 1 && (first->type() == Tok_ident || first->type() == Tok_Hat))
        {
            p.kind = first->type() == Tok_ident ? DesigPart::IdentOp : DesigPart::PointerOp;
            p.node = first;
        }
        else if (c.size() == 2)
        {
            // Two children are taken as a call without arguments, f(); the null node tells later
            // code that there is no list.
            p.kind = DesigPart::CallOp;
            p.node = nullptr;
        }
        else if (c.size() == 3 && first->type() == Tok_Lbrack)
        {
            p.kind = DesigPart::IndexOp;
            p.node = c[1];
        }
        else if (c.size() == 3 && first->type() == Tok_Lpar)
        {
            // x(y) with a plain or qualified name inside is taken as a type guard until y proves no type
            SynTree* inner = CodeModel::flatten(c[1], Rule_qualident);
            p.kind = inner->type() == Rule_qualident ? DesigPart::TypeGuardOp : DesigPart::CallOp;
            // The node is the whole list, not the name inside: if the guard turns out to be a
            // call, its arguments are needed.
            p.node = c[1];
        }
        return p;
    }
}

CodeModel::DesigPart CodeModel::selectorPart(SynTree* node)
{
    return partOf(node);
}

// Arguments and indices are not spelled out: a.x[i] becomes a.x[,]. leadingDot is for parts cut
// from the middle of a designator, so that a lone field is shown as .x in a message.
QString CodeModel::renderDesignator(const Designator& parts, bool leadingDot)
{
    QString s;
    for (int i = 0; i < parts.size(); i++)
    {
        const DesigPart& p = parts[i];
        switch (p.kind)
        {
        case DesigPart::IdentOp:
            if (i > 0 || leadingDot)
                s += '.';
            s += text(p.node);
            break;
        case DesigPart::PointerOp:
            s += text(p.node);
            break;
        case DesigPart::TypeGuardOp:
            s += "(T)";
            break;
        case DesigPart::CallOp:
            s += p.node == nullptr || p.node->children().isEmpty() ? "()" : "(,)";
            break;
        case DesigPart::IndexOp:
            s += "[,]";
            break;
        default:
            s += '?';
            break;
        }
    }
    return s;
}

namespace
{
    // A use sees a declaration when it stands after the leaf that makes the declaration seen.
    // Such a leaf is of the module of the use, whose leaves lie in the file's node array in
    // source order: their addresses tell which comes first, without reading the leaf.
    bool seenAt(const NamedThing* thing, const SynTree* use)
    {
        // Without such a leaf the thing is seen everywhere. The comparison is strict: a use at
        // that very leaf does not see the declaration yet.
        const SynTree* after = thing->visibleAfter;
        return after == nullptr || std::less<const SynTree*>()(after, use);
    }
}

// What a name means where it stands: the declaration of the innermost scope that is seen there.
// A module is seen in another module only under its import aliases, and by its own name inside
// itself: finding one through the global scope alone means it was not imported there.
NamedThing* CodeModel::findVisible(Scope* scope, SynTree* ident, bool report, bool& reported, bool pointerBase)
{
    reported = false;
    const Symbol name = ident->symbol();
    NamedThing* found = nullptr;
    Scope* in = nullptr;
    for (Scope* s = scope; s && !found; s = s->outer)
    {
        // A declaration that is not seen yet does not end the search: if a procedure uses x before
        // declaring its own, an x of an outer scope is found.
        NamedThing* declared = s->names.value(name);
        if (declared && seenAt(declared, ident))
        {
            found = declared;
            in = s;
        }
    }
    const bool notImported = in == &d_globals && thing_cast<Module>(found) && found != scope->getModule();
    // POINTER TO T may precede T. If nothing is visible, or only a module that was not imported, a
    // type of this very scope is taken although it is declared further down. This has to come
    // before the import error, which would otherwise be given for a valid forward reference.
    if (pointerBase && (found == nullptr || notImported))
        if (Type* later = thing_cast<Type>(scope->names.value(name)))
            return later;
    if (notImported)
    {
        if (report)
            d_errs->error(Errors::Semantics, ident->token(), tr("module '%1' not imported").arg(text(ident)));
        // Set even when report is off. It tells the caller that the cause is known, so that no
        // "not found" message follows for the same identifier.
        reported = true;
        return nullptr;
    }
    return found;
}

// A bare identifier: the control variable of FOR, or a designator that is a name alone.
void CodeModel::resolveIdent(Unit* scope, SynTree* ident)
{
    if (ident == nullptr || ident->type() != Tok_ident)
        return;
    bool reported;
    NamedThing* thing = findVisible(scope, ident, true, reported);
    if (thing == nullptr && !reported)
        d_errs->error(Errors::Semantics, ident->token(), tr("ident '%1' not found").arg(text(ident)));
    // The thing is null here when the lookup failed, so addUse has to cope with that.
    addUse(ident, thing);
}

// M.x names what M declares or, like INTEGER, what every module sees; never another module.
NamedThing* CodeModel::findMember(Module* module, Symbol name)
{
    // The search runs outwards from the module, which is how M.INTEGER is found. It can also hit
    // another module in an outer scope; that one is refused unless the module's own names contain
    // it.
    NamedThing* found = module->findByName(name);
    Module* m = thing_cast<Module>(found);
    if (m && m != module && !module->names.contains(name))
        return nullptr;
    return found;
}

// The parts are returned even when resolution stops early. From the failing selector on their
// things stay null, except in type guards, whose type is entered before the walk begins.
CodeModel::Designator CodeModel::resolveDesignator(Unit* scope, SynTree* designator, bool report, bool synthesize,
                                                   Type* expectedType)
{
    Designator parts;
    if (designator == nullptr || designator->children().isEmpty())
        return parts;
    // The leading M.x gives two identifier parts, just as v.x with a field would, so the walk
    // below needs no special case for qualified names.
    for (SynTree* id : designator->children().first()->children())
        parts.append(partOf(id));
    const int qualidentParts = parts.size();
    bool qualident = true;
    for (SynTree* selector : designator->children())
    {
        if (qualident)
        {
            qualident = false;
            continue;
        }
        DesigPart part = partOf(selector);
        if (part.kind == DesigPart::TypeGuardOp)
        {
            // In x(y), if y names a type, the part carries that type and its node shrinks to the
            // name. Otherwise it becomes a call and keeps the argument list as its node.
            SynTree* q = flatten(part.node, Rule_qualident);
            if (Type* t = thing_cast<Type>(resolveQualident(scope, q).thing))
            {
                part.thing = t;
                part.node = q;
            }
            else
                part.kind = DesigPart::CallOp;
        }
        parts.append(part);
    }
    if (parts.isEmpty() || parts[0].kind != DesigPart::IdentOp)
        return parts;

    bool reported;
    parts[0].thing = findVisible(scope, parts[0].node, report, reported);
    if (parts[0].thing == nullptr)
    {
        if (report && !reported)
            d_errs->error(Errors::Semantics, parts[0].node->token(),
                          tr("ident '%1' not found").arg(renderDesignator(parts.mid(0, 1))));
        return parts;
    }
    if (report)
        addUse(parts[0].node, parts[0].thing);

    for (int i = 1; i < parts.size(); i++)
    {
        const DesigPart& before = parts[i - 1];
        // Errors are placed at the part before the failing one. An empty call has no node, so the
        // whole designator stands in.
        const SynTree* at = before.node ? before.node : designator;
        // A module in first place is the ordinary M.x. One reached by a later part, as N in M.N.x,
        // cannot be selected from.
        if (i > 1 && thing_cast<Module>(before.thing))
        {
            if (report)
                d_errs->error(Errors::Semantics, at->token(),
                              tr("modules cannot be idirectly designated '%1'").arg(renderDesignator(parts.mid(0, i))));
            return parts;
        }
        // S.f(T) with T a type is a call: nothing is known of a stub member that could be guarded
        if (parts[i].kind == DesigPart::TypeGuardOp && isStubMember(before.thing))
        {
            // The part is built anew because its node was narrowed to the type name above, and a
            // call needs the argument list. Child 0 holds all of the leading name: in S.f(T) that
            // is two parts, so part 2 is child 2 - 2 + 1 = 1.
            parts[i] = selectorPart(designator->child(i - qualidentParts + 1));
            parts[i].kind = DesigPart::CallOp;
        }
        Status status;
        // What the context expects is the type of the whole designator, so only the last selector
        // is told; a stub made for an earlier one must not take that type.
        NamedThing* thing = applySelector(scope, before.thing, parts[i], synthesize,
                                          i == parts.size() - 1 ? expectedType : nullptr, status);
        switch (status)
        {
        case NotFound:
            if (report)
                d_errs->error(Errors::Semantics, at->token(), tr("ident '%1' not found").arg(renderDesignator(parts.mid(0, i + 1))));
            return parts;
        case InvalidOperation:
            if (report)
                d_errs->error(Errors::Semantics, at->token(), tr("invalid operation '%1' on designator '%2'")
                              .arg(renderDesignator(parts.mid(i, 1), true), renderDesignator(parts.mid(0, i))));
            return parts;
        // No message here: the type of something earlier is unknown, which does not prove this
        // selector wrong.
        case Unresolved:
            return parts;
        case Ok:
            // The thing may be null although the status is Ok, for instance after calling a
            // procedure without a return type.
            parts[i].thing = thing;
            if (report && parts[i].kind == DesigPart::IdentOp)
                addUse(parts[i].node, thing);
            break;
        }
    }
    return parts;
}

NamedThing* CodeModel::applySelector(Unit* scope, NamedThing* thing, const DesigPart& part, bool synthesize,
                                     Type* expectedType, Status& status)
{
    status = Ok;
    if (Module* m = thing_cast<Module>(thing))
    {
        if (part.kind != DesigPart::IdentOp)
        {
            status = InvalidOperation;
            return nullptr;
        }
        if (NamedThing* found = findMember(m, part.node->symbol()))
            return found;
        if (m->isStub() && synthesize)
            return makeStubMember(m, part.node->text());
        status = NotFound;
        return nullptr;
    }
    if (TypeAlias* alias = thing_cast<TypeAlias>(thing))
    {
        Element* var = thing_cast<Element>(alias->var);
        if (var == nullptr)
            return nullptr;
        // For this one selection the variable bears the type of the alias. The declared type must
        // be put back whatever the outcome, since other uses share the element, so nothing may
        // return between the two assignments.
        Type* declared = var->type;
        var->type = alias->type;
        NamedThing* res = applySelector(scope, var, part, synthesize, expectedType, status);
        var->type = declared;
        return res;
    }
    if (Element* e = thing_cast<Element>(thing))
        return selectOnElement(scope, e, part, synthesize, expectedType, status);
    if (Type* t = thing_cast<Type>(thing))
        return selectOnType(scope, t, part, synthesize, expectedType, status);
    if (Procedure* p = thing_cast<Procedure>(thing))
    {
        if (part.kind == DesigPart::CallOp)
            return p->returnType;
        status = InvalidOperation;
        return nullptr;
    }
    status = NotFound;
    return nullptr;
}

NamedThing* CodeModel::selectOnElement(Unit* scope, Element* e, const DesigPart& part, bool synthesize,
                                       Type* expectedType, Status& status)
{
    // Elements with a declaration, and the predefined ones, are judged by their kind. All others
    // fall through to the stub handling below.
    if (e->decl || e->isPredefined())
    {
        if (e->kind == Element::Constant)
            status = InvalidOperation;
        else if (e->kind == Element::Variable)
        {
            // Asked before the check for a missing type: takesGuard accepts an unknown type, so
            // v(T) gives T even when the type of v could not be resolved.
            if (part.kind == DesigPart::TypeGuardOp)
            {
                if (takesGuard(derefed(e->type)))
                    return guarded(part, status);
                status = InvalidOperation;
                return nullptr;
            }
            if (e->type == nullptr)
            {
                status = Unresolved;
                return nullptr;
            }
            return applySelector(scope, derefed(e->type), part, synthesize, expectedType, status);
        }
        else if (e->isPredefined())
        {
            // A builtin has no fixed result type here; it is worked out from the arguments of the
            // call.
            if (part.kind == DesigPart::CallOp)
                return typeOfBuiltinCall(scope, e->kind, part.node);
            status = InvalidOperation;
        }
        return nullptr;
    }
    // a member made up for a missing module: its uses show what it is
    switch (part.kind)
    {
    case DesigPart::CallOp:
        if (synthesize)
            makeStubProc(scope, e, part.node, expectedType);
        return nullptr;
    case DesigPart::IdentOp:
        // Selecting a field shows the stub to be a record variable, so it gets a record type that
        // the field can then be added to. Without synthesize the type may still be null, and the
        // status says so.
        if (synthesize)
            makeStubVariable(e);
        if (e->type == nullptr)
        {
            status = Unresolved;
            return nullptr;
        }
        return applySelector(scope, derefed(e->type), part, synthesize, expectedType, status);
    case DesigPart::IndexOp:
        // nothing is known of the array but what its elements are assigned: the stub stands for them
        if (synthesize)
            redeclare(e, Element::Variable);
        return e;
    default:
        status = InvalidOperation;
        return nullptr;
    }
}

NamedThing* CodeModel::selectOnType(Unit* scope, Type* t, const DesigPart& part, bool synthesize,
                                    Type* expectedType, Status& status)
{
    if (t->isStub())
    {
        // A stub type takes a guard or a field name and nothing else. The field is looked up
        // first, so a later use of the same name gets the field an earlier one made.
        if (part.kind == DesigPart::TypeGuardOp)
            return guarded(part, status);
        if (part.kind != DesigPart::IdentOp)
        {
            status = InvalidOperation;
            return nullptr;
        }
        if (NamedThing* f = findField(t, part.node->symbol()))
            return f;
        if (synthesize)
            return makeStubField(t, part.node->symbol(), expectedType);
        status = NotFound;
        return nullptr;
    }
    switch (t->kind)
    {
    case Type::TypeRef:
        return applySelector(scope, t->deref(), part, synthesize, expectedType, status);
    case Type::Array:
        if (part.kind != DesigPart::IndexOp)
        {
            status = Unresolved;
            return nullptr;
        }
        // a[i, j] takes one dimension per index
        for (int n = indexCount(part); n > 1; n--)
        {
            // For an ARRAY 3 OF ARRAY 4 OF CHAR, a[i, j] steps once to the inner array, and CHAR
            // is returned below. With a third index the second step meets CHAR, which is no array,
            // and the operation is invalid.
            Type* element = derefed(t->baseType);
            if (element == nullptr)
            {
                status = Unresolved;
                return nullptr;
            }
            if (element->kind != Type::Array)
            {
                status = InvalidOperation;
                return nullptr;
            }
            t = element;
        }
        if (t->baseType == nullptr)
            status = Unresolved;
        return t->baseType;
    case Type::Record:
        if (part.kind == DesigPart::TypeGuardOp)
            return guarded(part, status);
        if (part.kind != DesigPart::IdentOp)
            break;
        // findField covers the known bases too, so a stub base gets a new field only when none of
        // them has the name.
        if (NamedThing* f = findField(t, part.node->symbol()))
            return f;
        // a field that no known base has may be one of the base that a missing module declares
        if (Type* stub = synthesize ? stubBase(t) : nullptr)
            return makeStubField(stub, part.node->symbol(), expectedType);
        status = NotFound;
        return nullptr;
    case Type::Pointer:
        if (part.kind == DesigPart::PointerOp)
            return t->baseType;
        if (part.kind == DesigPart::TypeGuardOp)
            return guarded(part, status);
        if (part.kind == DesigPart::IdentOp)
        {
            // p.x is short for p^.x: the selector is applied to the record pointed to. A pointer
            // to anything but a record or a stub ends as an invalid operation.
            Type* record = derefed(t->baseType);
            if (record && (record->kind == Type::Record || record->isStub()))
                return applySelector(scope, record, part, synthesize, expectedType, status);
        }
        break;
    case Type::ProcRef:
        if (part.kind == DesigPart::CallOp)
            return t->baseType;
        break;
    default:
        // A kind that is neither handled above nor basic gives null with the status still Ok; a
        // basic type such as INTEGER has nothing to select.
        if (!t->isBasic())
            return nullptr;
        break;
    }
    status = InvalidOperation;
    return nullptr;
}

Element* CodeModel::makeStubMember(Module* module, const QByteArray& name)
{
    qDebug() << "synthesizing member" << name << "in module" << module->name;
    Element* e = new Element();
    // The kind stays open until a selector on the member shows whether it is a variable or a
    // procedure.
    e->kind = Element::Unknown;
    e->name = name;
    e->isPublic = true;
    e->scope = module;
    // The list makes the module the owner, which deletes the element in the end; the entry in
    // names makes the next use find this element instead of creating another.
    module->elems.append(e);
    module->names.insert(name, e);
    return e;
}

void CodeModel::redeclare(Element* e, int kind)
{
    // The first finding replaces Unknown silently. A later one that contradicts it wins too, but
    // with a warning: a member first indexed and then called ends as StubProc.
    if (e->kind != Element::Unknown && e->kind != kind)
        qWarning() << "stubed member" << e->name << "of module" << (e->scope ? e->scope->name : QByteArray())
                   << "first seen as" << Element::kindLabel(e->kind) << "redeclaring to" << Element::kindLabel(kind);
    e->kind = kind;
}

void CodeModel::makeStubProc(Unit* scope, Element* e, SynTree* args, Type* expectedType)
{
    redeclare(e, Element::StubProc);
    // The result type is taken from the first call whose context expects one; later calls do not
    // change it.
    if (e->type == nullptr)
        e->type = expectedType;
    // The parameters come from the first call that has arguments. A call without any leaves them
    // open for a later one.
    if (args == nullptr || args->children().isEmpty() || !e->params.isEmpty())
        return;
    QList<Element*> params;
    for (SynTree* arg : args->children())
    {
        Element* p = new Element();
        p->kind = Element::Variable;
        // Parameters are named by position, _0, _1 and so on, and typed by the argument
        // expressions of this call.
        p->name = "_" + QByteArray::number(params.size());
        p->isPublic = true;
        p->expr = arg;
        p->type = typeOfExpression(scope, p->expr);
        params.append(p);
    }
    e->params = params;
    e->expr = args;
}

void CodeModel::makeStubVariable(Element* e)
{
    redeclare(e, Element::Variable);
    Unit* module = thing_cast<Unit>(e->scope);
    // A type set earlier is kept, along with the fields it has gained. The new record needs a unit
    // to own it, so without one the variable stays untyped.
    if (e->type || module == nullptr)
        return;
    Type* record = new Type();
    record->kind = Type::Record;
    record->scope = module;
    // The record gets no name, so it is reachable only through the variable, but the module still
    // deletes it with its other types.
    module->types.append(record);
    e->type = record;
}

NamedThing* CodeModel::makeStubField(Type* t, Symbol symbol, Type* expectedType)
{
    const QByteArray& name = symbolText(symbol);
    const QByteArray moduleName = t->scope ? t->scope->name : QByteArray();
    if (t->kind != Type::Unknown && t->kind != Type::Record)
        qWarning() << "stubed" << t->name << "first seen as" << Type::kindLabel(t->kind) << "redeclaring to" << "Record";
    qDebug() << "synthesizing field" << name << "in record" << t->name << "of module" << moduleName;
    // Having a field proves the type to be a record, whatever it was taken for before. The warning
    // above is given only when it was seen as some other known kind.
    t->kind = Type::Record;
    Element* field = new Element();
    field->kind = Element::Variable;
    field->name = name;
    field->isPublic = true;
    // Null unless the field was the last selector and its context expects a type; the field then
    // stays untyped.
    field->type = expectedType;
    field->scope = t->scope;
    addField(t, symbol, field);
    return field;
}

CodeModel::Quali CodeModel::resolveQualident(Unit* scope, SynTree* qualident, bool report, bool synthesize,
                                             bool pointerBase)
{
    Quali q;
    if (qualident == nullptr || qualident->children().isEmpty())
        return q;
    SynTree* first = qualident->children().first();
    bool reported;
    if (qualident->children().size() == 1)
    {
        // An unqualified name leaves the module in the result null. Only this form passes
        // pointerBase on: a module name before the dot gets no forward reference.
        q.thing = findVisible(scope, first, report, reported, pointerBase);
        q.ident = first;
        if (q.thing == nullptr && report && !reported)
            d_errs->error(Errors::Semantics, first->token(), tr("local ident '%1' not found").arg(text(first)));
        if (report)
            addUse(first, q.thing);
        return q;
    }
    q.moduleIdent = first;
    NamedThing* found = findVisible(scope, first, report, reported);
    Module* m = thing_cast<Module>(found);
    // The result then holds only the identifier of the module, with the thing left null. The
    // message distinguishes a name that means something else from one that means nothing here.
    if (m == nullptr)
    {
        if (report && !reported)
            d_errs->error(Errors::Semantics, first->token(),
                          (found ? tr("referenced '%1' is not a module") : tr("module '%1' not imported")).arg(text(first)));
        return q;
    }
    SynTree* second = qualident->children()[1];
    NamedThing* thing = findMember(m, second->symbol());
    if (thing == nullptr && synthesize && m->isStub())
    {
        qDebug() << "synthesizing type" << second->text() << "in module" << first->text();
        Type* t = new Type();
        // The name alone does not show what the type is, so it stays Unknown until makeStubField
        // turns it into a record. Entered in names, it is the same type for every later S.T.
        t->kind = Type::Unknown;
        t->name = second->text();
        t->isPublic = true;
        t->scope = m;
        m->types.append(t);
        m->names.insert(second->symbol(), t);
        thing = t;
    }
    else if (thing == nullptr && report)
        d_errs->error(Errors::Semantics, first->token(),
                      tr("ident '%2' not found in module '%1'").arg(text(first), text(second)));
    // Both names are recorded once the module is known, the second with a null thing if the module
    // has no such member.
    if (report)
    {
        addUse(first, m);
        addUse(second, thing);
    }
    q.module = m;
    q.thing = thing;
    q.ident = second;
    return q;
}

}
