#ifndef OB_CPPGEN_H
#define OB_CPPGEN_H

#include <QHash>
#include <QObject>
#include <QStringList>
#include "model/CodeModel.h"

class QFile;
class QTextStream;

namespace Ob
{
    class Errors;

    // Translates every module of an analysed model into C++: a header per module and a body per
    // parsed module, each module a class with one lazily made instance. It only reads the model;
    // what it cannot translate it marks in the output and reports, and goes on.
    class CppGen : public QObject
    {
        Q_OBJECT
    public:
        explicit CppGen(CodeModel* model);

        // True when no error was recorded meanwhile. Settings with a problem are refused.
        bool translate(const QString& generateTo, const QString& nameSpace, const QString& packageName);
        // Why files made with these settings would not compile or would land outside the output
        // directory: a namespace that is not a C++ identifier, a package that is absolute or has
        // a ".." component. Null when they are fine; both may be empty.
        static QString settingsProblem(const QString& nameSpace, const QString& packageName);
        void generateModule(CodeModel::Module* module);

    private:
        typedef CodeModel::NamedThing NamedThing;
        typedef CodeModel::Element Element;
        typedef CodeModel::Type Type;
        typedef CodeModel::Unit Unit;
        typedef CodeModel::Module Module;
        typedef CodeModel::Procedure Procedure;
        typedef CodeModel::Designator Designator;

        // files and the module frame
        bool writeHeader(Module* module, const QString& path);
        void writeBody(Module* module, const QString& path);
        bool finishFile(Module* module, QFile& file, QTextStream& out);
        void writeModuleClass(Module* module, QTextStream& out, int level);
        void writeModuleBody(Module* module, QTextStream& out);
        void writeInstanceFunctions(Module* module, QTextStream& out);
        void findCommentStarts();
        void takeComments(Module* module);
        void writeComments(const SynTree* node, QTextStream& out, int level);
        QString includePath(const QString& name) const;
        static QString indent(int level);

        // types and declarations
        static QByteArray basicTypeName(const Type* type);
        void writeType(Unit* scope, Type* type, QTextStream& out, int level);
        void writeTypeName(Unit* scope, Type* type, QTextStream& out);
        void writeTypeSpelling(Unit* scope, Type* type, QTextStream& out, int level);
        void writeTypeRef(Unit* scope, Type* ref, QTextStream& out);
        void writeArrayType(Unit* scope, Type* array, QTextStream& out, int level);
        void writeDeclarations(Unit* unit, QTextStream& out, int level);
        void writeConsts(Unit* unit, QTextStream& out, int level);
        void writeTypes(Unit* unit, QTextStream& out, int level);
        void writeVars(Unit* unit, QTextStream& out, int level);
        void writeTypeDeclaration(Unit* scope, Type* type, QTextStream& out, int level);
        void writeRecord(Unit* scope, Type* record, const QByteArray& name, QTextStream& out, int level);
        void writeVariable(Unit* scope, Element* var, QTextStream& out, int level);
        void writeProcVarDeclarator(Unit* scope, Type* procType, const QByteArray& name, QTextStream& out);
        void writeParamType(Unit* scope, Element* param, QTextStream& out);
        void writeParameters(Unit* scope, const QList<Element*>& params, QTextStream& out);
        void writeResultType(Unit* scope, Type* result, QTextStream& out, const char* proper);
        void writeProcedureDeclaration(Procedure* proc, QTextStream& out, int level);
        void writeStubProcDeclaration(Unit* scope, Element* proc, QTextStream& out, int level);
        void writeProcedureDefinition(Procedure* proc, QTextStream& out);
        void writeConstantExpression(Unit* unit, SynTree* node, QTextStream& out);

        // statements
        void writeStatements(Unit* unit, const QList<SynTree*>& statements, QTextStream& out, int level);
        void writeStatement(Unit* unit, SynTree* node, QTextStream& out, int level);
        void writeBranch(Unit* unit, SynTree* sequence, QTextStream& out, int level);
        void writeIf(Unit* unit, SynTree* node, QTextStream& out, int level);
        void writeWhile(Unit* unit, SynTree* node, QTextStream& out, int level);
        void writeRepeat(Unit* unit, SynTree* node, QTextStream& out, int level);
        static bool needsBraces(const SynTree* sequence);

        // expressions
        void writeExpression(Unit* unit, SynTree* node, QTextStream& out);
        void writeRelationOperand(Unit* unit, SynTree* node, QTextStream& out);
        void writeSimpleExpression(Unit* unit, SynTree* node, QTextStream& out);
        void writeTerm(Unit* unit, const QList<SynTree*>& factors, int i, QTextStream& out);
        void writeFactor(Unit* unit, SynTree* node, QTextStream& out);
        void writeSet(Unit* unit, SynTree* node, QTextStream& out);
        void writeDesignator(Unit* unit, SynTree* node, bool addCall, QTextStream& out);
        void writeName(Unit* unit, const CodeModel::DesigPart& part, bool first, bool& arrow, bool& qualified,
                       QTextStream& out);
        bool writeBuiltinCall(Unit* unit, const Designator& path, QTextStream& out);
        bool writeNew(Unit* unit, SynTree* arg, QTextStream& out);
        QByteArray qualidentText(Unit* unit, SynTree* node);
        void writeScopedTypeName(Unit* unit, Type* type, QTextStream& out);

        CodeModel* d_model;
        Errors* d_errors;
        QString d_nameSpace;
        QString d_generateTo;
        QString d_packageName;
        QString d_stamp;  // the "Generated by" line, one time for all files
        QString d_outDir; // the package directory, made once
        QHash<const Module*, int> d_commentStart; // the last line of the module before it in its file
        QList<Token> d_comments;
        int d_nextComment = 0;
        quint32 d_typeCounter = 1;
        // Constant values and array lengths are read before _this exists, and must stay constant.
        bool d_inConstant = false;
    };
}

#endif
