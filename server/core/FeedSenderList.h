#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace quellmark::pellador {

// The machines whose feed datagrams the server takes: addresses and subnets separated by
// commas, as "127.0.0.1/8, 192.168.1.20". Anyone else on the network could otherwise put
// data on every client.
class FeedSenderList
{
public:
    explicit FeedSenderList(const QString &text = {});

    QString text() const { return m_text; }
    bool allows(const QHostAddress &sender) const;
    // Entries that are neither an address nor a subnet, and so allow nothing.
    QStringList unreadable() const { return m_unreadable; }

private:
    QString m_text;
    QList<QPair<QHostAddress, int>> m_subnets;
    QStringList m_unreadable;
};

} // namespace quellmark::pellador
