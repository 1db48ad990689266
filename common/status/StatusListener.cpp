#include "StatusListener.h"

#include "ActivityLog.h"
#include "BoundedTcpServer.h"
#include "StatusSource.h"

#include <QFile>
#include <QHash>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>

namespace {

const QString LogSource = QStringLiteral("StatusPage");

// The code and style the pages share, by path and content type.
const QHash<QString, QString> Assets = {
    {QStringLiteral("/status.css"), QStringLiteral("text/css; charset=utf-8")},
    {QStringLiteral("/status.js"), QStringLiteral("text/javascript; charset=utf-8")},
};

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
    const QString asset = Assets.value(path);
    const bool known = path == QStringLiteral("/") || path == QStringLiteral("/status")
                       || path == QStringLiteral("/metrics") || !asset.isEmpty();
    QHttpServerResponder responder = makeResponder(request, socket);
    if (!known) {
        responder.write(QHttpServerResponder::StatusCode::NotFound);
    } else if (request.method() != QHttpServerRequest::Method::Get) {
        responder.write({{"Allow", "GET"}}, QHttpServerResponder::StatusCode::MethodNotAllowed);
    } else if (path == QStringLiteral("/status")) {
        responder.write(QJsonDocument(m_source.status()).toJson(QJsonDocument::Compact), "application/json");
    } else if (path == QStringLiteral("/metrics")) {
        responder.write(m_source.metrics(), "text/plain; version=0.0.4; charset=utf-8");
    } else if (!asset.isEmpty()) {
        responder.write(resource(QStringLiteral(":/status") + path), asset.toLatin1());
    } else {
        responder.write(resource(m_source.pageResource()), "text/html; charset=utf-8");
    }
    return true;
}

void StatusListener::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

QByteArray StatusListener::resource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
