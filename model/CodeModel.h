#ifndef OB_CODEMODEL_H
#define OB_CODEMODEL_H

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVarLengthArray>
#include <memory>
#include <unordered_map>
#include <vector>
#include "lexer/Token.h"
#include "model/NameIndex.h"
#include "model/ThingPool.h"
#include "syntax/BlockArena.h"

namespace Ob
{
    class Errors;
    class FileTree;
    class SynTree;
    struct ParsedFile;

    // The semantic model of all loaded modules: declarations, scopes, resolved names, stubs for
    // what missing modules must contain, and the cross-reference index of every identifier use.
    class CodeModel : public QObject
    {
        Q_OBJECT
    public:
        class Scope;
        class Module;
        class Procedure;
        class Type;

        // Anything with a name: modules, declarations, predeclared identifiers and types.
        class NamedThing
        {
        public:
            // What a thing is, one bit per class it belongs to; see thing_cast.
            enum Class : quint8 { ElementClass = 1, TypeClass = 2, TypeAliasClass = 4, ScopeClass = 8,
                                  UnitClass = 16, ModuleClass = 32, ProcedureClass = 64, GlobalScopeClass = 128 };
            static constexpr quint8 Tag = 0xff;
            virtual ~NamedThing() = default;
            static void* operator new(size_t bytes) { return ThingPool::take(bytes); }
            static void operator delete(void* place, size_t bytes) { ThingPool::give(place, bytes); }
            virtual Type* getType() const { return nullptr; }
            virtual QByteArray typeName() const { return QByteArray(); }
            quint8 classes() const { return d_classes; }

            SynTree* decl = nullptr; // the declaring node
            SynTree* id = nullptr;   // the identifier leaf of the declaration
            Scope* scope = nullptr;  // the declaring scope
            QByteArray name;
            // A declaration is seen in its scope after this leaf: the end of a constant's
            // declaration, the identifier of a type, variable, parameter or procedure. Null:
            // seen throughout (modules, import aliases, predeclared things, stubs).
            SynTree* visibleAfter = nullptr;
        private:
            friend class CodeModel;
            // the identifiers that denote it, file by file in the order of loading, each in
            // source order: a run of the model's one array of them, filled once the analysis
            // is over
            SynTree** d_usedBy = nullptr;
            quint32 d_useCount = 0;
        public:
            // the flags last, where they share their word with the class bits: a thing is 64 bytes
            bool isPublic = false;   // exported, or made up for a missing module
            bool isVarParam = false;
        protected:
            explicit NamedThing(quint8 classes) : d_classes(classes) {}
        private:
            Q_DISABLE_COPY(NamedThing)
            const quint8 d_classes;
        };

        // Predeclared procedures, constants, variables, fields, parameters and stub members.
        class Element : public NamedThing
        {
        public:
            static constexpr quint8 Tag = ElementClass;
            Element() : NamedThing(Tag) {}
            enum Kind { Unknown, ABS, ODD, LEN, LSL, ASR, ROR, FLOOR, FLT, ORD, CHR, INC, DEC, INCL, EXCL,
                        NEW, ASSERT, PACK, UNPK, LED, Constant, Variable, StubProc, MaxKind };
            ~Element() override;
            Type* getType() const override { return type; }
            QByteArray typeName() const override;
            bool isPredefined() const { return kind >= ABS && kind <= LED; }
            // Made up for a missing module: neither declared nor predeclared.
            bool isStub() const { return decl == nullptr && !isPredefined(); }
            static const char* kindLabel(int kind);

            int kind = Unknown;
        private:
            friend class CodeModel;
            // a constant's type, reckoned once the analysis is over: beside the kind, in its padding
            bool d_typed = false;
            Type* d_constType = nullptr;
        public:
            SynTree* expr = nullptr; // a constant's value; a stub procedure's argument list
            Type* type = nullptr;
            QList<Element*> params;  // made up for a stub procedure, owned
        };

        class Type : public NamedThing
        {
        public:
            static constexpr quint8 Tag = TypeClass;
            Type() : NamedThing(Tag) {}
            enum Kind { Unknown, BOOLEAN, CHAR, INTEGER, REAL, BYTE, SET, STRING, NIL, TypeRef, Array, Record,
                        Pointer, ProcRef, MaxKind };
            ~Type() override;
            Type* getType() const override { return const_cast<Type*>(this); }
            QByteArray typeName() const override;
            bool isBasic() const { return kind >= BOOLEAN && kind <= NIL; }
            // Made up for a missing module: a stub type, or the record of a stub variable.
            bool isStub() const { return decl == nullptr && !isBasic(); }
            // The first type that is not a TypeRef; null for an unresolved or cyclic reference.
            Type* deref() const;
            // The record a record extends: its base, or the record a pointer base points to.
            Type* baseRecord() const;
            static const char* kindLabel(int kind);

            int kind = Unknown;
            Type* baseType = nullptr; // referred, element, base record, pointed-to or result type
            SynTree* expr = nullptr;  // TypeRef: the qualident; Array: the length (null if open)
            QMap<QByteArray, NamedThing*> members; // record fields; procedure type parameters "_0".. (owned)
        };

        // A case variable seen with the narrower type of one type-case branch.
        class TypeAlias : public NamedThing
        {
        public:
            static constexpr quint8 Tag = TypeAliasClass;
            TypeAlias() : NamedThing(Tag) {}
            Type* getType() const override { return type; }

            NamedThing* var = nullptr; // the declared variable itself, never another alias
            Type* type = nullptr;
        };

        class Scope : public NamedThing
        {
        public:
            static constexpr quint8 Tag = ScopeClass;
            NamedThing* findByName(const QByteArray& wanted) const;
            NamedThing* findByName(Symbol wanted) const;
            Module* getModule() const;

            Scope* outer = nullptr;
            NameIndex<NamedThing> names; // owns nothing
        protected:
            explicit Scope(quint8 classes) : NamedThing(ScopeClass | classes) {}
        };

        class Unit : public Scope
        {
        public:
            static constexpr quint8 Tag = UnitClass;
            Unit() : Scope(Tag) {}
            ~Unit() override;
            QList<Element*> getConsts() const { return elemsOfKind(Element::Constant); }
            QList<Element*> getVars() const { return elemsOfKind(Element::Variable); }
            QList<Element*> getStubProcs() const { return elemsOfKind(Element::StubProc); }
            QList<Element*> getUnknowns() const { return elemsOfKind(Element::Unknown); }
            QList<Type*> getNamedTypes() const;

            QList<Procedure*> procs;
            QList<Element*> elems;
            QList<Type*> types;
            QList<SynTree*> body; // the statements; a procedure's RETURN last
        protected:
            explicit Unit(quint8 classes) : Scope(UnitClass | classes) {}
        private:
            QList<Element*> elemsOfKind(int kind) const;
        };

        class Module : public Unit
        {
        public:
            static constexpr quint8 Tag = ModuleClass;
            Module() : Unit(Tag) {}
            ~Module() override;
            QByteArray typeName() const override { return "Module"; }
            bool isStub() const { return decl == nullptr; }

            QList<Module*> imports;
            QList<Module*> importedBy;
        };

        class Procedure : public Unit
        {
        public:
            static constexpr quint8 Tag = ProcedureClass;
            Procedure() : Unit(Tag) {}
            ~Procedure() override;
            Type* getType() const override { return returnType; }
            QByteArray typeName() const override { return "Procedure"; }

            QList<Element*> params; // owned
            Type* returnType = nullptr;
        };

        class GlobalScope : public Scope
        {
        public:
            static constexpr quint8 Tag = GlobalScopeClass;
            GlobalScope() : Scope(Tag) {}
            ~GlobalScope() override { destroyAll(); }
            QByteArray typeName() const override { return "GlobalScope"; }
            void destroyAll();

            QList<Element*> builtins;
            QList<Module*> modules;
            QList<Type*> types;
            Type* boolType = nullptr;
            Type* intType = nullptr;
            Type* realType = nullptr;
            Type* stringType = nullptr;
            Type* nilType = nullptr;
            Type* setType = nullptr;
            Type* charType = nullptr;
        };

        struct IdentUse
        {
            SynTree* id = nullptr;
            NamedThing* decl = nullptr;
        };

        struct DesigPart
        {
            enum Kind { InvalidOp, IdentOp, PointerOp, TypeGuardOp, CallOp, IndexOp };
            int kind = InvalidOp;
            SynTree* node = nullptr;
            NamedThing* thing = nullptr;
        };
        // Most designators have a few parts: they live on the stack.
        class Designator : public QVarLengthArray<DesigPart, 6>
        {
        public:
            Designator mid(int from, int count = -1) const;
        };

        struct Quali
        {
            Module* module = nullptr;
            SynTree* moduleIdent = nullptr;
            NamedThing* thing = nullptr;
            SynTree* ident = nullptr;
        };

        enum Status { Ok, NotFound, InvalidOperation, Unresolved };

        explicit CodeModel(QObject* parent = nullptr);
        ~CodeModel() override;

        bool parseFiles(const QStringList& files);
        void clear();
        GlobalScope* getGlobalScope() { return &d_globals; }
        const GlobalScope* getGlobalScope() const { return &d_globals; }
        Errors* getErrs() const { return d_errs; }
        QList<Token> getComments(const QString& path) const { return d_comments.value(path); }
        void setSynthesize(bool on) { d_synthesize = on; }
        void setTrackIds(bool on) { d_trackIds = on; }
        // Bytes that stand for the files at these paths (an editor's unsaved texts, say):
        // parseFiles reads them in place of the disk.
        void setSourceTexts(const QHash<QString, QByteArray>& texts) { d_sourceTexts = texts; }

        IdentUse findSymbolBySourcePos(const QString& path, int line, int column) const;
        QList<SynTree*> getUsage(const NamedThing* thing, const QString& path = QString()) const;

        // Silent unless asked: no messages, no index entries, no stubs.
        Designator resolveDesignator(Unit* scope, SynTree* designator, bool report = false,
                                     bool synthesize = false, Type* expectedType = nullptr);
        // A pointer base may name a type declared later in its scope when no such name is seen
        // where it stands.
        Quali resolveQualident(Unit* scope, SynTree* qualident, bool report = false, bool synthesize = false,
                               bool pointerBase = false);
        Type* typeOfExpression(Unit* scope, SynTree* node);

        static SynTree* findFirstChild(const SynTree* node, int type, int startIndex = 0);
        static bool isStubMember(const NamedThing* thing);
        static bool takesGuard(const Type* t);
        static SynTree* flatten(SynTree* node, int stopAt = 0);
        // The entry of the identifier at the position among uses sorted by position: the
        // column may lie just after its last letter; of several entries for one identifier
        // the first recorded wins.
        static IdentUse findInUses(const std::vector<IdentUse>& uses, int line, int column);
        static QString renderDesignator(const Designator& parts, bool leadingDot = false);
        static DesigPart selectorPart(SynTree* node);

    private:
        bool takeIn(ParsedFile& file);
        void takeComments(const QList<Token>& comments);
        void registerModule(SynTree* node);
        void resolveImports();
        QList<Module*> processingOrder();
        void addUse(SynTree* id, NamedThing* thing);
        void takeUsesOfFileOf(const SynTree* id);
        void addEndName(SynTree* ident, NamedThing* thing);
        void sortUses();
        void indexUsedBy();

        void processDeclarations(Unit* unit, SynTree* node);
        bool checkNameUnique(Scope* scope, SynTree* ident);
        bool checkFieldUnique(Type* record, SynTree* ident);
        bool isFree(bool free, SynTree* ident);
        void createConst(Unit* unit, SynTree* node);
        void createTypeDecl(Unit* unit, SynTree* node);
        void createVars(Unit* unit, SynTree* node);
        void createProcedure(Unit* unit, SynTree* node);
        Type* createParams(Unit* unit, SynTree* formals, QList<Element*>& params);
        Type* parseType(Unit* unit, SynTree* type);
        Type* createTypeRef(Unit* unit, SynTree* qualident);
        Type* createPointerType(Unit* unit, SynTree* node);
        Type* createArrayType(Unit* unit, SynTree* node);
        Type* createProcType(Unit* unit, SynTree* node);
        Type* createRecordType(Unit* unit, SynTree* node);
        Type* newType(Unit* unit, int kind, SynTree* decl);
        void resolveTypeRefs(Unit* unit);
        QSet<const Type*> recordsExtendingThemselves(Module* module);
        void checkTypes(Unit* unit, const QSet<const Type*>& extendingThemselves);

        NamedThing* findVisible(Scope* scope, SynTree* ident, bool report, bool& reported, bool pointerBase = false);
        void resolveIdent(Unit* scope, SynTree* ident);
        NamedThing* findMember(Module* module, Symbol name);
        NamedThing* applySelector(Unit* scope, NamedThing* thing, const DesigPart& part, bool synthesize,
                                  Type* expectedType, Status& status);
        NamedThing* selectOnElement(Unit* scope, Element* e, const DesigPart& part, bool synthesize,
                                    Type* expectedType, Status& status);
        NamedThing* selectOnType(Unit* scope, Type* t, const DesigPart& part, bool synthesize,
                                 Type* expectedType, Status& status);
        Element* makeStubMember(Module* module, const QByteArray& name);
        void makeStubProc(Unit* scope, Element* e, SynTree* args, Type* expectedType);
        void makeStubVariable(Element* e);
        void redeclare(Element* e, int kind);
        NamedThing* makeStubField(Type* t, Symbol name, Type* expectedType);
        void addField(Type* record, Symbol name, Element* field);
        // A field of the record or of its base records, nearest first.
        NamedThing* findField(const Type* record, Symbol field) const;

        void processBodies(Unit* unit);
        void walk(Unit* scope, SynTree* node, Type* expectedType);
        void walkChildren(Unit* scope, SynTree* node, Type* expectedType, int from = 0);
        void walkStatement(Unit* scope, SynTree* node);
        void handleAssignment(Unit* scope, const Designator& parts, SynTree* rhs);
        void handleTypeCase(Unit* scope, SynTree* node);
        Type* typeOfBuiltinCall(Unit* scope, int kind, SynTree* args);
        Type* typeOfConstant(Element* constant);
        void typeConstants();

        GlobalScope d_globals;
        std::vector<std::unique_ptr<FileTree>> d_trees; // of the parsed files; modules point into them
        ArenaArray<SynTree*> d_usedBy; // the uses of every named thing, a run for each
        QHash<QString, QList<Token>> d_comments;
        QHash<QString, QByteArray> d_sourceTexts;
        Errors* d_errs;
        struct PathHash { size_t operator()(const QString& s) const { return qHash(s); } };
        // by path; an entry stays where it is while others are added
        std::unordered_map<QString, std::vector<IdentUse>, PathHash> d_uses;
        // the nodes of the file of the last use recorded, and its list of uses
        quintptr d_lastNodes = 0;
        quintptr d_lastNodesBytes = 0;
        std::vector<IdentUse>* d_lastUses = nullptr;
        NameIndex<NamedThing, MemberName> d_fields; // of every record, besides its members
        QSet<const Element*> d_constsInProgress; // breaks CONST a = M.b; b = M.a inside M
        std::vector<Element*> d_constants; // as declared, until their types are reckoned
        bool d_synthesize = false;
        bool d_trackIds = false;
    };

    // The thing as a T when it is one, else null: a test of a bit, where dynamic_cast compares
    // names of classes.
    template <class T> T* thing_cast(CodeModel::NamedThing* t)
    {
        return t && (t->classes() & T::Tag) ? static_cast<T*>(t) : nullptr;
    }
    template <class T> const T* thing_cast(const CodeModel::NamedThing* t)
    {
        return t && (t->classes() & T::Tag) ? static_cast<const T*>(t) : nullptr;
    }

    // Null for null, the referred type for a reference, else the type itself.
    inline CodeModel::Type* derefed(const CodeModel::Type* t)
    {
        return t ? t->deref() : nullptr;
    }
}

#endif
