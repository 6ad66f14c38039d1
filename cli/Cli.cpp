/*
 * Turns the argument list into one command and its exit status: run finds the command in a table,
 * takeOptions sorts the remaining arguments into operands, values and flags, and the command's
 * function does the work. The helpers the commands share are here too: output, usage errors and
 * the loading of the model. Log messages pass through a handler that run installs before anything
 * else, and go to the stream held in s_logTo. The model is kept in a static pointer, and a process
 * loads it once at most.
 */
#include "cli/Cli.h"
#include "lexer/Errors.h"
#include "lexer/Lexer.h"
#include "model/CodeModel.h"
#include "model/SourceFiles.h"
#include "syntax/Parser.h"
#include "syntax/TreeDump.h"
#include "ui/LogLine.h"
#include "ui/SourceLoad.h"
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace Ob
{
namespace Cli
{

namespace
{
    // Goes to stdout for --help and to stderr after the message of a usage error.
    const char* const s_usage =
        "usage:\n"
        "  tarnwick-cli check PATH...\n"
        "  tarnwick-cli tokens FILE\n"
        "  tarnwick-cli tree FILE\n"
        "  tarnwick-cli outline PATH...\n"
        "  tarnwick-cli uses FILE:LINE:COL PATH...\n"
        "  tarnwick-cli uses --positions LIST PATH...\n"
        "  tarnwick-cli translate [--out DIR] [--namespace NS] [--package PK] [--runtime] [--main MODULE] PATH...\n"
        "  tarnwick-cli lsp\n"
        "  tarnwick-cli --help\n"
        "  tarnwick-cli --version\n";

    // Read anew for each message, so logToStdout takes effect from the next log line on.
    FILE* s_logTo = stderr;

    void logHandler(QtMsgType type, const QMessageLogContext&, const QString& msg)
    {
        const QString line = logLine(type, msg);
        // A null line means that the message is dropped; an empty one that is not null would still
        // be printed.
        if (!line.isNull())
        {
            const QByteArray bytes = line.toUtf8() + '\n';
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), s_logTo);
        }
    }

    struct Command
    {
        const char* name;
        int (*run)(const Args&);
        QStringList options; // a trailing '=' marks an option that takes a value
    };

    // takeOptions compares with these spellings: "--out" is found as "--out=", while "--runtime"
    // must match as typed. A new command needs its entry here and its line in s_usage.
    const Command s_commands[] = {
        { "check", check, {} },
        { "tokens", tokens, {} },
        { "tree", tree, {} },
        { "outline", outline, {} },
        { "uses", uses, { "--positions=" } },
        { "translate", translate, { "--out=", "--namespace=", "--package=", "--runtime", "--main=" } },
        { "lsp", lsp, { "--stdio" } },
    };

    // Every argument that begins with '-' is an option, up to "--"; the value of an option
    // that takes one is the next argument or follows a '=' ("--out=DIR").
    QString takeOptions(const Command& c, const QStringList& in, Args& out)
    {
        for (int i = 0; i < in.size(); i++)
        {
            const QString& a = in[i];
            // Lets operands follow that begin with '-' themselves.
            if (a == "--")
            {
                out.operands += in.mid(i + 1);
                break;
            }
            if (!a.startsWith('-'))
            {
                out.operands << a;
                continue;
            }
            // The first '=' divides, so "--out=a=b" gives the name "--out" and the value "a=b".
            const int eq = a.indexOf('=');
            const QString name = eq < 0 ? a : a.left(eq);
            if (c.options.contains(name + '='))
            {
                // The value may be empty, as in "--out=". An option given twice keeps its last
                // value.
                if (eq >= 0)
                    out.values[name] = a.mid(eq + 1);
                else if (i + 1 < in.size())
                    out.values[name] = in[++i];
                else
                    return QString("%1 expects a value").arg(name);
            }
            else if (eq < 0 && c.options.contains(a))
                out.flags << a;
            else
                return QString("unknown option '%1' of %2").arg(a, c.name);
        }
        // Null means success, and run tests for just that.
        return QString();
    }
}

void writeOut(const QByteArray& bytes)
{
    // Log lines sent to stdout use the same stream, so they and this output keep their order. The
    // length is passed, so a zero byte does not end the text.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void writeErr(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

// Returns the status as well, so that a command can report and leave in one statement.
int usageError(const QString& line)
{
    writeErr("tarnwick-cli: " + line.toUtf8() + "\n" + s_usage);
    return Usage;
}

void logToStdout(bool on)
{
    s_logTo = on ? stdout : stderr;
}

// The one FILE of tokens and tree, opened; else the usage error's status.
static int openFile(const Args& args, const char* command, QFile& file)
{
    if (args.operands.size() != 1)
        return usageError(QString("%1 expects one FILE").arg(command));
    const QString path = args.operands.first();
    QString problem;
    if (openSourceFile(file, path, problem) != SourceOpen::Opened)
        return usageError(QString("cannot read %1: %2").arg(path, problem));
    return Ok;
}

int tokens(const Args& args)
{
    QFile file;
    // Ok is 0, so the branch is taken only when opening failed and the error has been printed.
    if (const int status = openFile(args, "tokens", file))
        return status;
    const QString path = args.operands.first();
    Lexer lex;
    lex.setIgnoreComments(false);
    lex.setPackComments(true);
    lex.setStream(&file, path);
    QByteArray out;
    for (;;)
    {
        const Token t = lex.nextToken();
        out += QByteArray::number(t.line) + ':' + QByteArray::number(t.column) + ' '
               + QByteArray::number(t.length) + ' ' + tokenName(t.type);
        const QByteArray text = printableText(t);
        if (!text.isEmpty())
            out += ' ' + text;
        out += '\n';
        if (out.size() > 1 << 16)
        {
            writeOut(out);
            out.clear();
        }
        // Tested after the output, so the end token gets a line too. This is the only way out of
        // the loop.
        if (t.type == Tok_Eof)
            break;
    }
    writeOut(out);
    return Ok;
}

int tree(const Args& args)
{
    QFile file;
    if (const int status = openFile(args, "tree", file))
        return status;
    const QString path = args.operands.first();
    // Declared before the lexer and the parser, which are given its address, so it is destroyed
    // after them.
    Errors errs;
    errs.setReportToConsole(true);
    Lexer lex;
    lex.setStream(&file, path);
    lex.setErrors(&errs);
    lex.setIgnoreComments(false);
    Parser parser(&lex, &errs);
    parser.Parse();
    QByteArray out;
    for (const SynTree* node : parser.root()->children())
        if (node->type() == Rule_module)
            dumpTree(*node, out);
    writeOut(out);
    // The tree is written even when errors were counted; the status alone tells the difference.
    return errs.errorCount() ? Failed : Ok;
}

namespace
{
    // Reachable to the end, so that a leak checker does not count it as lost.
    CodeModel* s_model = nullptr;
}

CodeModel* load(const QStringList& paths, int& status)
{
    QStringList missing;
    const QStringList files = collectFromPaths(paths, &missing);
    // One missing path refuses the whole load, even if the others hold sources. Only the first is
    // named.
    if (!missing.isEmpty())
    {
        status = usageError(QString("no such file or directory: %1").arg(missing.first()));
        return nullptr;
    }
    if (files.isEmpty())
    {
        status = usageError("no Oberon sources found");
        return nullptr;
    }
    Q_ASSERT(s_model == nullptr); // one load per command
    s_model = new CodeModel;
    SourceLoad().run(*s_model, files);
    // Errors in the sources do not make the result null: the command goes on with the model and
    // passes Failed along.
    status = s_model->getErrs()->errorCount() ? Failed : Ok;
    return s_model;
}

int check(const Args& args)
{
    if (args.operands.isEmpty())
        return usageError("check expects at least one PATH");
    // Has to precede the load, whose messages are what this command prints.
    logToStdout(true);
    int status;
    // The pointer is not needed, as status is set for a null result as well.
    load(args.operands, status);
    return status;
}

int run(const QStringList& args)
{
    qInstallMessageHandler(logHandler);
    enableProgressMessages();
    if (args.isEmpty())
        return usageError("missing command");
    const QString cmd = args.first();
    // Looked for only in first place; after a command it would be an unknown option.
    if (cmd == "--help")
    {
        writeOut(s_usage);
        return Ok;
    }
    if (cmd == "--version")
    {
        writeOut(QString("%1 %2\n").arg(QCoreApplication::applicationName(),
                                         QCoreApplication::applicationVersion()).toUtf8());
        return Ok;
    }
    for (const Command& c : s_commands)
        if (cmd == c.name)
        {
            Args a;
            // The command's name is dropped first, so takeOptions sees only what follows it.
            const QString problem = takeOptions(c, args.mid(1), a);
            return problem.isNull() ? c.run(a) : usageError(problem);
        }
    return usageError(QString("unknown command '%1'").arg(cmd));
}

}
}
