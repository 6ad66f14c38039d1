// Times the window as a person meets it: from the start of the program to a shown window
// with the sources loaded, and from a move of the source view's cursor to the Uses panel
// filled and painted, for every identifier of one file.

#include "lexer/Lexer.h"
#include "model/CodeModel.h"
#include "model/SourceFiles.h"
#include "ui/Identity.h"
#include "ui/Tarnwick.h"
#include "ui/Viewer.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTreeView>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
    const char* const s_usage =
        "usage:\n"
        "  tarnwick-window-bench start FILE_OR_DIR...\n"
        "  tarnwick-window-bench follow FILE FILE_OR_DIR...\n";

    // Drops the messages, since writing them out would add to the measured times.
    void quietHandler(QtMsgType, const QMessageLogContext&, const QString&)
    {
    }

    QStringList sourcesOf(const QStringList& args)
    {
        QStringList files;
        for (const QString& a : args)
        {
            const QFileInfo info(a);
            files += info.isDir() ? Ob::collectFiles(QDir(info.absoluteFilePath())) : QStringList(info.absoluteFilePath());
        }
        return files;
    }

    // The window handle is null until the native window exists, and the news that it is exposed
    // arrives as an event, so events must be processed while waiting. The last call handles what
    // is still queued, such as the first painting.
    void waitUntilShown(Ob::Tarnwick& w)
    {
        w.showFullScreenSize();
        while (w.windowHandle() == nullptr || !w.windowHandle()->isExposed())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents();
    }

    // Line and column as the scanner gives them, counted from 1; follow takes 1 off each for the
    // view.
    struct Position
    {
        int line;
        int column;
        QByteArray text;
    };

    // Lists each occurrence in source order, repeated names included. A file that cannot be opened
    // gives an empty list, which follow reports as an error.
    QList<Position> identifiersOf(const QString& path)
    {
        QList<Position> res;
        Ob::Lexer lex;
        if (!lex.setStream(path))
            return res;
        for (Ob::Token t = lex.nextToken(); t.type != Ob::Tok_Eof; t = lex.nextToken())
            if (t.type == Ob::Tok_ident)
                res.append({ t.line, t.column, t.text });
        return res;
    }

    // Takes the values as a copy, so sorting leaves the caller's order alone. The index is rounded
    // down: of 10 values, 0.9 gives 0.9 * 9 = 8.1 and so the ninth smallest. No values give 0.
    double at(std::vector<double> v, double fraction)
    {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[size_t(fraction * double(v.size() - 1))];
    }

    int follow(Ob::Tarnwick& w, const QString& file)
    {
        Ob::Tarnwick::Viewer* view = w.findChild<Ob::Tarnwick::Viewer*>("view");
        const QTreeView* uses = w.findChild<QTreeView*>("usedByList");
        const QList<Position> ids = identifiersOf(file);
        if (ids.isEmpty() || !view->loadFile(file))
        {
            std::fprintf(stderr, "tarnwick-window-bench: no identifiers in %s\n", qPrintable(file));
            return 1;
        }
        std::vector<double> ms;
        // Below any measured time, so the first move replaces it and fills in the place and the
        // rows.
        double worst = -1;
        Position worstAt = ids.first();
        int worstRows = 0;
        int found = 0; // moves onto an identifier whose declaration the model knows
        QElapsedTimer t;
        for (const Position& p : ids)
        {
            // Looked up before the clock starts, so it is not part of the time of the move.
            if (w.getCodeModel()->findSymbolBySourcePos(file, p.line, p.column).decl)
                found++;
            t.start();
            view->setCursorPosition(p.line - 1, p.column - 1, false);
            QApplication::processEvents(); // the panels painted
            const double elapsed = double(t.nsecsElapsed()) / 1e6;
            ms.push_back(elapsed);
            if (elapsed > worst)
            {
                worst = elapsed;
                worstAt = p;
                // Must be read now, as the next move changes the list; the clock was read before,
                // so it costs the figure nothing.
                worstRows = uses->model()->rowCount();
            }
        }
        std::printf("follow: file=%s lines=%d moves=%zu found=%d median_ms=%.3f p90_ms=%.3f max_ms=%.3f"
                    " max_at=%d:%d:%s max_rows=%d\n",
                    qPrintable(file), view->document()->blockCount(), ms.size(), found, at(ms, 0.5), at(ms, 0.9),
                    worst, worstAt.line, worstAt.column, worstAt.text.constData(), worstRows);
        return 0;
    }
}

int main(int argc, char* argv[])
{
    QElapsedTimer sinceStart;
    // Started before the application object is made, so that the cost of making it is part of the
    // start figure.
    sinceStart.start();
    QApplication app(argc, argv);
    Ob::setApplicationIdentity();
    QStringList args = app.arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    // The file to follow is taken off first; what remains are the sources to load. It is made
    // absolute, as the source paths are, so that it can be found in the model.
    const QString file = command == "follow" && !args.isEmpty() ? QFileInfo(args.takeFirst()).absoluteFilePath() : QString();
    const QStringList files = sourcesOf(args);
    if ((command != "start" && command != "follow") || files.isEmpty())
    {
        std::fprintf(stderr, "%s", s_usage);
        return 2;
    }
    qInstallMessageHandler(quietHandler);
    Ob::Tarnwick w;
    // Loaded before the window is shown, so the start figure covers both.
    w.loadFiles(files);
    waitUntilShown(w);
    if (command == "start")
    {
        std::printf("start: files=%d seconds=%.3f\n", int(files.size()), double(sinceStart.nsecsElapsed()) / 1e9);
        return 0;
    }
    return follow(w, file);
}
