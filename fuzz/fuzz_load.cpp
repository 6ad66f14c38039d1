// A few files of bytes loaded together as the window loads a directory; then what browsing
// asks of the model at every identifier of every file, the Modules panel's rows, and a
// translation into a scratch directory.

#include "cppgen/CppGen.h"
#include "fuzz/FuzzSupport.h"
#include "lexer/Lexer.h"
#include "model/CodeModel.h"
#include "model/SourceFiles.h"
#include "syntax/SynTree.h"
#include "ui/SourceLoad.h"
#include "ui/NamedThingsMdl.h"
#include "ui/UsesList.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace
{
    QTemporaryDir* s_scratch = nullptr;

    QStringList writeSources(const QList<QByteArray>& files)
    {
        // Emptied first, or a one-file input would still find F1.Mod and F2.Mod of a three-file
        // input run before it.
        QDir src(s_scratch->filePath("src"));
        src.removeRecursively();
        src.mkpath(".");
        QStringList paths;
        for (int i = 0; i < files.size(); i++)
        {
            QFile f(src.filePath(QString("F%1.Mod").arg(i)));
            f.open(QIODevice::WriteOnly);
            f.write(files[i]);
            paths << f.fileName();
        }
        return paths;
    }

    // Checks a hit in two ways: its own token must lie at the asked position, and the uses listed
    // for its declaration must include it. A position without a declaration is no failure.
    void lookUp(const Ob::CodeModel& model, const QString& path, const Ob::Token& at, int column)
    {
        const Ob::CodeModel::IdentUse hit = model.findSymbolBySourcePos(path, at.line, column);
        if (hit.decl == nullptr)
            return;
        const Ob::Token& found = hit.id->token();
        // Both ends count: a name of length 3 at column 5 may be hit from column 5 to 8, since
        // browse() also asks just behind the last byte.
        Fuzz::check(found.sourcePath == path && found.line == at.line && int(found.column) <= column
                    && column <= int(found.column) + int(found.length), "the hit lies at the position");
        Fuzz::check(model.getUsage(hit.decl).contains(hit.id), "the identifier is among the uses it finds");
        model.getUsage(hit.decl, path);
        Ob::listUses(model, hit.id, *hit.decl, path);
    }

    // Every identifier of the file, at its first byte and just after its last.
    void browse(const Ob::CodeModel& model, const QString& path, const QByteArray& source)
    {
        Ob::Lexer lex;
        for (const Ob::Token& t : lex.tokens(source, path))
            if (t.type == Ob::Tok_ident)
            {
                lookUp(model, path, t, t.column);
                lookUp(model, path, t, t.column + t.length);
            }
    }

    // Depth first over the whole tree; an invalid index stands for the root, so the top rows must
    // give an invalid parent.
    void walkRows(const Ob::NamedThingsMdl& mdl, const QModelIndex& parent)
    {
        for (int row = 0; row < mdl.rowCount(parent); row++)
        {
            const QModelIndex index = mdl.index(row, 0, parent);
            Fuzz::check(mdl.parent(index) == parent, "a row knows its parent");
            for (int role : { Qt::DisplayRole, Qt::ToolTipRole, Qt::FontRole, Qt::DecorationRole })
                mdl.data(index, role);
            mdl.flags(index);
            if (Ob::CodeModel::NamedThing* thing = mdl.getThing(index))
                mdl.findThing(thing);
            walkRows(mdl, index);
        }
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::makeGuiApplication();
    Fuzz::silenceMessages();
    // Created once per process; each input empties and refills the src and out directories in it.
    s_scratch = new QTemporaryDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    const QList<QByteArray> files = Fuzz::splitFiles(Fuzz::bytes(data, size));
    const QStringList paths = writeSources(files);
    // Declared before the row model and the generator, which get its address, so that it is
    // destroyed after them.
    Ob::CodeModel model;
    Ob::SourceLoad().run(model, Ob::collectFiles(QDir(s_scratch->filePath("src"))));
    // writeSources() returns the paths in the order of files, so index i names the same file in
    // both.
    for (int i = 0; i < files.size(); i++)
        browse(model, paths[i], files[i]);
    Ob::NamedThingsMdl mdl;
    mdl.setCodeModel(&model);
    walkRows(mdl, QModelIndex());
    QDir out(s_scratch->filePath("out"));
    out.removeRecursively();
    Ob::CppGen gen(&model);
    gen.translate(out.path(), "Tm", "Tamsic");
    return 0;
}
