#ifndef OB_CPPGEN_H
#define OB_CPPGEN_H

#include <QHash>
#include <QSet>
#include <QObject>
#include <QStringList>
#include <QVector>
#include <deque>
#include <memory>
#include "model/CodeModel.h"
#include "syntax/SynTree.h"

namespace Ob
{
    class Errors;
    class CppText;
    class FileQueue;

    // Translates every module of an analysed model into C++: a header per module and a body per
    // parsed module, each module a class with one instance, made when the program starts it or
    // a module that imports it. It only reads the model; what it cannot translate it marks in
    // the output and reports, and goes on.
    class CppGen : public QObject
    {
        Q_OBJECT
    public:
        explicit CppGen(CodeModel* model);
        ~CppGen() override;

        // True when no error was recorded meanwhile. Settings with a problem are refused.
        bool translate(const QString& generateTo, const QString& nameSpace, const QString& packageName);
        // Why files made with these settings would not compile or would land outside the output
        // directory: a namespace that is not a C++ identifier, a package that is absolute or has
        // a ".." component. Null when they are fine; both may be empty.
        static QString settingsProblem(const QString& nameSpace, const QString& packageName);
        // Of the last translation.
        int filesWritten() const { return d_filesWritten; }

        // The text of a main.cpp that starts module: the bodies of its imports run first.
        static QByteArray mainProgram(const QByteArray& module, const QString& nameSpace, const QString& packageName);
        // SYSTEM is the translator's own: no files, no instance, its procedures inline.
        static bool isBuiltinModule(const CodeModel::Module* module);

    private:
        typedef CodeModel::NamedThing NamedThing;
        typedef CodeModel::Element Element;
        typedef CodeModel::Type Type;
        typedef CodeModel::Unit Unit;
        typedef CodeModel::Module Module;
        typedef CodeModel::Procedure Procedure;
        typedef CodeModel::Designator Designator;
        typedef CodeModel::DesigPart DesigPart;

        struct Generated;

        // files and the module frame
        void generateModule(Module* module);
        void writeHeader(Module* module, const QString& path);
        void writeBody(Module* module, const QString& path);
        void reportGenerated(bool all);
        bool reportWritten(const Module* module, int file);
        void writeModuleClass(Module* module, CppText& out, int level);
        void writeModuleBody(Module* module, CppText& out);
        void writeInstanceFunctions(Module* module, CppText& out);
        void writeConstantDefinitions(Unit* unit, CppText& out);
        void findCommentStarts();
        void takeComments(Module* module);
        void writeComments(const SynTree* node, CppText& out, int level);
        void writeLine(const SynTree* node, CppText& out);
        QString includePath(const QString& name) const;
        QByteArray indent(int level);

        // names
        QByteArray cppName(const NamedThing* thing);
        QByteArray recordName(const Type* record);
        QByteArray classScope(const NamedThing* thing);
        static Unit* homeUnit(Unit* unit);
        static QList<Procedure*> allProcedures(const Unit* unit);

        // types and declarations
        static const char* basicTypeName(const Type* type);
        void writeType(Unit* scope, Type* type, CppText& out);
        void writeTypeName(Unit* scope, Type* type, CppText& out);
        void writeTypeSpelling(Unit* scope, Type* type, CppText& out);
        void writeTypeRef(Unit* scope, Type* ref, CppText& out);
        void writeArrayType(Unit* scope, Type* array, CppText& out);
        void writeOpenArrayType(Unit* scope, Type* array, bool var, CppText& out);
        void writeDeclarations(Unit* unit, CppText& out, int level);
        void writeConsts(Module* module, CppText& out, int level);
        void writeConst(Unit* unit, Element* c, CppText& out, int level);
        Type* constantType(Element* c);
        Type* literalConstantType(const Element* c) const;
        Element* constantOf(Unit* unit, SynTree* designator);
        void writeTypes(Module* module, CppText& out, int level);
        void writeTypeInOrder(Unit* unit, Type* type, QSet<const Type*>& done, CppText& out, int level);
        QList<Type*> valueDependencies(Type* type);
        void writeVars(Unit* unit, CppText& out, int level);
        void writeTypeDeclaration(Unit* scope, Type* type, CppText& out, int level);
        void writeRecord(Unit* scope, Type* record, CppText& out, int level);
        void writeVariable(Unit* scope, Element* var, CppText& out, int level);
        void writeProcDeclarator(Unit* scope, Type* procType, const QByteArray& name, CppText& out);
        void writeParamType(Unit* scope, Element* param, CppText& out);
        void writeParameters(Unit* scope, const QList<Element*>& params, CppText& out);
        void writeResultType(Unit* scope, Type* result, CppText& out, const char* proper);
        void writeProcedureDeclaration(Procedure* proc, CppText& out, int level);
        void writeStubProcDeclaration(Unit* scope, Element* proc, CppText& out, int level);
        void writeProcedureDefinition(Procedure* proc, CppText& out);
        void writeConstantExpression(Unit* unit, SynTree* node, CppText& out);

        // statements
        // Of a body (a list) or of a statement sequence (its children).
        template <class Statements> void writeStatements(Unit* unit, const Statements& statements, CppText& out, int level);
        void writeStatement(Unit* unit, SynTree* node, CppText& out, int level);
        bool writeBranch(Unit* unit, SynTree* sequence, CppText& out, int level);
        void writeElse(bool afterBrace, const SynTree* position, const char* what, CppText& out, int level);
        void writeNoCase(const SynTree* node, bool afterBranches, bool braced, CppText& out, int level);
        void writeIf(Unit* unit, SynTree* node, CppText& out, int level);
        void writeWhile(Unit* unit, SynTree* node, CppText& out, int level);
        void writeRepeat(Unit* unit, SynTree* node, CppText& out, int level);
        void writeFor(Unit* unit, SynTree* node, CppText& out, int level);
        void writeCase(Unit* unit, SynTree* node, CppText& out, int level);
        void writeTypeCase(Unit* unit, SynTree* node, CppText& out, int level);
        void writeCaseLabels(Unit* unit, SynTree* labels, bool chars, CppText& out);
        void writeLabel(Unit* unit, SynTree* label, bool chars, CppText& out);
        static bool needsBraces(const SynTree* sequence);

        // expressions
        void writeExpression(Unit* unit, SynTree* node, CppText& out);
        void writeRelationOperand(Unit* unit, SynTree* node, bool asChar, bool asString, CppText& out);
        void writeSimpleExpression(Unit* unit, SynTree* node, CppText& out);
        void writeTerm(Unit* unit, SynTree* term, CppText& out);
        void writeFactor(Unit* unit, SynTree* node, CppText& out);
        void writeSet(Unit* unit, SynTree* node, CppText& out);
        void writeDesignator(Unit* unit, SynTree* node, bool addCall, CppText& out, bool target = false);
        void writeArguments(Unit* unit, SynTree* list, CppText& out);
        void writeName(Unit* unit, const DesigPart& part, bool target, bool last, bool& arrow, CppText& out);
        QByteArray identText(Unit* unit, SynTree* ident);
        void writeLiteral(SynTree* leaf, CppText& out);
        bool writeBuiltinCall(Unit* unit, const Designator& path, CppText& out);
        bool writeSystemCall(Unit* unit, const Designator& path, CppText& out);
        bool writeNew(Unit* unit, SynTree* arg, CppText& out);
        QByteArray qualidentText(Unit* unit, SynTree* node);
        Type* expressionType(Unit* unit, SynTree* node);
        bool isIntegral(Unit* unit, SynTree* node);
        bool isCharValue(Unit* unit, SynTree* node);

        CodeModel* d_model;
        Errors* d_errors; // the model's, or that of the part of a module being generated
        FileQueue* d_files = nullptr;
        std::deque<std::unique_ptr<Generated>> d_generated; // whose log waits for their files
        QString d_nameSpace;
        QString d_generateTo;
        QString d_packageName;
        QString d_stamp;  // the "Generated by" line, one time for all files
        QString d_outDir; // the package directory, made once
        QByteArray d_sourceName; // of the module being written, for #line
        int d_mappedLine = 0;    // the Oberon line of the body's text at d_countedTo; 0 before any
        int d_countedTo = 0;
        QHash<const Module*, int> d_commentStart; // the last line of the module before it in its file
        QHash<const NamedThing*, QByteArray> d_names;
        QVector<QByteArray> d_indents;
        QHash<const Type*, QByteArray> d_recordNames; // made up for anonymous records
        QHash<const Element*, Type*> d_constantTypes;
        QList<Token> d_comments;
        int d_nextComment = 0;
        quint32 d_typeCounter = 1;
        int d_filesWritten = 0;
        // Constant values and array lengths are read before _this exists, and must stay constant.
        bool d_inConstant = false;
    };
}

#endif
