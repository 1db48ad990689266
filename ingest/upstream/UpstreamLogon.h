#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace quellmark::ingest {

// What a ByteBlaster client sends to be served: "ByteBlast Client|NM-" + the e-mail address +
// "|V1", byte-inverted, at once after connecting and again every five minutes, well within
// the twelve minutes after which a server drops a client that has not identified.
class UpstreamLogon : public QObject
{
    Q_OBJECT

public:
    static constexpr int RepeatMs = 5 * 60 * 1000;

    using Send = std::function<void(const QByteArray &inverted)>;

    UpstreamLogon(const QString &email, Send send, QObject *parent = nullptr);

    // The logon before its inversion.
    static QByteArray text(const QString &email);

    // Sends the logon now and every RepeatMs until end().
    void begin();
    void end() { ++m_round; }

private:
    void sendAndRepeat(quint64 round);

    QByteArray m_bytes;
    Send m_send;
    quint64 m_round = 0;
};

} // namespace quellmark::ingest
