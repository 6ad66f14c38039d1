#include "lexer/Errors.h"
#include "lexer/Lexer.h"
#include "syntax/Parser.h"
#include "ModelFixture.h"
#include "model/ThingPool.h"
#include "syntax/BlockArena.h"
#include <QBuffer>
#include <QtTest>

using namespace Ob;
using Test::Loaded;
typedef CodeModel CM;
typedef QMap<QString, QByteArray> Files;

Q_DECLARE_METATYPE(Files)

class TestModel : public QObject
{
    Q_OBJECT
private slots:
    void thingPool();
    void globalScope();
    void kindsAndLabels();
    void driver_data();
    void driver();
    void importAlias();
    void sharedStub();
    void cycles();
    void unreadableFile();
    void loadTwice();
    void syntaxErrorLeavesFileOut();
    void diagnosticsInFileOrder();

    void declarations();
    void procedureSignature();
    void declarationErrors_data();
    void declarationErrors();
    void cyclicDeclarations_data();
    void cyclicDeclarations();

    void resolutionErrors_data();
    void resolutionErrors();
    void resolvesTo_data();
    void resolvesTo();
    void navigation_data();
    void navigation();
    void typeTestMakesStubType();
    void stubBaseTakesFields();
    void stubMembers();
    void stubProcedureParameters();
    void stubVariables();
    void silentResolutionChangesNothing();
    void typeCases();
    void statementsRewritten();
    void expressionTypes_data();
    void expressionTypes();
    void positionLookup();
    void firstRecordedWins();
    void usesOfModule();
    void deepButValid();
    void longChains();
    void corpus_data();
    void corpus();
};

void TestModel::globalScope()
{
    CodeModel m;
    m.clear();
    CM::GlobalScope* g = m.getGlobalScope();
    QCOMPARE(g->findByName("LONGINT"), g->findByName("INTEGER"));
    QCOMPARE(g->findByName("LONGINT"), static_cast<CM::NamedThing*>(g->intType));
    QCOMPARE(g->intType->name, QByteArray("INTEGER"));
    QCOMPARE(g->findByName("LONGREAL"), static_cast<CM::NamedThing*>(g->realType));
    CM::Type* byte = dynamic_cast<CM::Type*>(g->findByName("BYTE"));
    QVERIFY(byte && byte->kind == CM::Type::BYTE);
    QVERIFY(!g->findByName("STRING") && !g->findByName("NIL") && !g->findByName("TRUE"));
    QCOMPARE(g->types.size(), 8);
    QCOMPARE(g->stringType->kind, int(CM::Type::STRING));
    QVERIFY(g->stringType->scope == nullptr && g->stringType->name.isEmpty());
    QCOMPARE(g->builtins.size(), 19);
    QStringList names;
    for (CM::Element* e : g->builtins)
    {
        QCOMPARE(e->scope, static_cast<CM::Scope*>(g));
        names << QString::fromLatin1(e->name);
    }
    QCOMPARE(names.join(' '), QString("ABS ODD LEN LSL ASR ROR FLOOR FLT ORD CHR INC DEC INCL EXCL NEW ASSERT PACK UNPK LED"));
    QCOMPARE(g->names.size(), 6 + 2 + 19);
    QVERIFY(g->modules.isEmpty() && g->outer == nullptr && g->name.isEmpty());
}

void TestModel::kindsAndLabels()
{
    CodeModel m;
    m.clear();
    CM::GlobalScope* g = m.getGlobalScope();
    QCOMPARE(g->intType->typeName(), QByteArray("BasicType"));
    QCOMPARE(g->nilType->typeName(), QByteArray("BasicType"));
    QCOMPARE(g->builtins[CM::Element::ASR - 1]->typeName(), QByteArray("Predefined"));
    QCOMPARE(g->typeName(), QByteArray("GlobalScope"));
    CM::Element unknown;
    QVERIFY(unknown.typeName().isEmpty());
    CM::TypeAlias alias;
    QVERIFY(alias.typeName().isEmpty());
    CM::Type t;
    QCOMPARE(t.getType(), &t);
    QCOMPARE(QByteArray(CM::Element::kindLabel(0)), QByteArray("?"));
    QCOMPARE(QByteArray(CM::Element::kindLabel(CM::Element::StubProc)), QByteArray("StubProc"));
    QCOMPARE(QByteArray(CM::Type::kindLabel(CM::Type::ProcRef)), QByteArray("ProcRef"));
    QCOMPARE(QByteArray(CM::Type::kindLabel(CM::Type::Unknown)), QByteArray("?"));
}

void TestModel::driver_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("diagnostics");
    QTest::addColumn<QString>("modules");
    QTest::newRow("duplicate module") << Files{ { "A.Mod", "MODULE A; END A." }, { "B.Mod", "MODULE A; (* c *) END A." } }
        << QStringList{ "ERR: \"B.Mod\" : 1 : 8 : error: duplicate name: 'A'" } << "A";
    QTest::newRow("named like a predeclared procedure") << Files{ { "L.Mod", "MODULE LED; END LED." } }
        << QStringList{ "ERR: \"L.Mod\" : 1 : 8 : error: duplicate name: 'LED'" } << "";
    QTest::newRow("named like a basic type") << Files{ { "L.Mod", "MODULE LONGINT; END LONGINT." } }
        << QStringList{ "ERR: \"L.Mod\" : 1 : 8 : error: duplicate name: 'LONGINT'" } << "";
    QTest::newRow("two modules in one file") << Files{ { "T.Mod", "MODULE Z; END Z.\nMODULE Y; IMPORT Z; END Y." } }
        << QStringList() << "Z Y";
    QTest::newRow("stubs after parsed modules") << Files{ { "A.Mod", "MODULE A; IMPORT Q, P; END A." } }
        << QStringList() << "A Q P";
    QTest::newRow("self import") << Files{ { "S.Mod", "MODULE S; IMPORT S; END S." } }
        << QStringList{ "ERR: \"S.Mod\" : 0 : 0 : error: module 'S' has circular import dependencies" } << "S";
    QTest::newRow("import of a non-module") << Files{ { "A.Mod", "MODULE A; IMPORT INTEGER; END A." } }
        << QStringList{ "ERR: \"A.Mod\" : 1 : 18 : error: 'INTEGER' is not a module" } << "A";
}

void TestModel::driver()
{
    QFETCH(Files, files);
    Loaded l(files);
    QTEST(l.diagnostics(), "diagnostics");
    QStringList names;
    for (CM::Module* m : l.model.getGlobalScope()->modules)
        names << QString::fromLatin1(m->name);
    QTEST(names.join(' '), "modules");
    QCOMPARE(l.ok, l.diagnostics().filter("ERR: ").isEmpty());
}

void TestModel::importAlias()
{
    Loaded l(Files{ { "X.Mod", "MODULE X; IMPORT Z := Y; END X." }, { "Y.Mod", "MODULE Y; END Y." } });
    QCOMPARE(l.diagnostics(), QStringList());
    CM::Module* x = l.module("X");
    CM::Module* y = l.module("Y");
    QCOMPARE(x->names.value("Z"), static_cast<CM::NamedThing*>(y));
    QVERIFY(!x->names.contains("Y"));
    QCOMPARE(x->imports, QList<CM::Module*>{ y });
    QCOMPARE(y->importedBy, QList<CM::Module*>{ x });
    QCOMPARE(l.declOf("X.Mod", "Z :="), QString("Module Y @1"));
    // the module's own name after END and after := is a use of it too
    QCOMPARE(l.usesOf(y), (QStringList{ "X.Mod:1:18", "X.Mod:1:23", "Y.Mod:1:8", "Y.Mod:1:15" }));
    // the order of analysis follows the imports, whatever the order of the files
    QCOMPARE(l.log.filter("analyzing").size(), 2);
    QVERIFY(l.log.filter("analyzing").first().endsWith("Y.Mod\""));
}

void TestModel::sharedStub()
{
    Loaded l(Files{ { "A.Mod", "MODULE A; IMPORT Z; END A." }, { "B.Mod", "MODULE B; IMPORT Z; END B." } });
    CM::Module* z = l.module("Z");
    QVERIFY(z && z->isStub());
    QCOMPARE(z->importedBy, (QList<CM::Module*>{ l.module("A"), l.module("B") }));
    QCOMPARE(l.log.filter("synthesizing module").size(), 1);
    QCOMPARE(l.log.filter("synthesizing module").first(), QString("INF: synthesizing module \"Z\""));

    Loaded off(Files{ { "A.Mod", "MODULE A; IMPORT Z; END A." } }, false);
    QCOMPARE(off.diagnostics(), QStringList{ "ERR: \"A.Mod\" : 1 : 18 : error: imported module 'Z' not found" });
    QVERIFY(!off.module("Z"));
}

void TestModel::cycles()
{
    Loaded l(Files{ { "A.Mod", "MODULE A; IMPORT B; END A." }, { "B.Mod", "MODULE B; IMPORT A; END B." },
                    { "C.Mod", "MODULE C; IMPORT A; BEGIN x := 1 END C." },
                    { "D.Mod", "MODULE D; BEGIN x := 1 END D." } });
    QCOMPARE(l.diagnostics(), (QStringList{
        "ERR: \"A.Mod\" : 0 : 0 : error: module 'A' has circular import dependencies",
        "ERR: \"B.Mod\" : 0 : 0 : error: module 'B' has circular import dependencies",
        "ERR: \"C.Mod\" : 0 : 0 : error: module 'C' has circular import dependencies",
        "ERR: \"D.Mod\" : 1 : 17 : error: ident 'x' not found",
        "ERR: \"D.Mod\" : 1 : 17 : error: cannot assign to 'x'" }));
    QCOMPARE(l.log.filter("analyzing").size(), 1);
    // identifiers of modules that were not analysed are still found
    Loaded one(Files{ { "AB.Mod", "MODULE A;\n  IMPORT B;\nEND A.\nMODULE B;\n  IMPORT A;\nEND B." } });
    QCOMPARE(one.model.findSymbolBySourcePos(one.path("AB.Mod"), 4, 8).decl, static_cast<CM::NamedThing*>(one.module("B")));
    QCOMPARE(one.model.findSymbolBySourcePos(one.path("AB.Mod"), 2, 10).decl, static_cast<CM::NamedThing*>(one.module("B")));
    // statements of modules that were not analysed keep the parser's rule id
    const SynTree* seq = CodeModel::findFirstChild(l.module("C")->decl, Rule_StatementSequence);
    QCOMPARE(int(seq->children().first()->children().first()->type()), int(Rule_assignmentOrProcedureCall));
}

void TestModel::unreadableFile()
{
    // what is not a regular file is skipped with a warning; a file that cannot be opened (a
    // dangling link, which fails for root too) is an error, and the others are analysed
    Loaded l(Files{ { "A.Mod", "MODULE A; END A." } });
    QVERIFY(QDir().mkpath(l.path("B.Mod")));
    QVERIFY(Test::writeFile(l.path("B.Mod/x.txt"), "x"));
    QVERIFY(QFile::link(l.path("gone"), l.path("C.Mod")));
    CodeModel& m = l.model;
    Test::MessageCapture cap;
    QVERIFY(m.parseFiles({ l.path("A.Mod"), l.path("B.Mod") }));
    QCOMPARE(cap.lines.filter("B.Mod\" : ").join('\n'), QString("W \"B.Mod\" : 0 : 0 : warning: not a regular file; skipped"));
    QCOMPARE(m.getErrs()->errorCount(), 0);
    QVERIFY(!m.parseFiles({ l.path("C.Mod"), l.path("A.Mod") }));
    QCOMPARE(cap.lines.filter("C.Mod\" : ").join('\n'),
             QString("C \"C.Mod\" : 0 : 0 : error: cannot open file for reading: No such file or directory"));
    QCOMPARE(m.getErrs()->errorCount(), 1);
    QVERIFY(l.module("A"));
}

void TestModel::loadTwice()
{
    Loaded l(Files{ { "A.Mod", "MODULE A; (* a *) IMPORT B, Q; VAR x: B.T; BEGIN x.f := Q.y END A." },
                    { "B.Mod", "MODULE B; (* b *) TYPE T* = RECORD f*: INTEGER END; END B." } });
    const QStringList first = l.log;
    const QList<Token> comments = l.model.getComments(l.path("A.Mod"));
    l.load();
    QCOMPARE(l.log, first);
    QCOMPARE(l.model.getComments(l.path("A.Mod")).size(), comments.size());
    QCOMPARE(l.model.getComments(l.path("A.Mod")).first().text, QByteArray("(* a *)"));
    QCOMPARE(l.usesOf(l.module("B")).size(), 4);
    QCOMPARE(l.model.getGlobalScope()->modules.size(), 3);
    l.model.clear();
    QVERIFY(l.model.getGlobalScope()->modules.isEmpty());
    QVERIFY(l.model.getComments(l.path("A.Mod")).isEmpty());
}

void TestModel::syntaxErrorLeavesFileOut()
{
    Loaded l(Files{ { "A.Mod", "MODULE A; IMPORT B; BEGIN B.x := 1 END A." },
                    { "B.Mod", "MODULE B; VAR x INTEGER; END B." }, { "C.Mod", "MODULE C; END C.\nMODULE D; x END D." } });
    QCOMPARE(l.diagnostics(), (QStringList{
        "ERR: \"B.Mod\" : 1 : 17 : error: ':' expected in Ob::Parser::VariableDeclaration",
        "ERR: \"C.Mod\" : 2 : 11 : error: 'END' expected in Ob::Parser::module",
        "ERR: 2 files with syntax errors were left out of the analysis" }));
    QVERIFY(!l.ok);
    // the importer of a file left out sees a stub, as of a missing module, and is analysed
    QVERIFY(l.module("B") && l.module("B")->isStub());
    QVERIFY(!l.module("C") && !l.module("D"));
    QCOMPARE(l.log.filter("analyzing").size(), 1);
    QCOMPARE(l.declOf("A.Mod", "x :="), QString("Variable x"));
    QCOMPARE(l.declOf("B.Mod", "B;"), QString("<none>"));

    Loaded one(Files{ { "B.Mod", "MODULE B; VAR x INTEGER; END B." } });
    QCOMPARE(one.diagnostics().last(), QString("ERR: 1 file with syntax errors was left out of the analysis"));
}

// Files parse on several threads at once; what each file says still comes in the order of
// the files, right after the line that announces the file.
void TestModel::diagnosticsInFileOrder()
{
    Files files;
    QStringList expected;
    for (int i = 0; i < 64; i++)
    {
        const QString name = QString("F%1.Mod").arg(i, 2, 10, QChar('0'));
        const QByteArray m = "M" + QByteArray::number(i);
        const bool bad = i % 3 == 0;
        files.insert(name, "MODULE " + m + (bad ? "; VAR x INTEGER; END " : "; VAR x: INTEGER; END ") + m + ".");
        expected << "parsing " + name;
        if (bad)
            expected << "\"" + name + "\" : 1 : " + QString::number(m.size() + 16) + " : error: ':' expected";
    }
    Loaded l(files);
    QStringList seen;
    for (const QString& line : l.log)
        if (line.contains("parsing"))
            seen << "parsing " + line.section('/', -1).remove('"');
        else if (line.contains(".Mod\" : "))
            seen << line.mid(line.indexOf('"')).section(" in ", 0, 0);
    QCOMPARE(seen, expected);
    QCOMPARE(l.model.getGlobalScope()->modules.size(), 64 - 22);
}

namespace
{
    QByteArray module(const QByteArray& body)
    {
        return "MODULE M;\n" + body + "\nEND M.";
    }

    QStringList names(const QList<CM::Element*>& elems)
    {
        QStringList res;
        for (const CM::Element* e : elems)
            res << QString::fromLatin1(e->name);
        return res;
    }
}

void TestModel::declarations()
{
    Loaded l(Files{ { "M.Mod", module(
        "CONST c* = 1; d = c;\n"
        "TYPE T* = RECORD x: INTEGER END; U = T; P = POINTER TO T;\n"
        "  A = ARRAY 2, 3 OF CHAR; F = PROCEDURE (a, b, c, d, e, f, g, h, i, j, k, l: INTEGER);\n"
        "VAR a, b*: RECORD x: INTEGER END; v: T;\n"
        "PROCEDURE Q; END Q;") } });
    QCOMPARE(l.diagnostics(), QStringList());
    CM::Module* m = l.module("M");
    QCOMPARE(names(m->getConsts()), (QStringList{ "c", "d" }));
    QCOMPARE(names(m->getVars()), (QStringList{ "a", "b", "v" }));
    QVERIFY(m->getConsts()[0]->isPublic && !m->getConsts()[1]->isPublic && m->getVars()[1]->isPublic);
    // two variables of one declaration share its one anonymous record
    QCOMPARE(m->getVars()[0]->type, m->getVars()[1]->type);
    QCOMPARE(m->getVars()[0]->type->kind, int(CM::Type::Record));
    QStringList named;
    for (CM::Type* t : m->getNamedTypes())
        named << QString::fromLatin1(t->name + ':' + t->typeName());
    QCOMPARE(named, (QStringList{ "T:Record", "U:TypeRef", "P:Pointer", "A:Array", "F:ProcRef" }));
    CM::Type* a = dynamic_cast<CM::Type*>(m->names.value("A"));
    QCOMPARE(a->expr->line(), 4);
    QCOMPARE(CodeModel::flatten(a->expr)->text(), QByteArray("2"));
    QCOMPARE(a->baseType->kind, int(CM::Type::Array));
    QCOMPARE(CodeModel::flatten(a->baseType->expr)->text(), QByteArray("3"));
    QCOMPARE(a->baseType->baseType->kind, int(CM::Type::TypeRef));
    CM::Type* f = dynamic_cast<CM::Type*>(m->names.value("F"));
    QCOMPARE(f->members.keys().mid(0, 5), (QList<QByteArray>{ "_0", "_1", "_10", "_11", "_2" }));
    QCOMPARE(f->members.value("_0")->name, QByteArray("a"));
    CM::Type* u = dynamic_cast<CM::Type*>(m->names.value("U"));
    QCOMPARE(u->deref(), dynamic_cast<CM::Type*>(m->names.value("T")));
    QCOMPARE(m->procs.size(), 1);
    QCOMPARE(m->procs[0]->outer, static_cast<CM::Scope*>(m));
    // every declaration is a use of itself
    QCOMPARE(l.declOf("M.Mod", "d ="), QString("Constant d @2"));
    QCOMPARE(l.declOf("M.Mod", "x:", 1), QString("Variable x @3"));
}

void TestModel::procedureSignature()
{
    Loaded l(Files{ { "M.Mod", module(
        "VAR g: INTEGER;\n"
        "PROCEDURE P(VAR a: ARRAY OF CHAR; b: INTEGER): INTEGER;\n"
        "  VAR g: CHAR;\n"
        "  PROCEDURE Q; VAR r: INTEGER; BEGIN r := b; g := 0X; INC(r) END Q;\n"
        "BEGIN RETURN b END P;") } });
    QCOMPARE(l.diagnostics(), QStringList());
    CM::Procedure* p = l.module("M")->procs.first();
    QCOMPARE(p->params.size(), 2);
    CM::Element* a = p->params[0];
    QVERIFY(a->isVarParam && !p->params[1]->isVarParam);
    QCOMPARE(a->type->kind, int(CM::Type::Array));
    QVERIFY(a->type->expr == nullptr);
    QCOMPARE(a->type->baseType->deref(), l.model.getGlobalScope()->charType);
    QCOMPARE(p->returnType->kind, int(CM::Type::TypeRef));
    QCOMPARE(p->types.size(), 5); // the result, a's element and open array, b's type, the local g's
    QCOMPARE(p->body.size(), 1);
    QCOMPARE(int(p->body.first()->type()), int(Rule_ReturnStatement));
    // nested lookup: the procedure's parameter, then its own local, then the predeclared
    QCOMPARE(l.declOf("M.Mod", "b; g"), QString("Variable b @3"));
    QCOMPARE(l.declOf("M.Mod", "g := 0X"), QString("Variable g @4"));
    QCOMPARE(l.declOf("M.Mod", "INC"), QString("Predefined INC"));
}

void TestModel::declarationErrors_data()
{
    QTest::addColumn<QByteArray>("src");
    QTest::addColumn<QStringList>("diagnostics");
    QTest::newRow("duplicate in module") << module("VAR x: INTEGER; x: CHAR;")
        << QStringList{ "ERR: \"M.Mod\" : 2 : 17 : error: duplicate name: 'x'" };
    QTest::newRow("local named like a parameter") << module("PROCEDURE P(a: INTEGER); VAR a: CHAR; END P;")
        << QStringList{ "ERR: \"M.Mod\" : 2 : 30 : error: duplicate name: 'a'" };
    QTest::newRow("local named like a global is fine") << module("VAR a: INTEGER; PROCEDURE P; VAR a: CHAR; END P;")
        << QStringList();
    QTest::newRow("duplicate field") << module("TYPE R = RECORD a: INTEGER; a: CHAR END;")
        << QStringList{ "ERR: \"M.Mod\" : 2 : 29 : error: duplicate name: 'a'" };
    QTest::newRow("duplicate procedure dropped with its body") << module("PROCEDURE P; END P; PROCEDURE P; BEGIN y := 1 END P;")
        << QStringList{ "ERR: \"M.Mod\" : 2 : 31 : error: duplicate name: 'P'" };
    QTest::newRow("name of an import") << QByteArray("MODULE M; IMPORT O; VAR O: INTEGER; END M.")
        << QStringList{ "ERR: \"M.Mod\" : 1 : 25 : error: duplicate name: 'O'" };
    QTest::newRow("pointer to a basic type") << module("TYPE P = POINTER TO INTEGER;")
        << QStringList{ "ERR: \"M.Mod\" : 2 : 6 : error: POINTER type not pointing to RECORD" };
    QTest::newRow("pointer to a later record") << module("TYPE P = POINTER TO R; R = RECORD END;") << QStringList();
    QTest::newRow("base not a record") << module("TYPE B = INTEGER; R = RECORD (B) END;")
        << QStringList{ "ERR: \"M.Mod\" : 2 : 19 : error: base type not a RECORD type" };
    QTest::newRow("pointer as base") << module("TYPE B = POINTER TO BD; BD = RECORD x: INTEGER END; R = RECORD (B) END;\n"
                                              "VAR r: R; BEGIN r.x := 1") << QStringList();
    QTest::newRow("open array of open arrays") << module("PROCEDURE P(VAR m: ARRAY OF ARRAY OF INTEGER); BEGIN m[1, 2] := m[0][1] END P;")
        << QStringList();
    QTest::newRow("type as the argument of a stub") << module("IMPORT SYSTEM; VAR n: INTEGER; BEGIN n := SYSTEM.SIZE(INTEGER)")
        << QStringList();
    QTest::newRow("stub type as a base") << QByteArray("MODULE M; IMPORT S; TYPE P = POINTER TO S.T; R = RECORD (S.T) END; END M.")
        << QStringList();
    QTest::newRow("not a type") << module("VAR v: INTEGER; w: v;")
        << QStringList{ "ERR: \"M.Mod\" : 2 : 20 : error: qualident doesn't reference a type" };
    QTest::newRow("unknown type") << module("VAR w: Nothing;")
        << QStringList{ "ERR: \"M.Mod\" : 2 : 8 : error: local ident 'Nothing' not found" };
}

void TestModel::declarationErrors()
{
    QFETCH(QByteArray, src);
    Loaded l(Files{ { "M.Mod", src } });
    QTEST(l.diagnostics(), "diagnostics");
}

void TestModel::cyclicDeclarations_data()
{
    QTest::addColumn<QByteArray>("src");
    QTest::addColumn<QStringList>("diagnostics");
    // a type is seen from its name on, a constant after its declaration
    QTest::newRow("types") << module("TYPE A = B; B = A; C = A; VAR x: C; BEGIN x.f := 1")
        << QStringList{ "ERR: \"M.Mod\" : 2 : 10 : error: local ident 'B' not found",
                        "ERR: \"M.Mod\" : 2 : 43 : error: ident 'x.f' not found",
                        "ERR: \"M.Mod\" : 2 : 43 : error: cannot assign to 'x.f'" };
    QTest::newRow("self") << module("TYPE A = A; VAR a: A; BEGIN a.f := 1")
        << QStringList{ "ERR: \"M.Mod\" : 2 : 10 : error: type 'A' is defined in terms of itself",
                        "ERR: \"M.Mod\" : 2 : 29 : error: ident 'a.f' not found",
                        "ERR: \"M.Mod\" : 2 : 29 : error: cannot assign to 'a.f'" };
    QTest::newRow("records") << module("TYPE R = RECORD (S) a: INTEGER END; S = RECORD (R) END; VAR r: R; BEGIN r.b := 1")
        << QStringList{ "ERR: \"M.Mod\" : 2 : 18 : error: local ident 'S' not found",
                        "ERR: \"M.Mod\" : 2 : 73 : error: ident 'r.b' not found",
                        "ERR: \"M.Mod\" : 2 : 73 : error: cannot assign to 'r.b'" };
    QTest::newRow("record based on itself") << module("TYPE R = RECORD (R) END; VAR r: R; BEGIN r.b := 1")
        << QStringList{ "ERR: \"M.Mod\" : 2 : 6 : error: record type extends itself",
                        "ERR: \"M.Mod\" : 2 : 42 : error: ident 'r.b' not found",
                        "ERR: \"M.Mod\" : 2 : 42 : error: cannot assign to 'r.b'" };
    QTest::newRow("record through a pointer") << module("TYPE P = POINTER TO R; R = RECORD (P) END;")
        << QStringList{ "ERR: \"M.Mod\" : 2 : 24 : error: record type extends itself" };
    QTest::newRow("circle of records, and one leading into it")
        << module("TYPE P = POINTER TO R1; R0 = RECORD (P) END; R1 = RECORD (R0) END; R2 = RECORD (R1) x: INTEGER END;\n"
                  "VAR r: R2; BEGIN r.x := 1; r.y := 2")
        << QStringList{ "ERR: \"M.Mod\" : 2 : 25 : error: record type extends itself",
                        "ERR: \"M.Mod\" : 2 : 46 : error: record type extends itself",
                        "ERR: \"M.Mod\" : 3 : 28 : error: ident 'r.y' not found",
                        "ERR: \"M.Mod\" : 3 : 28 : error: cannot assign to 'r.y'" };
    QTest::newRow("array of itself") << module("TYPE A = ARRAY 2 OF A; VAR a: A; BEGIN a[0][1][1] := a[1]") << QStringList();
    QTest::newRow("constants") << module("CONST a = b; b = a + 1; c = a; VAR x: INTEGER; BEGIN x := c")
        << QStringList{ "ERR: \"M.Mod\" : 2 : 11 : error: ident 'b' not found" };
    QTest::newRow("constants through the module's own name") << module("CONST a = M.b; b = M.a; VAR x: INTEGER; BEGIN x := a")
        << QStringList();
    QTest::newRow("constant typed where declared") << module("CONST N = 8; K = N; PROCEDURE P; CONST N = K; BEGIN END P;")
        << QStringList();
}

void TestModel::cyclicDeclarations()
{
    QFETCH(QByteArray, src);
    Loaded l(Files{ { "M.Mod", src } });
    QTEST(l.diagnostics(), "diagnostics");
    CM::Module* m = l.module("M");
    for (CM::Element* c : m->getConsts())
        l.model.typeOfExpression(m, c->expr);
    for (CM::Procedure* p : m->procs)
        for (CM::Element* c : p->getConsts())
            QCOMPARE(l.model.typeOfExpression(p, c->expr), l.model.getGlobalScope()->intType);
}

void TestModel::resolutionErrors_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("diagnostics");
    const QByteArray r = "TYPE R = RECORD f: INTEGER END; P = POINTER TO R;\n"
                         "VAR r: R; p: P; i: INTEGER; a: ARRAY 10 OF REAL;\n";
    QTest::newRow("unknown first name") << Files{ { "M.Mod", module("BEGIN y := 1") } }
        << QStringList{ "ERR: \"M.Mod\" : 2 : 7 : error: ident 'y' not found",
                        "ERR: \"M.Mod\" : 2 : 7 : error: cannot assign to 'y'" };
    QTest::newRow("unknown field") << Files{ { "M.Mod", module(r + "BEGIN i := p.g") } }
        << QStringList{ "ERR: \"M.Mod\" : 4 : 12 : error: ident 'p.g' not found" };
    QTest::newRow("field of an integer") << Files{ { "M.Mod", module(r + "BEGIN i := i.f") } }
        << QStringList{ "ERR: \"M.Mod\" : 4 : 12 : error: invalid operation '.f' on designator 'i'" };
    QTest::newRow("index of a real") << Files{ { "M.Mod", module(r + "BEGIN i := a[1][2]") } }
        << QStringList{ "ERR: \"M.Mod\" : 4 : 14 : error: invalid operation '[,]' on designator 'a[,]'" };
    QTest::newRow("two indexes of one dimension") << Files{ { "M.Mod", module(r + "BEGIN i := a[1, 2]") } }
        << QStringList{ "ERR: \"M.Mod\" : 4 : 12 : error: invalid operation '[,]' on designator 'a'" };
    QTest::newRow("field of an array gives up") << Files{ { "M.Mod", module(r + "BEGIN i := a.f") } } << QStringList();
    QTest::newRow("call of a constant") << Files{ { "M.Mod", module("CONST c = 1; BEGIN c()") } }
        << QStringList{ "ERR: \"M.Mod\" : 2 : 20 : error: invalid operation '()' on designator 'c'" };
    QTest::newRow("assignment to a call") << Files{ { "M.Mod", module("PROCEDURE F; END F;\nBEGIN F() := 2") } }
        << QStringList{ "ERR: \"M.Mod\" : 3 : 7 : error: cannot assign to 'F()'" };
    QTest::newRow("module through a module") << Files{ { "M.Mod", "MODULE M; IMPORT A; BEGIN A.B.x := 1 END M." },
                                                        { "A.Mod", "MODULE A; IMPORT B; END A." }, { "B.Mod", "MODULE B; VAR x*: INTEGER; END B." } }
        << QStringList{ "ERR: \"M.Mod\" : 1 : 29 : error: modules cannot be idirectly designated 'A.B'",
                        "ERR: \"M.Mod\" : 1 : 27 : error: cannot assign to 'A.B.x'" };
    QTest::newRow("not imported") << Files{ { "M.Mod", "MODULE M; VAR t: B.T; BEGIN B.x := 1 END M." },
                                            { "B.Mod", "MODULE B; TYPE T* = INTEGER; VAR x*: INTEGER; END B." } }
        << QStringList{ "ERR: \"M.Mod\" : 1 : 18 : error: module 'B' not imported",
                        "ERR: \"M.Mod\" : 1 : 29 : error: module 'B' not imported",
                        "ERR: \"M.Mod\" : 1 : 29 : error: cannot assign to 'B.x'" };
    QTest::newRow("not imported under its own name") << Files{ { "M.Mod", "MODULE M; IMPORT Z := B; BEGIN B.x := 1 END M." },
                                                               { "B.Mod", "MODULE B; VAR x*: INTEGER; END B." } }
        << QStringList{ "ERR: \"M.Mod\" : 1 : 32 : error: module 'B' not imported",
                        "ERR: \"M.Mod\" : 1 : 32 : error: cannot assign to 'B.x'" };
    QTest::newRow("type not in module") << Files{ { "M.Mod", "MODULE M; IMPORT B; VAR t: B.T; END M." }, { "B.Mod", "MODULE B; END B." } }
        << QStringList{ "ERR: \"M.Mod\" : 1 : 28 : error: ident 'T' not found in module 'B'" };
    QTest::newRow("member not in module") << Files{ { "M.Mod", "MODULE M; IMPORT B; BEGIN B.x := 1 END M." }, { "B.Mod", "MODULE B; END B." } }
        << QStringList{ "ERR: \"M.Mod\" : 1 : 27 : error: ident 'B.x' not found",
                        "ERR: \"M.Mod\" : 1 : 27 : error: cannot assign to 'B.x'" };
    QTest::newRow("qualifier not a module") << Files{ { "M.Mod", module("VAR i: INTEGER; t: i.T;") } }
        << QStringList{ "ERR: \"M.Mod\" : 2 : 20 : error: referenced 'i' is not a module" };
    QTest::newRow("members of a missing module never name loaded modules")
        << Files{ { "M.Mod", "MODULE M; IMPORT G; BEGIN G.D(1) END M." }, { "D.Mod", "MODULE D; END D." } } << QStringList();
}

void TestModel::resolutionErrors()
{
    QFETCH(Files, files);
    Loaded l(files);
    QTEST(l.diagnostics(), "diagnostics");
}

void TestModel::resolvesTo_data()
{
    QTest::addColumn<QByteArray>("src");
    QTest::addColumn<QByteArray>("at");
    QTest::addColumn<QString>("decl");
    const QByteArray decls = module(
        "TYPE P = POINTER TO R; R = RECORD f: INTEGER; next: P END; Q = POINTER TO S; S = RECORD (R) g: CHAR END;\n"
        "  G = ARRAY 8, 8 OF R; F = PROCEDURE (x: INTEGER): P;\n"
        "VAR p: P; q: Q; r: R; g: G; fp: F; i: INTEGER;\n"
        "PROCEDURE Call(x: INTEGER): P; RETURN NIL END Call;\n"
        "BEGIN\n"
        "  i := p.f; i := p^.f; i := p.next.next^.f; i := q.f; i := q.g; i := g[1, 2].f;\n"
        "  i := p(Q).g; i := Call(i).f; i := fp(i).next.f; p := r.next;\n"
        "  FOR i := 0 TO i - 1 DO END");
    QTest::newRow("implicit dereference") << decls << QByteArray("f; i := p^") << "Variable f @2";
    QTest::newRow("explicit dereference") << decls << QByteArray("f; i := p.next.next") << "Variable f @2";
    QTest::newRow("through fields") << decls << QByteArray("next^") << "Variable next @2";
    QTest::newRow("inherited field") << decls << QByteArray("f; i := q.g") << "Variable f @2";
    QTest::newRow("own field") << decls << QByteArray("g; i := g[") << "Variable g @2";
    QTest::newRow("two indexes, two dimensions") << decls << QByteArray("f;\n") << "Variable f @2";
    QTest::newRow("type guard") << decls << QByteArray("Q).g") << "Pointer Q @2";
    QTest::newRow("field after a guard") << decls << QByteArray("g; i := Call") << "Variable g @2";
    QTest::newRow("result of a call") << decls << QByteArray("f; i := fp") << "Variable f @2";
    QTest::newRow("call of a procedure variable") << decls << QByteArray("f; p := r") << "Variable f @2";
    QTest::newRow("record field") << decls << QByteArray("next;\n") << "Variable next @2";
    QTest::newRow("the FOR variable") << decls << QByteArray("i := 0 TO") << "Variable i @4";
    QTest::newRow("but its bounds are") << decls << QByteArray("i - 1") << "Variable i @4";
}

void TestModel::resolvesTo()
{
    QFETCH(QByteArray, src);
    QFETCH(QByteArray, at);
    Loaded l(Files{ { "M.Mod", src } });
    QCOMPARE(l.diagnostics(), QStringList());
    QTEST(l.declOf("M.Mod", at), "decl");
}

namespace
{
    // "M.Mod|text#2" names the second occurrence of text in M.Mod; the file defaults to M.Mod.
    struct Probe
    {
        QString file = "M.Mod";
        QByteArray text;
        int nth = 1;
        QString expected;
    };

    Probe probe(const QString& entry)
    {
        Probe p;
        QString at = entry.section(" => ", 0, 0);
        p.expected = entry.section(" => ", 1);
        if (at.contains('|'))
        {
            p.file = at.section('|', 0, 0);
            at = at.section('|', 1);
        }
        if (at.contains('#'))
        {
            p.nth = at.section('#', -1).toInt();
            at = at.section('#', 0, -2);
        }
        p.text = at.toLatin1();
        return p;
    }
}

// One small module per way a name is written, each with what its identifiers denote, the uses
// of some of them and every line that checking it logs.
void TestModel::navigation_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("lookups");  // text => what its identifier denotes
    QTest::addColumn<QStringList>("uses");     // text => every use of what its identifier denotes
    QTest::addColumn<QStringList>("diagnostics");

    QTest::newRow("names after END") << Files{ { "M.Mod", module("PROCEDURE P; END P;\nPROCEDURE Q; END Z;") } }
        << QStringList{ "P;\nPROC#1 => Procedure P @2", "Z; => <none>", "M. => Module M @1" }
        << QStringList{ "P; => M.Mod:2:11 M.Mod:2:18", "M; => M.Mod:1:8 M.Mod:4:5" } << QStringList();

    const QByteArray shapes = "TYPE Shape = POINTER TO ShapeDesc; ShapeDesc = RECORD END;\n"
                              "  Circle = POINTER TO CircleDesc; CircleDesc = RECORD (ShapeDesc) r: INTEGER END;\n";
    QTest::newRow("assigned to a field of a stub type")
        << Files{ { "M.Mod", module("IMPORT S; VAR r: S.T; k: INTEGER;\nBEGIN r.x := k; S.v := k; S.w[1] := k") } }
        << QStringList{ "k; S => Variable k @2", "k; S.w => Variable k @2", "k\nEND => Variable k @2", "x := => Variable x" }
        << QStringList() << QStringList();
    QTest::newRow("assigned to what does not resolve")
        << Files{ { "M.Mod", module("VAR k: INTEGER;\nBEGIN y := k") } } << QStringList{ "k\nEND => Variable k @2" }
        << QStringList() << QStringList{ "ERR: \"M.Mod\" : 3 : 7 : error: ident 'y' not found",
                                         "ERR: \"M.Mod\" : 3 : 7 : error: cannot assign to 'y'" };
    QTest::newRow("assigned to the variable of a type case")
        << Files{ { "M.Mod", module(shapes + "VAR s: Shape; c: Circle;\nBEGIN CASE s OF Circle: s := c; s.r := 1 END") } }
        << QStringList{ "c; s.r => Variable c @4", "s := => Variable s @4", "r := => Variable r @3" } << QStringList()
        << QStringList();

    QTest::newRow("array lengths")
        << Files{ { "M.Mod", module("IMPORT S; CONST N = 8;\n"
                                    "TYPE A = ARRAY N OF CHAR; R = RECORD f: ARRAY N, S.K OF CHAR END;\n"
                                    "VAR a: ARRAY N * 2 OF INTEGER;\n"
                                    "PROCEDURE P(VAR x: ARRAY OF INTEGER); VAR l: ARRAY N OF CHAR; END P;") } }
        << QStringList{ "N OF CHAR; R => Constant N @2", "N, => Constant N @2", "K OF =>  K", "N * => Constant N @2",
                        "N OF CHAR; END => Constant N @2" }
        << QStringList{ "N = => M.Mod:2:17 M.Mod:3:16 M.Mod:3:47 M.Mod:4:14 M.Mod:5:52" } << QStringList();

    QTest::newRow("FOR statement")
        << Files{ { "M.Mod", module("CONST step = 2; VAR i, n: INTEGER;\nBEGIN FOR i := 0 TO n BY step DO n := i END") } }
        << QStringList{ "i := 0 => Variable i @2", "n BY => Variable n @2", "step DO => Constant step @2" }
        << QStringList{ "i, => M.Mod:2:21 M.Mod:3:11 M.Mod:3:39" } << QStringList();
    QTest::newRow("FOR over an unknown variable")
        << Files{ { "M.Mod", module("BEGIN FOR j := 0 TO 1 DO END") } } << QStringList() << QStringList()
        << QStringList{ "ERR: \"M.Mod\" : 2 : 11 : error: ident 'j' not found" };

    QTest::newRow("import under another name")
        << Files{ { "M.Mod", "MODULE M; IMPORT A := C; BEGIN A.x := 1 END M." }, { "C.Mod", "MODULE C; VAR x*: INTEGER; END C." } }
        << QStringList{ "C; => Module C @1", "A := => Module C @1" }
        << QStringList{ "C; => C.Mod:1:8 C.Mod:1:32 M.Mod:1:18 M.Mod:1:23 M.Mod:1:32" } << QStringList();

    QTest::newRow("pointer base seen where it stands")
        << Files{ { "M.Mod", module("TYPE T = RECORD i: INTEGER END;\n"
                                    "PROCEDURE P;\n"
                                    "  TYPE Ptr = POINTER TO T; T = RECORD f: INTEGER END;\n"
                                    "  VAR x: Ptr;\n"
                                    "BEGIN NEW(x); x.i := 1\n"
                                    "END P;") } }
        << QStringList{ "T; T => Record T @2", "i := => Variable i @2" } << QStringList() << QStringList();
    QTest::newRow("pointer base declared later")
        << Files{ { "M.Mod", module("PROCEDURE P;\n"
                                    "  TYPE Ptr = POINTER TO R; R = RECORD f: INTEGER; next: Ptr END;\n"
                                    "  VAR x: Ptr;\n"
                                    "BEGIN x.next.f := 1\n"
                                    "END P;") } }
        << QStringList{ "R; => Record R @3", "f := => Variable f @3" } << QStringList() << QStringList();
    QTest::newRow("a type seen inside its own declaration")
        << Files{ { "M.Mod", module("TYPE Tree = POINTER TO RECORD left: Tree; n: POINTER TO Node END;\n"
                                    "  Node = RECORD next: POINTER TO Node END;\n"
                                    "VAR t: Tree; BEGIN t.left.left := t; t.n.next.next := NIL") } }
        << QStringList{ "Tree; n => Pointer Tree @2", "Node END; => Record Node @3", "Node END;\nVAR => Record Node @3",
                        "next := => Variable next @3" } << QStringList() << QStringList();
    QTest::newRow("field, variable and constant before a local of the same name")
        << Files{ { "M.Mod", module("CONST N = 1; TYPE T = INTEGER;\n"
                                    "PROCEDURE P;\n"
                                    "  CONST K = N; N = 2;\n"
                                    "  TYPE R = RECORD f: T END; T = CHAR;\n"
                                    "  VAR v: T; w: Q;\n"
                                    "  PROCEDURE Q; END Q;\n"
                                    "END P;\n"
                                    "PROCEDURE Q; END Q;") } }
        << QStringList{ "N; N => Constant N @2", "T END => TypeRef T @2", "T; w => TypeRef T @5", "Q;\n  PROC => <none>" }
        << QStringList()
        << QStringList{ "ERR: \"M.Mod\" : 6 : 16 : error: local ident 'Q' not found" };
    QTest::newRow("parameter types where the heading stands")
        << Files{ { "M.Mod", module("TYPE Item = RECORD key: INTEGER END;\n"
                                    "PROCEDURE Key(VAR it: Item): INTEGER;\n"
                                    "  VAR Item: INTEGER;\n"
                                    "BEGIN Item := it.key RETURN Item\n"
                                    "END Key;") } }
        << QStringList{ "Item): => Record Item @2", "Item := => Variable Item @4", "key RET => Variable key @2" }
        << QStringList() << QStringList();
    QTest::newRow("a nested body before a later local procedure")
        << Files{ { "M.Mod", module("VAR x: INTEGER;\n"
                                    "PROCEDURE Outer;\n"
                                    "  PROCEDURE A; BEGIN x := 1 END A;\n"
                                    "  PROCEDURE x; END x;\n"
                                    "BEGIN x\n"
                                    "END Outer;") } }
        << QStringList{ "x := => Variable x @2", "x\nEND => Procedure x @5" } << QStringList() << QStringList();

    const QByteArray guards = "TYPE P0 = POINTER TO R0; R0 = RECORD END;\n"
                              "  P1 = POINTER TO R1; R1 = RECORD (R0) y: INTEGER END;\n"
                              "  P2 = POINTER TO R2; R2 = RECORD (R1) z: INTEGER END;\n"
                              "VAR a: ARRAY 4 OF P0; r: RECORD b: ARRAY 2 OF P0 END; p: P0; i, k: INTEGER;\n";
    QTest::newRow("type guards on any designator")
        << Files{ { "M.Mod", module(guards + "PROCEDURE Q(VAR v: R0); BEGIN v(R1).y := 1 END Q;\n"
                                    "BEGIN k := a[i](P1).y; k := r.b[0](P2).z; k := p(P1)(P2).z; k := a[i](P2)^.z") } }
        << QStringList{ "y; => Variable y @3", "z; k => Variable z @4", "z; k := a => Variable z @4",
                        "P2)^ => Pointer P2 @4", "z\nEND => Variable z @4", "y := => Variable y @3" }
        << QStringList() << QStringList();
    QTest::newRow("guard on what cannot be guarded")
        << Files{ { "M.Mod", module(guards + "BEGIN k := i(P1).y") } } << QStringList() << QStringList()
        << QStringList{ "ERR: \"M.Mod\" : 6 : 12 : error: invalid operation '(T)' on designator 'i'" };

    QTest::newRow("record based on a stub type")
        << Files{ { "M.Mod", module("IMPORT G; TYPE R = RECORD (G.T) f: INTEGER END; P = POINTER TO G.T;\n"
                                    "VAR r: R; p: P; BEGIN r.x := 1; r.f := 2; r.x := r.y; p.x := 3") } }
        << QStringList{ "x := 1 => Variable x", "x := r => Variable x", "y; => Variable y", "x := 3 => Variable x",
                        "f := => Variable f @2" }
        << QStringList{ "x := 1 => M.Mod:3:25 M.Mod:3:45 M.Mod:3:57" }
        << QStringList();

    QTest::newRow("procedure type as a formal type")
        << Files{ { "M.Mod", module("PROCEDURE Install(handle: PROCEDURE (x: INTEGER); VAR h2: ARRAY OF PROCEDURE);\n"
                                    "BEGIN handle(1); h2[0]\n"
                                    "END Install;") } }
        << QStringList{ "handle(1) => Variable handle @2", "h2[ => Variable h2 @2" } << QStringList() << QStringList();
}

void TestModel::navigation()
{
    QFETCH(Files, files);
    QFETCH(QStringList, lookups);
    QFETCH(QStringList, uses);
    Loaded l(files);
    QTEST(l.diagnostics(), "diagnostics");
    for (const QString& entry : lookups)
    {
        const Probe p = probe(entry);
        QVERIFY2(l.where(p.file, p.text, p.nth).first, qPrintable(entry));
        QCOMPARE(l.declOf(p.file, p.text, p.nth), p.expected);
    }
    for (const QString& entry : uses)
    {
        const Probe p = probe(entry);
        QCOMPARE(l.usesOf(l.use(p.file, p.text, p.nth).decl).join(' '), p.expected);
    }
}

// Which module is analysed first does not change what x IS M.T makes of T.
void TestModel::typeTestMakesStubType()
{
    const QByteArray test = "IMPORT M; VAR p: M.P; b: BOOLEAN; BEGIN b := p IS M.T; b := p IS M.U END ";
    const QByteArray decl = "IMPORT M; VAR t: M.T; BEGIN t.f := 1 END ";
    for (const Files& files : { Files{ { "A.Mod", "MODULE A; " + test + "A." }, { "B.Mod", "MODULE B; " + decl + "B." } },
                                Files{ { "A.Mod", "MODULE A; " + decl + "A." }, { "B.Mod", "MODULE B; " + test + "B." } } })
    {
        Loaded l(files);
        QCOMPARE(l.diagnostics(), QStringList());
        for (const char* name : { "T", "U" })
        {
            CM::Type* t = dynamic_cast<CM::Type*>(l.module("M")->names.value(name));
            QVERIFY2(t && t->isPublic && t->scope == l.module("M"), name);
        }
        QCOMPARE(l.module("M")->elems.size(), 0);
    }
}

void TestModel::stubBaseTakesFields()
{
    Loaded l(Files{ { "M.Mod", module("IMPORT G; TYPE B = RECORD (G.T) END; R = RECORD (B) f: INTEGER END;\n"
                                      "VAR r: R; BEGIN r.x := 1; r.f := r.x") } });
    QCOMPARE(l.diagnostics(), QStringList());
    QCOMPARE(l.log.filter("synthesizing field"), QStringList{ "INF: synthesizing field \"x\" in record \"T\" of module \"G\"" });
    CM::Type* t = dynamic_cast<CM::Type*>(l.module("G")->names.value("T"));
    QCOMPARE(t->kind, int(CM::Type::Record));
    QCOMPARE(l.usesOf(t->members.value("x")).size(), 2);
    QCOMPARE(l.model.typeOfExpression(l.module("M"), l.module("M")->body.last()->children().last()), l.model.getGlobalScope()->intType);
}

void TestModel::stubMembers()
{
    Loaded l(Files{ { "M.Mod", module(
        "IMPORT S; VAR c: CHAR; t: S.T;\n"
        "BEGIN S.x := 3; S.x := \"a\"; IF S.b THEN END; c := S.f(1); S.Ln; t.g := c; c := S.x") } });
    QCOMPARE(l.diagnostics(), QStringList());
    CM::Module* s = l.module("S");
    QStringList members;
    for (CM::Element* e : s->elems)
        members << QString("%1:%2:%3").arg(QString::fromLatin1(e->name), CM::Element::kindLabel(e->kind),
                                          e->type ? CM::Type::kindLabel(e->type->deref()->kind) : "-");
    QCOMPARE(members, (QStringList{ "x:Variable:INTEGER", "b:?:-", "f:StubProc:CHAR", "Ln:StubProc:-" }));
    for (CM::Element* e : s->elems)
        QVERIFY(e->isPublic && !e->decl && !e->id && e->scope == s);
    QCOMPARE(s->elems[2]->params.size(), 1);
    CM::Type* t = dynamic_cast<CM::Type*>(s->names.value("T"));
    QCOMPARE(t->kind, int(CM::Type::Record));
    QCOMPARE(t->members.keys(), QList<QByteArray>{ "g" });
    QCOMPARE(l.log.filter("synthesizing").mid(0, 4), (QStringList{
        "INF: synthesizing module \"S\"", "INF: synthesizing type \"T\" in module \"S\"",
        "INF: synthesizing member \"x\" in module \"S\"", "INF: synthesizing member \"b\" in module \"S\"" }));
    QVERIFY(l.log.contains("INF: synthesizing field \"g\" in record \"T\" of module \"S\""));
    // a second reference finds the member made by the first
    QCOMPARE(l.use("M.Mod", "x := \"a\"").decl, static_cast<CM::NamedThing*>(s->elems[0]));
    QCOMPARE(l.usesOf(s->elems[0]).size(), 3);
}

void TestModel::stubProcedureParameters()
{
    Loaded l(Files{ { "M.Mod", module(
        "IMPORT S; VAR a, m: INTEGER; c: CHAR;\n"
        "BEGIN S.f(a, c); S.f(c); m := S.max(S.max(a, m), 1); S.v.w := 1; S.v(1); S.u := S.v") } });
    QCOMPARE(l.diagnostics(), (QStringList{
        "WRN: stubed member \"v\" of module \"S\" first seen as Variable redeclaring to StubProc",
        "WRN: unknown type of expression in \"" + l.path("M.Mod") + "\" 3 : 81" }));
    CM::Module* s = l.module("S");
    CM::Element* f = dynamic_cast<CM::Element*>(s->names.value("f"));
    QCOMPARE(names(f->params), (QStringList{ "_0", "_1" }));
    QCOMPARE(f->params[0]->type->deref(), l.model.getGlobalScope()->intType);
    QCOMPARE(f->params[1]->type->deref(), l.model.getGlobalScope()->charType);
    QVERIFY(f->expr && f->params[1]->expr);
    CM::Element* max = dynamic_cast<CM::Element*>(s->names.value("max"));
    QCOMPARE(names(max->params), (QStringList{ "_0", "_1" }));
    QCOMPARE(max->type->deref(), l.model.getGlobalScope()->intType);
    CM::Element* v = dynamic_cast<CM::Element*>(s->names.value("v"));
    QCOMPARE(v->kind, int(CM::Element::StubProc));
    QCOMPARE(v->type->kind, int(CM::Type::Record));
    QCOMPARE(v->type->members.keys(), QList<QByteArray>{ "w" });
    QVERIFY(s->types.contains(v->type));
}

void TestModel::stubVariables()
{
    Loaded l(Files{ { "M.Mod", module("IMPORT S; VAR i: INTEGER; BEGIN S.v.w := 1; i := S.v.z; S.a[1] := \"x\"; S.v.w := 2") } });
    CM::Element* v = dynamic_cast<CM::Element*>(l.module("S")->names.value("v"));
    QCOMPARE(v->kind, int(CM::Element::Variable));
    QVERIFY(v->type->name.isEmpty() && v->type->scope == l.module("S"));
    QCOMPARE(v->type->members.keys(), (QList<QByteArray>{ "w", "z" }));
    CM::Element* w = dynamic_cast<CM::Element*>(v->type->members.value("w"));
    QCOMPARE(w->type, l.model.getGlobalScope()->intType);
    CM::Element* z = dynamic_cast<CM::Element*>(v->type->members.value("z"));
    QCOMPARE(z->type->deref(), l.model.getGlobalScope()->intType); // the expected type, i's
    QCOMPARE(l.usesOf(w).size(), 2);

    // S.f(T) with T a type calls a stub procedure with one parameter
    Loaded c(Files{ { "M.Mod", module("IMPORT SYSTEM; VAR n: INTEGER; BEGIN n := SYSTEM.SIZE(CHAR)") } });
    SynTree* call = c.module("M")->body.first()->children().last()->children().first()->children().first()->children().first()->children().first()->children().first();
    const CM::Designator parts = c.model.resolveDesignator(c.module("M"), call);
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts.last().kind, int(CM::DesigPart::CallOp));
    CM::Element* size = dynamic_cast<CM::Element*>(c.module("SYSTEM")->names.value("SIZE"));
    QCOMPARE(size->kind, int(CM::Element::StubProc));
    QCOMPARE(size->params.size(), 1);
    QCOMPARE(size->params.first()->type, c.model.getGlobalScope()->charType);
}

void TestModel::silentResolutionChangesNothing()
{
    Loaded l(Files{ { "M.Mod", module("IMPORT S; BEGIN IF S.b THEN END") } });
    CM::Module* m = l.module("M");
    CM::Module* s = l.module("S");
    QBuffer in;
    in.setData("MODULE T; BEGIN S.b(1); S.q.r := 1; S.b.c := 2 END T.");
    in.open(QIODevice::ReadOnly);
    Lexer lex;
    lex.setStream(&in, "T.Mod");
    Parser parser(&lex, nullptr);
    parser.Parse();
    const SynTree* seq = CodeModel::findFirstChild(parser.root()->children().first(), Rule_StatementSequence);
    for (const SynTree* stat : seq->children())
    {
        SynTree* designator = stat->children().first()->children().first();
        l.model.resolveDesignator(m, designator);
        l.model.typeOfExpression(m, designator);
    }
    CM::Element* b = dynamic_cast<CM::Element*>(s->names.value("b"));
    QCOMPARE(b->kind, int(CM::Element::Unknown));
    QVERIFY(b->params.isEmpty() && b->type == nullptr);
    QCOMPARE(s->elems.size(), 1);
    QVERIFY(s->types.isEmpty());
}

void TestModel::typeCases()
{
    Loaded l(Files{ { "M.Mod", module(
        "TYPE S = POINTER TO SD; SD = RECORD END; C = POINTER TO CD; CD = RECORD (SD) radius: INTEGER END;\n"
        "  Q = POINTER TO QD; QD = RECORD (SD) side: INTEGER END;\n"
        "VAR p, x, y: S;\n"
        "BEGIN\n"
        "  CASE p OF C: p.radius := 1 | Q: p.side := 2 END;\n"
        "  CASE p OF S: CASE p OF C: p.radius := 3 END END;\n"
        "  CASE x OF C: x := y | Q: x.side := x.side END") } });
    QCOMPARE(l.diagnostics(), QStringList());
    QCOMPARE(l.declOf("M.Mod", "radius := 1"), QString("Variable radius @2"));
    QCOMPARE(l.declOf("M.Mod", "side := 2"), QString("Variable side @3"));
    QCOMPARE(l.declOf("M.Mod", "radius := 3"), QString("Variable radius @2"));
    QCOMPARE(l.declOf("M.Mod", "C: p"), QString("Pointer C @2"));
    QCOMPARE(l.declOf("M.Mod", "p.side"), QString("Variable p @4"));
    QCOMPARE(l.declOf("M.Mod", "y |"), QString("Variable y @4"));
    QCOMPARE(l.declOf("M.Mod", "x.side END"), QString("Variable x @4"));
    CM::NamedThing* p = l.module("M")->names.value("p");
    QCOMPARE(l.usesOf(p).size(), 1 + 3 + 3);
}

void TestModel::statementsRewritten()
{
    Loaded l(Files{ { "M.Mod", module("VAR x: INTEGER; PROCEDURE P; END P; BEGIN x := 1; P; P(); WHILE x > 0 DO DEC(x) END") } });
    QStringList ids;
    for (const SynTree* s : l.module("M")->body)
        ids << ruleName(s->type());
    QCOMPARE(ids, (QStringList{ "assignment", "ProcedureCall", "ProcedureCall", "WhileStatement" }));
    const SynTree* dec = l.module("M")->body.last()->children()[3]->children()[0]->children()[0];
    QCOMPARE(int(dec->type()), int(Rule_ProcedureCall));
}

namespace
{
    QString typeText(const CM::Type* t)
    {
        if (t == nullptr)
            return "null";
        if (t->kind == CM::Type::TypeRef)
            return QString("ref ") + (t->deref() ? CM::Type::kindLabel(t->deref()->kind) : "?");
        return CM::Type::kindLabel(t->kind);
    }
}

void TestModel::expressionTypes_data()
{
    QTest::addColumn<QByteArray>("expr");
    QTest::addColumn<QString>("type");
    const char* const rows[][2] = {
        { "a OR b", "BOOLEAN" }, { "S.u OR b", "BOOLEAN" }, { "a & b", "BOOLEAN" }, { "~a", "BOOLEAN" },
        { "x = 1", "BOOLEAN" }, { "-x", "ref INTEGER" }, { "1 + 2.5", "INTEGER" }, { "2.5 * x", "REAL" },
        { "(x)", "ref INTEGER" }, { "P()", "ref INTEGER" }, { "P", "null" }, { "{1, 2}", "SET" },
        { "\"s\"", "STRING" }, { "NIL", "NIL" }, { "0DX", "null" }, { "TRUE", "BOOLEAN" },
        { "ABS(x)", "ref INTEGER" }, { "ABS(x, x)", "null" }, { "ODD(x)", "BOOLEAN" }, { "LEN(ar)", "INTEGER" },
        { "CHR(65)", "CHAR" }, { "FLT(x)", "REAL" }, { "k", "INTEGER" }, { "r.f", "ref CHAR" },
        { "ar[1]", "ref REAL" }, { "S.u", "null" },
    };
    for (const auto& r : rows)
        QTest::newRow(r[0]) << QByteArray(r[0]) << QString(r[1]);
}

void TestModel::expressionTypes()
{
    QFETCH(QByteArray, expr);
    Loaded l(Files{ { "M.Mod", module(
        "IMPORT S; CONST k = 5;\n"
        "VAR a, b: BOOLEAN; x: INTEGER; ar: ARRAY 3 OF REAL; r: RECORD f: CHAR END;\n"
        "PROCEDURE P(): INTEGER; RETURN 1 END P;\n"
        "PROCEDURE E; CONST e = " + expr + "; END E;") } });
    CM::Procedure* e = l.module("M")->procs.last();
    QTEST(typeText(l.model.typeOfExpression(e, e->getConsts().last()->expr)), "type");
}

void TestModel::positionLookup()
{
    const QByteArray src = module("VAR value: INTEGER;\nBEGIN value := value + 1");
    Loaded l(Files{ { "M.Mod", src } });
    const QString path = l.path("M.Mod");
    const CM::NamedThing* value = l.module("M")->names.value("value");
    for (int col : { 7, 9, 12 }) // first letter, inside, just after the last letter
        QCOMPARE(l.model.findSymbolBySourcePos(path, 3, col).decl, value);
    QVERIFY(!l.model.findSymbolBySourcePos(path, 3, 1).decl);  // BEGIN
    QVERIFY(!l.model.findSymbolBySourcePos(path, 3, 13).decl); // the blank after it
    QVERIFY(!l.model.findSymbolBySourcePos(path, 9, 1).id);
    QVERIFY(!l.model.findSymbolBySourcePos("other", 3, 7).id);
    QCOMPARE(l.model.findSymbolBySourcePos(path, 3, 16).id->column(), quint16(16));
    QCOMPARE(l.usesOf(value), (QStringList{ "M.Mod:2:5", "M.Mod:3:7", "M.Mod:3:16" }));
    QCOMPARE(l.model.getUsage(value, path).size(), 3);
    QVERIFY(l.model.getUsage(value, "elsewhere").isEmpty());

    Loaded off(Files{ { "M.Mod", src } }, true, false);
    QVERIFY(!off.model.findSymbolBySourcePos(off.path("M.Mod"), 3, 7).decl);
    QVERIFY(off.model.getUsage(off.module("M")->names.value("value")).isEmpty());
}

// Of several entries for one identifier, in the order they were recorded, the first wins.
void TestModel::firstRecordedWins()
{
    CM::Element first, second, other;
    TreeBuilder b;
    b.open(0, 0, 0);
    b.leaf(Tok_ident, 2, 5, intern(QByteArray("abc")));
    b.leaf(Tok_ident, 2, 10, intern(QByteArray("d")));
    const std::unique_ptr<FileTree> tree = b.finish("M.Mod");
    SynTree* x = tree->root()->child(0);
    SynTree* y = tree->root()->child(1);
    const std::vector<CM::IdentUse> uses{ { x, &first }, { x, &second }, { x, &other }, { y, &other } };
    for (int column : { 5, 8 })
        QCOMPARE(CM::findInUses(uses, 2, column).decl, static_cast<CM::NamedThing*>(&first));
    const std::vector<CM::IdentUse> swapped{ uses[1], uses[0], uses[3] };
    QCOMPARE(CM::findInUses(swapped, 2, 6).decl, static_cast<CM::NamedThing*>(&second));
    QCOMPARE(CM::findInUses(uses, 2, 10).decl, static_cast<CM::NamedThing*>(&other));
    QVERIFY(!CM::findInUses(uses, 2, 9).decl);
}

void TestModel::usesOfModule()
{
    Loaded l(Files{ { "A.Mod", "MODULE A; IMPORT B, X := B; VAR i: INTEGER; BEGIN i := B.x; i := X.x END A." },
                    { "B.Mod", "MODULE B; VAR x*: INTEGER; END B." } });
    QCOMPARE(l.diagnostics(), QStringList());
    QCOMPARE(l.usesOf(l.module("B")), (QStringList{ "A.Mod:1:18", "A.Mod:1:21", "A.Mod:1:26", "A.Mod:1:56", "A.Mod:1:66",
                                                    "B.Mod:1:8", "B.Mod:1:32" }));
    QCOMPARE(l.module("A")->imports.size(), 2);
}

// Nesting just inside the parser's limit goes through every pass that recurses over the tree.
void TestModel::deepButValid()
{
    const QByteArray parens = QByteArray("(\n").repeated(700) + "x" + QByteArray(")\n").repeated(700);
    const QByteArray negations = QByteArray("~").repeated(2900);
    const QByteArray ifs = QByteArray("IF b THEN\n").repeated(900) + "x := 1" + QByteArray(" END\n").repeated(900);
    Loaded l(Files{ { "M.Mod", module("VAR x: INTEGER; b: BOOLEAN;\nBEGIN x := " + parens + "; b := " + negations
                                      + "b;\n" + ifs) } });
    QCOMPARE(l.diagnostics(), QStringList());
    QCOMPARE(l.model.typeOfExpression(l.module("M"), l.module("M")->body.first()->children().last())->deref(),
             l.model.getGlobalScope()->intType);
}

// Declarations that each name the one before: the names still resolve to the end of the chain,
// and the circles that remain possible are still found.
void TestModel::longChains()
{
    const int n = 3000;
    const auto chain = [n](const QByteArray& first, const QByteArray& next) {
        QByteArray res = first + ";\n";
        for (int i = 1; i < n; i++)
            res += "  " + QByteArray(next).replace("%", QByteArray::number(i)).replace("#", QByteArray::number(i - 1)) + ";\n";
        return res;
    };
    const QByteArray last = QByteArray::number(n - 1);
    // P's base is the last of the Q, and the first Q extends P: every Q extends itself
    Files files{ { "M.Mod", module("CONST " + chain("c0 = 0", "c% = c#")
                                   + "TYPE " + chain("T0 = INTEGER", "T% = T#")
                                   + chain("R0 = RECORD f: INTEGER END", "R% = RECORD (R#) END")
                                   + "  P = POINTER TO Q" + last + ";\n"
                                   + chain("  Q0 = RECORD (P) END", "Q% = RECORD (Q#) END")
                                   + "VAR r: R" + last + "; q: Q" + last + ";\n"
                                   "BEGIN r.f := c" + last + "; q.f := 1") } };
    // each module imports the next, so that the files come in the worst order
    for (int i = 0; i < n; i++)
        files.insert(QString("I%1.Mod").arg(i, 5, 10, QChar('0')),
                     "MODULE I" + QByteArray::number(i) + ";" + (i + 1 < n ? " IMPORT I" + QByteArray::number(i + 1) + ";" : "")
                     + " END I" + QByteArray::number(i) + ".");
    files.insert("Y.Mod", "MODULE Y; IMPORT Z; END Y.");
    files.insert("Z.Mod", "MODULE Z; IMPORT Y; END Z.");
    Loaded l(files);
    CM::Module* m = l.module("M");
    const QStringList errors = l.diagnostics();
    QCOMPARE(errors.filter("record type extends itself").size(), n);
    QCOMPARE(errors.filter("circular import").size(), 2);
    QCOMPARE(errors.filter("'q.f'").size(), 2); // not found, cannot assign: the circle has no field f
    QCOMPARE(errors.size(), n + 2 + 2);
    QCOMPARE(l.model.typeOfExpression(m, m->getConsts().last()->expr), l.model.getGlobalScope()->intType);
    QCOMPARE(dynamic_cast<CM::Type*>(m->names.value("T" + last))->deref(), l.model.getGlobalScope()->intType);
    QCOMPARE(l.declOf("M.Mod", "f := c"), QString("Variable f @%1").arg(2 + 2 * n));
    QCOMPARE(l.declOf("M.Mod", "c" + last + "; q"), QString("Constant c%1 @%2").arg(n - 1).arg(1 + n));
    const QStringList analysed = l.log.filter("analyzing");
    QCOMPARE(analysed.size(), n + 1);
    QVERIFY(analysed.first().endsWith(QString("I%1.Mod\"").arg(n - 1, 5, 10, QChar('0'))));
    QVERIFY(analysed.last().endsWith("I00000.Mod\""));
}

void TestModel::corpus_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QStringList>("skip");    // files the test leaves out, to make their modules stubs
    QTest::addColumn<QStringList>("genuine"); // the faults of the sources themselves
    const QStringList projectOberon{
        // a command line before the module
        "ERR: \"BootLoad.Mod\" : 1 : 1 : error: EOF expected in Ob::Parser::Parse",
        "ERR: \"SmallPrograms.Mod\" : 1 : 1 : error: EOF expected in Ob::Parser::Parse",
        // a string over two lines
        "ERR: \"Net.Mod\" : 190 : 58 : error: non-terminated string",
        "ERR: \"Net.Mod\" : 191 : 12 : error: non-terminated string",
        // LOOP
        "ERR: \"ORC.Mod\" : 71 : 7 : error: 'END' expected in Ob::Parser::ProcedureBody",
        // ASH is not Oberon-07
        "ERR: \"RISC.Mod\" : 34 : 23 : error: ident 'ASH' not found",
        "ERR: 4 files with syntax errors were left out of the analysis" };
    QTest::newRow("po2013") << "po2013" << QStringList() << projectOberon;
    // what its importers make of the missing module is enough to analyse them without a fault
    QTest::newRow("po2013 without Graphics") << "po2013" << QStringList{ "Graphics.Mod" } << projectOberon;
    QTest::newRow("obnc passing") << "obnc-tests/obnc/passing" << QStringList() << QStringList{
        // lib/ and lib1/ each hold a module Local, for two separate builds
        "ERR: \"Local.obn\" : 18 : 8 : error: duplicate name: 'Local'" };
    QTest::newRow("lola2") << "lola2" << QStringList() << QStringList{
        // a doubled semicolon
        "ERR: \"LSV.Mod\" : 5 : 21 : error: 'END' expected in Ob::Parser::module",
        // a misspelt field and an undeclared variable
        "ERR: \"LSC.Mod\" : 190 : 67 : error: ident 'y.siz' not found",
        "ERR: \"LSC.Mod\" : 313 : 20 : error: ident 'w' not found",
        "ERR: \"LSC.Mod\" : 314 : 12 : error: ident 'w' not found",
        "ERR: \"LSC.Mod\" : 314 : 53 : error: ident 'w' not found",
        "ERR: \"LSC.Mod\" : 315 : 9 : error: ident 'w' not found",
        "ERR: \"LSC.Mod\" : 315 : 9 : error: cannot assign to 'w'",
        "ERR: \"LSC.Mod\" : 315 : 31 : error: ident 'w' not found",
        "ERR: \"LSC.Mod\" : 315 : 57 : error: ident 'w' not found",
        "ERR: 1 file with syntax errors was left out of the analysis" };
}

// Real programs that their compilers accept give no error but their own faults.
void TestModel::corpus()
{
    if (!Test::haveCorpus())
        QSKIP("../shared/corpus is not there");
    QFETCH(QString, dir);
    QFETCH(QStringList, skip);
    Files files;
    const QDir from(Test::corpusDir() + '/' + dir);
    for (const QString& path : Ob::collectFiles(from))
        if (!skip.contains(QFileInfo(path).fileName()))
            files.insert(from.relativeFilePath(path), Test::readFile(path));
    Loaded l(files);
    QFETCH(QStringList, genuine);
    QStringList errors = l.diagnostics().filter(QRegularExpression("^ERR: "));
    errors.removeDuplicates();
    errors.sort();
    genuine.sort();
    QCOMPARE(errors, genuine);
    int parsed = 0;
    for (const CM::Module* m : l.model.getGlobalScope()->modules)
        parsed += m->isStub() ? 0 : 1;
    QCOMPARE(l.log.filter("analyzing").size(), parsed);
}

QTEST_GUILESS_MAIN(TestModel)
// Places taken and not given back never overlap, also across the pool's blocks; a place given
// back is taken again for a thing of its size; large things come from the heap.
void TestModel::thingPool()
{
    const size_t size = 40;
    std::vector<quint8*> live;
    for (int i = 0; i < 100000; i++)
    {
        quint8* p = static_cast<quint8*>(ThingPool::take(size));
        memset(p, quint8(i), size);
        live.push_back(p);
    }
    for (size_t i = 0; i < live.size(); i++)
        for (size_t b = 0; b < size; b += 13)
            QCOMPARE(live[i][b], quint8(i));
    quint8* back = live[500];
    ThingPool::give(back, size);
    quint8* again = static_cast<quint8*>(ThingPool::take(size - 5));
#ifndef OB_ARENA_PLAIN_NEW
    QCOMPARE(again, back);
#endif
    live[500] = again;
    void* large = ThingPool::take(4000);
    memset(large, 1, 4000);
    ThingPool::give(large, 4000);
    for (quint8* p : live)
        ThingPool::give(p, size);
}

#include "tst_model.moc"
