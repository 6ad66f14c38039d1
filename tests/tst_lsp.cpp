#include "LspClient.h"
#include "TestUtil.h"
#include "lsp/Positions.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <sys/stat.h>

using Test::HangGuardMs;
using Test::uri;

namespace
{
    class Client : public Test::LspClient
    {
    public:
        Client() : LspClient(TARNWICK_CLI) {}
    };

    QJsonObject at(const QString& path, int line, int character)
    {
        return QJsonObject{ { "textDocument", QJsonObject{ { "uri", uri(path) } } },
                            { "position", QJsonObject{ { "line", line }, { "character", character } } } };
    }

    // FILE LINE:CHAR, from 0 as the protocol counts, of a location.
    QString where(const QJsonValue& location)
    {
        const QJsonObject l = location.toObject();
        const QJsonObject start = l.value("range").toObject().value("start").toObject();
        return QString("%1 %2:%3").arg(QFileInfo(QUrl(l.value("uri").toString()).toLocalFile()).fileName())
            .arg(start.value("line").toInt()).arg(start.value("character").toInt());
    }

    QStringList whereAll(const QJsonValue& locations)
    {
        QStringList res;
        for (const QJsonValue& l : locations.toArray())
            res.append(where(l));
        return res;
    }
}

class TestLsp : public QObject
{
    Q_OBJECT
private slots:
    void handshake();
    void exitWithoutShutdown();
    void definition_data();
    void definition();
    void references();
    void hoverAndHighlights();
    void outline();
    void workspaceSymbols();
    void diagnosticsFollowTheEditor();
    void requestInBurstOfChanges();
    void pipeInWorkspace();
    void malformedInput_data();
    void malformedInput();
    void neovim();
    void positions_data();
    void positions();
    void editedText();
private:
    QString examples(const QString& file) const { return Test::examplesDir() + '/' + file; }
};

void TestLsp::handshake()
{
    Client c;
    QCOMPARE(c.response(c.request("textDocument/hover", at(examples("Demo.Mod"), 0, 0)))
                 .value("error").toObject().value("code").toInt(), -32002);
    const QJsonObject result = c.initialize(Test::examplesDir());
    const QJsonObject caps = result.value("capabilities").toObject();
    QCOMPARE(caps.keys(), QStringList({ "definitionProvider", "documentHighlightProvider", "documentSymbolProvider",
                                        "hoverProvider", "positionEncoding", "referencesProvider",
                                        "textDocumentSync", "workspace", "workspaceSymbolProvider" }));
    QCOMPARE(caps.value("textDocumentSync").toObject().value("change").toInt(), 1);
    QCOMPARE(caps.value("positionEncoding").toString(), QString("utf-16"));
    QCOMPARE(result.value("serverInfo").toObject().value("version").toString(), QString("0.7"));
    QCOMPARE(c.response(c.request("initialize", QJsonObject())).value("error").toObject().value("code").toInt(), -32600);
    QVERIFY(c.response(c.request("shutdown")).contains("result"));
    QCOMPARE(c.response(c.request("textDocument/definition", at(examples("Demo.Mod"), 0, 0)))
                 .value("error").toObject().value("code").toInt(), -32600);
    c.notify("exit");
    QCOMPARE(c.finish(), 0);
}

void TestLsp::exitWithoutShutdown()
{
    Client c;
    c.initialize(Test::examplesDir());
    c.notify("exit");
    QCOMPARE(c.finish(), 1);
    Client gone;
    gone.initialize(Test::examplesDir());
    QCOMPARE(gone.finish(), 1); // the client closed its end without a word
}

void TestLsp::definition_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("character");
    QTest::addColumn<QString>("declaration"); // empty for a null answer
    QTest::newRow("imported procedure") << "Drawing.Mod" << 26 << 24 << "Geometry.Mod 19:12";
    QTest::newRow("just after the name") << "Drawing.Mod" << 26 << 29 << "Geometry.Mod 19:12";
    QTest::newRow("through an import alias") << "Shapes.Mod" << 14 << 15 << "Geometry.Mod 6:4";
    QTest::newRow("the alias names the module") << "Shapes.Mod" << 14 << 13 << "Geometry.Mod 0:7";
    QTest::newRow("a parameter") << "Geometry.Mod" << 25 << 4 << "Geometry.Mod 23:26";
    QTest::newRow("a keyword") << "Drawing.Mod" << 26 << 45 << "";
    QTest::newRow("a predeclared procedure") << "Drawing.Mod" << 29 << 18 << "";
    QTest::newRow("a line past the end") << "Drawing.Mod" << 5000 << 0 << "";
    QTest::newRow("a column past the end") << "Drawing.Mod" << 26 << 500 << "";
    QTest::newRow("a negative line") << "Drawing.Mod" << -1 << 0 << "";
    QTest::newRow("a file not loaded") << "Nowhere.Mod" << 0 << 0 << "";
}

void TestLsp::definition()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(int, character);
    QFETCH(QString, declaration);
    Client c;
    c.initialize(Test::examplesDir());
    const QJsonObject r = c.response(c.request("textDocument/definition", at(examples(file), line, character)));
    QVERIFY(r.contains("result"));
    QCOMPARE(declaration.isEmpty() ? QString() : where(r.value("result")), declaration);
    QVERIFY(declaration.isEmpty() == r.value("result").isNull());
}

void TestLsp::references()
{
    Client c;
    c.initialize(Test::examplesDir());
    const QStringList uses = { "Drawing.Mod 26:24", "Drawing.Mod 90:18", "Geometry.Mod 21:6", "Geometry.Mod 25:11",
                               "Geometry.Mod 25:49" };
    for (bool withDeclaration : { true, false })
    {
        QJsonObject params = at(examples("Drawing.Mod"), 90, 20);
        params.insert("context", QJsonObject{ { "includeDeclaration", withDeclaration } });
        QStringList expected = uses;
        if (withDeclaration)
            expected.insert(2, "Geometry.Mod 19:12");
        QCOMPARE(whereAll(c.call("textDocument/references", params)), expected);
    }
    QVERIFY(c.call("textDocument/references", at(examples("Drawing.Mod"), 26, 45)).isNull());
}

void TestLsp::hoverAndHighlights()
{
    Client c;
    c.initialize(Test::examplesDir());
    const QJsonObject hover = c.call("textDocument/hover", at(examples("Drawing.Mod"), 26, 25)).toObject();
    QCOMPARE(hover.value("contents").toObject().value("value").toString(),
             QString("Procedure 'Clamp'\n\nPROCEDURE Clamp*(v, lo, hi: INTEGER): INTEGER;"));
    QCOMPARE(where(QJsonObject{ { "uri", uri(examples("Drawing.Mod")) }, { "range", hover.value("range") } }),
             QString("Drawing.Mod 26:24"));
    const QJsonArray marks = c.call("textDocument/documentHighlight", at(examples("Geometry.Mod"), 25, 12)).toArray();
    QStringList lines;
    for (const QJsonValue& m : marks)
        lines.append(where(QJsonObject{ { "uri", uri(examples("Geometry.Mod")) }, { "range", m.toObject().value("range") } }));
    QCOMPARE(lines, QStringList({ "Geometry.Mod 19:12", "Geometry.Mod 21:6", "Geometry.Mod 25:11", "Geometry.Mod 25:49" }));
}

namespace
{
    // One line per symbol: indentation by depth, the kind's number and the name.
    void render(const QJsonArray& symbols, int depth, QString& out)
    {
        for (const QJsonValue& v : symbols)
        {
            const QJsonObject s = v.toObject();
            out += QString(2 * depth, ' ') + QString::number(s.value("kind").toInt()) + ' '
                   + s.value("name").toString() + '\n';
            render(s.value("children").toArray(), depth + 1, out);
        }
    }
}

void TestLsp::outline()
{
    Client c;
    c.initialize(Test::examplesDir());
    const QJsonArray symbols = c.call("textDocument/documentSymbol",
                                      QJsonObject{ { "textDocument", QJsonObject{ { "uri", uri(examples("Geometry.Mod")) } } } })
                                   .toArray();
    QString out;
    render(symbols, 0, out);
    QCOMPARE(out, QString(
        "2 Geometry\n"
        "  14 MaxCoord*\n"
        "  23 Box*\n    8 max*\n    8 min*\n"
        "  23 Point*\n    8 x*\n    8 y*\n"
        "  12 Clamp*\n    13 hi\n    13 lo\n    13 v\n"
        "  12 Distance*\n    13 a\n    13 b\n    13 dx\n    13 dy\n"
        "  12 Max*\n    13 a\n    13 b\n"
        "  12 Min*\n    13 a\n    13 b\n"
        "  12 SetPoint*\n    13 p\n    13 x\n    13 y\n"
        "  12 Sqrt*\n    13 n\n    13 last\n    13 r\n    12 Next\n      13 guess\n      13 m\n"
        "  12 Union*\n    13 a\n    13 b\n"));
    const QJsonObject module = symbols.first().toObject();
    QCOMPARE(module.value("range").toObject().value("end").toObject().value("line").toInt(), 58);
    QCOMPARE(where(QJsonObject{ { "uri", uri(examples("Geometry.Mod")) }, { "range", module.value("selectionRange") } }),
             QString("Geometry.Mod 0:7"));
}

void TestLsp::workspaceSymbols()
{
    Client c;
    c.initialize(Test::examplesDir());
    QStringList found;
    for (const QJsonValue& v : c.call("workspace/symbol", QJsonObject{ { "query", "pOInt" } }).toArray())
        found.append(v.toObject().value("containerName").toString() + '.' + v.toObject().value("name").toString()
                     + ' ' + where(v.toObject().value("location")));
    found.sort();
    QCOMPARE(found, QStringList({ "Geometry.Point Geometry.Mod 6:4", "Geometry.SetPoint Geometry.Mod 23:12" }));
}

// The text on the disk keeps its error all along: what the server reports follows the editor.
void TestLsp::diagnosticsFollowTheEditor()
{
    QTemporaryDir dir;
    const QString a = dir.filePath("A.Mod");
    const QByteArray broken = "MODULE A; IMPORT B; BEGIN B.x := y END A.";
    QVERIFY(Test::writeFile(a, broken));
    QVERIFY(Test::writeFile(dir.filePath("B.Mod"), "MODULE B; VAR x*: INTEGER; END B."));
    Client c;
    c.initialize(dir.path());
    c.open(a, broken);
    QJsonObject d = c.diagnostics(a);
    QCOMPARE(d.value("diagnostics").toArray().size(), 1);
    const QJsonObject error = d.value("diagnostics").toArray().first().toObject();
    QCOMPARE(error.value("message").toString(), QString("ident 'y' not found"));
    QCOMPARE(error.value("severity").toInt(), 1);
    QCOMPARE(where(QJsonObject{ { "uri", uri(a) }, { "range", error.value("range") } }), QString("A.Mod 0:33"));
    QCOMPARE(error.value("range").toObject().value("end").toObject().value("character").toInt(), 34);

    c.change(a, "MODULE A; IMPORT B; BEGIN B.x := 1 END A.", 2);
    d = c.diagnostics(a);
    QVERIFY(d.value("diagnostics").toArray().isEmpty());
    QCOMPARE(d.value("version").toInt(), 2);

    c.change(a, "MODULE A; IMPORT B BEGIN B.x := 1 END A.", 3);
    d = c.diagnostics(a);
    QCOMPARE(d.value("diagnostics").toArray().first().toObject().value("message").toString(),
             QString("';' expected in Ob::Parser::ImportList"));
    QCOMPARE(Test::readFile(a), broken);
    for (const QJsonObject& m : c.received())
        QVERIFY2(!m.value("params").toObject().value("uri").toString().endsWith("B.Mod"), "B has nothing to report");
}

// Requests in a burst of edits are answered at once from the model before it; diagnostics
// come once the burst is over, for its last version.
void TestLsp::requestInBurstOfChanges()
{
    QTemporaryDir dir;
    const QString a = dir.filePath("A.Mod");
    const QByteArray text = "MODULE A;\nVAR v: INTEGER;\nBEGIN v := 1 END A.";
    QVERIFY(Test::writeFile(a, text));
    Client c;
    c.initialize(dir.path());
    c.open(a, text);
    QCOMPARE(where(c.call("textDocument/definition", at(a, 2, 6))), QString("A.Mod 1:4"));

    int id = 0;
    for (int version = 2; version <= 30; version++)
    {
        QByteArray edited = text;
        edited.insert(10, QByteArray(version, '\n')); // the declaration moves down, the use with it
        edited.replace("v := 1", version < 30 ? "v := x" : "v := y");
        c.change(a, edited, version);
        if (version == 15)
            id = c.request("textDocument/definition", at(a, 2 + 15, 6));
    }
    const QJsonObject r = c.response(id);
    QVERIFY(r.contains("result"));
    QVERIFY(r.value("result").isNull()); // the last complete model has no line 17
    const QString u = uri(a);
    const QJsonObject d = c.waitFor([u](const QJsonObject& m) {
        const QJsonObject p = m.value("params").toObject();
        return p.value("uri") == u && p.value("version") == 30;
    }).value("params").toObject();
    QCOMPARE(d.value("diagnostics").toArray().first().toObject().value("message").toString(),
             QString("ident 'y' not found"));
    QCOMPARE(where(c.call("textDocument/definition", at(a, 32, 6))), QString("A.Mod 31:4"));
}

// A pipe named like a source would block its reader for good: it is a warning, never read.
void TestLsp::pipeInWorkspace()
{
    QTemporaryDir dir;
    QVERIFY(Test::writeFile(dir.filePath("A.Mod"), "MODULE A; END A."));
    const QString pipe = dir.filePath("P.Mod");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    Client c;
    c.initialize(dir.path());
    const QJsonArray d = c.diagnostics(pipe).value("diagnostics").toArray();
    QCOMPARE(d.size(), 1);
    QCOMPARE(d.first().toObject().value("severity").toInt(), 2);
    QCOMPARE(d.first().toObject().value("message").toString(), QString("not a regular file; skipped"));
    QCOMPARE(c.call("workspace/symbol", QJsonObject{ { "query", "A" } }).toArray().size(), 1);
}

void TestLsp::malformedInput_data()
{
    const auto framed = [](const QByteArray& body) {
        return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    };
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("error"); // 0: nothing is answered
    QTest::newRow("not JSON") << framed("{\"jsonrpc\": \"2.0\", \"id\": 7,") << -32700;
    QTest::newRow("no Content-Length") << QByteArray("Content-Type: text/plain\r\n\r\n") << -32700;
    QTest::newRow("a length that is no number") << QByteArray("Content-Length: many\r\n\r\n{}") << -32700;
    QTest::newRow("a negative length") << QByteArray("Content-Length: -2\r\n\r\n") << -32700;
    QTest::newRow("not an object") << framed("[1, 2]") << -32600;
    QTest::newRow("an id that is an object") << framed("{\"jsonrpc\":\"2.0\",\"id\":{},\"method\":\"shutdown\"}") << -32600;
    QTest::newRow("no method") << framed("{\"jsonrpc\":\"2.0\",\"id\":5}") << -32600;
    QTest::newRow("an unknown request") << framed("{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":\"textDocument/frobnicate\"}")
                                        << -32601;
    QTest::newRow("an unknown notification") << framed("{\"jsonrpc\":\"2.0\",\"method\":\"$/frobnicate\"}") << 0;
    QTest::newRow("params of the wrong type") << framed("{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":\"textDocument/hover\","
                                                        "\"params\":[1]}") << 0;
}

// The server answers in order, so whatever it says to the input comes before the answer to the
// request after it, which shows that it goes on.
void TestLsp::malformedInput()
{
    QFETCH(QByteArray, input);
    QFETCH(int, error);
    Client c;
    c.initialize(Test::examplesDir());
    c.sendRaw(input);
    const int id = c.request("workspace/symbol", QJsonObject{ { "query", "Clamp" } });
    QCOMPARE(c.response(id).value("result").toArray().size(), 1);
    QList<int> codes;
    for (const QJsonObject& m : c.received())
        if (m.contains("error"))
        {
            codes.append(m.value("error").toObject().value("code").toInt());
            QVERIFY(m.value("id").isNull() || m.value("id") == 5);
        }
    QCOMPARE(codes, error ? QList<int>{ error } : QList<int>());
    c.request("shutdown");
    c.notify("exit");
    QCOMPARE(c.finish(), 0);
}

void TestLsp::neovim()
{
    const QString nvim = QStandardPaths::findExecutable("nvim");
    if (nvim.isEmpty())
        QSKIP("nvim is not installed (scripts/deps.sh installs it)");
    QTemporaryDir home;
    const QString out = home.filePath("answer");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME" })
        env.insert(var, home.path());
    env.insert("TARNWICK_CLI", TARNWICK_CLI);
    env.insert("TARNWICK_ROOT", Test::examplesDir());
    env.insert("TARNWICK_FILE", examples("Drawing.Mod"));
    env.insert("TARNWICK_LINE", "26");
    env.insert("TARNWICK_CHARACTER", "26");
    env.insert("TARNWICK_OUT", out);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(nvim, { "--headless", "--clean", "-n", "-i", "NONE", "-c",
                    "luafile " TARNWICK_SOURCE_DIR "/tests/lsp-definition.lua" });
    if (!p.waitForFinished(HangGuardMs))
    {
        p.kill();
        p.waitForFinished();
        QFAIL("nvim did not finish");
    }
    QCOMPARE(QString::fromUtf8(Test::readFile(out)), QString("Geometry.Mod 19:12\n"));
}

// Byte columns of the model, from 1, and the editor's UTF-16 characters, from 0, both ways.
void TestLsp::positions_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fromDisk");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("character");
    QTest::newRow("ASCII") << QByteArray("MODULE M;\nVAR x: INTEGER;") << true << 2 << 5 << 4;
    QTest::newRow("UTF-8 before the name") << QByteArray("(* \xc3\xa4 *) x") << true << 1 << 10 << 8;
    QTest::newRow("a character beyond 16 bits") << QByteArray("(* \xf0\x9f\x98\x80 *) x") << true << 1 << 12 << 9;
    QTest::newRow("Latin-1, no UTF-8") << QByteArray("(* \xe4 *) x") << true << 1 << 9 << 8;
    QTest::newRow("the editor's text") << QByteArray("(* \xc3\xa4 *) x") << false << 1 << 10 << 9;
    QTest::newRow("CR LF") << QByteArray("A\r\nB\r\n  C") << true << 3 << 3 << 2;
    QTest::newRow("CR alone") << QByteArray("A\rB\r  C") << true << 3 << 3 << 2;
}

void TestLsp::positions()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fromDisk);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(int, character);
    const Ob::Lsp::SourceText text = fromDisk ? Ob::Lsp::SourceText::fromDisk(bytes)
                                              : Ob::Lsp::SourceText::fromEditor(QString::fromLatin1(bytes));
    const Ob::Lsp::Position pos = text.toEditor(line, column);
    QCOMPARE(pos.line, line - 1);
    QCOMPARE(pos.character, character);
    int backLine = 0, backColumn = 0;
    QVERIFY(text.toModel(pos, backLine, backColumn));
    QCOMPARE(backLine, line);
    QCOMPARE(backColumn, column);
    QVERIFY(!text.toModel(Ob::Lsp::Position{ text.lineCount(), 0 }, backLine, backColumn));
}

void TestLsp::editedText()
{
    const Ob::Lsp::SourceText text = Ob::Lsp::SourceText::fromEditor("MODULE M;\r\nBEGIN\nEND M.");
    QCOMPARE(text.edited({ 1, 0 }, { 1, 5 }, "VAR v: INTEGER;\nBEGIN v := 1").bytes(),
             QByteArray("MODULE M;\r\nVAR v: INTEGER;\nBEGIN v := 1\nEND M."));
    QCOMPARE(text.edited({ 0, 7 }, { 2, 99 }, "N; END N.").bytes(), QByteArray("MODULE N; END N."));
    QCOMPARE(text.edited({ 9, 0 }, { 9, 0 }, "\n").bytes(), QByteArray("MODULE M;\r\nBEGIN\nEND M.\n"));
}

QTEST_GUILESS_MAIN(TestLsp)
#include "tst_lsp.moc"
