#pragma once

#include "StatusSettings.h"

#include <QAbstractHttpServer>

class QTcpServer;
class StatusSource;

// The status page's HTTP listener: GET on "/" (the page, with its shared "/status.js" and
// "/status.css"), "/status" (JSON) and "/metrics" (Prometheus text); 405 for any other method
// on those paths, 404 for any other path.
// It binds the configured address only; a port it cannot bind is logged once and the
// program runs on without a page.
class StatusListener : public QAbstractHttpServer
{
    Q_OBJECT

public:
    StatusListener(const StatusSource &source, QObject *parent = nullptr);
    ~StatusListener() override;

    // False when the settings leave the page off or the port cannot be bound.
    bool start(const StatusSettings &settings);
    void stop();
    // The bound port, 0 while not listening.
    quint16 port() const;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    static QByteArray resource(const QString &path);

    const StatusSource &m_source;
    QTcpServer *m_server = nullptr;
};
