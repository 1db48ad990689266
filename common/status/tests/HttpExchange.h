#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QJsonObject>

namespace quellmark {

// One request to a listener on 127.0.0.1 and its reply, with the event loop running while
// it waits so that a listener in the same thread can answer.
struct HttpReply
{
    int status = 0; // 0 when no complete reply came (the connection was refused or dropped)
    QByteArray head;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
    QJsonObject json() const;
};

// True once received holds a whole reply (its head and the body its Content-Length
// announces), which reply then holds.
bool parseReply(const QByteArray &received, HttpReply &reply);

HttpReply httpExchange(quint16 port, const QByteArray &request);
HttpReply httpGet(quint16 port, const QByteArray &path);

// The expected lines that a text such as a metrics page lacks.
QByteArrayList linesMissing(const QByteArray &text, const QByteArrayList &expected);

class StatusSource;

// The status page of source, served on a free loopback port, as headless Chromium leaves it
// once its scripts have run for a few seconds, with a screenshot saved as screenshotName in
// the build directory's screenshots/. Empty when no Chromium is installed or the page could
// not be served; the event loop runs meanwhile.
QByteArray renderedPage(const StatusSource &source, const QString &screenshotName);
bool browserInstalled();

} // namespace quellmark
