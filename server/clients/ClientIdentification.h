#pragma once

#include <QByteArray>
#include <QString>

namespace quellmark::pellador {

// What a client's decoded logon says: "ByteBlast Client" anywhere makes it valid; from
// its 21st character on it carries the identity up to the next "|", and a detail that
// starts two characters after that "|".
struct ClientIdentification
{
    static constexpr int MinimumLength = 21;
    // Longest identity or detail kept: a logon may carry up to 2 kB of anything.
    static constexpr int ShownLength = 80;

    explicit ClientIdentification(const QByteArray &decoded);
    // True once a decoded logon holds the mark and both fields: the identity with its "|"
    // and at least the two characters that lead to the detail.
    static bool isComplete(const QByteArray &decoded);

    bool valid = false;
    QString identity;
    QString detail;

    // The lstClients line: the id as three digits, " - ", address, identity and detail.
    QString listLine(int connectionId, const QString &remoteAddress) const;
};

} // namespace quellmark::pellador
