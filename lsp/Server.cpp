/*
 * Runs the language server's side of a session: bytes come in through receive, are split into
 * messages, and each is handled as a request or a notification. Notifications change the open
 * documents and folders and start a short timer, after which an analysis of the whole state is
 * requested. Its finished snapshot arrives in takeSnapshot, replaces the one before and has its
 * diagnostics published. Requests are answered from the latest snapshot, which may be older than
 * the text in the editor; those that come before the first snapshot wait for it.
 */
#include "lsp/Server.h"
#include "lsp/Answers.h"
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>

namespace Ob
{
namespace Lsp
{

namespace
{
    enum TextDocumentSyncKind { FullSync = 1 };

    // The cleaned path is the key for documents, so that different spellings of one file meet:
    // "/w/a/../m" becomes "/w/m". It is empty when the URI names no local file.
    QString documentPath(const QJsonObject& params)
    {
        const QString path = pathOfUri(params.value("textDocument").toObject().value("uri").toString());
        return path.isEmpty() ? path : QDir::cleanPath(path);
    }

    bool isCount(const QJsonValue& v)
    {
        // JSON numbers are doubles, so 3 passes while -1, 3.5 and "3" do not. The bounds are
        // tested before the cast, as casting a double that does not fit an int is undefined.
        return v.isDouble() && v.toDouble() >= 0 && v.toDouble() <= INT_MAX && v.toDouble() == int(v.toDouble());
    }

    // Leaves pos untouched on failure.
    bool positionOf(const QJsonValue& value, Position& pos)
    {
        const QJsonObject p = value.toObject();
        if (!isCount(p.value("line")) || !isCount(p.value("character")))
            return false;
        pos.line = p.value("line").toInt();
        pos.character = p.value("character").toInt();
        return true;
    }

    // Each provider promised here needs its row in the table in answer, and the UTF-16 encoding is
    // what Position counts in.
    QJsonObject capabilities()
    {
        const QJsonObject sync{ { "openClose", true }, { "change", FullSync },
                                { "save", QJsonObject{ { "includeText", false } } } };
        const QJsonObject folders{ { "supported", true }, { "changeNotifications", true } };
        return QJsonObject{
            { "positionEncoding", "utf-16" },
            { "textDocumentSync", sync },
            { "definitionProvider", true },
            { "referencesProvider", true },
            { "documentHighlightProvider", true },
            { "hoverProvider", true },
            { "documentSymbolProvider", true },
            { "workspaceSymbolProvider", true },
            { "workspace", QJsonObject{ { "workspaceFolders", folders } } },
        };
    }

    // The workspace folders, else the root URI, else the root path of older clients.
    QStringList rootsOf(const QJsonObject& params)
    {
        QStringList roots;
        for (const QJsonValue& f : params.value("workspaceFolders").toArray())
        {
            const QString path = pathOfUri(f.toObject().value("uri").toString());
            if (!path.isEmpty())
                roots.append(QDir::cleanPath(path));
        }
        // The older fields count only if no folder gave a local path; with none of the three the
        // list stays empty.
        if (roots.isEmpty() && !pathOfUri(params.value("rootUri").toString()).isEmpty())
            roots.append(QDir::cleanPath(pathOfUri(params.value("rootUri").toString())));
        if (roots.isEmpty() && !params.value("rootPath").toString().isEmpty())
            roots.append(QDir::cleanPath(params.value("rootPath").toString()));
        return roots;
    }

    bool wantsMarkdown(const QJsonObject& params)
    {
        // A level that the client left out reads as an empty object, so the chain ends in false
        // and hovers are plain text.
        const QJsonArray formats = params.value("capabilities").toObject().value("textDocument").toObject()
                                       .value("hover").toObject().value("contentFormat").toArray();
        return formats.contains(QJsonValue("markdown"));
    }
}

Server::Server(QObject* parent) : QObject(parent), d_analysis(new Analysis(this))
{
    // A single shot that is started again with each change, so a burst of typing leads to one
    // analysis after it pauses.
    d_debounce.setSingleShot(true);
    d_debounce.setInterval(DebounceMs);
    connect(&d_debounce, &QTimer::timeout, this, &Server::analyse);
    connect(d_analysis, &Analysis::finished, this, &Server::takeSnapshot);
}

// The analysis thread ends before the snapshot it made is freed.
Server::~Server()
{
    // The answers refer to the snapshot and go first. The snapshot is then handed back before the
    // analysis is deleted, because the analysis frees only what is no longer held.
    d_answers.reset();
    d_analysis->release(d_current);
    delete d_analysis;
}

void Server::receive(const QByteArray& bytes)
{
    d_reader.feed(bytes);
    MessageReader::Message m;
    // The exit flag is tested before each message, so nothing that follows an exit in the same
    // bytes is handled.
    while (!d_exited && d_reader.next(m))
    {
        // The id of an unreadable message is unknown, so the error goes out with a null id.
        if (m.error)
            reply(errorResponse(QJsonValue::Null, m.error, m.problem));
        else
            handle(m.json);
    }
}

void Server::endOfInput()
{
    if (d_exited)
        return;
    // The input ended without an exit notification. The flag keeps the signal from being sent
    // twice, and the code is 0 only if shutdown came before.
    d_exited = true;
    emit exited(d_shutdown ? 0 : 1);
}

void Server::reply(const QJsonObject& message)
{
    emit send(frame(message));
}

// A message with a method and an id is a request; with a method alone, a notification; without a
// method, a response to a request the server never makes.
void Server::handle(const QJsonObject& message)
{
    const QJsonValue id = message.value("id");
    const QJsonValue method = message.value("method");
    const bool hasId = id.isDouble() || id.isString();
    if (!method.isString())
    {
        // A response is dropped in silence; anything else without a method is an error.
        if (!message.contains("result") && !message.contains("error"))
            reply(errorResponse(hasId ? id : QJsonValue::Null, InvalidRequest, "a message without a method"));
        return;
    }
    const QJsonObject params = message.value("params").toObject();
    // An id that is present but null or of another type makes the message neither a valid request
    // nor a notification.
    if (message.contains("id") && !hasId)
        reply(errorResponse(QJsonValue::Null, InvalidRequest, "an id must be a number or a string"));
    else if (hasId)
        handleRequest(Request{ id, method.toString(), params });
    else
        handleNotification(method.toString(), params);
}

void Server::handleRequest(const Request& r)
{
    if (r.method == "initialize")
    {
        if (d_initialized)
            reply(errorResponse(r.id, InvalidRequest, "initialize was sent before"));
        else
            reply(response(r.id, initialize(r.params)));
        return;
    }
    // The order of the checks sets the error: before initialize every other request is refused as
    // not initialized, and after shutdown each one is refused as invalid, a second shutdown
    // included.
    if (!d_initialized)
    {
        reply(errorResponse(r.id, ServerNotInitialized, "the server is not initialized"));
        return;
    }
    if (d_shutdown)
    {
        reply(errorResponse(r.id, InvalidRequest, "the server is shut down"));
        return;
    }
    // Answered at once, as it needs no snapshot.
    if (r.method == "shutdown")
    {
        reply(response(r.id, shutdown(r.params)));
        return;
    }
    // There is nothing to answer from until the first analysis is done; takeSnapshot then works
    // off the list in the order of arrival.
    if (d_current == nullptr)
        d_waiting.append(r);
    else
        answer(r);
}

// Needs d_answers to be set: handleRequest calls it only once there is a current snapshot, and
// takeSnapshot only after it has made the new answers.
void Server::answer(const Request& r)
{
    static const struct { const char* method; Handler handler; } s_handlers[] = {
        { "textDocument/definition", &Server::definition },
        { "textDocument/references", &Server::references },
        { "textDocument/documentHighlight", &Server::highlights },
        { "textDocument/hover", &Server::hover },
        { "textDocument/documentSymbol", &Server::documentSymbols },
        { "workspace/symbol", &Server::workspaceSymbols },
    };
    for (const auto& h : s_handlers)
        if (r.method == h.method)
        {
            reply(response(r.id, (this->*h.handler)(r.params)));
            return;
        }
    reply(errorResponse(r.id, MethodNotFound, QString("unknown method '%1'").arg(r.method)));
}

void Server::handleNotification(const QString& method, const QJsonObject& params)
{
    // Tested before the state below, so that a client can end the server at any time.
    if (method == "exit")
    {
        d_exited = true;
        emit exited(d_shutdown ? 0 : 1);
        return;
    }
    // A notification gets no reply, so one that comes too early or too late is simply dropped.
    if (!d_initialized || d_shutdown)
        return;
    if (method == "textDocument/didOpen")
        didOpen(params);
    else if (method == "textDocument/didChange")
        didChange(params);
    else if (method == "textDocument/didClose")
        didClose(params);
    else if (method == "textDocument/didSave")
        analyseSoon();
    else if (method == "workspace/didChangeWorkspaceFolders")
        didChangeFolders(params);
}

QJsonValue Server::initialize(const QJsonObject& params)
{
    d_initialized = true;
    d_roots = rootsOf(params);
    d_markdown = wantsMarkdown(params);
    // Requested without the delay, since the first requests wait for this snapshot. The roots have
    // to be set before, because the job takes them from the member.
    analyse();
    const QJsonObject info{ { "name", "tarnwick-cli" }, { "version", QCoreApplication::applicationVersion() } };
    return QJsonObject{ { "capabilities", capabilities() }, { "serverInfo", info } };
}

QJsonValue Server::shutdown(const QJsonObject&)
{
    d_shutdown = true;
    // No new analysis starts from here on. One already requested may still arrive, and it answers
    // the waiting requests but publishes nothing.
    d_debounce.stop();
    return QJsonValue::Null;
}

QJsonValue Server::definition(const QJsonObject& params)
{
    Position pos;
    // A missing or malformed position is answered like one where nothing is found, with null. The
    // other requests that take a position do the same.
    if (!positionOf(params.value("position"), pos))
        return QJsonValue::Null;
    return d_answers->definition(documentPath(params), pos);
}

QJsonValue Server::references(const QJsonObject& params)
{
    Position pos;
    if (!positionOf(params.value("position"), pos))
        return QJsonValue::Null;
    // False when the client leaves the context out.
    const bool withDeclaration = params.value("context").toObject().value("includeDeclaration").toBool();
    return d_answers->references(documentPath(params), pos, withDeclaration);
}

QJsonValue Server::highlights(const QJsonObject& params)
{
    Position pos;
    if (!positionOf(params.value("position"), pos))
        return QJsonValue::Null;
    return d_answers->highlights(documentPath(params), pos);
}

QJsonValue Server::hover(const QJsonObject& params)
{
    Position pos;
    if (!positionOf(params.value("position"), pos))
        return QJsonValue::Null;
    return d_answers->hover(documentPath(params), pos, d_markdown);
}

QJsonValue Server::documentSymbols(const QJsonObject& params)
{
    return d_answers->documentSymbols(documentPath(params));
}

QJsonValue Server::workspaceSymbols(const QJsonObject& params)
{
    return d_answers->workspaceSymbols(params.value("query").toString());
}

void Server::didOpen(const QJsonObject& params)
{
    const QJsonObject doc = params.value("textDocument").toObject();
    const QString path = documentPath(params);
    // Without a local path or a text there is nothing to analyse, so the document is not recorded.
    if (path.isEmpty() || !doc.value("text").isString())
        return;
    d_documents.insert(path, Document{ SourceText::fromEditor(doc.value("text").toString()),
                                       doc.value("version").toInt() });
    analyseSoon();
}

// Full texts as asked for; a client that sends ranges all the same has them applied in order.
void Server::didChange(const QJsonObject& params)
{
    const auto doc = d_documents.find(documentPath(params));
    // A change to a document that was never opened, or is closed again, has no text to apply to.
    if (doc == d_documents.end())
        return;
    for (const QJsonValue& v : params.value("contentChanges").toArray())
    {
        const QJsonObject change = v.toObject();
        const QString text = change.value("text").toString();
        const QJsonObject range = change.value("range").toObject();
        Position from, to;
        // Without a range the text replaces the whole document. With one, its positions refer to
        // the text as the changes before it left it; a change with a malformed range is skipped.
        if (!change.contains("range"))
            doc->text = SourceText::fromEditor(text);
        else if (positionOf(range.value("start"), from) && positionOf(range.value("end"), to))
            doc->text = doc->text.edited(from, to, text);
    }
    // If the client sends no version, the last known one stays.
    doc->version = params.value("textDocument").toObject().value("version").toInt(doc->version);
    analyseSoon();
}

void Server::didClose(const QJsonObject& params)
{
    const QString path = documentPath(params);
    // Forgotten so that, if the file is opened again with the same version number, its diagnostics
    // count as new and are sent.
    d_publishedVersions.remove(path);
    // With the open text gone, the next analysis reads the file itself, which may differ from what
    // the editor held.
    if (d_documents.remove(path))
        analyseSoon();
}

void Server::didChangeFolders(const QJsonObject& params)
{
    const QJsonObject event = params.value("event").toObject();
    // Removals come first, so a folder named in both lists is a root in the end.
    for (const QJsonValue& f : event.value("removed").toArray())
        d_roots.removeAll(QDir::cleanPath(pathOfUri(f.toObject().value("uri").toString())));
    for (const QJsonValue& f : event.value("added").toArray())
    {
        const QString path = pathOfUri(f.toObject().value("uri").toString());
        if (!path.isEmpty() && !d_roots.contains(QDir::cleanPath(path)))
            d_roots.append(QDir::cleanPath(path));
    }
    analyseSoon();
}

void Server::analyseSoon()
{
    d_debounce.start();
}

void Server::analyse()
{
    // When called directly, a pending timer would only ask for the same state again.
    d_debounce.stop();
    // The job holds copies, so edits that arrive during the build do not reach it.
    d_analysis->request(Job{ d_roots, d_documents });
}

void Server::takeSnapshot(Snapshot* snapshot)
{
    // The order matters: this makes the new answers and destroys the old ones, which refer to the
    // old snapshot, and only then is that snapshot released.
    d_answers.reset(new Answers(*snapshot));
    d_analysis->release(d_current);
    d_current = snapshot;
    // The list is emptied before the answers go out, so each request is answered once.
    const QList<Request> waiting = d_waiting;
    d_waiting.clear();
    for (const Request& r : waiting)
        answer(r);
    if (!d_shutdown)
        publishDiagnostics();
}

// What changed is sent, and for an open document every new version's, so that the client knows
// they are current; a file whose diagnostics are gone gets an empty list once.
void Server::publishDiagnostics()
{
    // Three groups can need a message: files with diagnostics now, files whose published ones may
    // have to be cleared, and open documents, which are told even that they have none.
    QStringList paths = d_current->diagnostics.keys() + d_published.keys() + d_current->versions.keys();
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    for (const QString& path : paths)
    {
        const QJsonArray now = d_answers->diagnostics(path);
        const auto version = d_current->versions.constFind(path);
        // A version of -1 stands for a document with none published yet.
        const bool newVersion = version != d_current->versions.constEnd() && d_publishedVersions.value(path, -1) != *version;
        // A file that had two errors and now has none differs from what was published, so an empty
        // list goes out and its entry is removed. The next time empty equals empty and it is
        // skipped.
        if (now == d_published.value(path) && !newVersion)
            continue;
        if (now.isEmpty())
            d_published.remove(path);
        else
            d_published.insert(path, now);
        QJsonObject params{ { "uri", uriOfPath(path) }, { "diagnostics", now } };
        if (version != d_current->versions.constEnd())
        {
            // Only open documents have a version; for other files the field is left out.
            params.insert("version", *version);
            d_publishedVersions.insert(path, *version);
        }
        reply(notification("textDocument/publishDiagnostics", params));
    }
}

}
}
