/*
 * Labels the kinds of elements and types, looks names and fields up, and takes the model down. A
 * name is sought outwards through the scopes, a field through the chain of base records, whose
 * links baseRecord follows with deref. A circular chain ends in null, not in an endless loop. A
 * unit deletes its procedures, elements and types, and the global scope deletes the modules and
 * builtins in destroyAll.
 */
#include "model/CodeModel.h"
#include "syntax/SynTree.h"

namespace Ob
{

typedef CodeModel::NamedThing NamedThing;
typedef CodeModel::Element Element;
typedef CodeModel::Type Type;

namespace
{
    // Indexed by kind, so the labels must stand in the order of the enumerators; the assertion
    // below checks their number only, not their order.
    const char* const s_elementLabels[] = { "?", "ABS", "ODD", "LEN", "LSL", "ASR", "ROR", "FLOOR", "FLT", "ORD",
        "CHR", "INC", "DEC", "INCL", "EXCL", "NEW", "ASSERT", "PACK", "UNPK", "LED", "Constant", "Variable", "StubProc" };
    static_assert(sizeof(s_elementLabels) / sizeof(s_elementLabels[0]) == Element::MaxKind, "one label per kind");

    const char* const s_typeLabels[] = { "?", "BOOLEAN", "CHAR", "INTEGER", "REAL", "BYTE", "SET", "STRING", "NIL",
        "TypeRef", "Array", "Record", "Pointer", "ProcRef" };
    static_assert(sizeof(s_typeLabels) / sizeof(s_typeLabels[0]) == Type::MaxKind, "one label per kind");

}

Element::~Element()
{
    // The parameters that CodeModel::makeStubProc makes are stored in this list alone, so nothing
    // else would delete them.
    qDeleteAll(params);
}

QByteArray Element::typeName() const
{
    if (isPredefined())
        return "Predefined";
    switch (kind)
    {
    case Constant: return "Constant";
    case Variable: return "Variable";
    case StubProc: return "StubProc";
    default: return QByteArray();
    }
}

const char* Element::kindLabel(int kind)
{
    return kind >= 0 && kind < MaxKind ? s_elementLabels[kind] : "";
}

Type::~Type()
{
    qDeleteAll(members);
}

QByteArray Type::typeName() const
{
    if (isBasic())
        return "BasicType";
    // Kinds up to NIL that are not basic, and numbers past the last kind, yield an empty name.
    return kind > NIL && kind < MaxKind ? QByteArray(s_typeLabels[kind]) : QByteArray();
}

const char* Type::kindLabel(int kind)
{
    return kind >= 0 && kind < MaxKind ? s_typeLabels[kind] : "";
}

// A chain of references may run in a circle (TYPE A = B; B = A): the slow pointer meeting the
// fast one detects it.
Type* Type::deref() const
{
    // With A = B and B = A, starting at A: after one round fast is back at A and slow is at B;
    // after the second both are at A, and the result is null. A type that is no reference is
    // returned as it is.
    const Type* slow = this;
    const Type* fast = this;
    while (fast->kind == TypeRef)
    {
        fast = fast->baseType;
        if (fast == nullptr)
            return nullptr;
        if (fast->kind != TypeRef)
            break;
        fast = fast->baseType;
        if (fast == nullptr)
            return nullptr;
        slow = slow->baseType;
        if (slow == fast)
            return nullptr;
    }
    return const_cast<Type*>(fast);
}

// Records may extend themselves through others; the same two pointers end the search.
NamedThing* CodeModel::findField(const Type* record, Symbol field) const
{
    const Type* slow = record;
    const Type* fast = record;
    for (;;)
    {
        for (int step = 0; step < 2; step++)
        {
            // The nearer record is asked first, so its field hides one of the same name in a base.
            // When the pointers meet, fast has asked every record of the circle. The record passed
            // in must not be null.
            if (NamedThing* found = d_fields.value(MemberName{ fast, field }))
                return found;
            fast = fast->baseRecord();
            if (fast == nullptr)
                return nullptr;
        }
        slow = slow->baseRecord();
        if (slow == fast)
            return nullptr;
    }
}

// RECORD (P) with P a pointer to a record extends that record.
Type* Type::baseRecord() const
{
    Type* b = baseType ? baseType->deref() : nullptr;
    // One pointer level is followed, with references resolved before and after it. A pointer to a
    // pointer, or a base whose kind is still unknown, gives null.
    if (b && b->kind == Pointer && b->baseType)
        b = b->baseType->deref();
    return b && b->kind == Record ? b : nullptr;
}

CodeModel::Designator CodeModel::Designator::mid(int from, int count) const
{
    Designator res;
    // A negative count means up to the end. The end is cut to the size: mid(2, 5) on three parts
    // gives just the last one.
    const int end = count < 0 ? size() : qMin(size(), from + count);
    for (int i = qMax(from, 0); i < end; i++)
        res.append(at(i));
    return res;
}

NamedThing* CodeModel::Scope::findByName(const QByteArray& wanted) const
{
    return findByName(findSymbol(wanted));
}

NamedThing* CodeModel::Scope::findByName(Symbol wanted) const
{
    // The innermost declaration wins wherever it stands in the source; CodeModel::findVisible is
    // the lookup that also minds the position.
    for (const Scope* s = this; s; s = s->outer)
        if (NamedThing* found = s->names.value(wanted))
            return found;
    return nullptr;
}

CodeModel::Module* CodeModel::Scope::getModule() const
{
    for (const Scope* s = this; s; s = s->outer)
        if (const Module* m = thing_cast<Module>(s))
            return const_cast<Module*>(m);
    return nullptr;
}

CodeModel::Unit::~Unit()
{
    qDeleteAll(procs);
    qDeleteAll(elems);
    qDeleteAll(types);
}

QList<Element*> CodeModel::Unit::elemsOfKind(int kind) const
{
    QList<Element*> res;
    for (Element* e : elems)
        if (e->kind == kind)
            res.append(e);
    return res;
}

QList<Type*> CodeModel::Unit::getNamedTypes() const
{
    QList<Type*> res;
    for (Type* t : types)
        if (!t->name.isEmpty())
            res.append(t);
    return res;
}

CodeModel::Module::~Module() = default;

CodeModel::Procedure::~Procedure()
{
    qDeleteAll(params);
}

void CodeModel::GlobalScope::destroyAll()
{
    // The lists are emptied after the deletion, so a second call deletes nothing. The name table
    // and the shortcuts to the basic types do not own what they point to and would dangle if they
    // were not reset as well.
    qDeleteAll(builtins);
    qDeleteAll(modules);
    qDeleteAll(types);
    builtins.clear();
    modules.clear();
    types.clear();
    names.clear();
    boolType = intType = realType = stringType = nilType = setType = charType = nullptr;
}

}
