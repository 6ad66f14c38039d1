/*
 * Checks the parser, its syntax tree and its error reports with Qt Test. Most tests parse a short
 * source text through the Parsed helper, which runs lexer and parser and captures the printed
 * messages. They then compare a textual form of a subtree, or the list of errors, with the
 * expected value of a data row. Two tests build trees by hand with TreeBuilder to check how nodes
 * are stored, two call syntaxError directly, and the last one reads whole source files from a
 * corpus directory.
 */
#include "lexer/Errors.h"
#include "lexer/Lexer.h"
#include "syntax/Parser.h"
#include "TestUtil.h"
#include <QBuffer>
#include <QtTest>

using namespace Ob;

namespace
{
    // Rule nodes as Name(children), leaves by their text (keywords by their display text).
    QString sexpr(const SynTree* n)
    {
        // Rule types are numbered from Rule_ActualParameters upwards and token types lie below it,
        // so one comparison separates inner nodes from leaves. The root has type 0 and would be
        // taken for a leaf here, which is why moduleShapes passes its children one by one.
        if (n->type() >= Rule_ActualParameters)
        {
            QStringList parts;
            for (const SynTree* c : n->children())
                parts << sexpr(c);
            return QString(ruleName(n->type())) + '(' + parts.join(' ') + ')';
        }
        // Identifiers and literals carry their source text. Keywords and symbols have none of
        // their own, so their fixed text comes from the token type: the leaf of END prints as END.
        return n->text().isEmpty() ? QString(tokenText(n->type())) : QString::fromLatin1(n->text());
    }

    // Searches in preorder and returns the first match, so of nested nodes with the same rule the
    // outermost, leftmost one is found. For "POINTER TO R" inside an array type, Rule_type gives
    // the whole array type. The result is null when the rule does not occur.
    const SynTree* find(const SynTree* n, quint16 rule)
    {
        if (n->type() == rule)
            return n;
        for (const SynTree* c : n->children())
            if (const SynTree* f = find(c, rule))
                return f;
        return nullptr;
    }

    // Parses src while it is being constructed, so a test can read the tree and the messages at
    // once. The order of the members matters: lex and errs must exist before parser gets their
    // addresses, and cap must exist before the constructor body runs, or the messages of Parse
    // would be missed. The members also keep the tree's owner alive, so nodes taken from p.parser
    // are to be used only as long as p lives.
    struct Parsed
    {
        QBuffer in;
        Errors errs;
        Lexer lex;
        Parser parser;
        Test::MessageCapture cap;
        explicit Parsed(const QByteArray& src) : parser(&lex, &errs)
        {
            in.setData(src);
            // The buffer has to be open for reading before the lexer gets it as its stream.
            in.open(QIODevice::ReadOnly);
            errs.setReportToConsole(true);
            lex.setStream(&in, "T.Mod");
            lex.setErrors(&errs);
            // Comments are passed on to the parser, which the test of parser.comments and the row
            // "comment breaks qualident" depend on.
            lex.setIgnoreComments(false);
            parser.Parse();
        }
        // the parser's own reports: those of the scanner come twice, first from the scanner
        QStringList errors() const
        {
            QStringList res;
            // Cuts the fixed prefix off a copy of each line. What is left has the form "line :
            // column : error: text", as the rows of errors_data write it.
            for (const QString& l : cap.lines)
                res << QString(l).remove("C \"T.Mod\" : ");
            return res;
        }
        QString shape(quint16 rule) const
        {
            const SynTree* n = find(parser.root(), rule);
            // A missing rule gives a visible placeholder, so the comparison fails with a readable
            // message instead of following a null pointer.
            return n ? sexpr(n) : QString("<none>");
        }
    };
}

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot of the same name without the ending, which then runs once per
// row.
class TestSyntax : public QObject
{
    Q_OBJECT
private slots:
    void ruleNames_data();
    void ruleNames();
    void treeNodes();
    void wideValues();
    void moduleShapes_data();
    void moduleShapes();
    void statementShapes_data();
    void statementShapes();
    void positions();
    void errors_data();
    void errors();
    void missingTerminalLeaf();
    void messages_data();
    void messages();
    void reportWithoutCollector();
    void comments();
    void deepNesting_data();
    void deepNesting();
    void corpus();
};

// Pins the numbers of some rules and tokens together with their names. Shifting the numbering, for
// instance by a new token placed before the rules, makes these rows fail.
void TestSyntax::ruleNames_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("76") << 76 << "ActualParameters";
    QTest::newRow("78") << 78 << "ArrayType";
    QTest::newRow("100") << 100 << "Oberon";
    QTest::newRow("116") << 116 << "assignmentOrProcedureCall";
    QTest::newRow("125") << int(Rule_module) << "module";
    QTest::newRow("134") << 134 << "variableOrFunctionCall";
    QTest::newRow("65") << 65 << "Tok_ident";
    QTest::newRow("0") << 0 << "Tok_Invalid";
    // Ids without a name give empty text: 1 lies among the token types, 75 just below the first
    // rule, 76, and 135 just above 134.
    for (int id : { 1, 73, 74, 75, 135 })
        QTest::newRow(qPrintable(QString::number(id))) << id << "";
}

void TestSyntax::ruleNames()
{
    QFETCH(int, id);
    QTEST(QString(ruleName(id)), "name");
}

// A tree is built in preorder; every node keeps its place, knows its file and finds its
// children, also when there are more of them than a node counts.
void TestSyntax::treeNodes()
{
    TreeBuilder b;
    b.open(0, 0, 0);
    b.open(Rule_qualident, 3, 7);
    b.leaf(Tok_ident, 3, 7, intern(QByteArray("name")));
    // A keyword leaf is given symbol 0, so its text stays empty and its length has to come from
    // the token type.
    b.leaf(Tok_BEGIN, 3, 12, 0);
    b.close();
    b.open(Rule_StatementSequence, 4, 1);
    for (int i = 0; i < 300; i++)
    {
        // The column doubles as a serial number: child i stands in column i + 1, so a wrong child
        // is noticed below by its column.
        b.open(Rule_statement, 4, quint16(1 + i));
        b.close();
    }
    b.close();
    b.open(Rule_designator, 5, 1); // left open: finish closes it
    const std::unique_ptr<FileTree> tree = b.finish("dir/x.Mod");

    SynTree* root = tree->root();
    QCOMPARE(int(root->type()), 0);
    // One root, the qualident with its two leaves, the sequence with its 300 statements, and the
    // designator: 1 + 3 + 301 + 1 = 306 nodes. The span of the root is the same number, as a span
    // counts the node itself and everything below it.
    QCOMPARE(tree->nodeCount(), size_t(1 + 3 + 301 + 1));
    QCOMPARE(root->span(), quint32(tree->nodeCount()));
    QCOMPARE(root->childCount(), 3);
    SynTree* rule = root->firstChild();
    QCOMPARE(int(rule->type()), int(Rule_qualident));
    QVERIFY(!rule->isLeaf());
    QCOMPARE(rule->line(), 3);
    QCOMPARE(rule->column(), 7);
    QCOMPARE(rule->length(), 0); // a rule node has no text of its own, even when its first leaf has
    QVERIFY(rule->text().isEmpty());
    QCOMPARE(rule->childCount(), 2);
    SynTree* name = rule->child(0);
    QVERIFY(name->isLeaf());
    QCOMPARE(name->text(), QByteArray("name"));
    QCOMPARE(name->length(), 4);
    QCOMPARE(name->sourcePath(), QString("dir/x.Mod"));
    QCOMPARE(rule->child(1)->length(), 5); // a keyword's length is that of its text
    QVERIFY(rule->child(1)->text().isEmpty());
    // An index outside the children gives null at both ends; there is no wrapping and no
    // assertion.
    QVERIFY(rule->child(2) == nullptr && rule->child(-1) == nullptr);
    // lastNode is the last node of the whole subtree in preorder. For the qualident that is its
    // second leaf, and for the root it is the childless designator at the end.
    QCOMPARE(rule->lastNode(), rule->child(1));
    QVERIFY(name->children().isEmpty());

    SynTree* seq = root->child(1);
    QCOMPARE(seq->childCount(), 300);
    QCOMPARE(seq->lastChild()->column(), 300);
    // Index 299 is the last of 300 children. Access by index, lastChild, the list and the
    // iteration below must all agree on this, beyond the number a node can count by itself.
    QCOMPARE(seq->child(299)->column(), 300);
    QVERIFY(seq->child(300) == nullptr);
    QCOMPARE(seq->children().toList().size(), 300);
    int column = 0;
    for (const SynTree* c : seq->children())
        QCOMPARE(c->column(), ++column);
    QCOMPARE(root->lastChild()->type(), quint16(Rule_designator));
    QCOMPARE(root->lastNode(), root->lastChild());

    const Token t = name->token();
    QCOMPARE(int(t.type), int(Tok_ident));
    QCOMPARE(t.text, QByteArray("name"));
    QCOMPARE(t.sourcePath, QString("dir/x.Mod"));
    QCOMPARE(FileTree::of(name), tree.get());
    int outside = 0;
    // The owner of a node is found from its address alone. The address of a local variable belongs
    // to no tree and gives null.
    QVERIFY(FileTree::of(reinterpret_cast<const SynTree*>(&outside)) == nullptr);

    // The type of a node may be changed after the tree is finished; its place in the tree stays
    // the same.
    seq->child(7)->setType(Rule_assignment);
    QCOMPARE(int(seq->child(7)->type()), int(Rule_assignment));
    const QVariant v = QVariant::fromValue<const SynTree*>(name);
    QCOMPARE(v.value<const SynTree*>(), name);
    // The registered type name contains the namespace, although this code can write SynTree
    // without it.
    QCOMPARE(QString(v.typeName()), QString("const Ob::SynTree*"));
}

// A node holds lines below about a million and columns below 4,095; its tree keeps larger ones
// apart. A column is kept in 16 bits, as a token keeps it.
void TestSyntax::wideValues()
{
    // Values on both sides of the two limits: line and column just fit, only the line is too
    // large, only the column is too large, and both at once. The column 70000 does not fit in 16
    // bits and comes back as 70000 - 65536 = 4464.
    const struct { int line, column, expectedColumn; } positions[] = {
        { 0xffffe, 0xffe, 0xffe }, { 0xfffff, 1, 1 }, { 0x100000, 2, 2 }, { 0x7fffffff, 3, 3 },
        { 5, 0xfff, 0xfff }, { 6, 0x1000, 0x1000 }, { 7, 70000, 70000 - 0x10000 }, { 0xfffff, 0xfff, 0xfff },
    };
    const Symbol name = intern(QByteArray("wide"));
    TreeBuilder b;
    b.open(0, 0, 0);
    for (const auto& p : positions)
    {
        b.open(Rule_designator, p.line, p.column);
        b.leaf(Tok_ident, p.line, p.column, name);
        b.close();
    }
    // An ordinary position after the wide ones shows that values kept apart are not taken for
    // those of a later node. This node is left open, like the root, and finish closes both.
    b.open(Rule_ExpList, 9, 9);
    const std::unique_ptr<FileTree> tree = b.finish("wide.Mod");

    SynTree* root = tree->root();
    QCOMPARE(root->childCount(), int(sizeof(positions) / sizeof(positions[0])) + 1);
    int i = 0;
    for (const auto& p : positions)
    {
        const SynTree* rule = root->child(i++);
        // The designator and its leaf were given the same position, so both kinds of node, rule
        // and leaf, go through each limit.
        for (const SynTree* n : { rule, static_cast<const SynTree*>(rule->firstChild()) })
        {
            QCOMPARE(n->line(), p.line);
            QCOMPARE(n->column(), p.expectedColumn);
        }
        // The symbol of the leaf must survive when its position is kept elsewhere.
        QCOMPARE(rule->firstChild()->symbol(), name);
        QCOMPARE(rule->firstChild()->token().column, quint16(p.expectedColumn));
    }
    QCOMPARE(root->lastChild()->line(), 9);
    QCOMPARE(root->lastChild()->column(), 9);
}

// Each row names the rule whose first node is compared; 0 stands for the modules below the root.
// The shapes also fix which tokens get a leaf: separators such as ';' and ',' and the point in a
// qualified name leave none, while '*', ':=' and brackets do.
void TestSyntax::moduleShapes_data()
{
    QTest::addColumn<QByteArray>("src");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("shape");
    QTest::newRow("minimal module") << QByteArray("MODULE M; END M.") << int(Rule_module)
        << "module(MODULE M DeclarationSequence() END M)";
    QTest::newRow("imports") << QByteArray("MODULE M; IMPORT A, B := C; END M.") << int(Rule_ImportList)
        << "ImportList(IMPORT import(A) import(B := C))";
    QTest::newRow("exported variable") << QByteArray("MODULE M; VAR x*: INTEGER; END M.") << int(Rule_DeclarationSequence)
        << "DeclarationSequence(VAR VariableDeclaration(IdentList(identdef(x *)) type(qualident(INTEGER))))";
    QTest::newRow("sections") << QByteArray("MODULE M; CONST c = 1; TYPE T = INTEGER; VAR v: T; PROCEDURE P; END P; END M.")
        << int(Rule_DeclarationSequence)
        << "DeclarationSequence(CONST ConstDeclaration(identdef(c) = expression(SimpleExpression(term(factor(number(1))))))"
           " TYPE TypeDeclaration(identdef(T) = type(qualident(INTEGER)))"
           " VAR VariableDeclaration(IdentList(identdef(v)) type(qualident(T)))"
           " ProcedureDeclaration(ProcedureHeading(PROCEDURE identdef(P)) ProcedureBody(DeclarationSequence() END) P))";
    QTest::newRow("array and pointer") << QByteArray("MODULE M; TYPE A = ARRAY 2, N OF POINTER TO R; END M.") << int(Rule_type)
        << "type(ArrayType(ARRAY LengthList(expression(SimpleExpression(term(factor(number(2)))))"
           " expression(SimpleExpression(term(factor(variableOrFunctionCall(designator(qualident(N))))))))"
           " OF type(PointerType(POINTER TO type(qualident(R))))))";
    // The semicolon before END adds no empty FieldList, so there is one list for a and b.
    QTest::newRow("record with base and trailing semicolon") << QByteArray("MODULE M; TYPE R = RECORD (B.T) a, b: INTEGER; END; END M.")
        << int(Rule_RecordType)
        << "RecordType(RECORD ( BaseType(qualident(B T)) ) FieldListSequence(FieldList(IdentList(identdef(a) identdef(b))"
           " type(qualident(INTEGER)))) END)";
    QTest::newRow("procedure type") << QByteArray("MODULE M; TYPE P = PROCEDURE (VAR x: INTEGER; y: ARRAY OF ARRAY OF CHAR): BOOLEAN; END M.")
        << int(Rule_ProcedureType)
        << "ProcedureType(PROCEDURE FormalParameters(( FPSection(VAR x FormalType(qualident(INTEGER)))"
           " FPSection(y FormalType(ARRAY OF ARRAY OF qualident(CHAR))) ) qualident(BOOLEAN)))";
    QTest::newRow("procedure type as a formal type") << QByteArray("MODULE M; PROCEDURE I(h: PROCEDURE (x: INTEGER); VAR a: ARRAY OF PROCEDURE); END I; END M.")
        << int(Rule_FormalParameters)
        << "FormalParameters(( FPSection(h FormalType(ProcedureType(PROCEDURE FormalParameters(( FPSection(x FormalType(qualident(INTEGER))) )))))"
           " FPSection(VAR a FormalType(ARRAY OF ProcedureType(PROCEDURE))) ))";
    // RETURN is no statement: its node follows the StatementSequence inside ProcedureBody. The
    // name after END is a plain leaf and may differ from the heading, here Q after P.
    QTest::newRow("procedure with return") << QByteArray("MODULE M; PROCEDURE P*(a, b: INTEGER): INTEGER; VAR c: INTEGER; BEGIN c := a RETURN c END Q; END M.")
        << int(Rule_ProcedureDeclaration)
        << "ProcedureDeclaration(ProcedureHeading(PROCEDURE identdef(P *) FormalParameters(( FPSection(a b FormalType(qualident(INTEGER))) )"
           " qualident(INTEGER))) ProcedureBody(DeclarationSequence(VAR VariableDeclaration(IdentList(identdef(c)) type(qualident(INTEGER))))"
           " BEGIN StatementSequence(statement(assignmentOrProcedureCall(designator(qualident(c)) :="
           " expression(SimpleExpression(term(factor(variableOrFunctionCall(designator(qualident(a)))))))))) "
           "ReturnStatement(RETURN expression(SimpleExpression(term(factor(variableOrFunctionCall(designator(qualident(c))))))))"
           " END) Q)";
    QTest::newRow("two modules") << QByteArray("MODULE A; END A. MODULE B; END B.") << 0
        << "module(MODULE A DeclarationSequence() END A) module(MODULE B DeclarationSequence() END B)";
    QTest::newRow("empty file") << QByteArray() << 0 << "";
    // With a comment between a and the point, the qualident ends after a, and b does not become a
    // part of the type.
    QTest::newRow("comment breaks qualident") << QByteArray("MODULE M; TYPE T = a (* c *) . b; END M.") << int(Rule_type)
        << "type(qualident(a))";
}

void TestSyntax::moduleShapes()
{
    QFETCH(QByteArray, src);
    QFETCH(int, rule);
    Parsed p(src);
    QStringList modules;
    for (const SynTree* m : p.parser.root()->children())
        modules << sexpr(m);
    // Only the tree is compared here; the reported errors are left to the other tests. An empty
    // file has no children below the root, and the joined text is then empty too.
    const QString shape = rule == 0 ? modules.join(' ') : p.shape(quint16(rule));
    QTEST(shape, "shape");
}

void TestSyntax::statementShapes_data()
{
    QTest::addColumn<QByteArray>("stats");
    QTest::addColumn<QString>("shape");
    // Even a single name passes through every level of the expression grammar, so these templates
    // hold the full chain for a name and for a number. Calling arg returns a new string and leaves
    // the template ready for the next use.
    const QString x = "expression(SimpleExpression(term(factor(variableOrFunctionCall(designator(qualident(%1)))))))";
    const QString n = "expression(SimpleExpression(term(factor(number(%1)))))";
    QTest::newRow("assignment") << QByteArray("x := 1")
        << "statement(assignmentOrProcedureCall(designator(qualident(x)) := " + n.arg(1) + "))";
    QTest::newRow("call with arguments") << QByteArray("P(a, b)")
        << "statement(assignmentOrProcedureCall(designator(qualident(P) selector(( ExpList(" + x.arg("a") + ' ' + x.arg("b") + ") )))))";
    QTest::newRow("empty call") << QByteArray("P()")
        << "statement(assignmentOrProcedureCall(designator(qualident(P) selector(( )))))";
    QTest::newRow("qualified call") << QByteArray("M.P(x)")
        << "statement(assignmentOrProcedureCall(designator(qualident(M P) selector(( ExpList(" + x.arg("x") + ") )))))";
    // The parser cannot know whether r is a module or a record. It therefore takes the first two
    // names as the qualident, and only the third becomes a selector. In the next row the bracket
    // after a ends the qualident early, so b is a selector there.
    QTest::newRow("field chain") << QByteArray("r.f.g")
        << "statement(assignmentOrProcedureCall(designator(qualident(r f) selector(g))))";
    QTest::newRow("selectors") << QByteArray("a[i].b^")
        << "statement(assignmentOrProcedureCall(designator(qualident(a) selector([ ExpList(" + x.arg("i") + ") ]) selector(b) selector(^))))";
    // A statement may be empty, so two semicolons separate three statements. In the same way, two
    // bars make three empty cases further down.
    QTest::newRow("empty statements") << QByteArray(";;") << "statement() statement() statement()";
    QTest::newRow("if elsif else") << QByteArray("IF a THEN ELSIF b THEN ELSE END")
        << "statement(IfStatement(IF " + x.arg("a") + " THEN StatementSequence(statement()) ElsifStatement(ELSIF " + x.arg("b")
           + " THEN StatementSequence(statement())) ElseStatement(ELSE StatementSequence(statement())) END))";
    // ELSIF in a WHILE loop may be followed by THEN or by DO, and the leaf keeps the one that was
    // written. In an IF statement only THEN is accepted, as a row of errors_data shows.
    QTest::newRow("while elsif then") << QByteArray("WHILE a DO ELSIF b THEN END")
        << "statement(WhileStatement(WHILE " + x.arg("a") + " DO StatementSequence(statement()) ElsifStatement(ELSIF " + x.arg("b")
           + " THEN StatementSequence(statement())) END))";
    QTest::newRow("while elsif do") << QByteArray("WHILE a DO ELSIF b DO END")
        << "statement(WhileStatement(WHILE " + x.arg("a") + " DO StatementSequence(statement()) ElsifStatement(ELSIF " + x.arg("b")
           + " DO StatementSequence(statement())) END))";
    QTest::newRow("repeat") << QByteArray("REPEAT UNTIL a")
        << "statement(RepeatStatement(REPEAT StatementSequence(statement()) UNTIL " + x.arg("a") + "))";
    QTest::newRow("for by") << QByteArray("FOR i := 1 TO n BY 2 DO END")
        << "statement(ForStatement(FOR i := " + n.arg(1) + " TO " + x.arg("n") + " BY " + n.arg(2)
           + " DO StatementSequence(statement()) END))";
    QTest::newRow("case with labels") << QByteArray("CASE k OF 1, 3..5: | \"a\", c.d: END")
        << "statement(CaseStatement(CASE " + x.arg("k") + " OF Case(CaseLabelList(LabelRange(label(1)) LabelRange(label(3) .. label(5)))"
           " StatementSequence(statement())) | Case(CaseLabelList(LabelRange(label(\"a\")) LabelRange(label(qualident(c d))))"
           " StatementSequence(statement())) END))";
    QTest::newRow("empty cases") << QByteArray("CASE k OF | | END")
        << "statement(CaseStatement(CASE " + x.arg("k") + " OF Case() | Case() | Case() END))";
    QTest::newRow("sets") << QByteArray("s := {0, 2 .. 5} + {}")
        << "statement(assignmentOrProcedureCall(designator(qualident(s)) := expression(SimpleExpression(term(factor(set({ element("
           + n.arg(0) + ") element(" + n.arg(2) + " .. " + n.arg(5) + ") }))) AddOperator(+) term(factor(set({ })))))))";
    const QString v = "factor(variableOrFunctionCall(designator(qualident(%1))))";
    // Shows the precedence: each ~ nests one factor in another, OR and + stand on the same level
    // between terms, and b * c stays together in one term.
    QTest::newRow("negation and operators") << QByteArray("b := ~~p OR a + b * c")
        << "statement(assignmentOrProcedureCall(designator(qualident(b)) := expression(SimpleExpression(term(factor(~ factor(~ "
           + v.arg("p") + "))) AddOperator(OR) term(" + v.arg("a") + ") AddOperator(+) term(" + v.arg("b") + " MulOperator(*) "
           + v.arg("c") + ")))))";
    // The sign belongs to the SimpleExpression and not to the factor, so -a DIV 2 has the form -(a
    // DIV 2).
    QTest::newRow("sign") << QByteArray("b := -a DIV 2")
        << "statement(assignmentOrProcedureCall(designator(qualident(b)) := expression(SimpleExpression(- term(" + v.arg("a")
           + " MulOperator(DIV) factor(number(2)))))))";
    QTest::newRow("relation and parentheses") << QByteArray("b := (x # 1) IS T")
        << "statement(assignmentOrProcedureCall(designator(qualident(b)) := expression(SimpleExpression(term(factor(( expression("
           "SimpleExpression(term(factor(variableOrFunctionCall(designator(qualident(x)))))) relation(#) SimpleExpression(term(factor(number(1))))) ))))"
           " relation(IS) SimpleExpression(term(factor(variableOrFunctionCall(designator(qualident(T)))))))))";
    QTest::newRow("literals") << QByteArray("P(\"s\", 41X, $41$, NIL, TRUE, FALSE, 1.5)")
        << "statement(assignmentOrProcedureCall(designator(qualident(P) selector(( ExpList("
           "expression(SimpleExpression(term(factor(\"s\")))) expression(SimpleExpression(term(factor(41X))))"
           " expression(SimpleExpression(term(factor($41$)))) expression(SimpleExpression(term(factor(NIL))))"
           " expression(SimpleExpression(term(factor(TRUE)))) expression(SimpleExpression(term(factor(FALSE))))"
           " expression(SimpleExpression(term(factor(number(1.5)))))) )))))";
}

void TestSyntax::statementShapes()
{
    QFETCH(QByteArray, stats);
    Parsed p("MODULE M; BEGIN " + stats + " END M.");
    // A failing QCOMPARE leaves the function, so after a syntax error the code below is not
    // reached. The rows must therefore hold statements that parse without any message.
    QCOMPARE(p.errors(), QStringList());
    // The module has no procedures, so the first sequence in preorder is its body. Only its
    // children are printed, which is why the expected shapes begin with statement and not with
    // StatementSequence.
    const SynTree* seq = find(p.parser.root(), Rule_StatementSequence);
    QStringList parts;
    for (const SynTree* c : seq->children())
        parts << sexpr(c);
    QTEST(parts.join(' '), "shape");
}

void TestSyntax::positions()
{
    Parsed p("MODULE M;\n  VAR x: INTEGER;\nBEGIN\n  x := 1\nEND M.");
    const SynTree* var = find(p.parser.root(), Rule_VariableDeclaration);
    QCOMPARE(var->line(), 2);
    // Lines and columns count from 1. Two blanks, VAR and another blank take six columns, so x
    // stands in column 7; the keyword VAR is not part of the VariableDeclaration.
    QCOMPARE(int(var->column()), 7);
    const SynTree* stat = find(p.parser.root(), Rule_StatementSequence);
    QCOMPARE(stat->line(), 4);
    QCOMPARE(int(stat->column()), 3);
    QCOMPARE(stat->sourcePath(), QString("T.Mod"));
    // an empty production is positioned at the token after it
    const SynTree* decls = find(p.parser.root(), Rule_DeclarationSequence);
    QCOMPARE(decls->line(), 2);
    Parsed q("MODULE M;\nEND M.");
    QCOMPARE(find(q.parser.root(), Rule_DeclarationSequence)->line(), 2);
}

// Rows give the complete list of messages in order, so a surplus message makes them fail as much
// as a missing one.
void TestSyntax::errors_data()
{
    QTest::addColumn<QByteArray>("src");
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("import list") << QByteArray("MODULE M;\n\nIMPORT A VAR x: INTEGER; END M.")
        << QStringList{ "3 : 10 : error: ';' expected in Ob::Parser::ImportList" };
    QTest::newRow("module name") << QByteArray("MODULE ; END M.")
        << QStringList{ "1 : 8 : error: ident expected in Ob::Parser::module" };
    // The source has 15 characters; the missing point is reported at the end of the text, in
    // column 16.
    QTest::newRow("final point") << QByteArray("MODULE M; END M")
        << QStringList{ "1 : 16 : error: '.' expected in Ob::Parser::module" };
    QTest::newRow("number as type") << QByteArray("MODULE M; TYPE T = 5; END M.")
        << QStringList{ "1 : 20 : error: invalid type" };
    // Parsing ends with the first word after the final point, so the comment opened at the very
    // end is not reported.
    QTest::newRow("text after module") << QByteArray("MODULE M; END M. All text after a module is ignored (*")
        << QStringList{};
    // Without MODULE at the start the parser takes the list of modules to be over and expects the
    // end of the text.
    QTest::newRow("no module") << QByteArray("x MODULE M; END M.")
        << QStringList{ "1 : 1 : error: EOF expected in Ob::Parser::Parse" };
    QTest::newRow("elsif do in if") << QByteArray("MODULE M; BEGIN IF a THEN ELSIF b DO END END M.")
        << QStringList{ "1 : 35 : error: 'THEN' expected in Ob::Parser::ElsifStatement" };
    // An expression takes at most one relation. It ends before the second '=' in column 28, so the
    // statements end there too and the module asks for its END.
    QTest::newRow("relations do not chain") << QByteArray("MODULE M; BEGIN x := a = b = c END M.")
        << QStringList{ "1 : 28 : error: 'END' expected in Ob::Parser::module" };
    // A minus cannot begin a case, so the case is taken as empty and END is expected. After a
    // comma a label is required, so in the next row the same sign is an invalid label.
    QTest::newRow("negative first label") << QByteArray("MODULE M; BEGIN CASE x OF -1: END END M.")
        << QStringList{ "1 : 27 : error: 'END' expected in Ob::Parser::CaseStatement" };
    QTest::newRow("negative later label") << QByteArray("MODULE M; BEGIN CASE x OF 1, -2: END END M.")
        << QStringList{ "1 : 30 : error: invalid label" };
    QTest::newRow("real label") << QByteArray("MODULE M; BEGIN CASE x OF 1 .. 2.5: END END M.")
        << QStringList{ "1 : 32 : error: invalid label" };
    QTest::newRow("invalid factor") << QByteArray("MODULE M; BEGIN x := ] END M.")
        << QStringList{ "1 : 22 : error: invalid factor" };
    // The ':=' is missing at the same place as the name, but only the first of the two faults is
    // reported.
    QTest::newRow("consequences suppressed") << QByteArray("MODULE M; BEGIN FOR 1 TO 2 DO END END M.")
        << QStringList{ "1 : 21 : error: ident expected in Ob::Parser::ForStatement" };
    QTest::newRow("scanner error reported twice") << QByteArray("MODULE M; BEGIN x := \"a END M.")
        << QStringList{ "1 : 22 : error: non-terminated string", "1 : 22 : error: non-terminated string" };
    // The '!' is reported once, by the scanner; the parser adds no report of its own right after
    // that of column 26. The 33 after '!' is its character code, while the 33 in the last message
    // is the column where the text ends.
    QTest::newRow("scanner error after syntax error") << QByteArray("MODULE M; BEGIN x := 1 + ; ! END")
        << QStringList{ "1 : 26 : error: invalid factor", "1 : 28 : error: unexpected character '!' 33",
                        "1 : 33 : error: ident expected in Ob::Parser::module" };
    QTest::newRow("hex string errors only from the parser") << QByteArray("MODULE M; CONST c = $4G$; END M.")
        << QStringList{ "1 : 21 : error: invalid hexadecimal string" };
    QTest::newRow("names not compared") << QByteArray("MODULE M; PROCEDURE P; END Q; END M.") << QStringList();
}

void TestSyntax::errors()
{
    QFETCH(QByteArray, src);
    Parsed p(src);
    QTEST(p.errors(), "errors");
    // The collector counts what it prints, so an error given by both scanner and parser counts as
    // two.
    QCOMPARE(p.errs.syntaxErrorCount(), p.errors().size());
}

void TestSyntax::missingTerminalLeaf()
{
    Parsed p("MODULE M; VAR x INTEGER; END M.");
    QCOMPARE(p.errors(), QStringList{ "1 : 17 : error: ':' expected in Ob::Parser::VariableDeclaration" });
    // Where the ':' is missing, the tree still gets a leaf in its place, which carries the token
    // read last, here x. Code that walks the children thus finds the type in its usual position.
    // INTEGER is not skipped, and the module is read to its END.
    QCOMPARE(p.shape(Rule_VariableDeclaration),
             QString("VariableDeclaration(IdentList(identdef(x)) x type(qualident(INTEGER)))"));
    QVERIFY(p.shape(Rule_module).endsWith("END M)"));
}

// These are error numbers, not rule ids. A number of a token means that this token was expected,
// with fixed texts in quotes and ident without; numbers above the tokens have messages of their
// own, or the generic one if none is known.
void TestSyntax::messages_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::newRow("eof") << 0 << "" << "EOF expected in Ob::Parser::X";
    QTest::newRow("semicolon") << int(Tok_Semi) << "" << "';' expected in Ob::Parser::X";
    QTest::newRow("keyword") << int(Tok_END) << "" << "'END' expected in Ob::Parser::X";
    QTest::newRow("ident") << int(Tok_ident) << "" << "ident expected in Ob::Parser::X";
    QTest::newRow("number") << 75 << "" << "invalid number";
    QTest::newRow("label") << 82 << "" << "invalid label";
    QTest::newRow("generic") << 83 << "" << "generic error 83";
    QTest::newRow("with message") << int(Tok_Eq) << "here" << "'=' expected in Ob::Parser::X here";
}

void TestSyntax::messages()
{
    QFETCH(int, number);
    QFETCH(QString, message);
    Test::MessageCapture cap;
    Errors errs;
    errs.setReportToConsole(true);
    syntaxError("/a/F.Mod", 4, 2, number, &errs, "Ob::Parser::X", message);
    QCOMPARE(errs.syntaxErrorCount(), 1);
    QCOMPARE(cap.lines.size(), 1);
    // The report names the file without its directory: /a/F.Mod becomes F.Mod. If the prefix
    // differed in any way, nothing would be removed and the comparison would fail.
    QTEST(cap.lines.first().remove("C \"F.Mod\" : 4 : 2 : error: "), "text");
}

void TestSyntax::reportWithoutCollector()
{
    Test::MessageCapture cap;
    // Without a collector the message is printed directly, in another form that has line and
    // column but no file name. A null place leaves out the part "in ...".
    syntaxError("F.Mod", 4, 2, Tok_Semi, nullptr, nullptr);
    QCOMPARE(cap.lines, QStringList{ "C Error Parser 4 2 \"';' expected\"" });
}

void TestSyntax::comments()
{
    Parsed p("(* a *) MODULE M; (* b *) VAR x: INTEGER; (* c (* d *) *) END M. (* e");
    QCOMPARE(p.parser.comments.size(), 3);
    // Nested comments count as one, with the inner one as part of its text. The unfinished comment
    // at the end is not stored, so the list holds three.
    QCOMPARE(p.parser.comments[2].text, QByteArray("(* c (* d *) *)"));
    // This comment follows the final point directly, so the scanner still meets it while looking
    // for the next token. The outer parentheses keep the comma in the list from splitting the
    // macro's arguments.
    QCOMPARE(p.errors(), (QStringList{ "1 : 66 : error: non-terminated comment", "1 : 66 : error: non-terminated comment" }));
}

// The limit is on levels of the tree, not on nesting in the source. A parenthesis adds four levels
// (expression, SimpleExpression, term, factor), an IF three, an array type two and a ~ one. So
// 5000 array types make about 10000 levels, far over 3000, while 600 parentheses make about 2400
// and pass.
void TestSyntax::deepNesting_data()
{
    QTest::addColumn<QByteArray>("src");
    QTest::addColumn<bool>("tooDeep");
    auto repeat = [](const char* s, int n) { return QByteArray(s).repeated(n); };
    QTest::newRow("parentheses") << "MODULE M; BEGIN x := " + repeat("(\n", 100000) + "1" + repeat(")\n", 100000) + " END M." << true;
    QTest::newRow("negations") << "MODULE M; BEGIN x := " + repeat("~\n", 100000) + "TRUE END M." << true;
    QTest::newRow("if statements") << "MODULE M; BEGIN " + repeat("IF a THEN\n", 5000) + repeat(" END\n", 5000) + " END M." << true;
    QTest::newRow("array types") << "MODULE M; TYPE T = " + repeat("ARRAY 2 OF\n", 5000) + "INTEGER; END M." << true;
    QTest::newRow("within the limit") << "MODULE M; BEGIN x := " + repeat("(", 600) + "1" + repeat(")", 600) + " END M." << false;
}

void TestSyntax::deepNesting()
{
    QFETCH(QByteArray, src);
    QFETCH(bool, tooDeep);
    Parsed p(src);
    const QStringList errs = p.errors();
    if (tooDeep)
    {
        // Giving up must produce one message only, without a further one for each open level on
        // the way out.
        QVERIFY2(errs.size() == 1, qPrintable(errs.join('|')));
        QVERIFY2(errs.first().contains("nested too deeply (a syntax tree of more than 3000 levels)"), qPrintable(errs.first()));
    }
    else
        QCOMPARE(errs, QStringList());
    // A second parse while the first is still alive shows that the depth reached before does not
    // count against a new parser.
    Parsed next("MODULE N; END N.");
    QCOMPARE(next.errors(), QStringList());
}

void TestSyntax::corpus()
{
    if (!Test::haveCorpus())
        QSKIP("../shared/corpus is not there");
    const QString c = Test::corpusDir();
    QStringList files;
    for (const char* dir : { "lola2", "po2013" })
        for (const QString& f : QDir(c + '/' + QString(dir)).entryList({ "*.Mod" }, QDir::Files, QDir::Name))
            files << QString(dir) + '/' + f;
    for (const QString& f : QDir(c + "/obnc-tests/obnc/passing").entryList({ "*.obn" }, QDir::Files, QDir::Name))
        files << "obnc-tests/obnc/passing/" + f;
    // each is outside the grammar: a doubled semicolon, a command line before the module, LOOP,
    // a string over two lines; the text after a module is no fault
    const QStringList rejected{ "lola2/LSV.Mod", "po2013/BootLoad.Mod", "po2013/Net.Mod", "po2013/ORC.Mod",
                                "po2013/SmallPrograms.Mod" };
    QStringList failing;
    for (const QString& f : files)
    {
        QFile file(c + '/' + f);
        QVERIFY(file.open(QIODevice::ReadOnly));
        Errors errs;
        Lexer lex;
        lex.setStream(&file, f);
        lex.setErrors(&errs);
        lex.setIgnoreComments(false);
        Parser parser(&lex, &errs);
        parser.Parse();
        // Looks at the count of all errors, not just the syntax errors as the tests above do.
        if (errs.errorCount())
            failing << f;
        else
            QVERIFY2(!parser.root()->children().isEmpty(), qPrintable(f));
    }
    QCOMPARE(failing, rejected);
    // Oberon-2 is not this grammar: errors, but every file comes to its end
    int withErrors = 0;
    QDirIterator it(c + "/oberon2-voc", { "*.Mod" }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
    {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        Errors errs;
        Lexer lex;
        lex.setStream(&file, file.fileName());
        lex.setErrors(&errs);
        Parser parser(&lex, &errs);
        parser.Parse();
        withErrors += errs.errorCount() > 0;
    }
    // A lower bound, since only the number of files with errors is checked and not which they are.
    // It also fails when the directory yields no files, in which case the loop would have tested
    // nothing.
    QVERIFY(withErrors > 30);
}

// Needs no window system, as nothing here uses a GUI. The moc output is included after the class
// because a Q_OBJECT class defined in a source file has its meta-object code compiled along with
// it.
QTEST_GUILESS_MAIN(TestSyntax)
#include "tst_syntax.moc"
