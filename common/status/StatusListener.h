#pragma once

#include "common/status/StatusSettings.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QHash>

class QTcpServer;

namespace quellmark {

class StatusSource;

// The status page's HTTP listener: GET on "/" (the page, with its shared "/status.js" and
// "/status.css"), "/status" (JSON) and "/metrics" (Prometheus text); 405 for any other method
// on those paths, 404 for any other path.
// It binds the configured address only; a port it cannot bind is logged once and the
// program runs on without a page. The figures are read at most once per FiguresMaxAgeMs and
// the page's files once at start, so that many page loads cost the program's thread little.
class StatusListener : public QAbstractHttpServer
{
    Q_OBJECT

public:
    static constexpr int FiguresMaxAgeMs = 1000;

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
    struct Figures
    {
        QByteArray text;
        QElapsedTimer readAt;
    };
    struct Asset
    {
        QByteArray contentType;
        QByteArray content;
    };

    // The program's page and the code and style every page shares, by path.
    static QHash<QString, Asset> pageAssets(const StatusSource &source);
    template<typename Read>
    const QByteArray &fresh(Figures &figures, Read read);

    const StatusSource &m_source;
    QHash<QString, Asset> m_assets; // read at start
    QTcpServer *m_server = nullptr;
    Figures m_status;
    Figures m_metrics;
};

} // namespace quellmark
