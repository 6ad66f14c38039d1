/*
 * Drives a language server as a child process, speaking JSON-RPC over its standard input and
 * output. Requests and notifications go through send, which adds the frame header; the waiting
 * methods go through waitFor, which reads until a matching message has come. Messages that do not
 * match are kept in d_received, so replies and diagnostics may be awaited in another order than
 * they arrive. A session starts with initialize, then opens and changes documents, and ends with
 * finish. Everything blocks the calling thread.
 */
#ifndef OB_LSPCLIENT_H
#define OB_LSPCLIENT_H

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>

namespace Test
{
    // Generous: only a hang takes this long.
    const int HangGuardMs = 60000;

    // Percent-encoded, so a blank becomes %20. Diagnostics are matched by comparing this text, so
    // the server must send back the same spelling.
    inline QString uri(const QString& path)
    {
        return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
    }

    // The server as a client sees it: frames in, frames out, over the process's pipes.
    class LspClient
    {
    public:
        explicit LspClient(const QString& program)
        {
            d_process.start(program, { "lsp" });
            d_process.waitForStarted();
        }
        ~LspClient()
        {
            // Covers a test that ends early: the server is killed and waited for, so that it does
            // not outlive the client.
            if (d_process.state() != QProcess::NotRunning)
            {
                d_process.kill();
                d_process.waitForFinished();
            }
        }

        void sendRaw(const QByteArray& bytes)
        {
            d_process.write(bytes);
        }
        void send(const QJsonObject& message)
        {
            // toJson gives UTF-8, so size() counts bytes, as Content-Length requires, not
            // characters.
            const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
            sendRaw("Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
        int request(const QString& method, const QJsonValue& params = QJsonObject())
        {
            // The first id is 1. The caller passes the returned id to response().
            send(QJsonObject{ { "jsonrpc", "2.0" }, { "id", ++d_lastId }, { "method", method }, { "params", params } });
            return d_lastId;
        }
        void notify(const QString& method, const QJsonValue& params = QJsonObject())
        {
            send(QJsonObject{ { "jsonrpc", "2.0" }, { "method", method }, { "params", params } });
        }

        // The first message not taken before that satisfies the predicate; an empty object when
        // none comes.
        template<class Pred>
        QJsonObject waitFor(Pred pred)
        {
            QElapsedTimer timer;
            timer.start();
            for (;;)
            {
                // Searches from the oldest message after each read, and removes the match so that
                // a later wait cannot get it again.
                for (int i = 0; i < d_received.size(); i++)
                    if (pred(d_received[i]))
                        return d_received.takeAt(i);
                // The time left shrinks with each round, so a server that keeps sending unrelated
                // messages cannot extend the wait beyond the guard.
                if (timer.elapsed() > HangGuardMs || !readMore(HangGuardMs - int(timer.elapsed())))
                    return QJsonObject();
            }
        }
        QJsonObject response(int id)
        {
            // A request from the server may carry the same id, but it has a method; a response has
            // none.
            return waitFor([id](const QJsonObject& m) { return m.value("id") == id && !m.contains("method"); });
        }
        QJsonValue call(const QString& method, const QJsonValue& params = QJsonObject())
        {
            // An error response or a timeout has no result, so the value is then undefined.
            return response(request(method, params)).value("result");
        }
        QJsonObject diagnostics(const QString& path)
        {
            const QString u = uri(path);
            // Takes the oldest report for this file not yet taken. After two changes that each
            // bring a report, the second call gets the newer one.
            return waitFor([u](const QJsonObject& m) {
                return m.value("method") == "textDocument/publishDiagnostics"
                       && m.value("params").toObject().value("uri") == u;
            }).value("params").toObject();
        }
        QJsonObject initialize(const QString& root)
        {
            const QJsonObject params{ { "processId", QJsonValue::Null }, { "rootUri", uri(root) },
                                      { "capabilities", QJsonObject() } };
            const QJsonObject result = response(request("initialize", params)).value("result").toObject();
            // The protocol wants this after the reply to initialize, not before.
            notify("initialized");
            return result;
        }
        void open(const QString& path, const QByteArray& text, int version = 1)
        {
            // Each Latin-1 byte becomes one character, so columns still agree with byte offsets in
            // a line.
            notify("textDocument/didOpen", QJsonObject{ { "textDocument", QJsonObject{
                { "uri", uri(path) }, { "languageId", "oberon" }, { "version", version },
                { "text", QString::fromLatin1(text) } } } });
        }
        void change(const QString& path, const QByteArray& text, int version)
        {
            // A change without a range replaces the whole document, so text is the full new source
            // and not a difference.
            notify("textDocument/didChange", QJsonObject{
                { "textDocument", QJsonObject{ { "uri", uri(path) }, { "version", version } } },
                { "contentChanges", QJsonArray{ QJsonObject{ { "text", QString::fromLatin1(text) } } } } });
        }
        // The exit status once the server has ended; -1 if it did not end normally.
        int finish()
        {
            // The server sees the end of its input and is expected to stop by itself; no shutdown
            // request is sent here.
            d_process.closeWriteChannel();
            if (!d_process.waitForFinished(HangGuardMs))
                return -1;
            return d_process.exitStatus() == QProcess::NormalExit ? d_process.exitCode() : -1;
        }
        QList<QJsonObject> received() const { return d_received; }
        qint64 processId() const { return d_process.processId(); }

    private:
        // True means that bytes came, not that a message is complete; false means a timeout or a
        // closed process.
        bool readMore(int timeoutMs)
        {
            if (!d_process.waitForReadyRead(timeoutMs))
                return false;
            d_buffer += d_process.readAllStandardOutput();
            for (;;)
            {
                const int end = d_buffer.indexOf("\r\n\r\n");
                if (end < 0)
                    return true;
                const QByteArray header = d_buffer.left(end);
                const int length = header.mid(header.indexOf(':') + 1).trimmed().toInt();
                // A partial body waits for the next read. "Content-Length: 2" ends at 17, so 17 +
                // 4 + 2 = 23 bytes must be there before the message is cut out.
                if (!header.startsWith("Content-Length: ") || d_buffer.size() < end + 4 + length)
                    return true;
                d_received.append(QJsonDocument::fromJson(d_buffer.mid(end + 4, length)).object());
                d_buffer.remove(0, end + 4 + length);
            }
        }

        QProcess d_process;
        // Holds bytes not yet made into a message, since a read may end inside a frame or bring
        // several.
        QByteArray d_buffer;
        QList<QJsonObject> d_received;
        int d_lastId = 0;
    };
}

#endif
