#include "cli/Cli.h"
#include "lexer/Lexer.h"
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace Ob
{
namespace Cli
{

namespace
{
    const char* const s_usage =
        "usage:\n"
        "  tarnwick-cli check PATH...\n"
        "  tarnwick-cli tokens FILE\n"
        "  tarnwick-cli tree FILE\n"
        "  tarnwick-cli outline PATH...\n"
        "  tarnwick-cli uses FILE:LINE:COL PATH...\n"
        "  tarnwick-cli translate [--out DIR] [--namespace NS] [--package PK] [--runtime] PATH...\n"
        "  tarnwick-cli --help\n"
        "  tarnwick-cli --version\n";

    void writeOut(const QByteArray& bytes)
    {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    }

    void writeErr(const QByteArray& bytes)
    {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    }

    int usageError(const QString& line)
    {
        writeErr("tarnwick-cli: " + line.toUtf8() + "\n" + s_usage);
        return Usage;
    }

    // Sources are Latin-1 bytes; scanner messages are already UTF-8.
    QByteArray printable(const Token& t)
    {
        QByteArray s = t.type == Tok_Invalid ? t.text : QString::fromLatin1(t.text).toUtf8();
        s.replace('\\', "\\\\");
        s.replace('\n', "\\n");
        return s;
    }

    int tokens(const QStringList& args)
    {
        if (args.size() != 1)
            return usageError("tokens expects one FILE");
        const QString path = args.first();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return usageError(QString("cannot read %1").arg(path));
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
            const QByteArray text = printable(t);
            if (!text.isEmpty())
                out += ' ' + text;
            out += '\n';
            if (out.size() > 1 << 16)
            {
                writeOut(out);
                out.clear();
            }
            if (t.type == Tok_Eof)
                break;
        }
        writeOut(out);
        return Ok;
    }

    struct Command
    {
        const char* name;
        int (*run)(const QStringList&);
    };

    const Command s_commands[] = {
        { "tokens", tokens },
    };
}

int run(const QStringList& args)
{
    if (args.isEmpty())
        return usageError("missing command");
    const QString cmd = args.first();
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
            return c.run(args.mid(1));
    return usageError(QString("unknown command '%1'").arg(cmd));
}

}
}
