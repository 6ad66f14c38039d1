/*
 * Gives tests a loaded code model and ways to question it by source text instead of by position.
 * The constructor writes the files, sets the load options and calls load(), which fills model, log
 * and ok. The queries turn a piece of text into line and column with where(), ask the model what
 * is there and return short strings that are easy to compare. The text searched is the copy given
 * to the constructor, not the file on disk.
 */
#ifndef OB_MODELFIXTURE_H
#define OB_MODELFIXTURE_H

#include "model/CodeModel.h"
#include "model/SourceFiles.h"
#include "syntax/SynTree.h"
#include "ui/LogLine.h"
#include "ui/SourceLoad.h"
#include "TestUtil.h"
#include <QMap>
#include <QTemporaryDir>

namespace Test
{
    // Sources written into a temporary directory and loaded as the window loads them; the log
    // lines of the load are kept in the Message Log's form.
    class Loaded
    {
    public:
        typedef Ob::CodeModel CM;

        // The keys are paths relative to the temporary directory and may name subdirectories,
        // which writeFile creates.
        explicit Loaded(const QMap<QString, QByteArray>& files, bool synthesize = true, bool trackIds = true)
        {
            for (auto i = files.begin(); i != files.end(); ++i)
                writeFile(path(i.key()), i.value());
            d_sources = files;
            d_load.synthesize = synthesize;
            d_load.trackIds = trackIds;
            load();
        }

        // May be called again after files in dir have changed. The log then starts afresh, but
        // d_sources keeps the first texts, so where() still answers for those.
        void load()
        {
            // Qt takes a plain function as handler, so the object is reached through a static
            // pointer. It is set before the handler goes in and cleared after it is out.
            s_current = this;
            log.clear();
            const QtMessageHandler previous = qInstallMessageHandler(handler);
            ok = d_load.run(model, Ob::collectFiles(QDir(dir.path())));
            qInstallMessageHandler(previous);
            s_current = nullptr;
        }

        QString path(const QString& file) const { return dir.path() + '/' + file; }

        // The log without the progress lines.
        QStringList diagnostics() const
        {
            QStringList res;
            for (const QString& l : log)
                if (!l.startsWith("INF: "))
                    res << l;
            return res;
        }

        CM::Module* module(const QByteArray& name) const
        {
            for (CM::Module* m : model.getGlobalScope()->modules)
                if (m->name == name)
                    return m;
            return nullptr;
        }

        // Line and column of the nth occurrence of text in a file's source.
        QPair<int, int> where(const QString& file, const QByteArray& text, int nth = 1) const
        {
            const QByteArray src = d_sources.value(file);
            int pos = -1;
            for (int i = 0; i < nth; i++)
                pos = src.indexOf(text, pos + 1);
            if (pos < 0)
                return qMakePair(0, 0);
            const int line = src.left(pos).count('\n') + 1;
            const int column = pos - (src.lastIndexOf('\n', pos - 1) + 1) + 1;
            return qMakePair(line, column);
        }

        CM::IdentUse use(const QString& file, const QByteArray& text, int nth = 1) const
        {
            const QPair<int, int> p = where(file, text, nth);
            return model.findSymbolBySourcePos(path(file), p.first, p.second);
        }

        // What the identifier at the text denotes: its kind name, its name and its line.
        QString declOf(const QString& file, const QByteArray& text, int nth = 1) const
        {
            return describe(use(file, text, nth).decl);
        }

        // The line is added as " @7" when the thing has an identifier in a source; without one,
        // the kind and name stand alone.
        static QString describe(const CM::NamedThing* t)
        {
            if (t == nullptr)
                return "<none>";
            QString s = QString::fromLatin1(t->typeName()) + ' ' + QString::fromLatin1(t->name);
            if (t->id)
                s += QString(" @%1").arg(t->id->line());
            return s;
        }

        // Each use reads like "M.Mod:2:5", without the directory, whose name differs from run to
        // run. The order is the model's.
        QStringList usesOf(const CM::NamedThing* t) const
        {
            QStringList res;
            for (const Ob::SynTree* id : model.getUsage(t))
                res << QString("%1:%2:%3").arg(QFileInfo(id->sourcePath()).fileName()).arg(id->line())
                           .arg(id->column());
            return res;
        }

        // Declared before model, so it is destroyed after it: the files are still there while the
        // model goes.
        QTemporaryDir dir;
        // Mutable so that the const queries can work on a non-const model.
        mutable Ob::CodeModel model;
        QStringList log;
        bool ok = false;

    private:
        static void handler(QtMsgType type, const QMessageLogContext&, const QString& msg)
        {
            const QString line = Ob::logLine(type, msg);
            // A null line means that the message has no place in the log; an empty but non-null
            // one is kept.
            if (s_current && !line.isNull())
                s_current->log << line;
        }
        QMap<QString, QByteArray> d_sources;
        Ob::SourceLoad d_load;
        // One pointer for the whole program, so two loads must not run at the same time.
        static inline Loaded* s_current = nullptr;
    };
}

#endif
