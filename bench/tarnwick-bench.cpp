// Times the stages of loading a large set of sources, one sub-command per stage, so that
// each stage runs in a process of its own and its peak memory is its own too.

#include "ChildRun.h"
#include "HostileGrowth.h"
#include "lexer/Errors.h"
#include "lexer/Lexer.h"
#include "model/CodeModel.h"
#include "model/ParsedFiles.h"
#include "model/SourceFiles.h"
#include "syntax/Parser.h"
#include "tests/LspClient.h"
#include "ui/SourceLoad.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
    // Kept by hand: a new row in s_stages or a new command in main needs its line here too.
    const char* const s_usage =
        "usage:\n"
        "  tarnwick-bench generate SRC_DIR OUT_DIR LINES [--exclude NAME]...\n"
        "  tarnwick-bench read FILE_OR_DIR...\n"
        "  tarnwick-bench scan FILE_OR_DIR...\n"
        "  tarnwick-bench parse FILE_OR_DIR...\n"
        "  tarnwick-bench load FILE_OR_DIR...\n"
        "  tarnwick-bench exec PROGRAM [ARG]...\n"
        "  tarnwick-bench lsp TARNWICK_CLI DIR [RUNS]\n"
        "  tarnwick-bench hostile TARNWICK_CLI [INPUT...]\n";

    // Reading the files alone, in pieces of this size.
    const qint64 ReadChunk = 64 * 1024;

    // What a stage hands back to runStage, which prints it through report. A stage that leaves
    // files at 0 has its files, bytes and lines filled in afterwards by a plain read.
    struct Counts
    {
        qint64 files = 0;
        qint64 bytes = 0;
        qint64 lines = 0;
        qint64 errors = 0;     // diagnostics recorded by the stage
        qint64 unreadable = 0; // files that could not be opened; their sizes are missing
        double teardown = -1;  // seconds spent destroying what the stage built, when timed apart
        // The names are kept as bare pointers, so they must outlive the report; string literals
        // do.
        std::vector<std::pair<const char*, qint64>> extra; // what the stage produced
    };

    typedef void (*StageFn)(const QStringList& files, Counts& counts);

    struct Stage
    {
        const char* name;
        StageFn run;
    };

    // A last line without a line break counts too: "a\nb" and "a\nb\n" both give 2, and empty data
    // gives 0.
    qint64 lineCount(const char* data, qint64 n)
    {
        const qint64 breaks = std::count(data, data + n, '\n');
        return breaks + (n > 0 && data[n - 1] != '\n' ? 1 : 0);
    }

    // Reads through one buffer that is used again for each file, so the memory needed does not
    // grow with the sources. runStage also calls this to get the sizes for stages that do not
    // count bytes themselves.
    void readFiles(const QStringList& files, Counts& c)
    {
        std::vector<char> buf(ReadChunk);
        for (const QString& path : files)
        {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
            {
                c.unreadable++;
                continue;
            }
            qint64 breaks = 0;
            qint64 size = 0;
            // Starting as a line break makes an empty file count 0 lines; otherwise it ends up as
            // the file's last byte, so that an unfinished last line is added after the loop, as
            // lineCount does.
            char last = '\n';
            qint64 n;
            while ((n = f.read(buf.data(), ReadChunk)) > 0)
            {
                breaks += std::count(buf.data(), buf.data() + n, '\n');
                last = buf[size_t(n - 1)];
                size += n;
            }
            c.files++;
            c.bytes += size;
            c.lines += breaks + (last != '\n' ? 1 : 0);
        }
    }

    // Each source handed to a scanner set up as the model driver sets it up.
    template<class F> void eachScanner(const QStringList& files, Counts& c, Ob::Errors& errs, F f)
    {
        for (const QString& path : files)
        {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
            {
                c.unreadable++;
                continue;
            }
            // Declared after the file it reads from, so it is destroyed first.
            Ob::Lexer lex;
            lex.setStream(&file, path);
            lex.setErrors(&errs);
            lex.setIgnoreComments(false);
            lex.setPackComments(true);
            f(lex, file);
        }
        // One Errors object serves the whole set, so this is the total over the files and is read
        // once, after the last of them.
        c.errors = errs.errorCount();
    }

    // Counts tokens up to the end token of each file without keeping them. Files, bytes and lines
    // are filled in here, so runStage does not read the sources a second time unless none could be
    // opened.
    void scanFiles(const QStringList& files, Counts& c)
    {
        Ob::Errors errs(nullptr, true);
        qint64 tokens = 0;
        eachScanner(files, c, errs, [&](Ob::Lexer& lex, QFile& file) {
            Ob::Lexeme t;
            for (;;)
            {
                lex.nextLexeme(t); // as the parser takes them
                if (t.type == Ob::Tok_Eof)
                {
                    // The line of the end token stands for the line count of the file, which saves
                    // a separate pass over its bytes inside the timed part.
                    c.lines += t.line;
                    break;
                }
                tokens++;
            }
            c.files++;
            c.bytes += file.size();
        });
        c.extra.emplace_back("tokens", tokens);
    }

    // Parses as the model driver does, on as many threads, and keeps every tree until all
    // files are parsed, so that the peak memory is that of holding them all; freeing them is
    // timed apart.
    void parseFiles(const QStringList& files, Counts& c)
    {
        // This stage leaves c.files at 0, so runStage takes files, bytes and lines from a separate
        // read after the clock has stopped.
        std::vector<Ob::ParsedFile> parsed = Ob::parseSourceFiles(files, QHash<QString, QByteArray>());
        qint64 nodes = 0, modules = 0;
        for (const Ob::ParsedFile& f : parsed)
        {
            for (const Ob::Errors::Diagnostic& d : f.diagnostics)
            {
                // Warnings are left out. An input/output error counts twice, as an error and as an
                // unreadable file, and the latter makes the program exit with 1.
                c.errors += d.isError ? 1 : 0;
                c.unreadable += d.source == Ob::Errors::Io ? 1 : 0;
            }
            if (f.tree == nullptr)
                continue;
            for (const Ob::SynTree* m : f.tree->root()->children())
            {
                nodes += m->span();
                modules++;
            }
        }
        c.extra.emplace_back("nodes", nodes);
        c.extra.emplace_back("modules", modules);
        QElapsedTimer timer;
        timer.start();
        // The counts above walk the trees, so they must be taken before this. The time goes to
        // teardown, which runStage subtracts from the time of the stage.
        parsed.clear();
        c.teardown = double(timer.nsecsElapsed()) / 1e9;
    }

    // The whole load of the window: parse, analysis, stubs and the cross-reference index. The
    // model is destroyed after the clock stops: the window frees it at the next load, the
    // command-line program not at all; what it costs is reported apart.
    void loadFiles(const QStringList& files, Counts& c)
    {
        // On the heap, so that its destruction can be placed and timed below instead of happening
        // at the end of the scope.
        Ob::CodeModel* model = new Ob::CodeModel;
        Ob::SourceLoad().run(*model, files);
        // The error count and the number of modules belong to the model and must be read before it
        // is deleted.
        c.errors = model->getErrs()->errorCount();
        c.extra.emplace_back("modules", qint64(model->getGlobalScope()->modules.size()));
        QElapsedTimer timer;
        timer.start();
        delete model;
        c.teardown = double(timer.nsecsElapsed()) / 1e9;
    }

    // A further stage is one more function that fills Counts, and one more row here.
    const Stage s_stages[] = {
        { "read", readFiles },
        { "scan", scanFiles },
        { "parse", parseFiles },
        { "load", loadFiles },
    };

    // procfs files claim a size of 0, so they are read the C way.
    qint64 peakRssKb()
    {
        // VmHWM is the highest resident size the process has had so far, so it covers everything
        // up to this call and not the stage alone. The result is -1 when the file or the field is
        // not there.
        FILE* f = std::fopen("/proc/self/status", "r");
        if (f == nullptr)
            return -1;
        qint64 kb = -1;
        char line[256];
        while (std::fgets(line, sizeof(line), f))
            if (std::strncmp(line, "VmHWM:", 6) == 0)
            {
                // The number starts after the 6 characters of the field name; strtoll skips the
                // blanks before it and stops at the unit, so "VmHWM:   20480 kB" gives 20480.
                kb = std::strtoll(line + 6, nullptr, 10);
                break;
            }
        std::fclose(f);
        return kb;
    }

    // One line of name=value pairs, for people and for bench/run.sh alike.
    void report(const char* stage, const Counts& c, double seconds)
    {
        // Used for the two rates alone, to keep them from dividing by zero; the seconds printed
        // are the measured ones.
        const double s = seconds > 0 ? seconds : 1e-9;
        std::printf("%s: files=%lld bytes=%lld lines=%lld", stage, c.files, c.bytes, c.lines);
        for (const auto& e : c.extra)
            std::printf(" %s=%lld", e.first, e.second);
        std::printf(" errors=%lld", c.errors);
        if (c.unreadable)
            std::printf(" unreadable=%lld", c.unreadable);
        // Stages that did not time their teardown leave it at -1, and the pair is then missing
        // from the line instead of showing a false zero.
        if (c.teardown >= 0)
            std::printf(" teardown_seconds=%.6f", c.teardown);
        std::printf(" seconds=%.6f MB/s=%.2f lines/s=%.0f peak_rss_kb=%lld\n",
                    seconds, double(c.bytes) / 1e6 / s, double(c.lines) / s, peakRssKb());
        std::fflush(stdout);
    }

    // Expands the arguments to a list of files, times the stage on it and prints one line. Returns
    // 2 without sources, 1 when the stage met unreadable files, and 0 otherwise; errors in the
    // sources do not change the result.
    int runStage(const Stage& stage, const QStringList& args)
    {
        QStringList files;
        for (const QString& a : args)
        {
            // A directory is expanded by collectFiles; anything else is taken as a file, whatever
            // its suffix, and whether it can be read is left to the stage.
            const QFileInfo info(a);
            if (info.isDir())
                files += Ob::collectFiles(QDir(info.absoluteFilePath()));
            else
                files.append(info.absoluteFilePath());
        }
        if (files.isEmpty())
        {
            std::fprintf(stderr, "tarnwick-bench: no sources given\n%s", s_usage);
            return 2;
        }
        Counts c;
        QElapsedTimer timer;
        timer.start();
        stage.run(files, c);
        // The stage destroys its results while this clock runs, so that time is taken off: 2.5 s
        // with a teardown of 0.4 s reports 2.1 s. The qMax turns the -1 of an untimed teardown
        // into 0, which would otherwise add a second.
        const double seconds = double(timer.nsecsElapsed()) / 1e9 - qMax(c.teardown, 0.0);
        if (c.files == 0)
        {
            // the stage did not look at the bytes itself: the figures come from reading them
            Counts sizes;
            // Runs after the clock was read, so it does not count in the seconds. A separate
            // Counts leaves the stage's own errors, teardown and extra pairs as they are.
            readFiles(files, sizes);
            c.files = sizes.files;
            c.bytes = sizes.bytes;
            c.lines = sizes.lines;
        }
        report(stage.name, c, seconds);
        return c.unreadable ? 1 : 0;
    }

    // Calls f(start, length) for each maximal run of identifier bytes that starts with a
    // letter; runs starting with a digit are numbers (0FFH) and are passed over whole.
    template <typename F>
    void forEachWord(const QByteArray& text, F f)
    {
        // For "x1:=0FFH" this calls f(0, 2) for x1, steps over the two signs, and skips the four
        // bytes of the number. The scan works on bytes, so words inside comments and strings are
        // reported as well.
        const char* p = text.constData();
        const int n = text.size();
        int i = 0;
        while (i < n)
        {
            if (!Ob::continuesIdent(p[i]))
            {
                i++;
                continue;
            }
            int j = i + 1;
            while (j < n && Ob::continuesIdent(p[j]))
                j++;
            if (!(p[i] >= '0' && p[i] <= '9'))
                f(i, j - i);
            // Going on after the whole run is what keeps the FFH of 0FFH from being taken for a
            // word.
            i = j;
        }
    }

    // Copies the text with each word found in names replaced. Whole words are compared, so with
    // Lists to be renamed, MyLists stays as it is.
    QByteArray renameWords(const QByteArray& text, const QHash<QByteArray, QByteArray>& names)
    {
        QByteArray out;
        // Room for an eighth more than the source, as the new names are longer; the array still
        // grows if that is too little.
        out.reserve(text.size() + text.size() / 8);
        int done = 0;
        forEachWord(text, [&](int start, int len) {
            // Looks the word up without copying its bytes; the key points into text and is needed
            // just for this call.
            const auto it = names.constFind(QByteArray::fromRawData(text.constData() + start, len));
            if (it == names.constEnd())
                return;
            // Everything before done is already written. Renaming a to ax1 in "a.b" appends
            // nothing and then ax1, and sets done to 1; the tail ".b" follows after the scan.
            out.append(text.constData() + done, start - done);
            out.append(it.value());
            done = start + len;
        });
        // When no word matched, done is still 0 and this copies the whole text.
        out.append(text.constData() + done, text.size() - done);
        return out;
    }

    // Scans up to the first MODULE keyword and gives the identifier right after it. The result is
    // empty when there is no such keyword or something else follows it, and generate then leaves
    // the file out.
    QByteArray moduleName(const QByteArray& source)
    {
        QBuffer in;
        in.setData(source);
        in.open(QIODevice::ReadOnly);
        Ob::Lexer lex;
        lex.setStream(&in, QString());
        for (Ob::Token t = lex.nextToken(); t.type != Ob::Tok_Eof; t = lex.nextToken())
            if (t.type == Ob::Tok_MODULE)
            {
                t = lex.nextToken();
                return t.type == Ob::Tok_ident ? t.text : QByteArray();
            }
        return QByteArray();
    }

    // An identifier cannot hold an underscore, so the copy number follows a letter: the
    // last x of a new name is the one before the number, which keeps all new names distinct.
    QByteArray copyName(const QByteArray& module, int copy)
    {
        // Copy 2 of Lists becomes Listsx2. The number holds no x, so a module that is itself named
        // Listsx2 gives Listsx2x1 and does not meet it.
        return module + 'x' + QByteArray::number(copy);
    }

    // One source file of the set that generate multiplies, held in memory so that each copy is
    // made without reading it again.
    struct Source
    {
        QString fileName;
        QByteArray module;
        QByteArray text;
        qint64 lines;
    };

    // Makes a corpus of about LINES lines by writing the modules of SRC_DIR several times under
    // new names. The options, the sources, the new names and the output directory are checked
    // before the first file is written, so a refusal there leaves no partial corpus.
    int generate(const QStringList& args)
    {
        QStringList positional, exclude;
        for (int i = 0; i < args.size(); i++)
        {
            // The value is consumed with the option. An --exclude that comes last, with no value,
            // falls through to the unknown option message.
            if (args[i] == "--exclude" && i + 1 < args.size())
                exclude.append(args[++i]);
            else if (args[i].startsWith("--exclude="))
                exclude.append(args[i].mid(10));
            else if (args[i].startsWith("--"))
            {
                std::fprintf(stderr, "tarnwick-bench: unknown option %s\n%s", qPrintable(args[i]), s_usage);
                return 2;
            }
            else
                positional.append(args[i]);
        }
        bool ok = false;
        // With any other number of arguments ok stays false, so a wrong count and a bad number end
        // in the same message.
        const qint64 wanted = positional.size() == 3 ? positional[2].toLongLong(&ok) : 0;
        if (!ok || wanted <= 0)
        {
            std::fprintf(stderr, "tarnwick-bench: generate needs SRC_DIR, OUT_DIR and a positive LINES\n%s", s_usage);
            return 2;
        }
        const QDir src(positional[0]);
        const QString outPath = QDir(positional[1]).absolutePath();
        if (!src.exists())
        {
            std::fprintf(stderr, "tarnwick-bench: no directory %s\n", qPrintable(positional[0]));
            return 1;
        }

        QElapsedTimer timer;
        timer.start();
        std::vector<Source> set;
        QSet<QString> excludedSeen;
        QHash<QByteArray, int> moduleIndex;
        qint64 setLines = 0;
        // Sorted by name, so that the set is gone through in the same order on each run.
        const QStringList names = src.entryList(QStringList() << "*.Mod" << "*.obn", QDir::Files, QDir::Name);
        for (const QString& fileName : names)
        {
            // A file can be excluded as Lists.Mod or as Lists.
            const QString base = QFileInfo(fileName).completeBaseName();
            if (exclude.contains(fileName) || exclude.contains(base))
            {
                // The form given on the command line is remembered, because the warning after the
                // loop looks up the option values themselves.
                excludedSeen.insert(exclude.contains(fileName) ? fileName : base);
                continue;
            }
            QFile f(src.filePath(fileName));
            if (!f.open(QIODevice::ReadOnly))
            {
                std::fprintf(stderr, "tarnwick-bench: cannot read %s\n", qPrintable(f.fileName()));
                return 1;
            }
            Source s;
            s.fileName = fileName;
            s.text = f.readAll();
            s.module = moduleName(s.text);
            s.lines = lineCount(s.text.constData(), s.text.size());
            if (s.module.isEmpty())
            {
                std::fprintf(stderr, "tarnwick-bench: %s holds no module, left out\n", qPrintable(fileName));
                continue;
            }
            // Two sources with one module name would get the same new names, and with the same
            // suffix their copies would overwrite each other.
            if (moduleIndex.contains(s.module))
            {
                std::fprintf(stderr, "tarnwick-bench: module %s is in %s and %s; exclude one of them\n",
                             s.module.constData(), qPrintable(set[size_t(moduleIndex[s.module])].fileName),
                             qPrintable(fileName));
                return 1;
            }
            // The position the source is about to take in set, so this must come before the
            // push_back.
            moduleIndex.insert(s.module, int(set.size()));
            setLines += s.lines;
            set.push_back(s);
        }
        for (const QString& e : exclude)
            if (!excludedSeen.contains(e))
                std::fprintf(stderr, "tarnwick-bench: warning: --exclude %s matches no file\n", qPrintable(e));
        if (set.empty() || setLines == 0)
        {
            std::fprintf(stderr, "tarnwick-bench: no modules in %s\n", qPrintable(positional[0]));
            return 1;
        }

        // Rounded to the nearest whole number of copies, and at least one. For 100000 wanted lines
        // and a set of 30000, (100000 + 15000) / 30000 gives 3 copies, or 90000 lines.
        const int copies = int(qMax<qint64>(1, (wanted + setLines / 2) / setLines));

        // A new name that some source already uses for something else would merge two things.
        QSet<QByteArray> words;
        // Collects the words of the whole set first, since a name made for one module can clash
        // with a word in another source.
        for (const Source& s : set)
            forEachWord(s.text, [&](int start, int len) { words.insert(s.text.mid(start, len)); });
        for (int k = 1; k <= copies; k++)
            for (const Source& s : set)
                if (words.contains(copyName(s.module, k)))
                {
                    std::fprintf(stderr, "tarnwick-bench: the sources already use the name %s\n",
                                 copyName(s.module, k).constData());
                    return 1;
                }

        QDir out(outPath);
        if (!QDir().mkpath(outPath))
        {
            std::fprintf(stderr, "tarnwick-bench: cannot make %s\n", qPrintable(outPath));
            return 1;
        }
        // Files left from an earlier run would be loaded together with the new ones, so a
        // directory that holds sources is refused, not cleared.
        if (!out.entryList(QStringList() << "*.Mod" << "*.mod" << "*.obn", QDir::Files).isEmpty())
        {
            std::fprintf(stderr, "tarnwick-bench: %s already holds sources; remove them first\n", qPrintable(outPath));
            return 1;
        }

        qint64 files = 0, bytes = 0, lines = 0;
        for (int k = 1; k <= copies; k++)
        {
            // One table per copy, with each module of the set in it. If B imports A, then Bx2
            // imports Ax2, so each copy refers to its own modules and not to those of another.
            QHash<QByteArray, QByteArray> rename;
            for (const Source& s : set)
                rename.insert(s.module, copyName(s.module, k));
            for (const Source& s : set)
            {
                const QByteArray text = renameWords(s.text, rename);
                // Named after the new module and not after the old file, with the old suffix kept:
                // module Lists in a .Mod file gives Listsx2.Mod.
                QFile f(out.filePath(QString::fromLatin1(copyName(s.module, k)) + '.' + QFileInfo(s.fileName).suffix()));
                // The flush brings out a write error, such as a full disk, that would otherwise
                // show up when the file is closed, where nobody checks it.
                if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.flush())
                {
                    std::fprintf(stderr, "tarnwick-bench: cannot write %s\n", qPrintable(f.fileName()));
                    return 1;
                }
                files++;
                bytes += text.size();
                // Renaming neither adds nor removes line breaks, so the count of the source holds
                // for its copy; the bytes do change.
                lines += s.lines;
            }
        }

        // Written last: its presence says the corpus is complete.
        QFile info(out.filePath("corpus.info"));
        const QByteArray summary = QString("source %1\ncopies %2\nmodules %3\nfiles %4\nlines %5\nbytes %6\n")
                .arg(src.absolutePath()).arg(copies).arg(set.size()).arg(files).arg(lines).arg(bytes).toUtf8();
        if (!info.open(QIODevice::WriteOnly) || info.write(summary) != summary.size())
        {
            std::fprintf(stderr, "tarnwick-bench: cannot write %s\n", qPrintable(info.fileName()));
            return 1;
        }
        std::printf("generate: copies=%d modules=%d files=%lld lines=%lld bytes=%lld seconds=%.3f dir=%s\n",
                    copies, int(set.size()), files, lines, bytes, double(timer.nsecsElapsed()) / 1e9,
                    qPrintable(outPath));
        return 0;
    }

    // Kilobytes of a /proc status field of a process.
    qint64 statusKb(qint64 pid, const char* field)
    {
        QFile f(QString("/proc/%1/status").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        // The field is passed with its colon. For "VmRSS:", the line "VmRSS:   5120 kB" is cut to
        // "5120 kB" and its first part gives 5120. The result is -1 when the process or the field
        // is not there.
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toLongLong();
        return -1;
    }

    // The language server on a whole project: the first analysis, then the time from a change of
    // its largest file to the diagnostics of that version, and the memory of the server after it.
    int lspLatency(const QStringList& args)
    {
        if (args.size() < 2)
        {
            std::fprintf(stderr, "%s", s_usage);
            return 2;
        }
        // Text that is not a number becomes 0 and is refused by the runs < 1 test below.
        const int runs = args.value(2, "10").toInt();
        const QStringList files = Ob::collectFromPaths({ args[1] });
        QString largest;
        qint64 lines = 0;
        for (const QString& f : files)
            if (largest.isEmpty() || QFileInfo(f).size() > QFileInfo(largest).size())
                largest = f;
        QFile in(largest);
        // The open comes last in the condition, so it is not tried when there are no files and
        // largest is empty.
        if (files.isEmpty() || runs < 1 || !in.open(QIODevice::ReadOnly))
        {
            std::fprintf(stderr, "tarnwick-bench: no sources in %s\n", qPrintable(args[1]));
            return 1;
        }
        const QByteArray text = in.readAll();
        // Counted before the clock starts, so this reading is not part of the first analysis time.
        for (const QString& f : files)
        {
            QFile src(f);
            if (src.open(QIODevice::ReadOnly))
                lines += lineCount(src.readAll().constData(), src.size());
        }

        Test::LspClient client(args[0]);
        QElapsedTimer timer;
        timer.start();
        client.initialize(QFileInfo(args[1]).absoluteFilePath());
        client.call("workspace/symbol", QJsonObject{ { "query", "" } }); // waits for the first analysis
        const double firstSeconds = double(timer.nsecsElapsed()) / 1e9;
        const QString uri = Test::uri(largest);
        // Waits for the diagnostics of one version of the largest file. Both the uri and the
        // version are compared, so that a message about another file or an earlier version does
        // not end the wait too soon.
        auto diagnosticsOf = [&client, &uri](int version) {
            return !client.waitFor([&uri, version](const QJsonObject& m) {
                const QJsonObject p = m.value("params").toObject();
                return m.value("method") == "textDocument/publishDiagnostics" && p.value("uri") == uri
                       && p.value("version") == version;
            }).isEmpty();
        };
        client.open(largest, text, 1);
        // Waiting for version 1 keeps the work caused by opening the file out of the first timed
        // change.
        if (!diagnosticsOf(1))
        {
            std::fprintf(stderr, "tarnwick-bench: no diagnostics for %s\n", qPrintable(largest));
            return 1;
        }
        std::vector<double> ms;
        for (int i = 1; i <= runs; i++)
        {
            timer.restart();
            // Odd runs add a line break at the end and even runs take it away again, so each
            // change differs from the text before it. Version 1 was the open, so the changes are
            // numbered from 2 to runs + 1.
            client.change(largest, i % 2 ? text + '\n' : text, i + 1);
            if (!diagnosticsOf(i + 1))
                return 1;
            ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        // Sorting gives the minimum, median and maximum by position. With 10 runs the median is
        // the element at index 5, the upper of the two middle ones; runs is at least 1, so the
        // list is not empty.
        std::sort(ms.begin(), ms.end());
        // The memory fields are read from /proc, so the server must still be running; it is asked
        // to shut down after the report.
        const qint64 pid = client.processId();
        std::printf("lsp: files=%d lines=%lld changed=%s first_analysis_seconds=%.3f "
                    "change_to_diagnostics_ms_median=%.1f min=%.1f max=%.1f runs=%d rss_kb=%lld peak_rss_kb=%lld\n",
                    int(files.size()), lines, qPrintable(QFileInfo(largest).fileName()), firstSeconds,
                    ms[ms.size() / 2], ms.front(), ms.back(), runs, statusKb(pid, "VmRSS:"), statusKb(pid, "VmHWM:"));
        // The protocol wants the shutdown request before the exit notification.
        client.request("shutdown");
        client.notify("exit");
        return client.finish();
    }

    // A whole run of another program, as a user sees it: from the start of its process to its
    // end, with its output thrown away, and the peak memory of that process.
    int execProgram(const QStringList& args)
    {
        if (args.isEmpty())
        {
            std::fprintf(stderr, "%s", s_usage);
            return 2;
        }
        // No limit is given, so this waits for as long as the program runs.
        const ChildRun run = runChild(args);
        // The arguments are not empty here, so a run that did not start means that fork failed. A
        // program that cannot be executed counts as started and ends with status 127.
        if (!run.started)
        {
            std::perror("tarnwick-bench: fork");
            return 1;
        }
        std::printf("exec: status=%d seconds=%.6f peak_rss_kb=%ld\n", run.status, run.seconds, run.peakKb);
        // A program that ends with an error of its own, such as status 1, was still measured, so
        // that is no failure here; its status is in the printed line.
        return run.status == 127 || run.status < 0 ? 1 : 0;
    }

    // The load logs progress and every diagnostic; that is noise here (the errors are counted).
    void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& msg)
    {
        // Qt ends the process after a fatal message, so this text is the one that must still be
        // seen.
        if (type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    }
}

// The commands with arguments of their own are tried first; any other name is looked up in the
// table of stages. A usage error returns 2.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietHandler);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args[0] == "--help" || args[0] == "-h")
    {
        // Help that was asked for goes to the standard output with status 0; a missing command is
        // an error and goes to stderr with status 2.
        std::fprintf(args.isEmpty() ? stderr : stdout, "%s", s_usage);
        return args.isEmpty() ? 2 : 0;
    }
    const QString command = args.takeFirst();
    if (command == "generate")
        return generate(args);
    if (command == "lsp")
        return lspLatency(args);
    if (command == "hostile")
        return hostileGrowth(args);
    if (command == "exec")
        return execProgram(args);
    for (const Stage& stage : s_stages)
        if (command == stage.name)
            return runStage(stage, args);
    std::fprintf(stderr, "tarnwick-bench: unknown command '%s'\n%s", qPrintable(command), s_usage);
    return 2;
}
