#include "cli/Cli.h"
#include "cppgen/CppGen.h"
#include "lexer/Errors.h"
#include "model/CodeModel.h"
#include <QDir>
#include <QFile>
#include <QtDebug>

namespace Ob
{
namespace Cli
{

namespace
{
    struct Options
    {
        QString out = ".";
        QString nameSpace = "Tm";
        QString package = "Tamsic";
        bool runtime = false;
        QStringList paths;
    };

    // As the Translate dialog takes its fields.
    QString withoutBlanks(const QString& s)
    {
        return s.simplified().remove(' ');
    }

    // Returns a null string when the arguments are fine, else the usage error.
    QString parse(const Args& args, Options& o)
    {
        o.out = args.values.value("--out", o.out);
        o.nameSpace = withoutBlanks(args.values.value("--namespace", o.nameSpace));
        o.package = withoutBlanks(args.values.value("--package", o.package));
        o.runtime = args.flags.contains("--runtime");
        o.paths = args.operands;
        if (o.paths.isEmpty())
            return "translate expects at least one PATH";
        return CppGen::settingsProblem(o.nameSpace, o.package);
    }

    // The support header is built into the program, so that the output compiles as it stands.
    bool writeRuntime(const Options& o)
    {
        QDir dir(o.out);
        dir.mkpath(o.package.isEmpty() ? "." : o.package);
        const QString path = dir.absoluteFilePath((o.package.isEmpty() ? "" : o.package + "/") + o.nameSpace + "_Global.h");
        QFile from(":/runtime/Global.h");
        QFile to(path);
        if (from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly) && to.write(from.readAll()) == from.size())
        {
            to.close(); // a full disk shows only here
            if (to.error() == QFileDevice::NoError)
                return true;
        }
        qCritical() << "cannot write" << path;
        return false;
    }
}

int translate(const Args& args)
{
    Options o;
    const QString problem = parse(args, o);
    if (!problem.isEmpty())
        return usageError(problem);
    logToStdout(true);
    CodeModel model;
    int status;
    if (!load(model, o.paths, status))
        return status;
    qDebug() << "generating C++ files...";
    CppGen gen(&model);
    gen.translate(o.out, o.nameSpace, o.package);
    const bool runtimeWritten = !o.runtime || writeRuntime(o);
    qDebug() << "finished";
    return model.getErrs()->errorCount() == 0 && runtimeWritten ? Ok : Failed;
}

}
}
