#include "cli/Cli.h"
#include "cppgen/CppGen.h"
#include "lexer/Errors.h"
#include "model/CodeModel.h"
#include "ui/TranslateSettings.h"
#include <QDir>
#include <QFile>
#include <QMap>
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

    // The platform modules the runtime has in C++, each with the modules its C++ needs.
    const QMap<QString, QStringList> s_platform{
        { "Out", {} }, { "Files", {} }, { "Texts", {} }, { "Oberon", { "Texts" } } };

    // The runtime's files are written for the namespace and the package of the translation.
    QByteArray instantiate(QByteArray text, const Options& o)
    {
        const QByteArray ns = o.nameSpace.toUtf8();
        const QByteArray prefix = (o.package.isEmpty() ? QByteArray() : o.package.toUtf8() + "/") + ns;
        text.replace("#include \"Global.h\"", "#include \"" + ns + "_Global.h\"");
        text.replace("@BEGIN@\n", ns.isEmpty() ? QByteArray() : "namespace " + ns + "\n{\n");
        text.replace("@END@\n", ns.isEmpty() ? QByteArray() : "}\n");
        text.replace("@USING@\n", ns.isEmpty() ? QByteArray() : "using namespace " + ns + ";\n");
        text.replace("@PREFIX@", prefix);
        text.replace("@NS@", ns);
        return text;
    }

    bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile to(path);
        if (to.open(QIODevice::WriteOnly) && to.write(bytes) == bytes.size())
        {
            to.close(); // a full disk shows only here
            if (to.error() == QFileDevice::NoError)
                return true;
        }
        qCritical() << "cannot write" << path;
        return false;
    }

    bool writeResource(const QString& resource, const QString& path, const Options& o)
    {
        QFile from(resource);
        if (!from.open(QIODevice::ReadOnly))
        {
            qCritical() << "cannot read" << resource;
            return false;
        }
        return writeFile(path, instantiate(from.readAll(), o));
    }

    // The support header and its companion are built into the program, and so are the platform
    // modules that the sources import but do not hold: the output compiles as it stands.
    bool writeRuntime(const Options& o, CodeModel& model)
    {
        QDir dir(o.out);
        dir.mkpath(o.package.isEmpty() ? "." : o.package);
        const QString base = dir.absoluteFilePath((o.package.isEmpty() ? "" : o.package + "/") + o.nameSpace);
        bool ok = writeResource(":/runtime/Global.h", base + "_Global.h", o);
        ok = writeResource(":/runtime/Global.cpp", base + "_Global.cpp", o) && ok;
        QStringList wanted;
        for (const CodeModel::Module* m : model.getGlobalScope()->modules)
            if (m->isStub() && s_platform.contains(QString::fromLatin1(m->name)))
                wanted << QString::fromLatin1(m->name) << s_platform.value(QString::fromLatin1(m->name));
        wanted.removeDuplicates();
        for (const QString& name : wanted)
        {
            ok = writeResource(":/runtime/" + name + ".h", base + name + ".h", o) && ok;
            ok = writeResource(":/runtime/" + name + ".cpp", base + name + ".cpp", o) && ok;
        }
        return ok;
    }

    bool writeMain(const Options& o, CodeModel& model)
    {
        for (const CodeModel::Module* m : model.getGlobalScope()->modules)
            if (!m->isStub() && QString::fromLatin1(m->name) == o.mainModule)
                return writeFile(QDir(o.out).absoluteFilePath("main.cpp"),
                                 CppGen::mainProgram(m->name, o.nameSpace, o.package));
        qCritical() << "no module" << o.mainModule << "to start";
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
    int status;
    CodeModel* model = load(o.paths, status);
    if (model == nullptr)
        return status;
    qDebug() << "generating C++ files...";
    CppGen gen(model);
    gen.translate(o.out, o.nameSpace, o.package);
    const bool runtimeWritten = !o.runtime || writeRuntime(o, *model);
    const bool mainWritten = o.mainModule.isEmpty() || writeMain(o, *model);
    qDebug() << "finished";
    return model->getErrs()->errorCount() == 0 && runtimeWritten && mainWritten ? Ok : Failed;
}

}
}
