/*
 * Turns the declaration part of a syntax tree into named elements, types and procedures hung on a
 * unit, going down into procedures as units of their own. Types are built first with unresolved
 * references: a type name becomes a TypeRef that keeps its qualident. resolveTypeRefs then ties
 * these references to the types they name, which has to wait until the unit's names are declared.
 * The search for records that extend themselves and checkTypes follow base types, so they belong
 * after that step, with the result of the search handed to checkTypes.
 */
#include "model/CodeModel.h"
#include "lexer/Errors.h"
#include "syntax/SynTree.h"

namespace Ob
{

typedef CodeModel::Element Element;
typedef CodeModel::Type Type;

namespace
{
    // The identifier is the first child of an identdef; anything after it counts as the export
    // mark.
    bool isExported(const SynTree* identdef)
    {
        return identdef->children().size() > 1;
    }

    // Accepts null and childless nodes, as firstChild does, so callers can chain lookups and test
    // only the final result.
    SynTree* lastChild(const SynTree* node)
    {
        return node && !node->children().isEmpty() ? node->children().last() : nullptr;
    }

    SynTree* firstChild(const SynTree* node)
    {
        return node && !node->children().isEmpty() ? node->children().first() : nullptr;
    }

    // Inserting replaces an earlier entry of the same name, so a caller that must reject
    // duplicates asks checkNameUnique first. A thing without an identifier node is entered under
    // its interned name.
    void declare(CodeModel::Unit* unit, CodeModel::NamedThing* thing, SynTree* visibleAfter)
    {
        thing->scope = unit;
        thing->visibleAfter = visibleAfter;
        unit->names.insert(thing->id ? thing->id->symbol() : intern(thing->name), thing);
    }

    // Parameters come without an identdef and so are never public.
    void setIdent(CodeModel::NamedThing* thing, SynTree* ident, SynTree* identdef)
    {
        thing->id = ident;
        thing->name = ident->text();
        thing->isPublic = identdef && isExported(identdef);
    }

    // A variable, field or parameter as declared.
    Element* newVariable(SynTree* ident, SynTree* identdef, SynTree* decl, Type* type)
    {
        Element* e = new Element();
        e->kind = Element::Variable;
        setIdent(e, ident, identdef);
        e->decl = decl;
        e->type = type;
        return e;
    }
}

// Declarations are taken in source order, so of two equal names the first one stands and the later
// one gets the error.
void CodeModel::processDeclarations(Unit* unit, SynTree* node)
{
    if (SynTree* decls = findFirstChild(node, Rule_DeclarationSequence))
        for (SynTree* d : decls->children())
            switch (d->type())
            {
            case Rule_ConstDeclaration: createConst(unit, d); break;
            case Rule_TypeDeclaration: createTypeDecl(unit, d); break;
            case Rule_VariableDeclaration: createVars(unit, d); break;
            case Rule_ProcedureDeclaration: createProcedure(unit, d); break;
            default: break;
            }
}

// Looks only at the scope's own names, so a procedure may reuse a name of the unit around it.
bool CodeModel::checkNameUnique(Scope* scope, SynTree* ident)
{
    return isFree(!scope->names.contains(ident->symbol()), ident);
}

// The key joins the record with the name, so different records can have fields of the same name.
// Fields of a base record are not consulted.
bool CodeModel::checkFieldUnique(Type* record, SynTree* ident)
{
    return isFree(!d_fields.contains(MemberName{ record, ident->symbol() }), ident);
}

// Reports at the repeated identifier; on false the callers drop that declaration and carry on with
// the next.
bool CodeModel::isFree(bool free, SynTree* ident)
{
    if (free)
        return true;
    d_errs->error(Errors::Semantics, ident->token(),
                  tr("duplicate name: '%1'").arg(QString::fromLatin1(ident->text())));
    return false;
}

void CodeModel::createConst(Unit* unit, SynTree* node)
{
    SynTree* identdef = firstChild(node);
    SynTree* ident = firstChild(identdef);
    if (ident == nullptr || !checkNameUnique(unit, ident))
        return;
    Element* e = new Element();
    e->kind = Element::Constant;
    setIdent(e, ident, identdef);
    e->decl = node;
    e->expr = lastChild(node);
    unit->elems.append(e);
    // Unlike a type or variable, which is declared with its own identifier as the mark, a constant
    // gets the end of its declaration, beyond its own expression.
    declare(unit, e, node->lastNode()); // the leaf that ends the declaration
    d_constants.push_back(e);
    addUse(ident, e);
}

void CodeModel::createTypeDecl(Unit* unit, SynTree* node)
{
    SynTree* identdef = firstChild(node);
    SynTree* ident = firstChild(identdef);
    if (ident == nullptr || !checkNameUnique(unit, ident))
        return;
    // The name goes on the very object parseType returns, with no wrapper around it: TYPE T = S
    // makes T itself the TypeRef to S, and a named array of several dimensions puts the name on
    // the outermost one.
    Type* t = parseType(unit, lastChild(node));
    if (t == nullptr)
        return;
    // Replaces the node set by newType, so a named type points to its whole declaration.
    t->decl = node;
    setIdent(t, ident, identdef);
    declare(unit, t, ident);
    addUse(ident, t);
}

void CodeModel::createVars(Unit* unit, SynTree* node)
{
    // Parsed once, so all variables of the list share one Type object. When it is null the
    // variables are still declared, just without a type.
    Type* type = parseType(unit, lastChild(node));
    SynTree* list = firstChild(node);
    if (list == nullptr || list->type() != Rule_IdentList)
        return;
    for (SynTree* identdef : list->children())
    {
        SynTree* ident = firstChild(identdef);
        if (identdef->type() != Rule_identdef || ident == nullptr || !checkNameUnique(unit, ident))
            continue;
        Element* e = newVariable(ident, identdef, node, type);
        unit->elems.append(e);
        declare(unit, e, ident);
        addUse(ident, e);
    }
}

void CodeModel::createProcedure(Unit* unit, SynTree* node)
{
    SynTree* heading = findFirstChild(node, Rule_ProcedureHeading);
    SynTree* body = findFirstChild(node, Rule_ProcedureBody);
    SynTree* identdef = findFirstChild(heading, Rule_identdef);
    SynTree* ident = firstChild(identdef);
    if (ident == nullptr || !checkNameUnique(unit, ident))
        return;
    Procedure* p = new Procedure();
    p->outer = unit;
    p->decl = node;
    setIdent(p, ident, identdef);
    unit->procs.append(p);
    // The name enters the outer unit before the body is processed, so a later declaration there
    // with the same name is refused.
    declare(unit, p, ident);
    addUse(ident, p);
    addEndName(lastChild(node), p);
    p->returnType = createParams(p, findFirstChild(heading, Rule_FormalParameters), p->params);
    // Parameters enter the procedure's scope ahead of its local declarations, so a local that
    // repeats a parameter name is reported as a duplicate.
    for (Element* param : p->params)
        declare(p, param, param->id);
    processDeclarations(p, body);
}

// Returns the result type, or null if there is none, and appends the parameters to the list. It
// does not declare them in a scope: createProcedure does that itself, while createProcType files
// them as members.
Type* CodeModel::createParams(Unit* unit, SynTree* formals, QList<Element*>& params)
{
    if (formals == nullptr)
        return nullptr;
    SynTree* last = lastChild(formals);
    // A result type is the last child of the formal parameters; any other node there means no
    // result.
    Type* result = last->type() == Rule_qualident ? createTypeRef(unit, last) : nullptr;
    for (SynTree* section : formals->children())
    {
        if (section->type() != Rule_FPSection)
            continue;
        SynTree* formalType = lastChild(section);
        if (formalType == nullptr || formalType->type() != Rule_FormalType)
            continue;
        // ARRAY OF ARRAY OF T: one open array per ARRAY, so that every index finds its dimension
        SynTree* named = lastChild(formalType);
        Type* type = named->type() == Rule_ProcedureType ? createProcType(unit, named) : createTypeRef(unit, named);
        QVarLengthArray<SynTree*, 8> arrayOf;
        for (SynTree* c : formalType->children())
            arrayOf.append(c);
        // Wraps from the inside out. ARRAY OF ARRAY OF T has five children, so i runs 2, 0: the
        // inner ARRAY wraps T, then the outer ARRAY wraps that. A plain T has one child, i starts
        // at -2 and nothing is wrapped.
        for (int i = arrayOf.size() - 3; i >= 0; i -= 2)
        {
            Type* open = newType(unit, Type::Array, arrayOf[i]);
            open->baseType = type;
            type = open;
        }
        const bool isVar = section->children().first()->type() == Tok_VAR;
        // The type's name lies deeper, inside the FormalType, so identifiers found directly in the
        // section are parameter names.
        for (SynTree* ident : section->children())
        {
            if (ident->type() != Tok_ident)
                continue;
            Element* e = newVariable(ident, nullptr, section, type);
            e->isVarParam = isVar;
            params.append(e);
            addUse(ident, e);
        }
    }
    return result;
}

// Registers the type with the unit. resolveTypeRefs and checkTypes walk unit->types, so a type
// created any other way would be neither resolved nor checked.
Type* CodeModel::newType(Unit* unit, int kind, SynTree* decl)
{
    Type* t = new Type();
    t->kind = kind;
    t->decl = decl;
    unit->types.append(t);
    return t;
}

// Gives null for an empty node or an unknown kind of type; callers have to cope with that.
Type* CodeModel::parseType(Unit* unit, SynTree* type)
{
    SynTree* node = firstChild(type);
    if (node == nullptr)
        return nullptr;
    switch (node->type())
    {
    case Rule_ArrayType: return createArrayType(unit, node);
    case Rule_PointerType: return createPointerType(unit, node);
    case Rule_ProcedureType: return createProcType(unit, node);
    case Rule_RecordType: return createRecordType(unit, node);
    case Rule_qualident: return createTypeRef(unit, node);
    default: return nullptr;
    }
}

// baseType stays null until resolveTypeRefs looks up the qualident kept in expr.
Type* CodeModel::createTypeRef(Unit* unit, SynTree* qualident)
{
    if (qualident == nullptr || qualident->type() != Rule_qualident)
        return nullptr;
    Type* t = newType(unit, Type::TypeRef, qualident);
    t->expr = qualident;
    return t;
}

Type* CodeModel::createPointerType(Unit* unit, SynTree* node)
{
    Type* to = parseType(unit, lastChild(node));
    Type* t = newType(unit, Type::Pointer, node);
    t->baseType = to;
    return t;
}

// ARRAY N, M OF T is an array of N arrays of M elements of type T.
Type* CodeModel::createArrayType(Unit* unit, SynTree* node)
{
    Type* element = parseType(unit, lastChild(node));
    SynTree* lengths = findFirstChild(node, Rule_LengthList);
    Type* first = nullptr;
    Type* previous = nullptr;
    for (SynTree* length : lengths ? lengths->children() : SynChildren())
    {
        Type* dim = newType(unit, Type::Array, node);
        // Each dimension starts with the element type as its base. When another dimension follows,
        // that base is overwritten with it, so only the innermost keeps the element type.
        dim->baseType = element;
        dim->expr = length;
        if (previous)
            previous->baseType = dim;
        else
            first = dim;
        previous = dim;
    }
    return first;
}

Type* CodeModel::createProcType(Unit* unit, SynTree* node)
{
    Type* t = newType(unit, Type::ProcRef, node);
    QList<Element*> params;
    t->baseType = createParams(unit, findFirstChild(node, Rule_FormalParameters), params);
    // Parameters are filed by position, the first as "_0" and the second as "_1", so their own
    // names play no part in the key. The result type sits in baseType.
    for (int i = 0; i < params.size(); i++)
        t->members.insert("_" + QByteArray::number(i), params[i]);
    return t;
}

Type* CodeModel::createRecordType(Unit* unit, SynTree* node)
{
    SynTree* base = findFirstChild(node, Rule_BaseType);
    Type* baseRef = base ? createTypeRef(unit, firstChild(base)) : nullptr;
    // The record must exist before its fields are read, since its address is part of their key.
    Type* t = newType(unit, Type::Record, node);
    t->baseType = baseRef;
    SynTree* fields = findFirstChild(node, Rule_FieldListSequence);
    for (SynTree* list : fields ? fields->children() : SynChildren())
    {
        Type* type = parseType(unit, lastChild(list));
        SynTree* idents = firstChild(list);
        // Without a type the whole field list is dropped, whereas variables in that case are kept.
        if (type == nullptr || idents == nullptr)
            continue;
        for (SynTree* identdef : idents->children())
        {
            SynTree* ident = firstChild(identdef);
            if (identdef->type() != Rule_identdef || ident == nullptr || !checkFieldUnique(t, ident))
                continue;
            Element* e = newVariable(ident, identdef, identdef, type);
            addField(t, ident->symbol(), e);
            addUse(ident, e);
        }
    }
    return t;
}

// The members of a record, by name for the outline and the translator, and in the model's
// table, where a field is found by the numbers of the record and of the name.
void CodeModel::addField(Type* record, Symbol name, Element* field)
{
    // Both tables have to be filled together: checkFieldUnique asks only d_fields, so a field
    // entered in members alone would escape the duplicate check.
    record->members.insert(field->name, field);
    d_fields.insert(MemberName{ record, name }, field);
}

void CodeModel::resolveTypeRefs(Unit* unit)
{
    const QList<Type*> types = unit->types; // stub types may be appended to a module meanwhile
    // References that a pointer points to are gathered first, because a pointer may name a record
    // declared further on and the lookup has to be told so.
    QSet<const Type*> pointerBases;
    for (const Type* t : types)
        if (t->kind == Type::Pointer && t->baseType)
            pointerBases.insert(t->baseType);
    for (Type* t : types)
    {
        if (t->kind != Type::TypeRef)
            continue;
        const Quali q = resolveQualident(unit, t->expr, true, d_synthesize, pointerBases.contains(t));
        // The reference keeps a null baseType, and no message is given here.
        if (q.thing == nullptr)
            continue;
        if (Type* target = thing_cast<Type>(q.thing))
            t->baseType = target;
        else
            d_errs->error(Errors::Semantics, t->expr->token(), tr("qualident doesn't reference a type"));
    }
    for (Procedure* p : unit->procs)
        resolveTypeRefs(p);
}

namespace
{
    // Includes records local to procedures, at any depth; a unit's own records come before those
    // of its procedures.
    void collectRecords(const CodeModel::Unit* unit, QList<const Type*>& records)
    {
        for (const Type* t : unit->types)
            if (t->kind == Type::Record)
                records.append(t);
        for (const CodeModel::Procedure* p : unit->procs)
            collectRecords(p, records);
    }
}

// A record comes back to itself only by naming itself as its base or through a pointer declared
// before it (TYPE P = POINTER TO R; R = RECORD (P) END), so every such circle lies in one module. Each record's chain of
// bases is followed until it meets a record that an earlier walk went through, so each record
// is passed once.
QSet<const Type*> CodeModel::recordsExtendingThemselves(Module* module)
{
    QList<const Type*> records;
    collectRecords(module, records);
    // A chain that leaves the module's own records ends the walk, as it cannot lead back.
    const QSet<const Type*> own(records.begin(), records.end());
    QHash<const Type*, int> walkOf;
    QSet<const Type*> circular;
    for (int walk = 0; walk < records.size(); walk++)
    {
        const Type* t = records[walk];
        while (t && own.contains(t) && !walkOf.contains(t))
        {
            walkOf.insert(t, walk);
            t = t->baseRecord();
        }
        // Stopping at a record marked in this same walk means a new circle. With A, B, C, D at 0
        // to 3, A based on B, B on C, C on B and D on A, walk 0 marks A, B, C and stops at B, so B
        // and C are circular but A is not. Walk 3 stops at A, marked 0, and adds nothing.
        if (t && walkOf.value(t, -1) == walk)
            for (const Type* c = t; !circular.contains(c); c = c->baseRecord())
                circular.insert(c);
    }
    return circular;
}

void CodeModel::checkTypes(Unit* unit, const QSet<const Type*>& extendingThemselves)
{
    for (Type* t : unit->types)
    {
        // a type is seen from its name on, so only TYPE T = T names itself
        if (t->kind == Type::TypeRef && t->baseType == t)
            d_errs->error(Errors::Semantics, t->expr->token(),
                          tr("type '%1' is defined in terms of itself").arg(QString::fromLatin1(t->name)));
        else if (t->kind == Type::Record && t->baseType)
        {
            Type* base = t->baseType->kind == Type::TypeRef ? t->baseType->deref() : t->baseType;
            // The base may also be a pointer, provided baseRecord finds a record through it. An
            // unresolved base or a stub gets no message here.
            if (base && base->kind != Type::Record && !base->isStub() && !t->baseRecord())
                d_errs->error(Errors::Semantics, t->decl->token(), tr("base type not a RECORD type"));
            else if (extendingThemselves.contains(t))
                d_errs->error(Errors::Semantics, t->decl->token(), tr("record type extends itself"));
        }
        else if (t->kind == Type::Pointer && t->baseType)
        {
            Type* to = t->baseType->kind == Type::TypeRef ? t->baseType->deref() : t->baseType;
            // As with record bases, an unresolved target or a stub is passed over without a
            // message.
            if (to && to->kind != Type::Record && !to->isStub())
                d_errs->error(Errors::Semantics, t->decl->token(), tr("POINTER type not pointing to RECORD"));
        }
    }
    for (Procedure* p : unit->procs)
        checkTypes(p, extendingThemselves);
}

}
