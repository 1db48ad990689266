#pragma once

#include "ingest/receive/ReceiveLog.h"
#include "ingest/upstream/UpstreamLogon.h"
#include "ingest/upstream/UpstreamServerList.h"
#include "ingest/upstream/UpstreamStream.h"

#include <QDateTime>
#include <QHash>
#include <QObject>

class QTcpSocket;

namespace quellmark::ingest {

enum class UpstreamState {
    Stopped,
    Connecting, // the server's name is looked up or the connection is being made
    LoggedOn,   // connected, the logon sent, nothing received yet
    Receiving,
    Waiting,    // a round found no server that sends; the pause before the next
};

// What a window or status page shows of the connection.
struct UpstreamStatus
{
    UpstreamState state = UpstreamState::Stopped;
    QString server; // "host:port" of the server connected or tried; empty while waiting or stopped
    QList<UpstreamServer> known; // in the order they are tried
    int pauseSeconds = 0; // while waiting: the length of this pause
};

struct UpstreamSettings
{
    QString email;
    // A server that sends nothing this long is left for the next.
    int silenceSeconds = 30;
};

// The client side of a ByteBlaster connection, on the window thread: tries the servers in
// turn, logs on, hands the un-inverted stream on and learns the servers lists name. A server
// that refuses, resets, closes or stays silent is left for the next; a round in which no server
// sent anything is followed by a pause that grows from FirstPauseSeconds to LongestPauseSeconds.
// The log gets a line when the state or the server changes, not for every attempt: a server's
// failure once for each reason, the pause once until a server sends again.
class UpstreamConnection : public QObject
{
    Q_OBJECT

public:
    static constexpr int FirstPauseSeconds = 5;
    static constexpr int LongestPauseSeconds = 120;

    UpstreamConnection(UpstreamServerList &servers, const UpstreamSettings &settings, ReceiveLog log = activityLog(),
                       QObject *parent = nullptr);

    void start();
    void stop();

    UpstreamStatus status() const;

signals:
    // The stream as it arrives, un-inverted: for Receiver::feed.
    void plainReceived(const QByteArray &plain);
    // The learnt servers changed; the text is what the store keeps of them.
    void learntServersChanged(const QString &storeText);
    void statusChanged();

private:
    void tryServer();
    void connected();
    void readSocket();
    void checkSilence(quint64 attempt);
    void leave(const QString &reason);
    void dropSocket();
    void roundEnded();
    void takeServerList(const ServerListMessage &message);
    void setState(UpstreamState state);
    void tryNextLater();

    UpstreamServerList &m_servers;
    UpstreamSettings m_settings;
    ReceiveLog m_log;
    UpstreamStream m_stream;
    UpstreamLogon m_logon;
    QTcpSocket *m_socket = nullptr;

    UpstreamState m_state = UpstreamState::Stopped;
    UpstreamServer m_current;
    qsizetype m_index = 0;    // of m_current in the order to try
    quint64 m_attempt = 0;    // timed callbacks of an earlier attempt find it changed
    bool m_roundHeard = false; // a server of this round sent something
    bool m_pauseLogged = false;
    int m_pauseSeconds = 0;
    int m_nextPauseSeconds = FirstPauseSeconds;
    QDateTime m_lastHeard;
    QHash<QString, QString> m_loggedFailures; // server text to the reason last logged for it
};

} // namespace quellmark::ingest
