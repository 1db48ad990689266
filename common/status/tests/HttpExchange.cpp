/*
 * Test helpers that speak HTTP to a listener in the same thread. httpExchange sends a raw request
 * and polls with short waits that keep the event loop running, and parseReply decides when the
 * bytes form a whole reply. renderedPage starts a StatusListener and runs headless Chromium
 * against it twice, once for a screenshot and once to dump the DOM.
 */
#include "common/status/tests/HttpExchange.h"

#include "tests/support/FreePorts.h"
#include "common/status/StatusListener.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTest>

namespace quellmark {

namespace {

constexpr int ReplyTimeoutMs = 5000;
constexpr int BrowserTimeoutMs = 60000;

QString browserPath()
{
    // Chromium is looked up on PATH by name; an empty result means it is not installed.
    return QStandardPaths::findExecutable(QStringLiteral("chromium"));
}

// One headless Chromium run on the page; its standard output.
QByteArray runBrowser(const QStringList &mode, const QString &url)
{
    QProcess browser;
    browser.start(browserPath(), QStringList{QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                                             QStringLiteral("--disable-gpu"), QStringLiteral("--hide-scrollbars"),
                                             QStringLiteral("--window-size=1100,1100"),
                                             QStringLiteral("--virtual-time-budget=4000")}
                                     + mode + QStringList{url});
    // A browser still running after a minute is killed and reaped, and whatever it had written is
    // returned.
    if (!QTest::qWaitFor([&browser] { return browser.state() == QProcess::NotRunning; }, BrowserTimeoutMs)) {
        browser.kill();
        browser.waitForFinished();
    }
    return browser.readAllStandardOutput();
}

} // namespace

bool parseReply(const QByteArray &received, HttpReply &reply)
{
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    reply.head = received.left(headEnd);
    const QByteArray length = reply.header("Content-Length");
    // Without Content-Length the body is taken as empty, so the head alone completes the reply.
    const qsizetype bodyLength = length.isEmpty() ? 0 : length.toLongLong();
    // Fewer bytes than the head, the separator and the body means the reply is still arriving, and
    // the caller keeps reading.
    if (received.size() < headEnd + 4 + bodyLength)
        return false;
    reply.body = received.mid(headEnd + 4, bodyLength);
    // The status code is the second word of the status line: "HTTP/1.1 404 Not Found" gives 404,
    // and a head with no second word gives 0.
    reply.status = reply.head.split(' ').value(1).toInt();
    return true;
}

QByteArray HttpReply::header(const QByteArray &name) const
{
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // Trimming the value removes the \r that ends each line; names compare without regard to
        // case.
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

QJsonObject HttpReply::json() const
{
    return QJsonDocument::fromJson(body).object();
}

HttpReply httpExchange(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    QByteArray received;
    HttpReply reply;
    bool sent = false;
    const QDeadlineTimer deadline(ReplyTimeoutMs);
    while (!deadline.hasExpired()) {
        // The request is written once, and only after the socket reports connected.
        if (!sent && socket.state() == QAbstractSocket::ConnectedState) {
            socket.write(request);
            sent = true;
        }
        received += socket.readAll();
        // Refused, or closed by the listener, even before this loop saw it connected.
        if (parseReply(received, reply) || socket.error() != QAbstractSocket::UnknownSocketError)
            break;
        QTest::qWait(5);
    }
    // On timeout the reply keeps status 0, which the tests read as refused or dropped.
    return reply;
}

HttpReply httpGet(quint16 port, const QByteArray &path)
{
    return httpExchange(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

QByteArrayList linesMissing(const QByteArray &text, const QByteArrayList &expected)
{
    const QByteArrayList lines = text.split('\n');
    QByteArrayList missing;
    for (const QByteArray &line : expected) {
        // Lines must match whole, so a sample carrying a different value counts as missing.
        if (!lines.contains(line))
            missing.append(line);
    }
    return missing;
}

bool browserInstalled()
{
    return !browserPath().isEmpty();
}

QByteArray renderedPage(const StatusSource &source, const QString &screenshotName)
{
    StatusListener listener(source);
    StatusSettings settings;
    settings.port = freeTcpPort();
    // With no Chromium no server is started, and the empty result tells the caller to skip.
    if (!browserInstalled() || !listener.start(settings))
        return {};
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(listener.port());
    const QString screenshots = QStringLiteral(STATUS_SCREENSHOTS);
    QDir().mkpath(screenshots);
    runBrowser({QStringLiteral("--screenshot=") + screenshots + QLatin1Char('/') + screenshotName}, url);
    return runBrowser({QStringLiteral("--dump-dom")}, url);
}

} // namespace quellmark
