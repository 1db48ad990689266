#include "HttpExchange.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTest>

namespace {

constexpr int ReplyTimeoutMs = 5000;

} // namespace

bool parseReply(const QByteArray &received, HttpReply &reply)
{
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    reply.head = received.left(headEnd);
    const QByteArray length = reply.header("Content-Length");
    const qsizetype bodyLength = length.isEmpty() ? 0 : length.toLongLong();
    if (received.size() < headEnd + 4 + bodyLength)
        return false;
    reply.body = received.mid(headEnd + 4, bodyLength);
    reply.status = reply.head.split(' ').value(1).toInt();
    return true;
}

QByteArray HttpReply::header(const QByteArray &name) const
{
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

QJsonObject HttpReply::json() const
{
    return QJsonDocument::fromJson(body).object();
}

HttpReply httpExchange(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    QByteArray received;
    HttpReply reply;
    bool sent = false;
    const QDeadlineTimer deadline(ReplyTimeoutMs);
    while (!deadline.hasExpired()) {
        if (!sent && socket.state() == QAbstractSocket::ConnectedState) {
            socket.write(request);
            sent = true;
        }
        received += socket.readAll();
        if (parseReply(received, reply) || (sent && socket.state() == QAbstractSocket::UnconnectedState)
            || socket.error() == QAbstractSocket::ConnectionRefusedError)
            break;
        QTest::qWait(5);
    }
    return reply;
}

HttpReply httpGet(quint16 port, const QByteArray &path)
{
    return httpExchange(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

QByteArrayList linesMissing(const QByteArray &text, const QByteArrayList &expected)
{
    const QByteArrayList lines = text.split('\n');
    QByteArrayList missing;
    for (const QByteArray &line : expected) {
        if (!lines.contains(line))
            missing.append(line);
    }
    return missing;
}
