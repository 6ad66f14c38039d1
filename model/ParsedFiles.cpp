#include "model/ParsedFiles.h"
#include "lexer/Lexer.h"
#include "model/SourceFiles.h"
#include "syntax/Parser.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <atomic>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <mutex>
#include <sched.h>
#include <thread>

namespace Ob
{

namespace
{
    const char* const s_context = "Ob::CodeModel";

    QString tr(const char* text)
    {
        return QCoreApplication::translate(s_context, text);
    }

    void parse(QIODevice& in, const QString& path, Errors& errs, ParsedFile& out)
    {
        Lexer lex;
        lex.setStream(&in, path);
        lex.setErrors(&errs);
        lex.setIgnoreComments(false);
        Parser parser(&lex, &errs);
        parser.Parse();
        out.comments = parser.comments;
        out.syntaxErrors = errs.syntaxErrorCount() != 0;
        if (!out.syntaxErrors)
            out.tree = parser.takeTree();
    }

    // The diagnostics are kept, not printed: whoever takes the file in replays them in the
    // order of the files, whichever thread parsed it.
    ParsedFile parseOne(const QString& path, const QHash<QString, QByteArray>& texts)
    {
        ParsedFile res;
        Errors errs(nullptr, true);
        errs.setKeepDiagnostics(true);
        const auto text = texts.constFind(path);
        if (text != texts.constEnd())
        {
            QBuffer given;
            given.setData(*text);
            given.open(QIODevice::ReadOnly);
            parse(given, path, errs, res);
        }
        else
        {
            QFile file;
            QString problem;
            switch (openSourceFile(file, path, problem))
            {
            case SourceOpen::Opened:
                parse(file, path, errs, res);
                break;
            case SourceOpen::NotRegular:
                errs.warning(Errors::Io, path, 0, 0, tr("%1; skipped").arg(problem));
                break;
            case SourceOpen::Failed:
                errs.error(Errors::Io, path, 0, 0, tr("cannot open file for reading: %1").arg(problem));
                break;
            }
        }
        res.diagnostics = errs.diagnostics();
        return res;
    }

    // The tree of a file of a few hundred lines outgrows glibc's first limit for blocks that get
    // a mapping of their own; each such mapping is made and unmade under the process's one lock
    // of its address space, on which the parsing threads and their page faults then queue.
    // Blocks up to the largest limit glibc takes come from the heap instead.
    void keepBlocksInHeap()
    {
#ifdef __GLIBC__
        static std::once_flag once;
        std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, 32 << 20); });
#endif
    }

    int usableCores()
    {
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof(set), &set) != 0)
            return 1;
        return qMax(CPU_COUNT(&set), 1);
    }
}

std::vector<ParsedFile> parseSourceFiles(const QStringList& paths, const QHash<QString, QByteArray>& texts)
{
    std::vector<ParsedFile> res(size_t(paths.size()));
    std::atomic<int> next(0);
    auto work = [&]() {
        for (int i = next++; i < paths.size(); i = next++)
            res[size_t(i)] = parseOne(paths[i], texts);
    };
    // A thread costs more than a small file takes to parse.
    const int threads = qMin(usableCores(), paths.size() / 4 + 1);
    keepBlocksInHeap();
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads; i++)
        helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers)
        t.join();
    return res;
}

}
