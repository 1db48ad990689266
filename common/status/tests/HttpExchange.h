#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QJsonObject>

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

// The page at path on 127.0.0.1:port as headless Chromium leaves it once its scripts have
// run for a few seconds, with a screenshot saved as screenshotPath. Empty when no Chromium
// is installed; the event loop runs meanwhile, so a listener in this thread answers.
QByteArray renderedPage(quint16 port, const QByteArray &path, const QString &screenshotPath);
bool browserInstalled();
