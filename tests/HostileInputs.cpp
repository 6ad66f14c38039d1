/*
 * Generates source trees that are hard to load, from a table of named generators. A caller takes
 * an entry from inputs() or find() and calls its make with a directory and a size; make writes the
 * files and returns the path to load. Most generators build one text and hand it to oneModule,
 * while those about imports, links and special files lay out several files themselves. Nothing is
 * shared between the generators, but the files stay on disk, so two inputs made in the same
 * directory would mix.
 */
#include "HostileInputs.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <sys/types.h>

namespace Hostile
{

namespace
{
    // Creates the missing parent directories first, since opening a QFile for writing does not. An
    // existing file is replaced.
    void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

    // The lines made by line(i) for i from `from` to `to`, each ending in a line feed.
    template<class Line>
    QByteArray lines(int from, int to, Line line)
    {
        // A range with from above to gives an empty text, which generators rely on at their
        // smallest size: lines(1, 0, ...) adds nothing.
        QByteArray res;
        for (int i = from; i <= to; i++)
            res += line(i) + '\n';
        return res;
    }

    // Needed in the concatenations below: adding a plain int to a string literal would move the
    // pointer instead of appending digits.
    QByteArray num(int i)
    {
        return QByteArray::number(i);
    }

    // Returns the directory, not the file, so that the input goes through the search for sources
    // as well.
    QString oneModule(const QString& dir, const QByteArray& text)
    {
        write(dir + "/src/M.Mod", text);
        return dir + "/src";
    }

    // Opening for writing creates the file even though no byte follows, so M.Mod exists with size
    // 0.
    QString emptyFile(const QString& dir, int)
    {
        return oneModule(dir, QByteArray());
    }

    QString nulBytes(const QString& dir, int n)
    {
        // The line feeds replace bytes, so the size stays n. With n = 100000 they stand at 1000,
        // 2000 up to 99000: 99 of them, making 100 lines.
        QByteArray text(n, '\0');
        for (int i = 1000; i < n; i += 1000)
            text[i] = '\n';
        return oneModule(dir, text);
    }

    // The three bytes are the UTF-8 byte-order mark, with no source text after it. The size is
    // fixed, so n is ignored.
    QString byteOrderMark(const QString& dir, int)
    {
        return oneModule(dir, "\xEF\xBB\xBF");
    }

    QString longLine(const QString& dir, int n)
    {
        const QByteArray head = "MODULE M; VAR x: INTEGER; BEGIN x := 1";
        const QByteArray tail = " END M.";
        // Head and tail take 38 + 7 = 45 bytes, and the filler makes up the rest to exactly n. For
        // 50,000,000 it is 49,999,955: 12,499,988 times " + 1" and 3 blanks. Below 45 there is
        // nothing to fill and the text stays at 45 bytes.
        const int filler = n - head.size() - tail.size();
        return oneModule(dir, head + QByteArray(" + 1").repeated(filler / 4) + QByteArray(filler % 4, ' ') + tail);
    }

    // Each module imports the one before it, so that the import order is a chain as long.
    QString importChain(const QString& dir, int n)
    {
        for (int i = 0; i < n; i++)
        {
            // M0 imports nothing and sets x to 0. M2 gets "IMPORT M1;" and "x := M1.x + 1", so x
            // in module i would come to i.
            const QByteArray m = "M" + num(i);
            const QByteArray import = i ? "IMPORT M" + num(i - 1) + ";\n" : QByteArray();
            const QByteArray value = i ? "M" + num(i - 1) + ".x + 1" : QByteArray("0");
            write(QString("%1/src/%2.Mod").arg(dir, QString::fromLatin1(m)),
                  "MODULE " + m + "; (* module " + num(i) + " *)\n" + import + "VAR x*: INTEGER;\nBEGIN x := " + value
                  + "\nEND " + m + ".\n");
        }
        return dir + "/src";
    }

    QString linkLoop(const QString& dir, int)
    {
        // The writes come before the links because they create the directories in which the links
        // are placed.
        write(dir + "/src/L.Mod", "MODULE L; END L.");
        write(dir + "/src/a/b/B.Mod", "MODULE B; END B.");
        // up leads from src/a back to src, and back leads from src/a/b to src/a. A walk that
        // follows links without remembering where it has been finds L.Mod and B.Mod again under
        // ever longer paths, such as src/a/up/a/up/L.Mod.
        QFile::link(dir + "/src", dir + "/src/a/up");
        QFile::link(dir + "/src/a", dir + "/src/a/b/back");
        return dir + "/src";
    }

    // A named pipe and a link to /dev/zero, both named like sources, beside a real one.
    QString pipeAndDevice(const QString& dir, int)
    {
        // Written first because this creates src, which mkfifo and the link need. Opening the pipe
        // to read normally blocks until a writer comes, and /dev/zero has no end, so a loader must
        // check the kind of file before it reads.
        write(dir + "/src/G.Mod", "MODULE G; END G.");
        ::mkfifo(QFile::encodeName(dir + "/src/F.Mod").constData(), 0600);
        QFile::link("/dev/zero", dir + "/src/Z.Mod");
        return dir + "/src";
    }

    QString spacesAndUtf8(const QString& dir, int)
    {
        // The directory name holds blanks, a two-byte and a three-byte UTF-8 character. The path
        // returned is this directory itself, so the name is in the argument to load and not just
        // below it.
        const QString path = QString::fromUtf8("%1/s\xC3\xA4 tze \xE2\x82\xAC").arg(dir);
        write(path + "/M.Mod", "MODULE M; VAR x*: INTEGER; END M.");
        return path;
    }

    QString nestedRecords(const QString& dir, int n)
    {
        // For n = 2 the type is RECORD f: RECORD f: INTEGER END END. Openers and closers must be
        // repeated equally often, or the input would test a syntax error instead of depth.
        return oneModule(dir, "MODULE M; TYPE T =\n" + QByteArray("RECORD f:\n").repeated(n) + "INTEGER\n"
                                  + QByteArray("END\n").repeated(n) + "; END M.\n");
    }

    QString nestedArrays(const QString& dir, int n)
    {
        return oneModule(dir, "MODULE M; TYPE T =\n" + QByteArray("ARRAY 1 OF\n").repeated(n) + "INTEGER; END M.\n");
    }

    QString nestedProcedures(const QString& dir, int n)
    {
        // Procedures must close in reverse order with their own names, hence n - 1 - i: for n = 3
        // the ends are P2, P1, P0.
        return oneModule(dir, "MODULE M;\n" + lines(0, n - 1, [](int i) { return "PROCEDURE P" + num(i) + ";"; })
                                  + lines(0, n - 1, [n](int i) { return "END P" + num(n - 1 - i) + ";"; })
                                  + "END M.\n");
    }

    QString nestedParentheses(const QString& dir, int n)
    {
        // One parenthesis per line keeps the lines short, so that depth is the one thing that
        // grows here, not line length.
        return oneModule(dir, "MODULE M; VAR x: INTEGER; BEGIN x :=\n" + QByteArray("(\n").repeated(n) + "1\n"
                                  + QByteArray(")\n").repeated(n) + "END M.\n");
    }

    QString nestedStatements(const QString& dir, int n)
    {
        return oneModule(dir, "MODULE M; VAR b: BOOLEAN; BEGIN\n" + QByteArray("IF b THEN\n").repeated(n)
                                  + "b := TRUE\n" + QByteArray("END\n").repeated(n) + "END M.\n");
    }

    QString manyImports(const QString& dir, int n)
    {
        // The last name is written apart because it ends in a semicolon, not a comma: n = 3 gives
        // I0, I1, I2;. No file is made for these modules, so the imports find nothing in src.
        return oneModule(dir, "MODULE M; IMPORT\n" + lines(0, n - 2, [](int i) { return "I" + num(i) + ","; })
                                  + "I" + num(n - 1) + ";\nBEGIN I0.p\nEND M.\n");
    }

    QString selfImport(const QString& dir, int)
    {
        return oneModule(dir, "MODULE M; IMPORT M; END M.");
    }

    QString importCycle(const QString& dir, int n)
    {
        for (int i = 0; i < n; i++)
            write(QString("%1/src/C%2.Mod").arg(dir).arg(i),
                  "MODULE C" + num(i) + "; IMPORT C" + num((i + 1) % n) + "; END C" + num(i) + ".");
        return dir + "/src";
    }

    QString longIdentifier(const QString& dir, int n)
    {
        // One letter and n - 1 more make exactly n bytes. The name is both declared and used, so
        // the two long spellings must match.
        const QByteArray id = "a" + QByteArray(n - 1, 'b');
        return oneModule(dir, "MODULE M;\nVAR\n" + id + "\n: INTEGER;\nBEGIN\n" + id + " := 1\nEND M.\n");
    }

    QString longStatementSequence(const QString& dir, int n)
    {
        // n - 1 increments and the closing assignment, which needs no semicolon, make n
        // statements.
        return oneModule(dir, "MODULE M; VAR x: INTEGER; BEGIN\n" + QByteArray("x := x + 1;\n").repeated(n - 1)
                                  + "x := 0 END M.\n");
    }

    QString longElsifChain(const QString& dir, int n)
    {
        // The IF is the first branch, so n - 1 ELSIF parts give n in all. The first END closes the
        // IF, the second the module.
        return oneModule(dir, "MODULE M; VAR x: INTEGER; BEGIN IF x = 0 THEN x := 1\n"
                                  + lines(1, n - 1, [](int i) { return "ELSIF x = " + num(i) + " THEN x := " + num(i); })
                                  + "END END M.\n");
    }

    QString longCase(const QString& dir, int n)
    {
        // Labels run from 0 to n - 1 without a duplicate; label 0 is in the opening text.
        return oneModule(dir, "MODULE M; VAR x: INTEGER; BEGIN CASE x OF 0: x := 1\n"
                                  + lines(1, n - 1, [](int i) { return "| " + num(i) + ": x := " + num(i); })
                                  + "END END M.\n");
    }

    QString longDisjunction(const QString& dir, int n)
    {
        // FALSE counts as the first term, so n - 1 repeats make n.
        return oneModule(dir, "MODULE M; VAR b: BOOLEAN; BEGIN b := FALSE\n" + QByteArray(" OR b\n").repeated(n - 1)
                                  + "END M.\n");
    }

    // One declaration per line, each naming the one before.
    QString constantChain(const QString& dir, int n)
    {
        // For n = 3: c0 = 1; c1 = c0; c2 = c1; and x := c2. Using the last constant means that its
        // value has to come through the whole chain.
        return oneModule(dir, "MODULE M; CONST c0 = 1;\n"
                                  + lines(1, n - 1, [](int i) { return "c" + num(i) + " = c" + num(i - 1) + ";"; })
                                  + "VAR x: INTEGER; BEGIN x := c" + num(n - 1) + " END M.\n");
    }

    QString typeChain(const QString& dir, int n)
    {
        return oneModule(dir, "MODULE M; TYPE T0 = INTEGER;\n"
                                  + lines(1, n - 1, [](int i) { return "T" + num(i) + " = T" + num(i - 1) + ";"; })
                                  + "VAR x: T" + num(n - 1) + "; BEGIN x := 1 END M.\n");
    }

    QString recordChain(const QString& dir, int n)
    {
        // Just R0 declares f, while r has the last type, so finding r.f means going through n - 1
        // base types.
        return oneModule(dir, "MODULE M; TYPE R0 = RECORD f: INTEGER END;\n"
                                  + lines(1, n - 1, [](int i) { return "R" + num(i) + " = RECORD (R" + num(i - 1)
                                                                       + ") END;"; })
                                  + "VAR r: R" + num(n - 1) + "; BEGIN r.f := 1 END M.\n");
    }

    QString longExpression(const QString& dir, int n)
    {
        // Ten factors to a line: 120,000 gives 12,000 lines, after the leading 1. An n that is not
        // a multiple of ten is rounded down, so 125 adds 120 factors.
        return oneModule(dir, "MODULE M; VAR x: INTEGER; BEGIN x := 1\n"
                                  + lines(1, n / 10, [](int) { return QByteArray(" * 1").repeated(10); })
                                  + "END M.\n");
    }
}

const QList<Input>& inputs()
{
    // Built on the first call and kept until the program ends, so the pointers find() returns stay
    // valid. The fields are name, size, scalable and make, in that order. A generator may appear
    // at several sizes, so it is the name that must be unique.
    static const QList<Input> all = {
        { "empty file", 0, false, emptyFile },
        { "NUL bytes", 100000, true, nulBytes },
        { "only a byte-order mark", 3, false, byteOrderMark },
        { "50 MB single line", 50 * 1000 * 1000, true, longLine },
        { "import chain of 100,000 modules", 100000, true, importChain },
        { "directory link loop", 0, false, linkLoop },
        { "pipe and /dev/zero link", 0, false, pipeAndDevice },
        { "spaces and UTF-8 in a path", 0, false, spacesAndUtf8 },
        { "nested records", 10000, true, nestedRecords },
        { "nested arrays", 10000, true, nestedArrays },
        { "nested procedures", 10000, true, nestedProcedures },
        { "nested parentheses", 10000, true, nestedParentheses },
        { "nested statements", 10000, true, nestedStatements },
        { "nested records within the limit", 700, true, nestedRecords },
        { "nested arrays within the limit", 1400, true, nestedArrays },
        { "nested procedures within the limit", 900, true, nestedProcedures },
        { "nested parentheses within the limit", 700, true, nestedParentheses },
        { "nested statements within the limit", 900, true, nestedStatements },
        { "many imports", 10000, true, manyImports },
        { "module importing itself", 0, false, selfImport },
        { "import cycle", 1000, true, importCycle },
        { "identifier of 100,000 bytes", 100000, true, longIdentifier },
        { "identifier of 60,000 bytes", 60000, true, longIdentifier },
        { "expression of 120,000 factors", 120000, true, longExpression },
        { "statement sequence of 100,000", 100000, true, longStatementSequence },
        { "ELSIF chain of 100,000", 100000, true, longElsifChain },
        { "CASE of 100,000 labels", 100000, true, longCase },
        { "OR of 100,000 terms", 100000, true, longDisjunction },
        { "constant chain", 16000, true, constantChain },
        { "type chain", 16000, true, typeChain },
        { "record chain", 16000, true, recordChain },
    };
    return all;
}

// The name must match exactly, including case; an unknown one gives nullptr, which the caller has
// to check.
const Input* find(const QString& name)
{
    for (const Input& i : inputs())
        if (i.name == name)
            return &i;
    return nullptr;
}

}
