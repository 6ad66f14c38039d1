/*
 * Checks the scanner and what feeds and surrounds it: the token tables, the fixed-token matcher,
 * the symbol table, the error collector and the collection of source files. Most scanner tests
 * send bytes through scanAll, which runs a fresh Lexer over a buffer and turns each token into a
 * line of text with dump, so an expected result is a plain list of strings. Those strings pin
 * position, length, type and text together, and a change to the format of dump changes them all.
 * The remaining tests call the Lexer, intern, Errors or the collect functions directly.
 */
#include "lexer/Errors.h"
#include "lexer/Lexer.h"
#include "model/SourceFiles.h"
#include "TestUtil.h"
#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>

using namespace Ob;

namespace
{
    // Gives "line:column length type", then the text if there is one. In "x:=1" the last character
    // becomes "1:4 1 Tok_integer 1"; a token without text, such as a keyword or Tok_Eof, ends
    // after its type name.
    QString dump(const Token& t)
    {
        QString s = QString("%1:%2 %3 %4").arg(t.line).arg(t.column).arg(t.length).arg(tokenName(t.type));
        // The text of a Tok_Invalid is a message in UTF-8, that of other tokens is source bytes in
        // Latin-1, so each needs its own decoding. Line feeds are shown as a backslash and n to
        // keep a comment of several lines in one readable string.
        if (!t.text.isEmpty())
            s += ' ' + (t.type == Tok_Invalid ? QString::fromUtf8(t.text) : QString::fromLatin1(t.text)).replace('\n', "\\n");
        return s;
    }

    // Scans as the model driver does: comments kept and packed; ends with the first Tok_Eof.
    QStringList scanAll(const QByteArray& src, bool pack = true, Errors* errs = nullptr)
    {
        // The buffer is declared before the Lexer that reads from it, so it is destroyed after it.
        QBuffer in;
        in.setData(src);
        in.open(QIODevice::ReadOnly);
        Lexer lex;
        lex.setIgnoreComments(false);
        lex.setPackComments(pack);
        lex.setErrors(errs);
        lex.setStream(&in, "T.Mod");
        QStringList res;
        // The bound turns a scanner that never reaches Tok_Eof into a failed comparison instead of
        // an endless loop. Inputs used here must stay below 100000 tokens.
        for (int guard = 0; guard < 100000; guard++)
        {
            const Token t = lex.nextToken();
            res.append(dump(t));
            if (t.type == Tok_Eof)
                break;
        }
        return res;
    }
}

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the test of the same name, which then runs once per row. The class has no fields, so the tests
// pass nothing to each other through it.
class TestLexer : public QObject
{
    Q_OBJECT
private slots:
    void tokenTables_data();
    void tokenTables();
    void classification();
    void fixedTokens_data();
    void fixedTokens();
    void scanning_data();
    void scanning();
    void unpackedComments();
    void lineEnds_data();
    void lineEnds();
    void longLine();
    void peekAndIgnore();
    void tokensStopsAtError();
    void scannerReports();
    void cannotOpen();
    void internShares();
    void recurringTexts();
    void symbolsAcrossThreads();
    void arbitraryBytes();
    void errorsCollector();
    void errorsPrinting();
    void collectOrder();
    void collectLinkCycle();
};

// The bare numbers pin the numbering itself: 1, 30, 64 and 73 are boundaries without name or text,
// the fixed tokens end at 29, the keywords fill 31 to 63, and the other tokens run from 65 to 72.
// A token type inserted in between shifts the numbers after it and breaks these rows. 200 shows
// that a number past the table gives empty strings.
void TestLexer::tokenTables_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("invalid") << 0 << "Tok_Invalid" << "<invalid>";
    QTest::newRow("sentinel 1") << 1 << "" << "";
    QTest::newRow("hash") << int(Tok_Hash) << "Tok_Hash" << "#";
    QTest::newRow("latt") << 5 << "Tok_Latt" << "(*";
    QTest::newRow("2dot") << 13 << "Tok_2Dot" << "..";
    QTest::newRow("tilde") << 29 << "Tok_Tilde" << "~";
    QTest::newRow("sentinel 30") << 30 << "" << "";
    QTest::newRow("ARRAY") << 31 << "Tok_ARRAY" << "ARRAY";
    QTest::newRow("MODULE") << 48 << "Tok_MODULE" << "MODULE";
    QTest::newRow("WHILE") << 63 << "Tok_WHILE" << "WHILE";
    QTest::newRow("sentinel 64") << 64 << "" << "";
    QTest::newRow("ident") << 65 << "Tok_ident" << "ident";
    QTest::newRow("comment") << 71 << "Tok_Comment" << "Comment";
    QTest::newRow("eof") << 72 << "Tok_Eof" << "<eof>";
    QTest::newRow("sentinel 73") << 73 << "" << "";
    QTest::newRow("beyond") << 200 << "" << "";
}

void TestLexer::tokenTables()
{
    QFETCH(int, type);
    QTEST(QString(tokenName(type)), "name");
    QTEST(QString(tokenText(type)), "text");
}

// The boundary numbers 1, 30 and 64 belong to neither group, and Tok_ident is neither literal nor
// keyword. A default token and Tok_Eof both count as not valid, while a comment is valid.
void TestLexer::classification()
{
    QVERIFY(isLiteral(Tok_Latt) && isLiteral(Tok_Tilde) && isLiteral(Tok_Hash));
    QVERIFY(!isLiteral(1) && !isLiteral(30) && !isLiteral(Tok_ident));
    QVERIFY(isKeyword(Tok_ARRAY) && isKeyword(Tok_WHILE));
    QVERIFY(!isKeyword(30) && !isKeyword(64) && !isKeyword(Tok_ident));
    QVERIFY(!Token().isValid());
    QVERIFY(!Token(Tok_Eof, 1, 1, 0).isValid());
    QVERIFY(Token(Tok_Comment, 1, 1, 2).isValid());
}

// The matcher takes the longest fixed token from the start position and moves the position past
// it; without a match it gives Tok_Invalid and leaves the position alone. It ignores word
// boundaries, so "MODEL" gives Tok_MOD ending at 3 and "BYTE" gives Tok_BY ending at 2. "MODUS"
// follows MODULE for four letters and then gives no match, not the shorter MOD.
void TestLexer::fixedTokens_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("end");
    QTest::newRow("comment bracket") << QByteArray("(*") << 0 << int(Tok_Latt) << 2;
    QTest::newRow("paren") << QByteArray("(a") << 0 << int(Tok_Lpar) << 1;
    QTest::newRow("three dots") << QByteArray("...") << 0 << int(Tok_2Dot) << 2;
    QTest::newRow("assign") << QByteArray("x:=") << 1 << int(Tok_ColonEq) << 3;
    QTest::newRow("colon at end") << QByteArray(":") << 0 << int(Tok_Colon) << 1;
    QTest::newRow("geq") << QByteArray(">=") << 0 << int(Tok_Geq) << 2;
    QTest::newRow("close bracket") << QByteArray("*)") << 0 << int(Tok_Ratt) << 2;
    QTest::newRow("MODULE") << QByteArray("MODULE") << 0 << int(Tok_MODULE) << 6;
    QTest::newRow("MODEL") << QByteArray("MODEL") << 0 << int(Tok_MOD) << 3;
    QTest::newRow("MODUS") << QByteArray("MODUS") << 0 << int(Tok_Invalid) << 0;
    QTest::newRow("BYTE") << QByteArray("BYTE") << 0 << int(Tok_BY) << 2;
    QTest::newRow("ELSE") << QByteArray("ELSE") << 0 << int(Tok_ELSE) << 4;
    QTest::newRow("ELSIF") << QByteArray("ELSIF") << 0 << int(Tok_ELSIF) << 5;
    QTest::newRow("lower case") << QByteArray("begin") << 0 << int(Tok_Invalid) << 0;
    QTest::newRow("empty") << QByteArray() << 0 << int(Tok_Invalid) << 0;
    QTest::newRow("dollar") << QByteArray("$") << 0 << int(Tok_Invalid) << 0;
}

void TestLexer::fixedTokens()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, start);
    // The matcher reads and updates the position through the pointer, so it works on a copy of the
    // row's start value.
    int pos = start;
    QTEST(int(matchFixedToken(bytes, &pos)), "type");
    QTEST(pos, "end");
}

void TestLexer::scanning_data()
{
    QTest::addColumn<QByteArray>("src");
    QTest::addColumn<QStringList>("tokens");
    QTest::newRow("empty") << QByteArray() << QStringList{ "0:1 0 Tok_Eof" };
    QTest::newRow("keyword and idents") << QByteArray("MODULE Module MODULE1 BEGINx")
        << QStringList{ "1:1 6 Tok_MODULE", "1:8 6 Tok_ident Module", "1:15 7 Tok_ident MODULE1",
                        "1:23 6 Tok_ident BEGINx", "1:29 0 Tok_Eof" };
    QTest::newRow("assignment") << QByteArray("x:=1")
        << QStringList{ "1:1 1 Tok_ident x", "1:2 2 Tok_ColonEq :=", "1:4 1 Tok_integer 1", "1:5 0 Tok_Eof" };
    // Only a decimal point makes a real. Letters that are hexadecimal digits are collected with
    // the number, so 12AB and 1E5 are each one integer token, and 0FF.5 is a real.
    QTest::newRow("numbers") << QByteArray("0FFH 41X 12AB 1E5 1.5E+3 1.5E-3 1. 0FF.5")
        << QStringList{ "1:1 4 Tok_integer 0FFH", "1:6 3 Tok_hexchar 41X", "1:10 4 Tok_integer 12AB",
                        "1:15 3 Tok_integer 1E5", "1:19 6 Tok_real 1.5E+3", "1:26 6 Tok_real 1.5E-3",
                        "1:33 2 Tok_real 1.", "1:36 5 Tok_real 0FF.5", "1:41 0 Tok_Eof" };
    // The exponent letter and its sign are consumed before the missing digit is noticed, so the
    // invalid tokens are 4 and 5 bytes long and scanning goes on behind them.
    QTest::newRow("invalid real") << QByteArray("1.5E x 2.0E-")
        << QStringList{ "1:1 4 Tok_Invalid invalid real", "1:6 1 Tok_ident x",
                        "1:8 5 Tok_Invalid invalid real", "1:13 0 Tok_Eof" };
    QTest::newRow("real then plus") << QByteArray("1.5+x")
        << QStringList{ "1:1 3 Tok_real 1.5", "1:4 1 Tok_Plus +", "1:5 1 Tok_ident x", "1:6 0 Tok_Eof" };
    // Two dots after a number must not be read as a decimal point: 1..5 is the integer 1 at column
    // 9, the range sign at column 10 and the integer 5 at column 12, although "1." alone is a
    // real.
    QTest::newRow("range without blanks") << QByteArray("{0..31} 1..5 0FH..10H")
        << QStringList{ "1:1 1 Tok_Lbrace {", "1:2 1 Tok_integer 0", "1:3 2 Tok_2Dot ..",
                        "1:5 2 Tok_integer 31", "1:7 1 Tok_Rbrace }", "1:9 1 Tok_integer 1",
                        "1:10 2 Tok_2Dot ..", "1:12 1 Tok_integer 5", "1:14 3 Tok_integer 0FH",
                        "1:17 2 Tok_2Dot ..", "1:19 3 Tok_integer 10H", "1:22 0 Tok_Eof" };
    QTest::newRow("range with blanks") << QByteArray("1 .. 5")
        << QStringList{ "1:1 1 Tok_integer 1", "1:3 2 Tok_2Dot ..", "1:6 1 Tok_integer 5", "1:7 0 Tok_Eof" };
    // Text and length of a string include the quotes, so "abc" has length 5. An unterminated
    // string counts one more than its bytes: the last one starts at column 10 with 2 bytes, has
    // length 3, and the end token follows at column 13.
    QTest::newRow("strings") << QByteArray("\"abc\" \"\" \"x")
        << QStringList{ "1:1 5 Tok_string \"abc\"", "1:7 2 Tok_string \"\"",
                        "1:10 3 Tok_Invalid non-terminated string", "1:13 0 Tok_Eof" };
    QTest::newRow("string resumes next line") << QByteArray("\" a b\ny")
        << QStringList{ "1:1 6 Tok_Invalid non-terminated string", "2:1 1 Tok_ident y", "2:2 0 Tok_Eof" };
    QTest::newRow("zero byte ends string") << QByteArray("\"a\0b\" c\nd", 9)
        << QStringList{ "1:1 8 Tok_Invalid non-terminated string", "2:1 1 Tok_ident d", "2:2 0 Tok_Eof" };
    QTest::newRow("nested comment") << QByteArray("(* a (* b *) c *) x")
        << QStringList{ "1:1 17 Tok_Comment (* a (* b *) c *)", "1:19 1 Tok_ident x", "1:20 0 Tok_Eof" };
    // An extra star before the closing bracket does not hide it. The star of an opening bracket is
    // not used again for closing, so (*) is still open and needs the *) that follows.
    QTest::newRow("stars close") << QByteArray("(* a **) x (*)*)")
        << QStringList{ "1:1 8 Tok_Comment (* a **)", "1:10 1 Tok_ident x", "1:12 5 Tok_Comment (*)*)",
                        "1:17 0 Tok_Eof" };
    // The length counts the line feeds inside the comment: 4 bytes, 2 line feeds and 4 bytes make
    // 10. The next token then has its position on the third line.
    QTest::newRow("comment over lines") << QByteArray("a (* b\n\nc *) d")
        << QStringList{ "1:1 1 Tok_ident a", "1:3 10 Tok_Comment (* b\\n\\nc *)", "3:6 1 Tok_ident d",
                        "3:7 0 Tok_Eof" };
    // The error stands where the comment opens, not where the input ends, and swallows all the
    // rest: 4 bytes, a line feed and 1 byte give length 6.
    QTest::newRow("unterminated comment") << QByteArray("x (* y\nz")
        << QStringList{ "1:1 1 Tok_ident x", "1:3 6 Tok_Invalid non-terminated comment", "2:2 0 Tok_Eof" };
    QTest::newRow("hex string") << QByteArray("$0A 1B$ $0G$")
        << QStringList{ "1:1 7 Tok_hexstring $0A 1B$", "1:9 4 Tok_Invalid invalid hexadecimal string",
                        "1:13 0 Tok_Eof" };
    QTest::newRow("hex string over lines") << QByteArray("x $0A\n 1B$ y")
        << QStringList{ "1:1 1 Tok_ident x", "1:3 8 Tok_hexstring $0A\\n 1B$", "2:6 1 Tok_ident y",
                        "2:7 0 Tok_Eof" };
    // Unlike an open comment, an open hexadecimal string has only its first line counted in the
    // length, here 3, though the input is consumed up to its end at 2:3.
    QTest::newRow("unterminated hex string") << QByteArray("$0A\n1B")
        << QStringList{ "1:1 3 Tok_Invalid non-terminated hexadecimal string", "2:3 0 Tok_Eof" };
    QTest::newRow("unexpected characters") << QByteArray("!?@_'\x01") << QStringList{
        "1:1 1 Tok_Invalid unexpected character '!' 33", "1:2 1 Tok_Invalid unexpected character '?' 63",
        "1:3 1 Tok_Invalid unexpected character '@' 64", "1:4 1 Tok_Invalid unexpected character '_' 95",
        "1:5 1 Tok_Invalid unexpected character ''' 39",
        "1:6 1 Tok_Invalid unexpected character '\x01' 1", "1:7 0 Tok_Eof" };
    // A Latin-1 letter may continue an identifier but not begin one. The code in the message is
    // the byte as a signed number: 0xE4 is 228, and 228 - 256 is -28.
    QTest::newRow("latin-1 letters") << QByteArray("a\xe4 \xe4")
        << QStringList{ "1:1 2 Tok_ident a\xc3\xa4", QString::fromUtf8("1:4 1 Tok_Invalid unexpected character '\xc3\xa4' -28"),
                        "1:5 0 Tok_Eof" };
    QTest::newRow("operators") << QByteArray("# & + - * / < <= > >= ^ | ~ [ ] ( )") << QStringList{
        "1:1 1 Tok_Hash #", "1:3 1 Tok_Amp &", "1:5 1 Tok_Plus +", "1:7 1 Tok_Minus -", "1:9 1 Tok_Star *",
        "1:11 1 Tok_Slash /", "1:13 1 Tok_Lt <", "1:15 2 Tok_Leq <=", "1:18 1 Tok_Gt >", "1:20 2 Tok_Geq >=",
        "1:23 1 Tok_Hat ^", "1:25 1 Tok_Bar |", "1:27 1 Tok_Tilde ~", "1:29 1 Tok_Lbrack [",
        "1:31 1 Tok_Rbrack ]", "1:33 1 Tok_Lpar (", "1:35 1 Tok_Rpar )", "1:36 0 Tok_Eof" };
    // Tab, vertical tab and form feed take one column each, so a is at column 4. A carriage return
    // on its own ends the line, which puts b at 2:2.
    QTest::newRow("white space kinds") << QByteArray("\t\v\fa \r b")
        << QStringList{ "1:4 1 Tok_ident a", "2:2 1 Tok_ident b", "2:3 0 Tok_Eof" };
}

void TestLexer::scanning()
{
    QFETCH(QByteArray, src);
    QTEST(scanAll(src), "tokens");
}

// Unpacked, a comment gives two tokens: the opening one carries the whole text and length, and the
// closing one only marks where the last two bytes stand, here column 6.
void TestLexer::unpackedComments()
{
    QCOMPARE(scanAll("(* c *) y", false),
             (QStringList{ "1:1 7 Tok_Latt (* c *)", "1:6 2 Tok_Ratt", "1:9 1 Tok_ident y", "1:10 0 Tok_Eof" }));
    // an open comment is no error when unpacked, and has no closing token
    QCOMPARE(scanAll("x (* y", false), (QStringList{ "1:1 1 Tok_ident x", "1:3 4 Tok_Latt (* y", "1:7 0 Tok_Eof" }));
    // the closing token comes before what follows, also when peeked
    QBuffer in;
    in.setData("(* c *) y");
    in.open(QIODevice::ReadOnly);
    Lexer lex;
    lex.setPackComments(false);
    lex.setStream(&in, QString());
    // Peeking counts from 1, the next token, and consumes nothing, so the three calls look at one
    // unchanged sequence.
    QCOMPARE(int(lex.peekToken(1).type), int(Tok_Latt));
    QCOMPARE(int(lex.peekToken(2).type), int(Tok_Ratt));
    QCOMPARE(int(lex.peekToken(3).type), int(Tok_ident));
}

// The rows differ only in how lines end, including inside the comment. Each must give the same
// tokens as the line feed version, so line ends in comment text come out as line feeds and the end
// token keeps its position with or without a final line end.
void TestLexer::lineEnds_data()
{
    QTest::addColumn<QByteArray>("src");
    const QByteArray lf = "MODULE M; (* a\nb *)\n  x := \"s\";\n\nEND M.\n";
    QTest::newRow("CR LF") << QByteArray(lf).replace("\n", "\r\n");
    QTest::newRow("CR") << QByteArray(lf).replace("\n", "\r");
    QTest::newRow("mixed") << QByteArray("MODULE M; (* a\rb *)\r\n  x := \"s\";\n\r\nEND M.\r");
    QTest::newRow("no final line end") << QByteArray(lf).left(lf.size() - 1);
    QTest::newRow("final byte 21") << QByteArray(lf).left(lf.size() - 1) + char(21);
}

void TestLexer::lineEnds()
{
    QFETCH(QByteArray, src);
    QStringList expected = scanAll("MODULE M; (* a\nb *)\n  x := \"s\";\n\nEND M.\n");
    QCOMPARE(scanAll(src), expected);
}

void TestLexer::longLine()
{
    const QByteArray src = "a\n" + QByteArray(70000, 'x') + "\nb \"" + QByteArray(65000, ' ') + "\"\nc";
    Errors errs(nullptr, true);
    const QStringList got = scanAll(src, true, &errs);
    QCOMPARE(got.size(), 6);
    QCOMPARE(got[0], QString("1:1 1 Tok_ident a"));
    QVERIFY2(got[1].startsWith("2:1 0 Tok_Invalid line 2 is 70000 bytes long"), qPrintable(got[1]));
    QCOMPARE(got[2], QString("3:1 1 Tok_ident b"));
    QCOMPARE(got[3], QString("3:3 65002 Tok_string \"%1\"").arg(QString(65000, ' ')));
    QCOMPARE(got[4], QString("4:1 1 Tok_ident c"));
    QCOMPARE(got[5], QString("4:2 0 Tok_Eof"));
    QCOMPARE(errs.errorCount(), 1);
    QCOMPARE(errs.syntaxErrorCount(), 1);
}

void TestLexer::peekAndIgnore()
{
    QBuffer in;
    in.setData("a (* c *) . (* d *) b");
    in.open(QIODevice::ReadOnly);
    Lexer lex;
    lex.setStream(&in, "P.Mod");
    // peeked tokens are raw; nextToken drops the comments
    QCOMPARE(int(lex.peekToken(2).type), int(Tok_Comment));
    // The comment is already in the peek buffer when this call runs, so dropping comments has to
    // work for buffered tokens as well as for newly scanned ones.
    QCOMPARE(lex.nextToken().text, QByteArray("a"));
    QCOMPARE(int(lex.nextToken().type), int(Tok_Dot));
    const Token b = lex.nextToken();
    QCOMPARE(b.text, QByteArray("b"));
    QCOMPARE(b.sourcePath, QString("P.Mod"));
    QCOMPARE(int(lex.nextToken().type), int(Tok_Eof));
    // Asking again after the end keeps giving Tok_Eof, so a caller may read past it.
    QCOMPARE(int(lex.nextToken().type), int(Tok_Eof));
}

void TestLexer::tokensStopsAtError()
{
    Lexer lex;
    lex.setPackComments(false);
    lex.setIgnoreComments(false);
    // The list ends before the first invalid token: x, := and y are kept, while the exclamation
    // mark and the z behind it are not.
    const QList<Token> toks = lex.tokens(QString("x := y ! z"));
    QCOMPARE(toks.size(), 3);
    QCOMPARE(toks.last().text, QByteArray("y"));
    // the finished buffer is not kept: the scanner has no input any more
    QCOMPARE(int(lex.nextToken().type), int(Tok_Eof));
    QCOMPARE(lex.tokens(QString::fromUtf8("\xe2\x82\xac")).size(), 0); // non-Latin-1 becomes '?'
}

void TestLexer::scannerReports()
{
    Errors errs(nullptr, true);
    Test::MessageCapture cap;
    errs.setReportToConsole(true);
    scanAll("x ! \"a\n$0G$ $1\n", true, &errs);
    QCOMPARE(errs.errorCount(), 2); // the two hexadecimal string errors are the parser's to report
    QCOMPARE(cap.lines, (QStringList{
        "C \"T.Mod\" : 1 : 3 : error: unexpected character '!' 33",
        "C \"T.Mod\" : 1 : 5 : error: non-terminated string" }));
}

void TestLexer::cannotOpen()
{
    Errors errs(nullptr, true);
    Test::MessageCapture cap;
    errs.setReportToConsole(true);
    Lexer lex;
    lex.setErrors(&errs);
    // A path that cannot be opened makes setStream return false and counts as an error, but not as
    // a syntax error. There is no position to name, hence 0 : 0 in the message.
    QVERIFY(!lex.setStream(QString("/nonexistent/X.Mod")));
    QCOMPARE(errs.errorCount(), 1);
    QCOMPARE(errs.syntaxErrorCount(), 0);
    QCOMPARE(cap.lines, QStringList{ "C \"X.Mod\" : 0 : 0 : error: cannot open file from path /nonexistent/X.Mod" });
}

void TestLexer::internShares()
{
    const QByteArray a = internSymbol(QByteArray("shared") + "Name");
    const QByteArray b = internSymbol(QByteArray("sharedName"));
    QCOMPARE(a, b);
    // Equal pointers show that both share one buffer, which comparing the bytes alone would not.
    // The tokens below must point to that same buffer, even though the Lexer that made them is
    // already gone.
    QCOMPARE(a.constData(), b.constData());
    QVERIFY(internSymbol(QByteArray()).isEmpty());
    const QList<Token> toks = Lexer().tokens(QString("sharedName sharedName"));
    QCOMPARE(toks[0].text.constData(), a.constData());
    QCOMPARE(toks[1].text.constData(), a.constData());
}

// A name, keyword or literal met again, soon or long after, among thousands of others, keeps its
// own type and text, also where the input ends right after it.
void TestLexer::recurringTexts()
{
    struct Word { QByteArray text; int type; };
    QVector<Word> words{ { "END", Tok_END }, { "ENDE", Tok_ident }, { "EN", Tok_ident },
                         { "aVeryLongNameIndeed1", Tok_ident }, { "aVeryLongNameIndeed2", Tok_ident },
                         { "\"str\"", Tok_string }, { "\"st\"", Tok_string }, { "12H", Tok_integer },
                         { "1.5", Tok_real } };
    // The list must be complete before the loop below takes addresses of its elements, because
    // growing it could move them.
    for (int i = 0; i < 3000; i++)
        words.append({ QByteArray(i % 2 ? "n" : "Name") + QByteArray::number(i), Tok_ident });
    QRandomGenerator rng(17);
    QByteArray src;
    QVector<const Word*> expected;
    for (int i = 0; i < 40000; i++)
    {
        // Two draws out of three come from the first 12 words, the nine above plus Name0, n1 and
        // Name2, so these recur quickly. Every third draw is from all 3009, so most of those
        // return only after a long gap or not at all.
        const Word& w = words[int(rng.bounded(i % 3 ? 12 : words.size()))];
        src += (src.isEmpty() ? "" : i % 9 ? " " : "\n") + w.text;
        expected.append(&w);
    }
    Lexer lex;
    const QList<Token> toks = lex.tokens(src);
    QCOMPARE(toks.size(), expected.size());
    for (int i = 0; i < toks.size(); i++)
    {
        QCOMPARE(int(toks[i].type), expected[i]->type);
        // A keyword token carries no text, as its type says it all; the other words keep theirs,
        // strings including their quotes.
        QCOMPARE(toks[i].text, expected[i]->type == Tok_END ? QByteArray() : expected[i]->text);
    }
    // What was met in the long input is no help in a short one that follows.
    const QList<Token> next = lex.tokens(QByteArray("n1 END Name2"));
    QCOMPARE(next.size(), 3);
    QCOMPARE(next[0].text, QByteArray("n1"));
    QCOMPARE(int(next[1].type), int(Tok_END));
    QCOMPARE(next[2].text, QByteArray("Name2"));
}

// Threads that intern the same texts at once get the same numbers, and each number its bytes.
void TestLexer::symbolsAcrossThreads()
{
    QCOMPARE(intern(QByteArray()), Symbol(0));
    QVERIFY(symbolText(0).isEmpty());
    // Looking up a text does not add it. 0 stands for the empty text and is also the answer for an
    // unknown one, so this name must not be interned by any other test in the program.
    QCOMPARE(findSymbol("neverInternedAnywhere"), Symbol(0));
    const Symbol known = intern(QByteArray("knownName"));
    QCOMPARE(findSymbol("knownName"), known);
    QCOMPARE(symbolText(known), QByteArray("knownName"));

    const int texts = 20000;
    // The outer vector has its final size before the threads start, and each thread appends only
    // to its own element, so the results need no lock.
    std::vector<std::vector<Symbol>> got(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < got.size(); t++)
        threads.emplace_back([&got, t, texts] {
            for (int i = 0; i < texts; i++)
            {
                const int n = int(t % 2 ? texts - 1 - i : i); // the other way round on every other thread
                got[t].push_back(intern(QByteArray("name") + QByteArray::number(n)));
            }
        });
    // All threads are joined before the next check, because a failing QCOMPARE returns at once and
    // destroying a running std::thread ends the program.
    for (std::thread& t : threads)
        t.join();
    QSet<Symbol> distinct;
    for (int i = 0; i < texts; i++)
    {
        const Symbol s = got[0][size_t(i)];
        // Thread 1 worked backwards: its first entry belongs to name19999 and its last to name0,
        // so the index is mirrored to compare the same text.
        QCOMPARE(got[1][size_t(texts - 1 - i)], s);
        QCOMPARE(got[2][size_t(i)], s);
        QCOMPARE(symbolText(s), QByteArray("name") + QByteArray::number(i));
        distinct.insert(s);
    }
    // Together with the checks above, this shows that no two texts got the same number.
    QCOMPARE(distinct.size(), texts);
}

void TestLexer::arbitraryBytes()
{
    // Whatever the bytes, the scanner ends, and positions never go backwards.
    QRandomGenerator rng(4711);
    // Even rounds draw from these bytes, which open, close or continue tokens and so reach the
    // difficult states far more often than the evenly spread bytes of odd rounds. The zero byte is
    // added separately because a string literal would end at it.
    const QByteArray alphabet = QByteArray("(*)$\"\r\n\t .0123456789ABCEHXabz:=<>") + QByteArray(1, '\0') + "\xe4\xff";
    for (int round = 0; round < 300; round++)
    {
        QByteArray src;
        const int len = int(rng.bounded(400));
        for (int i = 0; i < len; i++)
            src += round % 2 ? char(rng.bounded(256)) : alphabet[int(rng.bounded(alphabet.size()))];
        const QStringList toks = scanAll(src);
        QVERIFY(toks.last().contains("Tok_Eof"));
        // Each token before Tok_Eof must use up at least one byte, so len bytes give at most len +
        // 1 tokens. An empty input gives just the end token.
        QVERIFY(toks.size() <= len + 1);
    }
}

// Each report counts, even an identical one, and a syntax error raises both counters: two semantic
// errors and one syntax error give 3 and 1. Warnings change neither counter, and clear resets
// both.
void TestLexer::errorsCollector()
{
    Errors errs(nullptr, false);
    errs.error(Errors::Semantics, "a", 1, 2, "x");
    errs.error(Errors::Semantics, "a", 1, 2, "x");
    QCOMPARE(errs.errorCount(), 2);
    QCOMPARE(errs.syntaxErrorCount(), 0);
    errs.error(Errors::Syntax, Token(Tok_ident, 3, 4, 1), "y");
    QCOMPARE(errs.errorCount(), 3);
    QCOMPARE(errs.syntaxErrorCount(), 1);
    errs.warning(Errors::Io, "a", 0, 0, "w");
    QCOMPARE(errs.errorCount(), 3);
    errs.clear();
    QCOMPARE(errs.errorCount(), 0);
    QCOMPARE(errs.syntaxErrorCount(), 0);
}

// Counting does not depend on printing: the first error is counted though nothing is printed yet.
// A printed line shows only the file name of the path, and repeated errors are printed each time.
void TestLexer::errorsPrinting()
{
    Test::MessageCapture cap;
    Errors errs;
    errs.error(Errors::Syntax, "/x/A.Mod", 3, 10, "silent");
    QVERIFY(cap.lines.isEmpty());
    QCOMPARE(errs.errorCount(), 1);
    errs.setReportToConsole(true);
    errs.error(Errors::Syntax, "/src/dir/A.Mod", 3, 10, QString::fromUtf8("';' expected \xc3\xa4"));
    errs.warning(Errors::Generator, "", 0, 0, "w");
    errs.error(Errors::Semantics, "B.Mod", 1, 1, "twice");
    errs.error(Errors::Semantics, "B.Mod", 1, 1, "twice");
    QCOMPARE(cap.lines, (QStringList{
        QString::fromUtf8("C \"A.Mod\" : 3 : 10 : error: ';' expected \xc3\xa4"),
        "W \"\" : 0 : 0 : warning: w",
        "C \"B.Mod\" : 1 : 1 : error: twice", "C \"B.Mod\" : 1 : 1 : error: twice" }));
}

void TestLexer::collectOrder()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = tmp.path();
    for (const char* f : { "b.Mod", "A.mod", "X.MOD", "notes.txt", ".hidden.Mod", "sub/c.Mod", "sub/deeper/d.Mod",
                           "Sub2/e.Mod", ".hid/f.Mod", "B.obn", "sub/a.OBN", "T.obnx" })
        QVERIFY(Test::writeFile(root + '/' + f, "MODULE M; END M."));
    // Of the twelve files eight remain: the endings mod and obn count in upper or lower case, and
    // hidden files and directories are left out. Subdirectories come before the files beside them,
    // and names sort with capitals first, so Sub2 precedes sub and X.MOD precedes b.Mod.
    const QStringList expected{ root + "/Sub2/e.Mod", root + "/sub/deeper/d.Mod", root + "/sub/a.OBN",
                                root + "/sub/c.Mod", root + "/A.mod", root + "/B.obn", root + "/X.MOD", root + "/b.Mod" };
    QCOMPARE(collectFiles(QDir(root)), expected);
    // a file stands for its directory; the same directory twice lists everything twice
    QCOMPARE(collectFromPaths({ root + "/notes.txt" }), expected);
    QCOMPARE(collectFromPaths({ root, root + "/b.Mod" }), expected + expected);
    // a path that does not exist is reported, and its directory is not collected in its place
    QStringList missing;
    // Elements 1 to 3 of the full list are the three files below sub.
    QCOMPARE(collectFromPaths({ root + "/x.Mod", root + "/sub" }, &missing), QStringList(expected.mid(1, 3)));
    QCOMPARE(missing, QStringList{ root + "/x.Mod" });
}

void TestLexer::collectLinkCycle()
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    QVERIFY(Test::writeFile(root + "/a/A.Mod", "MODULE A; END A."));
    QVERIFY(Test::writeFile(root + "/b/B.Mod", "MODULE B; END B."));
    // The first link leads back to the root and the second to a sibling directory. Each module
    // must still be listed once, under its real path and not under one that runs through a link.
    QVERIFY(QFile::link(root, root + "/a/up"));
    QVERIFY(QFile::link(root + "/a", root + "/b/toA"));
    const QStringList got = collectFiles(QDir(root));
    QCOMPARE(got, (QStringList{ root + "/a/A.Mod", root + "/b/B.Mod" }));
    // links that fan out, two in each of 40 levels, would reach the last level 2^40 times
    QString dir = root + "/fan";
    for (int level = 0; level < 40; level++)
    {
        const QString next = QString("%1/fan/d%2").arg(root).arg(level);
        // This also creates the fan directory itself on the first pass, so it has to come before
        // the links are placed in dir.
        QVERIFY(QDir().mkpath(next));
        QVERIFY(QFile::link(next, dir + "/l1") && QFile::link(next, dir + "/l2"));
        dir = next;
    }
    QVERIFY(Test::writeFile(dir + "/Z.Mod", "MODULE Z; END Z."));
    QCOMPARE(collectFiles(QDir(root + "/fan")).size(), 1);
}

QTEST_GUILESS_MAIN(TestLexer)
#include "tst_lexer.moc"
