/*
 * Serves the status page over HTTP on a BoundedTcpServer. start binds the server and reads the
 * page files into m_assets, and handleRequest picks each reply by path and then by method. The
 * JSON and metrics bodies are kept in Figures and read from the StatusSource again only once they
 * are older than FiguresMaxAgeMs. stop deletes the server, after which start may bind again.
 */
#include "common/status/StatusListener.h"

#include "common/ActivityLog.h"
#include "common/status/BoundedTcpServer.h"
#include "common/status/StatusSource.h"
#include "common/AddressWithPort.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>

namespace quellmark {

namespace {

const QString LogSource = QStringLiteral("StatusPage");

QByteArray resource(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty body, so its path still answers 200 with no
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

StatusListener::StatusListener(const StatusSource &source, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_source(source)
{
}

StatusListener::~StatusListener() = default;

QHash<QString, StatusListener::Asset> StatusListener::pageAssets(const StatusSource &source)
{
    return {
        {QStringLiteral("/"), {"text/html; charset=utf-8", resource(source.pageResource())}},
        {QStringLiteral("/status.css"), {"text/css; charset=utf-8", resource(QStringLiteral(":/status/status.css"))}},
        {QStringLiteral("/status.js"),
         {"text/javascript; charset=utf-8", resource(QStringLiteral(":/status/status.js"))}},
    };
}

bool StatusListener::start(const StatusSettings &settings)
{
    // A second start while listening returns false and leaves the running server as it is.
    if (!settings.enabled() || m_server)
        return false;
    auto *server = new BoundedTcpServer(this);
    if (!server->listen(settings.address, settings.port)) {
        WriteLog(LogSource, QStringLiteral("Cannot listen on %1: %2")
                                .arg(addressWithPort(settings.address.toString(), settings.port),
                                     server->errorString()));
        // The failed server is deleted and m_server stays null, so port reports 0 and a later
        // start may try again.
        delete server;
        return false;
    }
    m_server = server;
    // Read only after a successful listen, so a disabled or unbindable page never reads the page
    // files.
    m_assets = pageAssets(m_source);
    bind(m_server);
    WriteLog(LogSource, QStringLiteral("Listening on ") + addressWithPort(settings.address.toString(), port()));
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

template<typename Read>
const QByteArray &StatusListener::fresh(Figures &figures, Read read)
{
    // An invalid timer means never read, so the first request always reads; after that, requests
    // within a second share one text.
    if (!figures.readAt.isValid() || figures.readAt.hasExpired(FiguresMaxAgeMs)) {
        figures.text = read();
        figures.readAt.start();
    }
    return figures.text;
}

bool StatusListener::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QString path = request.url().path();
    const auto asset = m_assets.constFind(path);
    const bool figures = path == QStringLiteral("/status") || path == QStringLiteral("/metrics");
    QHttpServerResponder responder = makeResponder(request, socket);
    // Path is tested before method, so POST /x gets 404 while POST /status gets 405; only the URL
    // path is compared, so a query string is ignored.
    if (!figures && asset == m_assets.cend()) {
        responder.write(QHttpServerResponder::StatusCode::NotFound);
    } else if (request.method() != QHttpServerRequest::Method::Get) {
        responder.write({{"Allow", "GET"}}, QHttpServerResponder::StatusCode::MethodNotAllowed);
    } else if (path == QStringLiteral("/status")) {
        responder.write(fresh(m_status, [this] { return QJsonDocument(m_source.status()).toJson(QJsonDocument::Compact); }),
                        "application/json");
    } else if (path == QStringLiteral("/metrics")) {
        responder.write(fresh(m_metrics, [this] { return m_source.metrics(); }),
                        "text/plain; version=0.0.4; charset=utf-8");
    } else {
        responder.write(asset->content, asset->contentType);
    }
    return true;
}

void StatusListener::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

} // namespace quellmark
