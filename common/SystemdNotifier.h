#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;

namespace quellmark {

// Tells systemd how the program is doing, when systemd started it (NOTIFY_SOCKET set):
// readiness once start-up has finished, a status text, and the watchdog ping. The ping
// rides on the program's main timer, so a hung event loop stops it and systemd restarts
// the program. Speaks the documented datagram protocol directly; does nothing elsewhere.
class SystemdNotifier : public QObject
{
    Q_OBJECT

public:
    explicit SystemdNotifier(QObject *parent = nullptr);

    bool active() const { return !m_socketPath.isEmpty(); }

    // Pings the watchdog and sends the status text on the ticks of mainTimer.
    void follow(const QTimer &mainTimer, std::function<QString()> status);
    void ready();
    void stopping();

private:
    void tick();
    void send(const QByteArray &message);

    QByteArray m_socketPath;
    qint64 m_pingIntervalMs = 0;
    QElapsedTimer m_sincePing;
    QElapsedTimer m_sinceStatus;
    std::function<QString()> m_status;
    QString m_sentStatus;
    bool m_ready = false;
};

} // namespace quellmark
