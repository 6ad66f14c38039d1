#ifndef OB_LSP_SERVER_H
#define OB_LSP_SERVER_H

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>
#include "lsp/Analysis.h"
#include "lsp/JsonRpc.h"

namespace Ob
{
namespace Lsp
{
    class Answers;

    // The protocol's side of the server: the life cycle from initialize to exit, the open
    // documents, and the answers to requests, always from the last complete analysis. Edits
    // start a new analysis after a short quiet time; requests never wait for it, except those
    // that come before the first analysis is there.
    class Server : public QObject
    {
        Q_OBJECT
    public:
        enum { DebounceMs = 200 };

        explicit Server(QObject* parent = nullptr);
        ~Server() override;

        void receive(const QByteArray& bytes);
        // The client closed its end without exit.
        void endOfInput();

    signals:
        void send(const QByteArray& frame);
        // 0 after shutdown and exit, 1 after exit alone, as the protocol has it.
        void exited(int status);

    private:
        struct Request
        {
            QJsonValue id;
            QString method;
            QJsonObject params;
        };
        typedef QJsonValue (Server::*Handler)(const QJsonObject& params);

        void handle(const QJsonObject& message);
        void handleRequest(const Request& r);
        void handleNotification(const QString& method, const QJsonObject& params);
        void answer(const Request& r);
        void reply(const QJsonObject& message);

        QJsonValue initialize(const QJsonObject& params);
        QJsonValue shutdown(const QJsonObject& params);
        QJsonValue definition(const QJsonObject& params);
        QJsonValue references(const QJsonObject& params);
        QJsonValue highlights(const QJsonObject& params);
        QJsonValue hover(const QJsonObject& params);
        QJsonValue documentSymbols(const QJsonObject& params);
        QJsonValue workspaceSymbols(const QJsonObject& params);

        void didOpen(const QJsonObject& params);
        void didChange(const QJsonObject& params);
        void didClose(const QJsonObject& params);
        void didChangeFolders(const QJsonObject& params);

        void analyseSoon();
        void analyse();
        void takeSnapshot(Snapshot* snapshot);
        void publishDiagnostics();

        Analysis* d_analysis;
        QTimer d_debounce;
        QStringList d_roots;
        QHash<QString, Document> d_documents;
        Snapshot* d_current = nullptr;
        std::unique_ptr<Answers> d_answers;
        QList<Request> d_waiting;                // came before the first analysis
        QHash<QString, QJsonArray> d_published;  // the last diagnostics sent, by path; none are absent
        QHash<QString, int> d_publishedVersions; // of the open documents, the last version published
        MessageReader d_reader;
        bool d_initialized = false;
        bool d_shutdown = false;
        bool d_exited = false;
        bool d_markdown = false;
    };
}
}

#endif
