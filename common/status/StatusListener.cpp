#include "StatusListener.h"

#include "ActivityLog.h"
#include "BoundedTcpServer.h"
#include "StatusSource.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>

namespace {

const QString LogSource = QStringLiteral("StatusPage");

} // namespace

StatusListener::StatusListener(const StatusSource &source, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_source(source)
{
}

StatusListener::~StatusListener() = default;

bool StatusListener::start(const StatusSettings &settings)
{
    if (!settings.enabled() || m_server)
        return false;
    auto *server = new BoundedTcpServer(this);
    if (!server->listen(settings.address, settings.port)) {
        WriteLog(LogSource, QStringLiteral("Cannot listen on %1:%2: %3")
                                .arg(settings.address.toString())
                                .arg(settings.port)
                                .arg(server->errorString()));
        delete server;
        return false;
    }
    m_server = server;
    bind(m_server);
    WriteLog(LogSource, QStringLiteral("Listening on %1:%2").arg(settings.address.toString()).arg(port()));
    return true;
}

void StatusListener::stop()
{
    delete m_server;
    m_server = nullptr;
}

quint16 StatusListener::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

bool StatusListener::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QString path = request.url().path();
    const bool known = path == QStringLiteral("/") || path == QStringLiteral("/status")
                       || path == QStringLiteral("/metrics");
    QHttpServerResponder responder = makeResponder(request, socket);
    if (!known) {
        responder.write(QHttpServerResponder::StatusCode::NotFound);
    } else if (request.method() != QHttpServerRequest::Method::Get) {
        responder.write({{"Allow", "GET"}}, QHttpServerResponder::StatusCode::MethodNotAllowed);
    } else if (path == QStringLiteral("/status")) {
        responder.write(QJsonDocument(m_source.status()).toJson(QJsonDocument::Compact), "application/json");
    } else if (path == QStringLiteral("/metrics")) {
        responder.write(m_source.metrics(), "text/plain; version=0.0.4; charset=utf-8");
    } else {
        responder.write(page(), "text/html; charset=utf-8");
    }
    return true;
}

void StatusListener::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

QByteArray StatusListener::page() const
{
    QFile file(m_source.pageResource());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
