#include "HostileInputs.h"
#include "TestUtil.h"
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Each hostile input either loads or yields a clear diagnostic, and never hangs: every run has
// a limit that only a hang reaches (how time and memory grow with size is bench/'s business).
class TestHostile : public QObject
{
    Q_OBJECT
private slots:
    void inputs_data();
    void inputs();
private:
    QString made(const Hostile::Input& in);
    // each input is made once, for all the commands run on it
    QMap<QString, std::shared_ptr<QTemporaryDir>> d_dirs;
    QMap<QString, QString> d_paths;
};

namespace
{
    // Far beyond what the largest input takes with the sanitizers on a slow machine.
    const int HangLimitMs = 1200 * 1000;

    typedef QList<QByteArray> Lines;

    // A row: the input, the command run on it (tokens and tree on FILE within the PATH), the
    // status, lines that must be among standard output and error (%1 stands for the PATH)
    // and a file that must have been written (relative to the output directory).
    void row(const char* input, const char* command, int status, const Lines& lines,
             const QString& written = QString(), const QString& file = QString())
    {
        QTest::newRow(qPrintable(QString("%1, %2").arg(input, command)))
            << QString(input) << QString(command) << file << status << lines << written;
    }

    QByteArray tooDeep(int line, int column)
    {
        return "ERR: \"M.Mod\" : " + QByteArray::number(line) + " : " + QByteArray::number(column)
               + " : error: nested too deeply (a syntax tree of more than 3000 levels); the rest of the file is not"
                 " parsed";
    }

    QByteArray circular(const QByteArray& module)
    {
        return "ERR: \"" + module + ".Mod\" : 0 : 0 : error: module '" + module + "' has circular import dependencies";
    }

    QByteArray nulError(int line, int column)
    {
        return "ERR: \"M.Mod\" : " + QByteArray::number(line) + " : " + QByteArray::number(column)
               + " : error: unexpected character '" + QByteArray(1, '\0') + "' 0";
    }

    QByteArray tooLong(int line, int bytes)
    {
        return "ERR: \"M.Mod\" : " + QByteArray::number(line) + " : 1 : error: line " + QByteArray::number(line) + " is "
               + QByteArray::number(bytes) + " bytes long, more than the 65535 supported; its text is skipped";
    }
}

void TestHostile::inputs_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("status");
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QString>("written");

    row("empty file", "check", 0, { "INF: parsing \"%1/M.Mod\"", "INF: checking dependencies..." });
    row("empty file", "translate", 0, { "INF: finished" });
    row("NUL bytes", "check", 1, { nulError(1, 1), nulError(100, 999) });
    row("only a byte-order mark", "check", 1, { "ERR: \"M.Mod\" : 1 : 1 : error: unexpected character '\xC3\xAF' -17",
                                                "ERR: \"M.Mod\" : 1 : 3 : error: unexpected character '\xC2\xBF' -65" });
    row("50 MB single line", "check", 1, { tooLong(1, 50 * 1000 * 1000) });
    row("50 MB single line", "tokens", 0, { "1:1 0 Tok_Invalid line 1 is 50000000 bytes long, more than the 65535 "
                                            "supported; its text is skipped", "1:1 0 Tok_Eof" }, QString(), "M.Mod");
    row("import chain of 100,000 modules", "check", 0, { "INF: analyzing \"%1/M99999.Mod\"" });
    row("import chain of 100,000 modules", "translate", 0, { "INF: translating module \"M99999\"", "INF: finished" },
        "Tamsic/TmM99999.cpp");
    row("directory link loop", "check", 0, { "INF: parsing \"%1/a/b/B.Mod\"", "INF: parsing \"%1/L.Mod\"",
                                            "INF: analyzing \"%1/L.Mod\"" });
    // only regular files are read: a pipe would block, /dev/zero would never end
    row("pipe and /dev/zero link", "check", 0, { "WRN: \"F.Mod\" : 0 : 0 : warning: not a regular file; skipped",
                                                "WRN: \"Z.Mod\" : 0 : 0 : warning: not a regular file; skipped",
                                                "INF: analyzing \"%1/G.Mod\"" });
    row("pipe and /dev/zero link", "tokens", 2, { "tarnwick-cli: cannot read %1/F.Mod: not a regular file" },
        QString(), "F.Mod");
    row("pipe and /dev/zero link", "tree", 2, { "tarnwick-cli: cannot read %1/Z.Mod: not a regular file" },
        QString(), "Z.Mod");
    row("spaces and UTF-8 in a path", "translate", 0, { "INF: parsing \"%1/M.Mod\"", "INF: finished" }, "Tamsic/TmM.h");
    // nesting is cut off with one diagnostic, and every later stage copes with what is left
    for (const char* command : { "check", "outline", "translate" })
    {
        row("nested records", command, 1, { tooDeep(750, 8) });
        row("nested arrays", command, 1, { tooDeep(1497, 7) });
        row("nested procedures", command, 1, { tooDeep(1001, 1) });
        row("nested parentheses", command, 1, { tooDeep(750, 1) });
        row("nested statements", command, 1, { tooDeep(999, 4) });
    }
    row("nested records", "tree", 1, { tooDeep(750, 8) }, QString(), "M.Mod");
    // the deepest trees the parser builds are no trouble for what comes after it
    for (const char* command : { "check", "outline", "translate" })
        for (const char* input : { "nested records within the limit", "nested arrays within the limit",
                                   "nested procedures within the limit", "nested parentheses within the limit",
                                   "nested statements within the limit" })
            row(input, command, 0, { "INF: analyzing \"%1/M.Mod\"" });
    row("many imports", "check", 0, { "INF: synthesizing module \"I9999\"", "INF: analyzing \"%1/M.Mod\"" });
    row("module importing itself", "check", 1, { circular("M") });
    row("import cycle", "check", 1, { circular("C0"), circular("C999") });
    row("identifier of 100,000 bytes", "check", 1, { tooLong(3, 100000) });
    row("identifier of 60,000 bytes", "translate", 0, { "INF: finished" }, "Tamsic/TmM.cpp");
    row("expression of 120,000 factors", "translate", 0, { "INF: finished" }, "Tamsic/TmM.cpp");
    for (const char* input : { "statement sequence of 100,000", "ELSIF chain of 100,000", "CASE of 100,000 labels",
                               "OR of 100,000 terms" })
        row(input, "translate", 0, { "INF: analyzing \"%1/M.Mod\"", "INF: finished" }, "Tamsic/TmM.cpp");
    // chains of declarations, each naming the one before
    for (const char* chain : { "constant chain", "type chain", "record chain" })
        for (const char* command : { "check", "translate" })
            row(chain, command, 0, { "INF: analyzing \"%1/M.Mod\"" });
}

QString TestHostile::made(const Hostile::Input& in)
{
    if (!d_paths.contains(in.name))
    {
        d_dirs[in.name] = std::make_shared<QTemporaryDir>();
        d_paths[in.name] = in.make(d_dirs[in.name]->path(), in.size);
    }
    return d_paths[in.name];
}

void TestHostile::inputs()
{
    QFETCH(QString, input);
    QFETCH(QString, command);
    QFETCH(QString, file);
    QFETCH(int, status);
    QFETCH(Lines, lines);
    QFETCH(QString, written);
    const Hostile::Input* in = Hostile::find(input);
    QVERIFY(in);
    const QString path = made(*in);
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    QStringList args{ command };
    if (command == "translate")
        args << "--out" << out;
    args << (file.isEmpty() ? path : path + '/' + file);
    const Test::Run r = Test::cli(args, dir.path(), HangLimitMs);
    QVERIFY2(!r.timedOut, "it hangs");
    const QByteArray all = r.out + r.err;
    QVERIFY2(r.status == status, all.left(2000).constData());
    const Lines got = all.split('\n');
    for (const QByteArray& line : lines)
    {
        const QByteArray want = QByteArray(line).replace("%1", path.toUtf8());
        QVERIFY2(got.contains(want), (want + "\nnot in:\n" + all.left(2000)).constData());
    }
    if (status == 0)
        QVERIFY2(!all.contains("\nERR: ") && !all.startsWith("ERR: "), all.left(2000).constData());
    if (!written.isEmpty())
        QVERIFY2(QFileInfo(out + '/' + written).isFile(), qPrintable(written));
}

QTEST_GUILESS_MAIN(TestHostile)
#include "tst_hostile.moc"
