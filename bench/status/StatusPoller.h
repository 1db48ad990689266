#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>

class QTcpSocket;

// Browsers on the status page: every pollIntervalMs a batch of page loads on 127.0.0.1,
// each a connection that asks for one path and reads the reply to its end. It runs in a
// thread of its own, so that neither the program measured nor the benchmark's own readers
// share its work beyond the machine's cores.
class StatusPoller : public QObject
{
    Q_OBJECT

public:
    // How the benchmarks load the page: its figures ten times a second, and bursts of 100
    // concurrent page loads every second.
    struct Load
    {
        const char *caption;
        int loadsPerBatch;
        int intervalMs;
    };
    static constexpr Load Loads[] = {{"polled 10 times a second", 1, 100}, {"100 loads every second", 100, 1000}};

    StatusPoller(quint16 port, int loadsPerBatch, int pollIntervalMs);
    ~StatusPoller() override;

    long completed() const { return m_completed; }
    long failed() const { return m_failed; }

private:
    void startBatch();
    void startLoad(const QByteArray &path);
    void finish(QTcpSocket *socket);

    quint16 m_port;
    int m_loadsPerBatch;
    QThread m_thread;
    QTimer *m_timer = nullptr; // lives in m_thread
    std::atomic<long> m_completed = 0;
    std::atomic<long> m_failed = 0;
    QHash<QTcpSocket *, QByteArray> m_received; // used in m_thread only
};
