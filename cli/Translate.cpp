/*
 * Translates the sources under the given PATHs to C++. parse turns the arguments into Options and
 * refuses bad settings before anything is loaded or written. Then one model passes through the
 * steps in order: load fills it, CppGen writes the modules, and SupportFiles adds the runtime and
 * a main program where asked.
 */
#include "cli/Cli.h"
#include "cppgen/CppGen.h"
#include "lexer/Errors.h"
#include "model/CodeModel.h"
#include "ui/SupportFiles.h"
#include "ui/TranslateSettings.h"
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
        QString mainModule;
        QStringList paths;
    };

    // Returns a null string when the arguments are fine, else the usage error.
    QString parse(const Args& args, Options& o)
    {
        // The defaults in Options apply only when an option is absent: "--namespace=" gives an
        // empty namespace, not "Tm".
        o.out = args.values.value("--out", o.out);
        o.nameSpace = withoutBlanks(args.values.value("--namespace", o.nameSpace));
        o.package = withoutBlanks(args.values.value("--package", o.package));
        o.runtime = args.flags.contains("--runtime");
        o.mainModule = args.values.value("--main");
        o.paths = args.operands;
        if (o.paths.isEmpty())
            return "translate expects at least one PATH";
        return CppGen::settingsProblem(o.nameSpace, o.package);
    }
}

int translate(const Args& args)
{
    Options o;
    const QString problem = parse(args, o);
    if (!problem.isEmpty())
        return usageError(problem);
    // Switched before the load so that its messages reach stdout too.
    logToStdout(true);
    int status;
    CodeModel* model = load(o.paths, status);
    if (model == nullptr)
        return status;
    qDebug() << "generating C++ files...";
    CppGen gen(model);
    gen.translate(o.out, o.nameSpace, o.package);
    SupportFiles support(o.out, o.nameSpace, o.package);
    if (o.runtime)
        support.writeRuntime(*model);
    if (!o.mainModule.isEmpty())
        support.writeMain(*model, o.mainModule);
    qDebug() << "finished";
    // Counted anew instead of returning the load's status, so that errors added to the model
    // during translation count, as do support files that failed.
    return model->getErrs()->errorCount() == 0 && support.failed == 0 ? Ok : Failed;
}

}
}
