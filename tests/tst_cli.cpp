/*
 * Runs the tarnwick-cli program as a separate process and judges it by exit status, standard
 * output and standard error. Sources are written into temporary directories, so the expected texts
 * can name exact lines, columns and lengths. The tests cover refused command lines, the tokens,
 * tree and check commands, and the handling of options; example and corpus files serve as larger
 * input. The slots do not depend on one another, as each writes the files it needs before it
 * starts the program.
 */
#include "TestUtil.h"
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
}

class TestCli : public QObject
{
    Q_OBJECT
private slots:
    void usage_data();
    void usage();
    void endOfOptions();
    void helpAndVersion();
    void tokens();
    void tree();
    void tokensOfCorpus();
    void check();
    void progressDespiteLoggingRules();
private:
    // Shared by tokens and tree, which use different file names in it and overwrite their own file
    // between runs.
    QTemporaryDir d_tmp;
};

// Holds the message without the program's name, which usage() puts in front. The example paths
// exist, so in rows that use them the complaint can only concern the other argument.
void TestCli::usage_data()
{
    const QString examples = Test::examplesDir();
    const QString demo = examples + "/Demo.Mod";
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no command") << QStringList() << "missing command";
    QTest::newRow("unknown command") << QStringList{ "frobnicate" } << "unknown command 'frobnicate'";
    QTest::newRow("tokens without file") << QStringList{ "tokens" } << "tokens expects one FILE";
    QTest::newRow("tokens of a missing file") << QStringList{ "tokens", "/nonexistent/A.Mod" }
                                              << "cannot read /nonexistent/A.Mod: No such file or directory";
    QTest::newRow("tree of a missing file") << QStringList{ "tree", "/nonexistent/A.Mod" }
                                            << "cannot read /nonexistent/A.Mod: No such file or directory";
    QTest::newRow("tree of a directory") << QStringList{ "tree", examples }
                                         << QString("cannot read %1: not a regular file").arg(examples);
    QTest::newRow("two files") << QStringList{ "tree", "a", "b" } << "tree expects one FILE";
    QTest::newRow("check without paths") << QStringList{ "check" } << "check expects at least one PATH";
    // a path that does not exist never stands for its parent directory
    QTest::newRow("check of nothing") << QStringList{ "check", "/nonexistent/dir" }
                                      << "no such file or directory: /nonexistent/dir";
    // One good path does not make up for a bad one: the whole call is refused.
    QTest::newRow("check of a missing file") << QStringList{ "check", examples, examples + "/Nosuch.Mod" }
                                             << QString("no such file or directory: %1/Nosuch.Mod").arg(examples);
    // Needs a directory that exists but holds no Oberon sources; the program's own source
    // directory serves.
    QTest::newRow("check of no sources") << QStringList{ "check", TARNWICK_SOURCE_DIR "/cli" }
                                         << "no Oberon sources found";
    // every argument that begins with '-' is an option, of every command, up to "--"
    QTest::newRow("unknown option of check") << QStringList{ "check", "--frob", examples }
                                             << "unknown option '--frob' of check";
    QTest::newRow("short option of outline") << QStringList{ "outline", "-v" } << "unknown option '-v' of outline";
    QTest::newRow("option after a path") << QStringList{ "tokens", demo, "-x" } << "unknown option '-x' of tokens";
    QTest::newRow("option of tree") << QStringList{ "tree", "--out", "x", demo } << "unknown option '--out' of tree";
    // After "--" the position is accepted and "-q" is taken as a path, so the complaint is about a
    // missing file and not about an option.
    QTest::newRow("option of uses") << QStringList{ "uses", "--", demo + ":1:8", "-q" }
                                    << "no such file or directory: -q";
    QTest::newRow("lone hyphen") << QStringList{ "check", "-" } << "unknown option '-' of check";
    // A flag takes no value, and the message quotes the argument whole, including "=yes".
    QTest::newRow("value of a flag") << QStringList{ "translate", "--runtime=yes", examples }
                                     << "unknown option '--runtime=yes' of translate";
    QTest::newRow("path after --") << QStringList{ "check", "--", "-x" } << "no such file or directory: -x";
}

// A refused call has one form: status 2, nothing on standard output, the reason on the first line
// of standard error and the usage text right after it.
void TestCli::usage()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Test::Run r = Test::cli(args);
    QCOMPARE(r.status, 2);
    QVERIFY(r.out.isEmpty());
    const QList<QByteArray> lines = r.err.split('\n');
    QCOMPARE(QString::fromUtf8(lines.first()), "tarnwick-cli: " + message);
    QCOMPARE(lines.value(1), QByteArray("usage:"));
}

// "--" ends the options, so that a path may begin with '-'; option values may follow a '='.
void TestCli::endOfOptions()
{
    QTemporaryDir dir;
    QVERIFY(Test::writeFile(dir.filePath("-v/M.Mod"), "MODULE M; END M."));
    // Run from inside dir, so that the argument itself begins with a hyphen. Without "--" the same
    // "-v" is refused as an unknown option.
    const Test::Run r = Test::cli({ "outline", "--", "-v" }, dir.path());
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QByteArray("M\n"));
    const Test::Run t = Test::cli({ "tokens", "--", "-v/M.Mod" }, dir.path());
    QCOMPARE(t.status, 0);
    QVERIFY(t.out.startsWith("1:1 6 Tok_MODULE\n"));
    QTemporaryDir out;
    // The header is written to a second directory, so finding it there shows that the value after
    // "--out=" was used.
    const Test::Run tr = Test::cli({ "translate", "--out=" + out.path(), "--package=", "--", "-v" }, dir.path());
    QCOMPARE(tr.status, 0);
    QVERIFY(QFile::exists(out.filePath("TmM.h")));
}

void TestCli::helpAndVersion()
{
    const Test::Run help = Test::cli({ "--help" });
    QCOMPARE(help.status, 0);
    QVERIFY(help.out.contains("tarnwick-cli uses FILE:LINE:COL PATH...\n"));
    const Test::Run version = Test::cli({ "--version" });
    QCOMPARE(version.status, 0);
    QCOMPARE(version.out, QByteArray("Tarnwick 0.7\n"));
}

// Each line gives line:column, length, token and text. Invalid characters are reported as tokens
// and leave the status at 0 and standard error empty.
void TestCli::tokens()
{
    const QString path = d_tmp.filePath("M.Mod");
    // The byte 0xE4 is one Latin-1 character: it takes one column, is printed as two bytes of
    // UTF-8, and its code shows as a signed char, 228 - 256 = -28. The backslash and the newline
    // inside the comment are escaped on output, so a token never spreads over two lines. The
    // comment's length of 10 counts its newline, and "1..2" must split into integer, "..",
    // integer.
    QVERIFY(Test::writeFile(path, "MODULE M; (* c *)\n\"a\\b\" (* x\n y *) \xe4x ! 1..2"));
    const Test::Run r = Test::cli({ "tokens", path });
    QCOMPARE(r.status, 0);
    QCOMPARE(QString::fromUtf8(r.out), QString::fromUtf8(
        "1:1 6 Tok_MODULE\n"
        "1:8 1 Tok_ident M\n"
        "1:9 1 Tok_Semi ;\n"
        "1:11 7 Tok_Comment (* c *)\n"
        "2:1 5 Tok_string \"a\\\\b\"\n"
        "2:7 10 Tok_Comment (* x\\n y *)\n"
        "3:7 1 Tok_Invalid unexpected character '\xc3\xa4' -28\n"
        "3:8 1 Tok_ident x\n"
        "3:10 1 Tok_Invalid unexpected character '!' 33\n"
        "3:12 1 Tok_integer 1\n"
        "3:13 2 Tok_2Dot ..\n"
        "3:15 1 Tok_integer 2\n"
        "3:16 0 Tok_Eof\n"));
    QVERIFY(r.err.isEmpty());

    // output longer than the blocks it is written in comes out whole
    QByteArray src, expected;
    // The 10001 names with five digits give lines of 27 bytes, 270027 in all, which alone exceeds
    // the 262144 required below.
    for (int i = 1; i <= 20000; i++)
    {
        const QByteArray name = "v" + QByteArray::number(i);
        src += name + '\n';
        expected += QByteArray::number(i) + ":1 " + QByteArray::number(name.size()) + " Tok_ident " + name + '\n';
    }
    // The end is reported right behind the last token, at column 7 after the six characters of
    // v20000, and not on the empty line that follows.
    expected += "20000:7 0 Tok_Eof\n";
    QVERIFY(expected.size() > 4 * 65536);
    QVERIFY(Test::writeFile(path, src));
    const Test::Run big = Test::cli({ "tokens", path });
    QCOMPARE(big.status, 0);
    QVERIFY(big.out == expected);
}

void TestCli::tree()
{
    const QString path = d_tmp.filePath("T.Mod");
    QVERIFY(Test::writeFile(path, "MODULE T;\nIMPORT A\nEND T."));
    const Test::Run r = Test::cli({ "tree", path });
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QByteArray(
        "module 1:1\n"
        "  Tok_MODULE 1:1\n"
        "  Tok_ident 1:8 T\n"
        "  ImportList 2:1\n"
        "    Tok_IMPORT 2:1\n"
        "    import 2:8\n"
        "      Tok_ident 2:8 A\n"
        "    Tok_ident 2:8 A\n" // the copy that stands for the missing semicolon
        "  DeclarationSequence 3:1\n"
        "  Tok_END 3:1\n"
        "  Tok_ident 3:5 T\n"));
    QCOMPARE(r.err, QByteArray("ERR: \"T.Mod\" : 3 : 1 : error: ';' expected in Ob::Parser::ImportList\n"));
    QVERIFY(Test::writeFile(path, "MODULE T; END T."));
    QCOMPARE(Test::cli({ "tree", path }).status, 0);
}

// Only the end is checked: a final token of length 0 shows that the lexer got through the whole
// file.
void TestCli::tokensOfCorpus()
{
    if (!Test::haveCorpus())
        QSKIP("../shared/corpus is not there");
    const QDir dir(Test::corpusDir() + "/po2013");
    const QStringList files = dir.entryList({ "*.Mod" }, QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString& f : files)
    {
        const Test::Run r = Test::cli({ "tokens", dir.filePath(f) });
        QVERIFY2(r.status == 0, qPrintable(f));
        QVERIFY2(r.out.endsWith(" 0 Tok_Eof\n"), qPrintable(f));
    }
}

// Unlike outline, check prints its progress and errors to standard output, so for the examples
// standard error must stay empty.
void TestCli::check()
{
    const Test::Run examples = Test::cli({ "check", Test::examplesDir() });
    QCOMPARE(examples.status, 0);
    QVERIFY(examples.err.isEmpty());
    QVERIFY(examples.out.startsWith("INF: parsing \"" + Test::examplesDir().toUtf8()));
    QVERIFY(examples.out.contains("INF: checking dependencies...\n"));
    QVERIFY(!examples.out.contains("ERR: ") && !examples.out.contains("WRN: "));

    QTemporaryDir dir;
    QVERIFY(Test::writeFile(dir.filePath("A.Mod"), "MODULE A; IMPORT B; BEGIN B.x := y END A."));
    QVERIFY(Test::writeFile(dir.filePath("B.Mod"), "MODULE B; VAR x*: INTEGER; END B."));
    // Only A.Mod is named; B.Mod is found beside it through the import. A is parsed first, since
    // that reveals the import, but B is analyzed first, because A needs its declarations. The
    // undeclared y stands at column 34.
    const Test::Run r = Test::cli({ "check", dir.filePath("A.Mod") });
    QCOMPARE(r.status, 1);
    QCOMPARE(QString::fromUtf8(r.out), QString(
        "INF: parsing \"%1/A.Mod\"\n"
        "INF: parsing \"%1/B.Mod\"\n"
        "INF: checking dependencies...\n"
        "INF: analyzing \"%1/B.Mod\"\n"
        "INF: analyzing \"%1/A.Mod\"\n"
        "ERR: \"A.Mod\" : 1 : 34 : error: ident 'y' not found\n").arg(dir.path()));

    // a source that cannot be read is an error (a dangling link fails for root too)
    QTemporaryDir broken;
    QVERIFY(QFile::link(broken.filePath("Gone.Mod"), broken.filePath("L.Mod")));
    // The directory itself exists, so the call is valid and the failure counts as an error in the
    // sources: status 1, with 0 : 0 as there is no position to give.
    const Test::Run unread = Test::cli({ "check", broken.path() });
    QCOMPARE(unread.status, 1);
    QVERIFY2(unread.out.contains("ERR: \"L.Mod\" : 0 : 0 : error: cannot open file for reading: No such file or directory\n"),
             unread.out.constData());
}

// A system rule that silences debug output must not take the progress lines away.
void TestCli::progressDespiteLoggingRules()
{
    QTemporaryDir config;
    QVERIFY(Test::writeFile(config.filePath("QtProject/qtlogging.ini"), "[Rules]\n*.debug=false\n"));
    QProcess p;
    // Starts from a copy of the current environment and replaces one variable, so the rule file
    // reaches the child process and leaves the test's own logging alone.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config.path());
    p.setProcessEnvironment(env);
    p.start(TARNWICK_CLI, { "check", Test::examplesDir() });
    // Waits up to 60 seconds; a program that hangs fails the test instead of blocking it.
    QVERIFY(p.waitForFinished(60000));
    QVERIFY(p.readAllStandardOutput().contains("INF: checking dependencies...\n"));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
