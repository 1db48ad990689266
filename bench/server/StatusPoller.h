#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>

class QTcpSocket;

// Browsers on the status page: every pollIntervalMs a batch of page loads on 127.0.0.1,
// each a connection that asks for one path and reads the reply to its end.
class StatusPoller : public QObject
{
    Q_OBJECT

public:
    StatusPoller(quint16 port, int loadsPerBatch, int pollIntervalMs);

    // Starts a batch when one is due and lets the replies in; called from the benchmark's loop.
    void pump();

    long completed() const { return m_completed; }
    long failed() const { return m_failed; }

private:
    void startLoad(const QByteArray &path);
    void finish(QTcpSocket *socket);

    quint16 m_port;
    int m_loadsPerBatch;
    int m_pollIntervalMs;
    QElapsedTimer m_sinceBatch;
    bool m_started = false;
    long m_completed = 0;
    long m_failed = 0;
    QHash<QTcpSocket *, QByteArray> m_received;
};
