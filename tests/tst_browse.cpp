/*
 * Checks the outline tree of NamedThingsMdl and the use lists of UsesList, first as objects in the
 * test's own process and then as text printed by tarnwick-cli. Small Oberon sources are written to
 * a temporary directory and loaded into a CodeModel; helpers then flatten the resulting rows into
 * text that can be compared with the data tables. The tests for uses start from a line and column,
 * which the code model turns into an identifier and its declaration. Rows are read after
 * setCodeModel, and a reload of the same code model calls for setCodeModel again. The corpus rows
 * are skipped where the corpus directory does not exist.
 */
#include "TestUtil.h"
#include "lexer/Errors.h"
#include "model/CodeModel.h"
#include "model/SourceFiles.h"
#include "syntax/SynTree.h"
#include "ui/NamedThingsMdl.h"
#include "ui/SourceLoad.h"
#include "ui/UsesList.h"
#include <QAbstractItemModelTester>
#include <QBrush>
#include <QFont>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using Ob::CodeModel;
using Ob::NamedThingsMdl;
using Ob::UsesList;

// A list keeps the files in the order given. The typedef also gives the type a name without a
// comma, which the metatype macro further down needs, since a comma would split its argument.
typedef QList<QPair<QString, QByteArray>> Files; // relative path and text

namespace
{
    // Sources written into a fresh directory and loaded as the window loads them.
    class Fixture
    {
    public:
        // Everything happens in the constructor: write the files, collect them from the directory,
        // load them. A failed write does not stop the load; it only clears written, which a test
        // has to look at itself.
        explicit Fixture(const Files& files)
        {
            // The &= does not short-circuit, so the remaining files are still written after one
            // has failed.
            for (const auto& f : files)
                written &= Test::writeFile(path(f.first), f.second);
            // The capture lives until the constructor returns and so spans the load.
            Test::MessageCapture quiet;
            Ob::SourceLoad().run(model, Ob::collectFiles(QDir(dir.path())));
        }
        QString path(const QString& name) const { return dir.filePath(name); }
        // Lines and columns count from 1. The result pairs the identifier found with its
        // declaration; decl is null where nothing is found, so check it before following it.
        CodeModel::IdentUse at(const QString& name, int line, int column) const
        {
            return model.findSymbolBySourcePos(path(name), line, column);
        }

        // Declared before the model, so the directory is created first and deleted last. Paths
        // handed out by path() stop being valid with the fixture.
        QTemporaryDir dir;
        CodeModel model;
        bool written = true;
    };

    // Prints one row per line, a parent before its children, with two spaces for each level: a
    // variable x of module M comes out as "M", "  VAR", "    x". Inside TestBrowse the slot of the
    // same name hides this function, hence the calls written ::outline.
    QByteArray outline(const QAbstractItemModel& mdl, const QModelIndex& parent = QModelIndex(), int level = 0)
    {
        QByteArray out;
        for (int row = 0; row < mdl.rowCount(parent); row++)
        {
            const QModelIndex i = mdl.index(row, 0, parent);
            out += QByteArray(2 * level, ' ') + mdl.data(i).toString().toUtf8() + '\n';
            out += outline(mdl, i, level + 1);
        }
        return out;
    }

    // The row reached by following display texts from the top.
    QModelIndex rowAt(const QAbstractItemModel& mdl, const QStringList& texts)
    {
        QModelIndex at;
        for (const QString& text : texts)
        {
            // The search starts at row 0 and stays among the children of at, since the flags do
            // not ask for recursion. The text must be the whole display text, so an exported type
            // is found as "T*" and not as "T".
            const QModelIndexList hits = mdl.match(mdl.index(0, 0, at), Qt::DisplayRole, text, 1, Qt::MatchExactly);
            if (hits.isEmpty())
                return QModelIndex();
            at = hits.first();
        }
        return at;
    }

    // Records the shape of the tree without any names: a single top row with two children gives 0,
    // 0, 1. Two lists from the same model can thus be compared after a rebuild, when old indexes
    // may no longer be used.
    QStringList allRows(const QAbstractItemModel& mdl, const QModelIndex& parent = QModelIndex())
    {
        QStringList res;
        for (int row = 0; row < mdl.rowCount(parent); row++)
        {
            res.append(QString::number(row));
            res += allRows(mdl, mdl.index(row, 0, parent));
        }
        return res;
    }

    // Collects the indexes of a whole subtree, each parent ahead of its children. They hold only
    // until the model is next reset.
    QList<QModelIndex> indexesBelow(const QAbstractItemModel& mdl, const QModelIndex& parent = QModelIndex())
    {
        QList<QModelIndex> res;
        for (int row = 0; row < mdl.rowCount(parent); row++)
        {
            const QModelIndex i = mdl.index(row, 0, parent);
            res.append(i);
            res += indexesBelow(mdl, i);
        }
        return res;
    }

    QString position(const Ob::SynTree* id)
    {
        return QString("%1:%2").arg(id->line()).arg(id->column());
    }

    // Puts the look of a row in front of its text, the way the uses command prints it.
    QStringList markedRows(const UsesList& list)
    {
        // Indexed by the value of row.look, so the order has to follow that enumeration: "= " for
        // another row of the shown file, "> " for the row with the identifier asked about, "~ "
        // for a row of a different file.
        static const char* const marks[] = { "= ", "> ", "~ " };
        QStringList res;
        for (const UsesList::Row& row : list.rows())
            res.append(marks[row.look] + row.text);
        return res;
    }


    const QByteArray s_records =
        "MODULE R;\n"
        "  TYPE R* = RECORD b*, A: INTEGER; c: RECORD d: INTEGER END END;\n"
        "    P = POINTER TO R;\n"
        "    Pr = PROCEDURE (x: INTEGER);\n"
        "    E = RECORD (R) e: INTEGER END;\n"
        "  VAR v*: R;\n"
        "  PROCEDURE Q*(x: INTEGER; VAR y: R): INTEGER;\n"
        "    CONST k = 1;\n"
        "    TYPE T = INTEGER;\n"
        "    VAR z: INTEGER;\n"
        "    PROCEDURE N; END N;\n"
        "  BEGIN RETURN x + k\n"
        "  END Q;\n"
        "END R.\n";

    // Out is imported but not supplied, so its contents have to be inferred from use: T from a
    // type position, Int and Ln from calls, v from an assignment, k from an expression that leaves
    // its kind open. Int is called with two arguments and then with one, and ends up with two
    // parameters.
    const QByteArray s_stubs =
        "MODULE M;\n"
        "  IMPORT Out;\n"
        "  VAR t: Out.T; i: INTEGER;\n"
        "BEGIN\n"
        "  Out.Int(1, 2); Out.Int(3); Out.Ln; Out.v.f := 1; i := Out.k\n"
        "END M.\n";

    // Two files of one name: the group order follows the full paths, upper case first.
    const Files s_usesFiles = {
        { "lower/M.Mod",
          "MODULE A;\n"
          "  VAR v*: INTEGER; r: RECORD f: INTEGER END; w: ARRAY 2 OF INTEGER;\n"
          "BEGIN\n"
          "  v := 1;\n"
          "  v := v + v;\n"
          "  INC(v); w[w[0]] := 1\n"
          "END A.\n" },
        { "Upper/M.Mod",
          "MODULE B;\n"
          "  IMPORT A;\n"
          "BEGIN\n"
          "  A.v := A.v + 1\n"
          "END B.\n" },
        { "stub/C.Mod",
          "MODULE C;\n"
          "  IMPORT Out;\n"
          "BEGIN Out.Ln\n"
          "END C.\n" },
    };
}

// Lets a Files value travel in a QVariant, which is how addColumn and QFETCH pass the sources from
// a data table to its test.
Q_DECLARE_METATYPE(Files)

class TestBrowse : public QObject
{
    Q_OBJECT
private slots:
    void emptyTree();
    void outline_data();
    void outline();
    void looks_data();
    void looks();
    void findAndGet();
    void secondLoad();
    void modelTester_data();
    void modelTester();

    void usesRows_data();
    void usesRows();
    void usesWithoutIdentifier_data();
    void usesWithoutIdentifier();

    void outlineCommand();
    void outlineStatus_data();
    void outlineStatus();
    void outlineOfExamples();
    void usesCommand_data();
    void usesCommand();
    void usesOfPositions();
    void usesInExamples();
};

// Walks the edges of the model: no code model at all, one module with indexes just outside its
// range, and back to none.
void TestBrowse::emptyTree()
{
    NamedThingsMdl mdl;
    QCOMPARE(mdl.rowCount(), 0);
    QVERIFY(!mdl.index(0, 0).isValid());
    QVERIFY(mdl.getThing(mdl.index(0, 0)) == nullptr);
    Fixture f(Files{ { "M.Mod", "MODULE M; VAR x: INTEGER; END M." } });
    mdl.setCodeModel(&f.model);
    QCOMPARE(mdl.rowCount(), 1);
    // With a single row and a single column, row 1, column 1 and row -1 each lie one step outside
    // and must give an invalid index instead of one that points at nothing.
    QVERIFY(!mdl.index(1, 0).isValid());
    QVERIFY(!mdl.index(0, 1).isValid());
    QVERIFY(!mdl.index(-1, 0).isValid());
    QVERIFY(!mdl.parent(mdl.index(0, 0)).isValid());
    // Passing null empties the tree again. Here f is destroyed before mdl, being declared later,
    // so mdl is detached from the code model while that still exists.
    mdl.setCodeModel(nullptr);
    QCOMPARE(mdl.rowCount(), 0);
}

void TestBrowse::outline_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QByteArray>("rows");
    // File names and module names disagree on purpose: z.Mod holds A and y.Mod holds a. The
    // expected order A, a, b therefore shows sorting by module name, with upper case first.
    QTest::newRow("modules by case-sensitive name")
        << Files{ { "b.Mod", "MODULE b; END b." }, { "z.Mod", "MODULE A; END A." }, { "y.Mod", "MODULE a; END a." } }
        << QByteArray("A\na\nb\n");
    // Inside a module the case of letters does not count for the order, so Max comes before min. X
    // and x fall together into one row, and the x declared later is the one shown.
    QTest::newRow("lower-cased names, the later twin wins")
        << Files{ { "M.Mod", "MODULE M; CONST min = 1; Max = 2; X = 3; x = 4; END M." } }
        << QByteArray("M\n  CONST\n    Max\n    min\n    x\n");
    // Sections appear in a fixed order, TYPE, VAR, PROC at the top and PARAM, CONST, TYPE, VAR,
    // PROC within Q, and a section with no entries has no heading. A star marks an exported name.
    QTest::newRow("records and procedures") << Files{ { "R.Mod", s_records } } << QByteArray(
        "R\n"
        "  TYPE\n"
        "    E\n"
        "      e\n"
        "    P\n"
        "    Pr\n"
        "    R*\n"
        "      A\n"
        "      b*\n"
        "      c\n"
        "  VAR\n"
        "    v*\n"
        "  PROC\n"
        "    Q*\n"
        "      PARAM\n"
        "        x\n"
        "        y\n"
        "      CONST\n"
        "        k\n"
        "      TYPE\n"
        "        T\n"
        "      VAR\n"
        "        z\n"
        "      PROC\n"
        "        N\n");
    // What was inferred for Out carries its kind in brackets, with (?) for k. T is the exception
    // and looks like an ordinary exported type. Int, k, Ln again shows an order that ignores case.
    QTest::newRow("stubs of a missing module") << Files{ { "M.Mod", s_stubs } } << QByteArray(
        "M\n"
        "  VAR\n"
        "    i\n"
        "    t\n"
        "Out\n"
        "  TYPE\n"
        "    T*\n"
        "  VAR\n"
        "    v (Variable)\n"
        "  STUB\n"
        "    Int (StubProc)\n"
        "      _0 (Variable)\n"
        "      _1 (Variable)\n"
        "    k (?)\n"
        "    Ln (StubProc)\n");
}

void TestBrowse::outline()
{
    QFETCH(Files, files);
    Fixture f(files);
    QVERIFY(f.written);
    NamedThingsMdl mdl;
    mdl.setCodeModel(&f.model);
    QTEST(::outline(mdl), "rows");
}

// Gray marks things made up for a missing module, down to their parameters. A heading stays black
// even below a gray module, because it stands for no thing of its own.
void TestBrowse::looks_data()
{
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<bool>("heading");
    QTest::addColumn<QColor>("color");
    QTest::newRow("module") << QStringList{ "M" } << false << QColor(Qt::black);
    QTest::newRow("heading") << QStringList{ "M", "VAR" } << true << QColor(Qt::black);
    QTest::newRow("declared variable") << QStringList{ "M", "VAR", "t" } << false << QColor(Qt::black);
    QTest::newRow("stub module") << QStringList{ "Out" } << false << QColor(Qt::gray);
    QTest::newRow("heading of a stub") << QStringList{ "Out", "STUB" } << true << QColor(Qt::black);
    QTest::newRow("made-up type") << QStringList{ "Out", "TYPE", "T*" } << false << QColor(Qt::gray);
    QTest::newRow("made-up procedure") << QStringList{ "Out", "STUB", "Int (StubProc)" } << false << QColor(Qt::gray);
    QTest::newRow("made-up parameter") << QStringList{ "Out", "STUB", "Int (StubProc)", "_1 (Variable)" } << false
                                       << QColor(Qt::gray);
}

// Checks that headings and things can be told apart by two signs at once: a heading has no thing
// behind it and is the only kind of row to supply a font.
void TestBrowse::looks()
{
    QFETCH(QStringList, row);
    QFETCH(bool, heading);
    QFETCH(QColor, color);
    Fixture f(Files{ { "M.Mod", s_stubs } });
    // Stands in for the tree view, from whose font property the model takes the heading font. It
    // must be declared before mdl: mdl is its child, and if the parent were destroyed first it
    // would try to delete an object on the stack.
    QObject view;
    view.setProperty("font", QFont("Courier", 17));
    NamedThingsMdl mdl(&view);
    mdl.setCodeModel(&f.model);
    const QModelIndex i = rowAt(mdl, row);
    QVERIFY(i.isValid());
    QCOMPARE(mdl.data(i, Qt::ForegroundRole).value<QBrush>().color(), color);
    QCOMPARE(mdl.getThing(i) == nullptr, heading);
    QCOMPARE(mdl.flags(i), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QVERIFY(!mdl.data(i, Qt::ToolTipRole).isValid());
    const QVariant font = mdl.data(i, Qt::FontRole);
    QCOMPARE(font.isValid(), heading);
    if (heading)
    {
        QVERIFY(font.value<QFont>().italic());
        // A size of 17 can only have come from the parent's property, so italics are applied to
        // the view's own font.
        QCOMPARE(font.value<QFont>().pointSize(), 17);
        // Without a parent there is no font to start from, yet headings must still come out
        // italic.
        NamedThingsMdl orphan;
        orphan.setCodeModel(&f.model);
        QVERIFY(orphan.data(rowAt(orphan, row), Qt::FontRole).value<QFont>().italic());
    }
}

// Checks that findThing undoes getThing, and what it answers for things that have no row.
void TestBrowse::findAndGet()
{
    Fixture f(Files{ { "R.Mod", s_records } });
    NamedThingsMdl mdl;
    mdl.setCodeModel(&f.model);
    // Headings return null from getThing and are passed over; each remaining row must be found
    // again at exactly the same index.
    for (const QModelIndex& i : indexesBelow(mdl))
        if (CodeModel::NamedThing* thing = mdl.getThing(i))
            QCOMPARE(mdl.findThing(thing), i);

    // Looks up the local variable z of Q by its source position. Its parent is the VAR heading and
    // only the grandparent is the procedure, so code that climbs from a thing to its owner has to
    // step over the heading.
    const QModelIndex z = mdl.findThing(f.at("R.Mod", 10, 9).decl);
    QCOMPARE(mdl.data(z).toString(), QString("z"));
    QCOMPARE(mdl.data(z.parent()).toString(), QString("VAR"));
    QCOMPARE(mdl.data(z.parent().parent()).toString(), QString("Q*"));
    QVERIFY(mdl.getThing(z.parent()) == nullptr);
    // Built-in names are declared in the global scope, which the tree does not show. Null must not
    // find a row either, although getThing returns null for headings.
    QVERIFY(!mdl.findThing(f.model.getGlobalScope()->builtins.first()).isValid());
    QVERIFY(!mdl.findThing(nullptr).isValid());
}

// Reloads the same CodeModel object with other sources. The address handed to setCodeModel does
// not change, so the item model must rebuild even when it is given the pointer it already has.
void TestBrowse::secondLoad()
{
    Fixture f(Files{ { "R.Mod", s_records } });
    NamedThingsMdl mdl;
    QAbstractItemModelTester tester(&mdl, QAbstractItemModelTester::FailureReportingMode::QtTest);
    mdl.setCodeModel(&f.model);
    QTemporaryDir other;
    QVERIFY(Test::writeFile(other.filePath("B.Mod"), "MODULE B; VAR y: INTEGER; END B."));
    {
        Test::MessageCapture quiet;
        Ob::SourceLoad().run(f.model, Ob::collectFiles(QDir(other.path())));
    }
    // Created after the first setCodeModel, so it counts the second call alone: one reset is
    // expected, not one for clearing and another for filling.
    QSignalSpy resets(&mdl, &QAbstractItemModel::modelReset);
    mdl.setCodeModel(&f.model);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(::outline(mdl), QByteArray("B\n  VAR\n    y\n"));
}

void TestBrowse::modelTester_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QStringList>("leftOut"); // what would stop the run with syntax errors
    QTest::newRow("examples") << Test::examplesDir() << QStringList();
    QTest::newRow("corpus po2013") << Test::corpusDir() + "/po2013"
        << QStringList{ "BootLoad.Mod", "EBNF.Mod", "Graphics.Mod", "Net.Mod", "ORC.Mod", "SmallPrograms.Mod",
                        "Tools.Mod" };
    QTest::newRow("corpus lola2") << Test::corpusDir() + "/lola2" << QStringList{ "LSV.Mod" };
}

// Runs Qt's own consistency checks over trees built from real sources, which are larger and more
// varied than the snippets above.
void TestBrowse::modelTester()
{
    QFETCH(QString, dir);
    QFETCH(QStringList, leftOut);
    if (!QDir(dir).exists())
        QSKIP("../shared/corpus is not there");
    QStringList files;
    // Matched by bare file name, so the lists need no directory; a file of that name in a
    // subdirectory would be dropped as well.
    for (const QString& file : Ob::collectFiles(QDir(dir)))
        if (!leftOut.contains(QFileInfo(file).fileName()))
            files.append(file);
    CodeModel model;
    {
        Test::MessageCapture quiet;
        Ob::SourceLoad().run(model, files);
    }
    // Guards the lists of omitted files: a further source with syntax errors fails here, before
    // the tree is judged.
    QCOMPARE(model.getErrs()->syntaxErrorCount(), 0);
    NamedThingsMdl mdl;
    QAbstractItemModelTester tester(&mdl, QAbstractItemModelTester::FailureReportingMode::QtTest);
    mdl.setCodeModel(&model);
    QVERIFY(mdl.rowCount() > 0);
    // Setting the same code model twice must give the same shape, so the rebuild neither adds to
    // the old rows nor loses any.
    const QStringList rows = allRows(mdl);
    mdl.setCodeModel(&model);
    QCOMPARE(allRows(mdl), rows);
    mdl.setCodeModel(nullptr);
    QCOMPARE(mdl.rowCount(), 0);
}

// A row reads file, then line and number of uses in brackets, with decl on the declaring line.
// firsts holds the leftmost use of each row, rowToShow the index of the row marked ">", and
// inShown each use in the shown file, several to a line if need be.
void TestBrowse::usesRows_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("firsts");
    QTest::addColumn<int>("rowToShow");
    QTest::addColumn<QStringList>("inShown");
    QTest::newRow("on the declaration")
        << "lower/M.Mod" << 2 << 7 << "Variable 'v'"
        << QStringList{ "~ M.Mod (4 2)", "> M.Mod (2 1 decl)", "= M.Mod (4 1)", "= M.Mod (5 3)", "= M.Mod (6 1)" }
        << QStringList{ "4:5", "2:7", "4:3", "5:3", "6:7" } << 1
        << QStringList{ "2:7", "4:3", "5:3", "5:8", "5:12", "6:7" };
    // Column 12 is the second v of "A.v := A.v + 1". Its row begins at 4:5 and still takes the
    // mark, because a row stands for the whole line.
    QTest::newRow("on a use in another file")
        << "Upper/M.Mod" << 4 << 12 << "Variable 'v'"
        << QStringList{ "> M.Mod (4 2)", "~ M.Mod (2 1 decl)", "~ M.Mod (4 1)", "~ M.Mod (5 3)", "~ M.Mod (6 1)" }
        << QStringList{ "4:5", "2:7", "4:3", "5:3", "6:7" } << 0 << QStringList{ "4:5", "4:12" };
    QTest::newRow("on a module, below another row of the file")
        << "Upper/M.Mod" << 4 << 10 << "Module 'A'"
        << QStringList{ "= M.Mod (2 1)", "> M.Mod (4 2)", "~ M.Mod (1 1 decl)", "~ M.Mod (7 1)" }
        << QStringList{ "2:10", "4:3", "1:8", "7:5" } << 1 << QStringList{ "2:10", "4:3", "4:10" };
    // In "w[w[0]]" the inner w at column 13 is asked about, but the row has to start at the outer
    // one in column 11, and inShown must be in column order.
    QTest::newRow("recorded out of column order")
        << "lower/M.Mod" << 6 << 13 << "Variable 'w'" << QStringList{ "= M.Mod (2 1 decl)", "> M.Mod (6 2)" }
        << QStringList{ "2:46", "6:11" } << 1 << QStringList{ "2:46", "6:11", "6:13" };
}

void TestBrowse::usesRows()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(int, column);
    Fixture f(s_usesFiles);
    const CodeModel::IdentUse hit = f.at(file, line, column);
    // The declaration is dereferenced below, so a position that misses has to end the test here.
    QVERIFY(hit.decl);
    const UsesList list = Ob::listUses(f.model, hit.id, *hit.decl, f.path(file));
    QTEST(list.title, "title");
    QTEST(markedRows(list), "rows");
    QStringList firsts, inShown;
    for (const UsesList::Row& row : list.rows())
        firsts.append(position(row.first));
    for (const Ob::SynTree* id : list.inShown)
        inShown.append(position(id));
    QTEST(firsts, "firsts");
    QTEST(list.rowToShow, "rowToShow");
    QTEST(inShown, "inShown");

    // the window keeps the grouped uses of a declaration: listed again for another file, the
    // rows take that file's looks
    Ob::UsesIndex index;
    // Fills the index with no identifier and no shown file, which is the state least like the one
    // wanted. The second call must then match a fresh list, including the very same syntax nodes
    // in inShown.
    index.list(f.model, nullptr, *hit.decl, QString());
    const UsesList again = index.list(f.model, hit.id, *hit.decl, f.path(file));
    QCOMPARE(markedRows(again), markedRows(list));
    QCOMPARE(again.rowToShow, list.rowToShow);
    QCOMPARE(again.inShown, list.inShown);
}

// Without an identifier no row is marked ">". rowToShow then falls on the first row of the shown
// file, or is -1 if that file has none.
void TestBrowse::usesWithoutIdentifier_data()
{
    QTest::addColumn<bool>("anonymous");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("rowToShow");
    // Row 0 belongs to the other M.Mod, so the first row of the shown file is row 1, the
    // declaration.
    QTest::newRow("shown file") << false << "lower/M.Mod" << "Variable 'v'"
        << QStringList{ "~ M.Mod (4 2)", "= M.Mod (2 1 decl)", "= M.Mod (4 1)", "= M.Mod (5 3)", "= M.Mod (6 1)" } << 1;
    QTest::newRow("file without uses") << false << "stub/C.Mod" << "Variable 'v'"
        << QStringList{ "~ M.Mod (4 2)", "~ M.Mod (2 1 decl)", "~ M.Mod (4 1)", "~ M.Mod (5 3)", "~ M.Mod (6 1)" } << -1;
    QTest::newRow("nameless, never used") << true << "lower/M.Mod" << "Record" << QStringList() << -1;
}

void TestBrowse::usesWithoutIdentifier()
{
    QFETCH(bool, anonymous);
    QFETCH(QString, shown);
    Fixture f(s_usesFiles);
    const CodeModel::NamedThing* decl = f.at("lower/M.Mod", 2, anonymous ? 20 : 7).decl;
    QVERIFY(decl);
    // Column 20 is the variable r, whose type is a record without a name. The step from the
    // element to its type gives a declaration that can only be titled by its kind and has no uses
    // to list.
    if (anonymous)
        decl = static_cast<const CodeModel::Element*>(decl)->type;
    const UsesList list = Ob::listUses(f.model, nullptr, *decl, f.path(shown));
    QTEST(list.title, "title");
    QTEST(markedRows(list), "rows");
    QTEST(list.rowToShow, "rowToShow");
}

// The command must print exactly what the helper makes of the same tree. Rows go to standard
// output and progress lines to standard error, so the output can be compared byte for byte.
void TestBrowse::outlineCommand()
{
    Fixture f(Files{ { "M.Mod", s_stubs }, { "R.Mod", s_records } });
    NamedThingsMdl mdl;
    mdl.setCodeModel(&f.model);
    const Test::Run r = Test::cli({ "outline", f.dir.path() });
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.startsWith("M\n  VAR\n"));
    QCOMPARE(r.out, ::outline(mdl));
    QVERIFY(r.err.startsWith("INF: parsing "));
}

// Status 0 means no errors, 1 errors in the sources and 2 a call that could not be carried out. A
// semantic error still leaves the module in the outline; a syntax error removes it, so the output
// is empty.
void TestBrowse::outlineStatus_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("clean") << QByteArray("MODULE M; VAR x: INTEGER; END M.") << 0 << QByteArray("M\n  VAR\n    x\n")
                           << QByteArray("INF: analyzing ");
    QTest::newRow("semantic error") << QByteArray("MODULE M; VAR x: INTEGER; BEGIN y := 1 END M.") << 1
                                    << QByteArray("M\n  VAR\n    x\n") << QByteArray("ERR: ");
    QTest::newRow("syntax error") << QByteArray("MODULE M; VAR x INTEGER; END M.") << 1 << QByteArray()
                                  << QByteArray("ERR: 1 file with syntax errors was left out of the analysis\n");
    QTest::newRow("no sources") << QByteArray() << 2 << QByteArray()
                                << QByteArray("tarnwick-cli: no Oberon sources found\nusage:\n");
}

void TestBrowse::outlineStatus()
{
    QFETCH(QByteArray, source);
    QTemporaryDir dir;
    // An empty source means no file at all, which leaves the directory without anything to load.
    if (!source.isEmpty())
        QVERIFY(Test::writeFile(dir.filePath("M.Mod"), source));
    const Test::Run r = Test::cli({ "outline", dir.path() });
    QTEST(r.status, "status");
    QTEST(r.out, "out");
    QFETCH(QByteArray, err);
    QVERIFY2(r.err.contains(err), r.err.constData());
}

void TestBrowse::outlineOfExamples()
{
    const Test::Run r = Test::cli({ "outline", Test::examplesDir() });
    QCOMPARE(r.status, 0);
    QStringList top;
    // Lines without indentation are the modules. Dropping empty lines takes care of the piece that
    // split leaves behind the last newline.
    for (const QByteArray& line : r.out.split('\n'))
        if (!line.isEmpty() && !line.startsWith(' '))
            top.append(line);
    QStringList sorted = top;
    sorted.sort();
    QCOMPARE(top, sorted);
    const QStringList files = Ob::collectFiles(QDir(Test::examplesDir()));
    QVERIFY(!files.isEmpty());
    // The pattern is tied to the start of the text, so MODULE has to be the first word of an
    // example. Otherwise the captured name is empty, and top holds no empty entry to match it.
    const QRegularExpression moduleName("^\\s*MODULE\\s+(\\w+)");
    for (const QString& file : files)
    {
        const QString name = moduleName.match(QString::fromLatin1(Test::readFile(file))).captured(1);
        QVERIFY2(top.contains(name), qPrintable(file));
    }
}

// "%1" stands for the fixture's directory, unknown until the test runs, and is filled into the
// arguments and both expected texts.
void TestBrowse::usesCommand_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    const QByteArray vFromDecl = "Variable 'v'\n"
                                 "declared at %1/lower/M.Mod:2:7\n"
                                 "~ M.Mod (4 2)\n"
                                 "> M.Mod (2 1 decl)\n"
                                 "= M.Mod (4 1)\n"
                                 "= M.Mod (5 3)\n"
                                 "= M.Mod (6 1)\n";
    QTest::newRow("declaration") << QStringList{ "%1/lower/M.Mod:2:7", "%1" } << 0 << vFromDecl << QByteArray("INF: ");
    // Column 8 is the star just behind v, and still finds v. The path comes out absolute and
    // without its "..", equal to the one in the row above.
    QTest::newRow("relative file") << QStringList{ "lower/../lower/M.Mod:2:8", "." } << 0 << vFromDecl
                                   << QByteArray("INF: ");
    QTest::newRow("stub module") << QStringList{ "%1/stub/C.Mod:3:7", "%1/stub" } << 0
                                 << QByteArray("Module 'Out'\ndeclared nowhere\n= C.Mod (2 1)\n> C.Mod (3 1)\n")
                                 << QByteArray("INF: synthesizing module \"Out\"\n");
    QTest::newRow("no identifier") << QStringList{ "%1/lower/M.Mod:3:1", "%1" } << 1 << QByteArray()
                                   << QByteArray("\nno identifier at %1/lower/M.Mod:3:1\n");
    // The file exists but lies outside the PATH that was loaded, so the answer is the same as for
    // a place without an identifier: status 1, not 2.
    QTest::newRow("file not loaded") << QStringList{ "%1/lower/M.Mod:2:7", "%1/Upper" } << 1 << QByteArray()
                                     << QByteArray("\nno identifier at %1/lower/M.Mod:2:7\n");
    QTest::newRow("unreadable file") << QStringList{ "%1/none.Mod:1:1", "%1" } << 2 << QByteArray()
                                     << QByteArray("tarnwick-cli: ");
    QTest::newRow("no column") << QStringList{ "%1/lower/M.Mod:2", "%1" } << 2 << QByteArray()
                               << QByteArray("tarnwick-cli: ");
    QTest::newRow("line not a number") << QStringList{ "%1/lower/M.Mod:two:7", "%1" } << 2 << QByteArray()
                                       << QByteArray("tarnwick-cli: ");
    QTest::newRow("no PATH") << QStringList{ "%1/lower/M.Mod:2:7" } << 2 << QByteArray()
                             << QByteArray("tarnwick-cli: ");
    QTest::newRow("no sources") << QStringList{ "%1/lower/M.Mod:2:7", "%1/empty" } << 2 << QByteArray()
                                << QByteArray("tarnwick-cli: no Oberon sources found\n");
}

void TestBrowse::usesCommand()
{
    QFETCH(QStringList, args);
    Fixture f(s_usesFiles);
    // The fixture only creates directories that receive a file, so the one for the row without
    // sources is made here.
    QVERIFY(QDir(f.dir.path()).mkdir("empty"));
    const QString root = f.dir.path();
    args.replaceInStrings("%1", root);
    const Test::Run r = Test::cli(QStringList{ "uses" } + args, root);
    QTEST(r.status, "status");
    QFETCH(QByteArray, out);
    QCOMPARE(r.out, out.replace("%1", root.toUtf8()));
    QFETCH(QByteArray, err);
    QVERIFY2(r.err.contains(err.replace("%1", root.toUtf8())), r.err.constData());
}

// One load answers a list of positions, each block headed by its position, in the list's order.
void TestBrowse::usesOfPositions()
{
    Fixture f(s_usesFiles);
    const QString root = f.dir.path();
    const QString list = root + "/positions";
    // Mixes relative and absolute paths and includes an empty line, which yields no block. The
    // second position is the word BEGIN, which is no identifier; within a list that is reported in
    // its block and the status stays 0.
    QVERIFY(Test::writeFile(list, QString("lower/M.Mod:4:3\n\n%1/lower/M.Mod:3:1\nstub/C.Mod:3:7\n").arg(root).toUtf8()));
    const Test::Run r = Test::cli({ "uses", "--positions", list, "." }, root);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QString("at %1/lower/M.Mod:4:3\n"
                            "Variable 'v'\n"
                            "declared at %1/lower/M.Mod:2:7\n"
                            "~ M.Mod (4 2)\n"
                            "= M.Mod (2 1 decl)\n"
                            "> M.Mod (4 1)\n"
                            "= M.Mod (5 3)\n"
                            "= M.Mod (6 1)\n"
                            "at %1/lower/M.Mod:3:1\n"
                            "no identifier\n"
                            "at %1/stub/C.Mod:3:7\n"
                            "Module 'Out'\n"
                            "declared nowhere\n"
                            "= C.Mod (2 1)\n"
                            "> C.Mod (3 1)\n").arg(root).toUtf8());

    // a list is read whole before the load: one bad line and nothing is loaded
    QVERIFY(Test::writeFile(list, "lower/M.Mod:4:3\nlower/M.Mod:4\n"));
    const Test::Run bad = Test::cli({ "uses", "--positions", list, "." }, root);
    QCOMPARE(bad.status, 2);
    QVERIFY(bad.out.isEmpty());
    // Since the complaint is the very first text on standard error, no progress line came before
    // it.
    QVERIFY2(bad.err.startsWith("tarnwick-cli: invalid position 'lower/M.Mod:4'\n"), bad.err.constData());
    QVERIFY(Test::writeFile(list, "none.Mod:1:1\n"));
    QVERIFY(Test::cli({ "uses", "--positions", list, "." }, root).err.startsWith("tarnwick-cli: cannot read none.Mod\n"));
    QVERIFY(Test::cli({ "uses", "--positions", root + "/nolist", "." }, root).err.startsWith("tarnwick-cli: cannot read "));
    QCOMPARE(Test::cli({ "uses", "--positions", list }, root).status, 2);
}

// Follows a constant from Demo.Mod to its declaration in Shapes.Mod. The positions are searched
// for in the sources instead of being written down, so the examples can be edited without breaking
// the test.
void TestBrowse::usesInExamples()
{
    const QString demo = Test::examplesDir() + "/Demo.Mod";
    const QList<QByteArray> lines = Test::readFile(demo).split('\n');
    int line = 0;
    while (line < lines.size() && !lines[line].contains("Shapes.Filled IN"))
        line++;
    QVERIFY(line < lines.size());
    // indexOf counts from 0 and the command from 1; the same goes for the line passed as line + 1.
    const int column = lines[line].indexOf("Filled") + 1;
    const Test::Run r = Test::cli({ "uses", QString("%1:%2:%3").arg(demo).arg(line + 1).arg(column), Test::examplesDir() });
    QCOMPARE(r.status, 0);
    QStringList out = QString::fromUtf8(r.out).split('\n');
    out.removeAll(QString());
    QCOMPARE(out.value(0), QString("Constant 'Filled'"));
    const QRegularExpression declaredAt("^declared at (.*/Shapes\\.Mod):(\\d+):(\\d+)$");
    const QRegularExpressionMatch m = declaredAt.match(out.value(1));
    QVERIFY2(m.hasMatch(), qPrintable(out.value(1)));
    const QList<QByteArray> shapes = Test::readFile(m.captured(1)).split('\n');
    // Goes to the reported position in the declaring file, again converting to a base of 0, and
    // expects the exported name right there.
    QVERIFY(shapes.value(m.captured(2).toInt() - 1).mid(m.captured(3).toInt() - 1).startsWith("Filled*"));
    QVERIFY(out.contains(QString("> Demo.Mod (%1 1)").arg(line + 1)));
    QVERIFY(out.contains(QString("~ Shapes.Mod (%1 1 decl)").arg(m.captured(2))));
    // Exactly one of the two must hold for each row after the two header lines: it is marked as
    // another file's, or it belongs to Demo.Mod.
    for (const QString& row : out.mid(2))
        QVERIFY2(row.startsWith("~ ") != row.contains("Demo.Mod"), qPrintable(row));
}

// Runs on a QCoreApplication, so no display is needed. Q_OBJECT is used in a .cpp file, which is
// why the generated moc source is included after it.
QTEST_GUILESS_MAIN(TestBrowse)
#include "tst_browse.moc"
