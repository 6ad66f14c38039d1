#ifndef OB_LSP_JSONRPC_H
#define OB_LSP_JSONRPC_H

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

namespace Ob
{
namespace Lsp
{
    // The error codes of JSON-RPC 2.0 and the protocol that the server answers with.
    enum ErrorCode
    {
        ParseError = -32700,
        InvalidRequest = -32600,
        MethodNotFound = -32601,
        InvalidParams = -32602,
        ServerNotInitialized = -32002,
    };

    // Splits a byte stream into the messages of its "Content-Length" frames. Bad input costs
    // only the frame it spoils: the reader reports it and goes on with the next header.
    class MessageReader
    {
    public:
        struct Message
        {
            QJsonObject json;   // valid when error is 0
            int error = 0;      // ParseError or InvalidRequest
            QString problem;    // what was wrong, for the error response
        };

        void feed(const QByteArray& bytes);
        // The next complete message; false when none is complete yet.
        bool next(Message& message);

    private:
        bool takeHeader(Message& message);
        bool resync();

        QByteArray d_buffer;
        bool d_lost = false;      // after a bad header: the body it had, if any, comes next
        qint64 d_bodyLength = -1; // of the frame whose header was read, -1 between frames
    };

    // The frame of one message, ready to be written.
    QByteArray frame(const QJsonObject& message);

    QJsonObject response(const QJsonValue& id, const QJsonValue& result);
    QJsonObject errorResponse(const QJsonValue& id, int code, const QString& message);
    QJsonObject notification(const QString& method, const QJsonValue& params);
}
}

#endif
