#include "cppgen/CppGen.h"
#include "cppgen/CppNames.h"
#include "cppgen/SafeAccess.h"
#include "syntax/SynTree.h"
#include <QTextStream>
#include <QtDebug>

namespace Ob
{

typedef CodeModel::Type Type;

namespace
{
    const char* const s_unknownType = "int /* unknown type */";

    // A procedure type keeps its parameters under "_0", "_1", ..., which the map sorts as text.
    QList<CodeModel::Element*> procTypeParams(const Type* procType)
    {
        QList<CodeModel::Element*> res;
        while (auto* e = dynamic_cast<CodeModel::Element*>(procType->members.value("_" + QByteArray::number(res.size()))))
            res.append(e);
        return res;
    }
}

QByteArray CppGen::basicTypeName(const Type* type)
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
    case Type::NIL: return "void*";
    default: return s_unknownType;
    }
}

// A named type is written by its name wherever it is not being declared: a stub's parameter
// may have been typed with the record itself, not with a reference to it.
void CppGen::writeType(Unit* scope, Type* type, QTextStream& out, int level)
{
    if (type && !type->isBasic() && !type->name.isEmpty() && dynamic_cast<Module*>(type->scope))
        writeTypeName(scope, type, out);
    else
        writeTypeSpelling(scope, type, out, level);
}

void CppGen::writeTypeName(Unit* scope, Type* type, QTextStream& out)
{
    Module* home = dynamic_cast<Module*>(type->scope);
    if (home && (scope == nullptr || home != scope->getModule()))
        out << escape(home->name) << "::";
    out << escape(type->name);
}

void CppGen::writeTypeSpelling(Unit* scope, Type* type, QTextStream& out, int level)
{
    if (type == nullptr || type->isBasic())
    {
        out << basicTypeName(type);
        return;
    }
    switch (type->kind)
    {
    case Type::TypeRef:
        writeTypeRef(scope, type, out);
        break;
    case Type::Array:
        writeArrayType(scope, type, out, level);
        break;
    case Type::Record:
        writeRecord(scope, type, QByteArray(), out, level);
        break;
    case Type::Pointer:
        writeType(scope, type->baseType, out, level);
        out << "*";
        break;
    case Type::ProcRef:
        writeProcVarDeclarator(scope, type, QByteArray(), out);
        break;
    default:
        out << s_unknownType;
        break;
    }
}

// The referred type is named from where it is declared, so that a reference made in one module
// reads right also in the header of another (the parameters of a stub procedure).
void CppGen::writeTypeRef(Unit* scope, Type* ref, QTextStream& out)
{
    Type* target = ref->baseType;
    if (target && target->isBasic())
    {
        out << basicTypeName(target);
        return;
    }
    if (target && !target->name.isEmpty())
    {
        writeTypeName(scope, target, out);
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
    out << escape(q.thing->name);
}

void CppGen::writeArrayType(Unit* scope, Type* array, QTextStream& out, int level)
{
    out << "_FxArray<";
    Type* element = array->baseType;
    if (element == nullptr || element->kind == Type::TypeRef || element->kind == Type::Array)
        writeType(scope, element, out, level);
    else
    {
        qDebug() << "Array Type" << ruleName(element->decl ? element->decl->token.type : 0);
        out << "_Type" << d_typeCounter++;
    }
    out << ",";
    if (array->expr)
        writeConstantExpression(scope, array->expr, out);
    else
        out << "0";
    out << ">";
}

void CppGen::writeConstantExpression(Unit* unit, SynTree* node, QTextStream& out)
{
    const bool outer = d_inConstant;
    d_inConstant = true;
    writeExpression(unit, node, out);
    d_inConstant = outer;
}

void CppGen::writeDeclarations(Unit* unit, QTextStream& out, int level)
{
    writeConsts(unit, out, level);
    writeTypes(unit, out, level);
    writeVars(unit, out, level);
    for (Element* stub : unit->getStubProcs())
        writeStubProcDeclaration(unit, stub, out, level);
}

void CppGen::writeConsts(Unit* unit, QTextStream& out, int level)
{
    const QList<Element*> consts = unit->getConsts();
    if (consts.isEmpty())
        return;
    out << indent(level) << "// CONST\n";
    for (Element* c : consts)
    {
        writeComments(c->decl, out, level);
        out << indent(level) << "static const ";
        writeType(unit, d_model->typeOfExpression(unit, c->expr), out, level);
        out << " " << escape(c->name) << " = ";
        writeConstantExpression(unit, c->expr, out);
        out << ";\n";
    }
    out << "\n";
}

void CppGen::writeTypes(Unit* unit, QTextStream& out, int level)
{
    const QList<Type*> types = unit->getNamedTypes();
    if (types.isEmpty())
        return;
    out << indent(level) << "// TYPE\n";
    bool forward = false;
    for (Type* t : types)
        if (t->kind == Type::Record)
        {
            out << indent(level) << "struct " << escape(t->name) << ";\n";
            forward = true;
        }
    if (forward)
        out << "\n";
    for (Type* t : types)
    {
        writeComments(t->decl, out, level);
        writeTypeDeclaration(unit, t, out, level);
    }
    out << "\n";
}

void CppGen::writeVars(Unit* unit, QTextStream& out, int level)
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

void CppGen::writeTypeDeclaration(Unit* scope, Type* type, QTextStream& out, int level)
{
    out << indent(level);
    if (type->kind == Type::Record)
        writeRecord(scope, type, escape(type->name), out, level);
    else if (type->kind == Type::ProcRef)
    {
        out << "typedef ";
        writeProcVarDeclarator(scope, type, escape(type->name), out);
    }
    else
    {
        out << "typedef ";
        writeTypeSpelling(scope, type, out, level);
        out << " " << escape(type->name);
    }
    out << ";\n";
}

void CppGen::writeRecord(Unit* scope, Type* record, const QByteArray& name, QTextStream& out, int level)
{
    out << "struct " << name << (name.isEmpty() ? "" : " ") << ": public ";
    const bool basedOnPointer = isKind(derefed(record->baseType), Type::Pointer);
    // RECORD (P) with P a pointer extends the record P points to
    if (basedOnPointer)
        out << "std::remove_pointer<";
    if (record->baseType)
        writeType(scope, record->baseType, out, level);
    else
        out << "_Root";
    if (basedOnPointer)
        out << ">::type";
    out << " {\n";
    for (NamedThing* field : record->members)
        if (Element* e = dynamic_cast<Element*>(field))
            writeVariable(scope, e, out, level + 1);
    out << indent(level) << "}";
}

void CppGen::writeVariable(Unit* scope, Element* var, QTextStream& out, int level)
{
    out << indent(level);
    if (isKind(var->type, Type::ProcRef))
        writeProcVarDeclarator(scope, var->type, escape(var->name), out);
    else
    {
        writeType(scope, var->type, out, level);
        out << " " << escape(var->name);
    }
    out << ";\n";
}

// The parameters are spelled as procedures declare them, so that a procedure fits the variable.
void CppGen::writeProcVarDeclarator(Unit* scope, Type* procType, const QByteArray& name, QTextStream& out)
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

void CppGen::writeResultType(Unit* scope, Type* result, QTextStream& out, const char* proper)
{
    if (result)
        writeType(scope, result, out, 0);
    else
        out << proper;
}

void CppGen::writeParamType(Unit* scope, Element* param, QTextStream& out)
{
    Type* declared = derefed(param->type);
    if (isKind(declared, Type::Array))
    {
        out << (param->isVarParam ? "_VarArray<" : "_ValArray<");
        writeType(scope, declared->baseType, out, 0);
        out << ">";
        return;
    }
    const bool record = isKind(declared, Type::Record);
    if (record && !param->isVarParam)
        out << "const ";
    writeType(scope, param->type, out, 0);
    if (record || param->isVarParam)
        out << "&";
}

void CppGen::writeParameters(Unit* scope, const QList<Element*>& params, QTextStream& out)
{
    out << "(";
    for (int i = 0; i < params.size(); i++)
    {
        Element* p = params[i];
        if (i > 0)
            out << ", ";
        if (isKind(p->type, Type::ProcRef))
            writeProcVarDeclarator(scope, p->type, (p->isVarParam ? "&" : "") + escape(p->name), out);
        else
        {
            writeParamType(scope, p, out);
            out << " " << escape(p->name);
        }
    }
    out << ")";
}

void CppGen::writeProcedureDeclaration(Procedure* proc, QTextStream& out, int level)
{
    out << indent(level);
    writeResultType(proc, proc->returnType, out, "static void");
    out << " " << escape(proc->name);
    writeParameters(proc, proc->params, out);
    out << ";\n";
}

void CppGen::writeStubProcDeclaration(Unit* scope, Element* proc, QTextStream& out, int level)
{
    out << indent(level);
    writeResultType(scope, proc->type, out, "static void");
    out << " " << escape(proc->name);
    writeParameters(scope, proc->params, out);
    out << ";\n";
}

void CppGen::writeProcedureDefinition(Procedure* proc, QTextStream& out)
{
    Module* module = proc->getModule();
    const QByteArray moduleName = escape(module ? module->name : QByteArray());
    writeComments(proc->decl, out, 0);
    if (Type* result = proc->returnType)
    {
        // a type named in the module is a member of its class, which a result type stands outside of
        Type* target = result->baseType;
        if (result->expr && result->expr->children.size() == 1 && target && !target->isBasic() && proc->scope)
            out << escape(proc->scope->name) << "::";
        writeType(proc, result, out, 0);
        out << " ";
    }
    else
        out << "void ";
    out << moduleName << "::" << escape(proc->name);
    writeParameters(proc, proc->params, out);
    out << "\n";
    out << "{\n";
    writeDeclarations(proc, out, 1);
    if (!proc->body.isEmpty())
    {
        out << indent(1) << "// BEGIN\n";
        out << indent(1) << moduleName << "* _this = _inst();\n";
    }
    writeStatements(proc, proc->body, out, 1);
    if (!proc->body.isEmpty())
        out << indent(1) << "// END\n";
    out << "}\n";
    out << "\n";
}

}
