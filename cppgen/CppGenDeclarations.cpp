#include "cppgen/CppGen.h"
#include "cppgen/CppNames.h"
#include "cppgen/CppText.h"
#include "cppgen/SafeAccess.h"
#include "syntax/SynTree.h"

namespace Ob
{

typedef CodeModel::Type Type;
typedef CodeModel::Element Element;

namespace
{
    const char* const s_unknownType = "int /* unknown type */";

    // A procedure type keeps its parameters under "_0", "_1", ..., which the map sorts as text.
    QList<CodeModel::Element*> procTypeParams(const Type* procType)
    {
        QList<CodeModel::Element*> res;
        while (auto* e = thing_cast<CodeModel::Element>(procType->members.value("_" + QByteArray::number(res.size()))))
            res.append(e);
        return res;
    }

    bool isAnonymousRecord(const Type* t)
    {
        return t && t->kind == Type::Record && t->name.isEmpty();
    }

    bool isOpenArray(const Type* t)
    {
        return t && t->kind == Type::Array && t->expr == nullptr;
    }

    // Integers, characters and truth values are constants of the class in the old way; the
    // others are constexpr, as only literal types can be.
    bool isIntegralConstant(const Type* t)
    {
        const Type* d = derefed(t);
        return d == nullptr || d->kind == Type::BOOLEAN || d->kind == Type::CHAR || d->kind == Type::INTEGER
               || d->kind == Type::BYTE || !d->isBasic();
    }
}

const char* CppGen::basicTypeName(const Type* type)
{
    switch (type ? type->kind : int(Type::Unknown))
    {
    case Type::BOOLEAN: return "bool";
    case Type::CHAR: return "char";
    case Type::INTEGER: return "int";
    case Type::REAL: return "float";
    case Type::BYTE: return "uint8_t";
    case Type::SET: return "_Set";
    case Type::STRING: return "_ValArray<char>";
    case Type::NIL: return "decltype(nullptr)";
    default: return s_unknownType;
    }
}

// A named type is written by its name wherever it is not being declared.
void CppGen::writeType(Unit* scope, Type* type, CppText& out)
{
    if (type == nullptr || type->isBasic())
    {
        out << basicTypeName(type);
        return;
    }
    if (!type->name.isEmpty() && type->scope)
        writeTypeName(scope, type, out);
    else
        writeTypeSpelling(scope, type, out);
}

// What a type is, whether it has a name or not.
void CppGen::writeTypeSpelling(Unit* scope, Type* type, CppText& out)
{
    switch (type->kind)
    {
    case Type::TypeRef:
        writeTypeRef(scope, type, out);
        break;
    case Type::Array:
        writeArrayType(scope, type, out);
        break;
    case Type::Record:
        out << recordName(type);
        break;
    case Type::Pointer:
        writeType(scope, type->baseType, out);
        out << "*";
        break;
    case Type::ProcRef:
        writeProcDeclarator(scope, type, QByteArray(), out);
        break;
    default:
        out << s_unknownType;
        break;
    }
}

// A type of another module is named through that module's class.
void CppGen::writeTypeName(Unit* scope, Type* type, CppText& out)
{
    const Module* home = type->scope ? type->scope->getModule() : nullptr;
    if (home && (scope == nullptr || home != scope->getModule()))
        out << escape(home->name) << "::";
    out << cppName(type);
}

// The referred type is named from where it is declared, so that a reference made in one module
// reads right also in the header of another (the parameters of a stub procedure).
void CppGen::writeTypeRef(Unit* scope, Type* ref, CppText& out)
{
    Type* target = ref->baseType;
    if (target && (target->isBasic() || !target->name.isEmpty()))
    {
        writeType(scope, target, out);
        return;
    }
    const CodeModel::Quali q = d_model->resolveQualident(scope, ref->expr);
    if (q.thing == nullptr)
    {
        out << "Unknown";
        return;
    }
    if (q.module)
        out << escape(q.module->name) << "::";
    out << cppName(q.thing);
}

void CppGen::writeArrayType(Unit* scope, Type* array, CppText& out)
{
    out << "_FxArray<";
    writeType(scope, array->baseType, out);
    out << ",";
    if (array->expr)
        writeConstantExpression(scope, array->expr, out);
    else
        out << "0";
    out << ">";
}

// ARRAY OF ARRAY OF T is a view of views: _ValArray<_ValArray<T>>.
void CppGen::writeOpenArrayType(Unit* scope, Type* array, bool var, CppText& out)
{
    out << (var ? "_VarArray<" : "_ValArray<");
    Type* element = derefed(array->baseType);
    if (isOpenArray(element))
        writeOpenArrayType(scope, element, var, out);
    else
        writeType(scope, array->baseType, out);
    out << ">";
}

// "x", and a constant defined as one, is a CHAR constant in C++, which converts to a string
// where one is wanted; so is 41X, which the model leaves untyped. A chain of constants defined
// as constants is followed in a loop; every constant on it gets the type found at its end, and
// keeps it, so that a long chain is walked once.
CodeModel::Type* CppGen::constantType(Element* c)
{
    QList<const Element*> chain;
    QSet<const Element*> seen;
    Element* e = c;
    Type* type = nullptr;
    for (;;)
    {
        const auto kept = d_constantTypes.constFind(e);
        if (kept != d_constantTypes.constEnd())
        {
            type = kept.value();
            break;
        }
        if ((type = literalConstantType(e)))
            break;
        seen.insert(e);
        chain.append(e);
        SynTree* leaf = CodeModel::flatten(e->expr, Rule_designator);
        Element* next = leaf && leaf->type() == Rule_designator ? constantOf(thing_cast<Unit>(e->scope), leaf)
                                                                     : nullptr;
        if (next == nullptr || seen.contains(next))
        {
            const Element* end = next ? next : e;
            type = d_model->typeOfExpression(thing_cast<Unit>(end->scope), end->expr);
            break;
        }
        e = next;
    }
    for (const Element* on : chain)
        d_constantTypes.insert(on, type);
    return type;
}

// The type of a constant whose value is a character or hexadecimal string, else null.
CodeModel::Type* CppGen::literalConstantType(const Element* c) const
{
    const SynTree* leaf = CodeModel::flatten(c->expr, Rule_designator);
    if (leaf && ((leaf->type() == Tok_string && leaf->text().size() == 3) || leaf->type() == Tok_hexchar))
        return d_model->getGlobalScope()->charType;
    if (leaf && leaf->type() == Tok_hexstring)
        return d_model->getGlobalScope()->stringType;
    return nullptr;
}

// The constant a designator names, plain or through its module.
CodeModel::Element* CppGen::constantOf(Unit* unit, SynTree* designator)
{
    const Designator d = d_model->resolveDesignator(unit, designator);
    Element* e = d.size() == 1 || (d.size() == 2 && thing_cast<Module>(d.first().thing))
                     ? thing_cast<Element>(d.last().thing) : nullptr;
    return e && e->kind == Element::Constant ? e : nullptr;
}

void CppGen::writeConstantExpression(Unit* unit, SynTree* node, CppText& out)
{
    const bool outer = d_inConstant;
    d_inConstant = true;
    writeExpression(unit, node, out);
    d_inConstant = outer;
}

// A module's class holds its own constants and types and those of its procedures, which the
// procedures nested in them reach as well; a procedure keeps only its variables.
void CppGen::writeDeclarations(Unit* unit, CppText& out, int level)
{
    if (Module* module = thing_cast<Module>(unit))
    {
        writeConsts(module, out, level);
        writeTypes(module, out, level);
    }
    writeVars(unit, out, level);
    for (Element* stub : unit->getStubProcs())
        writeStubProcDeclaration(unit, stub, out, level);
}

void CppGen::writeConsts(Module* module, CppText& out, int level)
{
    const QList<Procedure*> procs = allProcedures(module);
    QList<Element*> consts = module->getConsts();
    const int own = consts.size();
    for (Procedure* p : procs)
        consts += p->getConsts();
    if (consts.isEmpty())
        return;
    out << indent(level) << "// CONST\n";
    for (int i = 0; i < consts.size(); i++)
    {
        // the comments of a procedure's constants stay with its statements
        if (i < own)
            writeComments(consts[i]->decl, out, level);
        writeConst(thing_cast<Unit>(consts[i]->scope), consts[i], out, level);
    }
    out << "\n";
}

// A string of one character is a CHAR constant too, and stays usable as either.
void CppGen::writeConst(Unit* unit, Element* c, CppText& out, int level)
{
    Type* type = constantType(c);
    out << indent(level) << (isIntegralConstant(type) ? "static const " : "static constexpr ");
    writeType(unit, type, out);
    out << " " << cppName(c) << " = ";
    writeConstantExpression(unit, c->expr, out);
    out << ";\n";
}

// Records are declared ahead, so that pointers reach records declared after them (and records
// themselves); then every type is written after the types it holds by value.
void CppGen::writeTypes(Module* module, CppText& out, int level)
{
    QList<Unit*> units{ module };
    for (Procedure* p : allProcedures(module))
        units.append(p);
    QList<Type*> records;
    bool any = false;
    for (Unit* u : units)
        for (Type* t : u->types)
        {
            any = any || !t->name.isEmpty() || isAnonymousRecord(t);
            if (t->kind == Type::Record && (t->scope || t->name.isEmpty()))
                records.append(t);
        }
    if (!any)
        return;
    out << indent(level) << "// TYPE\n";
    for (Type* t : records)
        out << indent(level) << "struct " << recordName(t) << ";\n";
    if (!records.isEmpty())
        out << "\n";
    QSet<const Type*> done;
    for (Unit* u : units)
        for (Type* t : u->types)
            if ((!t->name.isEmpty() && t->scope == u) || isAnonymousRecord(t))
            {
                if (u == module && !t->name.isEmpty())
                    writeComments(t->decl, out, level);
                writeTypeInOrder(u, t, done, out, level);
            }
    out << "\n";
}

void CppGen::writeTypeInOrder(Unit* unit, Type* type, QSet<const Type*>& done, CppText& out, int level)
{
    if (done.contains(type))
        return;
    done.insert(type);
    for (Type* d : valueDependencies(type))
        if (d != type && (isAnonymousRecord(d) || (!d->name.isEmpty() && d->scope && d->scope->getModule() == unit->getModule())))
            writeTypeInOrder(thing_cast<Unit>(d->scope) ? thing_cast<Unit>(d->scope) : unit, d, done, out, level);
    writeTypeDeclaration(unit, type, out, level);
}

// The types a declaration needs complete or declared before it: the base and the fields of a
// record, array elements, the parameters of a procedure type and what a name stands for. A
// pointer needs only the forward declaration of its record, which all records have.
QList<CodeModel::Type*> CppGen::valueDependencies(Type* type)
{
    QList<Type*> res;
    QList<Type*> pending;
    switch (type->kind)
    {
    case Type::Pointer:
        return res;
    case Type::Record:
        pending.append(type->baseType);
        if (Type* base = derefed(type->baseType); base && base->kind == Type::Pointer)
            pending.append(base->baseType);
        for (NamedThing* f : type->members)
            if (Element* e = thing_cast<Element>(f))
                pending.append(e->type);
        break;
    case Type::ProcRef:
        pending.append(type->baseType);
        for (NamedThing* p : type->members)
            pending.append(p->getType());
        break;
    default:
        pending.append(type->baseType);
        break;
    }
    while (!pending.isEmpty())
    {
        Type* t = pending.takeFirst();
        if (t == nullptr || t->isBasic())
            continue;
        if (!t->name.isEmpty() || isAnonymousRecord(t))
            res.append(t);
        else if (t->kind == Type::ProcRef)
        {
            pending.append(t->baseType);
            for (NamedThing* p : t->members)
                pending.append(p->getType());
        }
        else if (t->kind != Type::Pointer)
            pending.append(t->baseType);
    }
    return res;
}

void CppGen::writeVars(Unit* unit, CppText& out, int level)
{
    const QList<Element*> vars = unit->getVars();
    if (!vars.isEmpty())
        out << indent(level) << "// VAR\n";
    for (Element* v : vars)
    {
        writeComments(v->decl, out, level);
        writeVariable(unit, v, out, level);
    }
    for (Element* u : unit->getUnknowns())
        writeVariable(unit, u, out, level);
    if (!vars.isEmpty())
        out << "\n";
}

void CppGen::writeTypeDeclaration(Unit* scope, Type* type, CppText& out, int level)
{
    out << indent(level);
    if (type->kind == Type::Record)
        writeRecord(scope, type, out, level);
    else
    {
        out << "typedef ";
        if (type->kind == Type::ProcRef)
            writeProcDeclarator(scope, type, cppName(type), out);
        else
        {
            writeTypeSpelling(scope, type, out);
            out << " " << cppName(type);
        }
    }
    out << ";\n";
}

void CppGen::writeRecord(Unit* scope, Type* record, CppText& out, int level)
{
    out << "struct " << recordName(record) << " : public ";
    const bool basedOnPointer = isKind(derefed(record->baseType), Type::Pointer);
    // RECORD (P) with P a pointer extends the record P points to
    if (basedOnPointer)
        out << "std::remove_pointer<";
    if (record->baseType)
        writeType(scope, record->baseType, out);
    else
        out << "_Root";
    if (basedOnPointer)
        out << ">::type";
    out << " {\n";
    for (NamedThing* field : record->members)
        if (Element* e = thing_cast<Element>(field))
            writeVariable(scope, e, out, level + 1);
    out << indent(level) << "}";
}

// Oberon starts module variables and the records NEW makes at zero; locals start so too.
void CppGen::writeVariable(Unit* scope, Element* var, CppText& out, int level)
{
    out << indent(level);
    const QByteArray name = var->scope ? cppName(var) : escape(var->name);
    if (isKind(var->type, Type::ProcRef))
        writeProcDeclarator(scope, var->type, name, out);
    else
    {
        writeType(scope, var->type, out);
        out << " " << name;
    }
    out << "{};\n";
}

// The parameters are spelled as procedures declare them, so that a procedure fits the variable;
// without a name it is the abstract declarator, as in an array of procedures.
void CppGen::writeProcDeclarator(Unit* scope, Type* procType, const QByteArray& name, CppText& out)
{
    writeResultType(scope, procType->baseType, out, "void");
    out << " (*" << name << ")(";
    const QList<Element*> params = procTypeParams(procType);
    for (int i = 0; i < params.size(); i++)
    {
        if (i > 0)
            out << ",";
        writeParamType(scope, params[i], out);
    }
    out << ")";
}

void CppGen::writeResultType(Unit* scope, Type* result, CppText& out, const char* proper)
{
    if (result)
        writeType(scope, result, out);
    else
        out << proper;
}

void CppGen::writeParamType(Unit* scope, Element* param, CppText& out)
{
    Type* declared = derefed(param->type);
    if (isKind(declared, Type::Array))
    {
        writeOpenArrayType(scope, declared, param->isVarParam, out);
        return;
    }
    const bool record = isKind(declared, Type::Record);
    if (record && !param->isVarParam)
        out << "const ";
    writeType(scope, param->type, out);
    if (record || param->isVarParam)
        out << "&";
}

void CppGen::writeParameters(Unit* scope, const QList<Element*>& params, CppText& out)
{
    out << "(";
    for (int i = 0; i < params.size(); i++)
    {
        Element* p = params[i];
        if (i > 0)
            out << ", ";
        const QByteArray name = p->scope ? cppName(p) : escape(p->name);
        if (isKind(p->type, Type::ProcRef))
            writeProcDeclarator(scope, p->type, (p->isVarParam ? "&" : "") + name, out);
        else
        {
            writeParamType(scope, p, out);
            out << " " << name;
        }
    }
    out << ")";
}

// Every procedure is a static member, so that a procedure variable can hold any of them.
void CppGen::writeProcedureDeclaration(Procedure* proc, CppText& out, int level)
{
    out << indent(level) << "static ";
    writeResultType(proc, proc->returnType, out, "void");
    out << " " << cppName(proc);
    writeParameters(proc, proc->params, out);
    out << ";\n";
}

void CppGen::writeStubProcDeclaration(Unit* scope, Element* proc, CppText& out, int level)
{
    out << indent(level) << "static ";
    writeResultType(scope, proc->type, out, "void");
    out << " " << escape(proc->name);
    writeParameters(scope, proc->params, out);
    out << ";\n";
}

void CppGen::writeProcedureDefinition(Procedure* proc, CppText& out)
{
    Module* module = proc->getModule();
    const QByteArray moduleName = escape(module ? module->name : QByteArray());
    writeComments(proc->decl, out, 0);
    writeLine(proc->decl, out);
    if (Type* result = proc->returnType)
    {
        // a type of the module is a member of its class, which a result type stands outside of
        Type* target = result->kind == Type::TypeRef ? result->baseType : result;
        if (target && !target->isBasic() && !target->name.isEmpty() && target->scope
            && target->scope->getModule() == module)
            out << moduleName << "::";
        writeType(proc, result, out);
        out << " ";
    }
    else
        out << "void ";
    out << moduleName << "::" << cppName(proc);
    writeParameters(proc, proc->params, out);
    out << "\n";
    out << "{\n";
    writeDeclarations(proc, out, 1);
    if (!proc->body.isEmpty())
    {
        out << indent(1) << "// BEGIN\n";
        out << indent(1) << "[[maybe_unused]] " << moduleName << "* _this = _inst();\n";
    }
    writeStatements(proc, proc->body, out, 1);
    if (!proc->body.isEmpty())
        out << indent(1) << "// END\n";
    out << "}\n";
    out << "\n";
}

}
