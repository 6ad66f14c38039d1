/*
 * Writes the runtime's sources and main.cpp into the output directory. The runtime files are read
 * from Qt resources and go through instantiate, which fills in namespace and package, while
 * main.cpp comes ready from CppGen. Both end in writeFile, and the outcomes are added up in
 * written and failed, with a critical message for each failure.
 */
#include "ui/SupportFiles.h"
#include "cppgen/CppGen.h"
#include "model/CodeModel.h"
#include <QDir>
#include <QFile>
#include <QMap>
#include <QtDebug>

// The runtime's sources are built into the library, which the linker would leave out unless
// something refers to them.
static void initSupportResources()
{
    // The macro declares a function that must be in the global namespace, so this helper has to
    // stay outside Ob.
    Q_INIT_RESOURCE(runtime);
}

namespace Ob
{

namespace
{
    // The platform modules the runtime has in C++, each with the modules its C++ needs.
    const QMap<QString, QStringList> s_platform{
        { "Out", {} }, { "Files", {} }, { "Texts", {} }, { "Oberon", { "Texts" } } };
}

SupportFiles::SupportFiles(const QString& out, const QString& ns, const QString& pkg)
    : outDir(out), nameSpace(ns), package(pkg)
{
    initSupportResources();
}

void SupportFiles::writeRuntime(const CodeModel& model)
{
    QDir dir(outDir);
    dir.mkpath(package.isEmpty() ? "." : package);
    // This is the start of a file name, not a directory: package "p" and namespace "N" give p/N,
    // and from it p/N_Global.h and p/NOut.h.
    const QString base = dir.absoluteFilePath((package.isEmpty() ? "" : package + "/") + nameSpace);
    writeResource("Global.h", base + "_Global.h");
    writeResource("Global.cpp", base + "_Global.cpp");
    QStringList wanted;
    for (const CodeModel::Module* m : model.getGlobalScope()->modules)
        if (m->isStub() && s_platform.contains(QString::fromLatin1(m->name)))
            wanted << QString::fromLatin1(m->name) << s_platform.value(QString::fromLatin1(m->name));
    // With stubs for both Oberon and Texts the list holds Texts twice, and the file would be
    // written and counted twice.
    wanted.removeDuplicates();
    for (const QString& name : wanted)
    {
        writeResource(name + ".h", base + name + ".h");
        writeResource(name + ".cpp", base + name + ".cpp");
    }
}

// A stub cannot be the module to start. True means that the module was found; an error in writing
// main.cpp shows in failed.
bool SupportFiles::writeMain(const CodeModel& model, const QString& module)
{
    for (const CodeModel::Module* m : model.getGlobalScope()->modules)
        if (!m->isStub() && QString::fromLatin1(m->name) == module)
        {
            writeFile(QDir(outDir).absoluteFilePath("main.cpp"), CppGen::mainProgram(m->name, nameSpace, package));
            return true;
        }
    qCritical() << "no module" << module << "to start";
    failed++;
    return false;
}

void SupportFiles::writeResource(const QString& name, const QString& path)
{
    QFile from(":/runtime/" + name);
    if (!from.open(QIODevice::ReadOnly))
    {
        qCritical() << "cannot read" << from.fileName();
        failed++;
        return;
    }
    writeFile(path, instantiate(from.readAll()));
}

void SupportFiles::writeFile(const QString& path, const QByteArray& bytes)
{
    QFile to(path);
    // A short write counts as a failure just like a file that cannot be opened.
    if (to.open(QIODevice::WriteOnly) && to.write(bytes) == bytes.size())
    {
        to.close(); // a full disk shows only here
        if (to.error() == QFileDevice::NoError)
        {
            written++;
            return;
        }
    }
    qCritical() << "cannot write" << path;
    failed++;
}

// The runtime's files are written for the namespace and the package of the translation.
QByteArray SupportFiles::instantiate(QByteArray text) const
{
    const QByteArray ns = nameSpace.toUtf8();
    const QByteArray prefix = (package.isEmpty() ? QByteArray() : package.toUtf8() + "/") + ns;
    // The new name must match the one writeRuntime gives the file: namespace "N" makes it
    // N_Global.h.
    text.replace("#include \"Global.h\"", "#include \"" + ns + "_Global.h\"");
    // The line break is part of the marker, so without a namespace the whole line disappears and
    // leaves no blank one.
    text.replace("@BEGIN@\n", ns.isEmpty() ? QByteArray() : "namespace " + ns + "\n{\n");
    text.replace("@END@\n", ns.isEmpty() ? QByteArray() : "}\n");
    text.replace("@USING@\n", ns.isEmpty() ? QByteArray() : "using namespace " + ns + ";\n");
    text.replace("@PREFIX@", prefix);
    text.replace("@NS@", ns);
    return text;
}

}
