#include "cppgen/CppGen.h"
#include "cppgen/CppNames.h"

namespace Ob
{

typedef CodeModel::NamedThing NamedThing;
typedef CodeModel::Element Element;
typedef CodeModel::Type Type;
typedef CodeModel::Unit Unit;
typedef CodeModel::Procedure Procedure;

// Procedures, constants and types declared inside a procedure become members of the module's
// class, named after the procedures around them: Oberon names hold no "_", so Outer_Inner meets
// no other name. A member may not share the name of its class, which Oberon allows (a type OBNC
// in module OBNC): such a name gets one more "_".
QByteArray CppGen::cppName(const NamedThing* thing)
{
    if (thing == nullptr)
        return QByteArray();
    const auto known = d_names.constFind(thing);
    if (known != d_names.constEnd())
        return known.value();
    QByteArray name = escape(thing->name);
    const Element* e = thing_cast<Element>(thing);
    const bool local = e && e->kind != Element::Constant;
    if (const Procedure* outer = thing_cast<Procedure>(thing->scope))
    {
        if (!local)
            name = cppName(outer) + "_" + thing->name;
    }
    else if (const Module* module = thing->scope ? thing->scope->getModule() : nullptr)
    {
        if (thing != module && name == escape(module->name))
            name += "_";
    }
    if (const Module* module = thing->scope ? thing->scope->getModule() : nullptr)
        if (local && name == escape(module->name))
            name += "_";
    d_names.insert(thing, name);
    return name;
}

// Made up as the array element types of old were: "_Type" and a number counted over the translation.
QByteArray CppGen::recordName(const Type* record)
{
    if (!record->name.isEmpty())
        return cppName(record);
    const auto known = d_recordNames.constFind(record);
    if (known != d_recordNames.constEnd())
        return known.value();
    const QByteArray name = "_Type" + QByteArray::number(d_typeCounter++);
    d_recordNames.insert(record, name);
    return name;
}

// How a member of a module's class is named from outside the class.
QByteArray CppGen::classScope(const NamedThing* thing)
{
    const Module* module = thing && thing->scope ? thing->scope->getModule() : nullptr;
    return module ? escape(module->name) + "::" : QByteArray();
}

// The procedure or module a statement belongs to, through the scopes of type-case branches.
CodeModel::Unit* CppGen::homeUnit(Unit* unit)
{
    for (CodeModel::Scope* s = unit; s; s = s->outer)
        if (thing_cast<Module>(s) || thing_cast<Procedure>(s))
            return static_cast<Unit*>(s);
    return unit;
}

// Every procedure of a unit and those declared inside them, outer ones first.
QList<CodeModel::Procedure*> CppGen::allProcedures(const Unit* unit)
{
    QList<Procedure*> res;
    QList<const Unit*> pending{ unit };
    for (int i = 0; i < pending.size(); i++)
        for (Procedure* p : pending[i]->procs)
        {
            res.append(p);
            pending.append(p);
        }
    return res;
}

}
