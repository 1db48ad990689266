#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTcpSocket>

namespace quellmark::pellador {

// The server's one TCP connection to the host master (WinSckHst). Its events are those of
// the link: connected and disconnected with a status code (0 when all went well; a failed
// attempt is a connected event with the failure's number) and each read as one message.
class HostMasterLink : public QObject
{
    Q_OBJECT

public:
    static constexpr int InBufferSize = 32768; // a read this long is a message too long to take
    // Reads that follow a message too long this soon after its last read are its rest.
    static constexpr int ContinuationMs = 1000;
    static constexpr int OutBufferSize = 2048;

    // The link's error numbers for sends it refuses.
    static constexpr int NotConnected = 20102;
    static constexpr int LinkClosing = 25062;
    static constexpr int SendBufferFull = 25036;

    struct SendResult
    {
        int error = 0; // 0 when the text was handed on
        QString description;
        explicit operator bool() const { return error == 0; }
    };

    explicit HostMasterLink(QObject *parent = nullptr);
    // Goes quietly: the connection closes without a disconnected event.
    ~HostMasterLink() override;

    // Drops any connection, then connects to the host master; the outcome arrives as the
    // connected event. Throws RunTimeError for a port that is not one.
    void connectTo(const QString &address, int port);
    void disconnectLink();
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    bool isConnecting() const;
    SendResult send(const QByteArray &text);

    QTcpSocket &socket() { return m_socket; }

signals:
    void connected(int status, const QString &description);
    void dataReceived(const QByteArray &text);
    // A message too long for the link arrived; it is dropped with all of its rest.
    void messageTooLong();
    void disconnected(int status, const QString &description);

private:
    void onSocketConnected();
    void onSocketError(QAbstractSocket::SocketError socketError);
    void onSocketDisconnected();
    void readMessage();

    QTcpSocket m_socket;
    bool m_wasConnected = false;
    int m_status = 0;
    QString m_statusText;
    QDateTime m_overlongRead; // the last read of a message too long, while its rest may follow
};

} // namespace quellmark::pellador
