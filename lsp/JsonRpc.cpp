/*
 * Cuts an incoming byte stream into JSON-RPC messages and builds the outgoing ones. Bytes gather
 * in a buffer through feed, and next takes at most one message from it per call, so a caller
 * repeats next until it returns false. Between calls the reader remembers whether it awaits a
 * header, a body of known length, or, after a bad header, the next place where a frame may begin.
 */
#include "lsp/JsonRpc.h"
#include <QJsonDocument>
#include <QJsonParseError>

namespace Ob
{
namespace Lsp
{

namespace
{
    const QByteArray HeaderEnd = "\r\n\r\n";
    const QByteArray LengthField = "Content-Length:";
    // A header never comes near this; more bytes without its end are noise.
    const int MaxHeaderLength = 64 * 1024;
    // Small enough for an int, so the casts of the body length in next lose nothing.
    const qint64 MaxBodyLength = qint64(1) << 30;

    // -1 when the header names no usable length.
    qint64 contentLength(const QByteArray& header)
    {
        qint64 length = -1;
        // The split leaves a CR at the end of a line, which trimmed removes. If the field occurs
        // twice the last value counts, but one bad value spoils the header.
        for (const QByteArray& line : header.split('\n'))
        {
            const int colon = line.indexOf(':');
            if (colon < 0 || line.left(colon).trimmed().toLower() != "content-length")
                continue;
            bool ok;
            length = line.mid(colon + 1).trimmed().toLongLong(&ok);
            if (!ok || length < 0 || length > MaxBodyLength)
                return -1;
        }
        return length;
    }

    MessageReader::Message failure(int code, const QString& problem)
    {
        MessageReader::Message m;
        m.error = code;
        m.problem = problem;
        return m;
    }
}

void MessageReader::feed(const QByteArray& bytes)
{
    d_buffer += bytes;
}

bool MessageReader::next(Message& message)
{
    // True here means that message carries an error to report; when bytes are merely missing,
    // takeHeader has left the error at 0.
    if (d_bodyLength < 0 && !takeHeader(message))
        return message.error != 0;
    if (d_buffer.size() < d_bodyLength)
        return false;
    const QByteArray body = d_buffer.left(int(d_bodyLength));
    // The body leaves the buffer before it is parsed, so bad JSON costs this frame only and the
    // next call starts at a header.
    d_buffer.remove(0, int(d_bodyLength));
    d_bodyLength = -1;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError)
        message = failure(ParseError, err.errorString());
    else if (!doc.isObject())
        message = failure(InvalidRequest, "a message must be a JSON object");
    else
        message = Message{ doc.object(), 0, QString() };
    return true;
}

// True when a header was read and its body is awaited; false with message.error set when a
// header was thrown away.
bool MessageReader::takeHeader(Message& message)
{
    message = Message();
    if (d_lost && !resync())
        return false;
    const int end = d_buffer.indexOf(HeaderEnd);
    if (end < 0)
    {
        // Checked only when no end was found, since a buffer with many complete frames may well be
        // longer than this.
        if (d_buffer.size() > MaxHeaderLength)
        {
            d_buffer.clear();
            message = failure(ParseError, "header without an end");
        }
        return false;
    }
    const qint64 length = contentLength(d_buffer.left(end));
    d_buffer.remove(0, end + HeaderEnd.size());
    if (length < 0)
    {
        d_lost = true;
        message = failure(ParseError, "header without a valid Content-Length");
        return false;
    }
    d_bodyLength = length;
    return true;
}

// The body of a bad header has no known length: what follows is skipped up to the next frame.
bool MessageReader::resync()
{
    const int next = d_buffer.indexOf(LengthField);
    if (next < 0)
    {
        // The field name has 15 bytes and may be split between two reads, so the last 14 are kept:
        // they can hold its beginning but not all of it.
        d_buffer = d_buffer.right(LengthField.size() - 1);
        return false;
    }
    d_buffer.remove(0, next);
    d_lost = false;
    return true;
}

QByteArray frame(const QJsonObject& message)
{
    // The length must count bytes, not characters, and toJson yields UTF-8: {"a":"é"} has 9
    // characters but a length of 10.
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    return "Content-Length: " + QByteArray::number(body.size()) + HeaderEnd + body;
}

QJsonObject response(const QJsonValue& id, const QJsonValue& result)
{
    return QJsonObject{ { "jsonrpc", "2.0" }, { "id", id }, { "result", result } };
}

QJsonObject errorResponse(const QJsonValue& id, int code, const QString& message)
{
    return QJsonObject{ { "jsonrpc", "2.0" }, { "id", id },
                        { "error", QJsonObject{ { "code", code }, { "message", message } } } };
}

QJsonObject notification(const QString& method, const QJsonValue& params)
{
    return QJsonObject{ { "jsonrpc", "2.0" }, { "method", method }, { "params", params } };
}

}
}
