/*
 * Parses the FeedSenders setting into address and subnet ranges, and keeps the entries it cannot
 * read so that the caller can name them. A sender is allowed when it falls inside any of the
 * ranges.
 */
#include "server/core/FeedSenderList.h"

#include "server/clients/PeerAddress.h"

namespace quellmark::pellador {

FeedSenderList::FeedSenderList(const QString &text)
    : m_text(text)
{
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        if (entry.isEmpty())
            continue;
        // A failed parse gives a negative prefix length.
        const QPair<QHostAddress, int> subnet = QHostAddress::parseSubnet(entry);
        if (subnet.second < 0)
            m_unreadable.append(entry);
        else
            m_subnets.append(subnet);
    }
}

bool FeedSenderList::allows(const QHostAddress &sender) const
{
    // An empty list allows no sender.
    const QHostAddress address = unmappedAddress(sender);
    for (const auto &subnet : m_subnets) {
        if (address.isInSubnet(subnet))
            return true;
    }
    return false;
}

} // namespace quellmark::pellador
