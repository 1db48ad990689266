/*
 * Builds the one-line status report for the host master from the StatusReport fields. Each field
 * carries a letter tag and is set off by '|', and the line is encoded as Latin-1.
 */
#include "server/hostlink/StatusReport.h"

#include "common/ProgramVersion.h"
#include "common/AddressWithPort.h"

namespace quellmark::pellador {

namespace {

QString withoutBlanksAround(const QString &text)
{
    // Trims only spaces, not tabs, from both ends; a text of spaces alone gives empty.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}

// The serial ingest program reports its line rate; any other feeding program is "W".
QString dataSourceField(const QString &packetSource, const QString &ingestBaud)
{
    // Any source other than exactly "S" reports W.
    if (packetSource != u'S')
        return QStringLiteral("|DW");
    // Only 1200 and 2400 pass through; any other rate, empty included, reports 9600.
    if (ingestBaud == u"1200" || ingestBaud == u"2400")
        return QStringLiteral("|DE") + ingestBaud;
    return QStringLiteral("|DE9600");
}

} // namespace

QByteArray StatusReport::text() const
{
    const QString version = QStringLiteral("%1.%2.%3")
                                .arg(ProgramVersion::Major)
                                .arg(ProgramVersion::Minor)
                                .arg(ProgramVersion::Revision);
    // For example, 14:05 with 3 connections, a maximum of 50, public, source S at 2400 and
    // location Home gives "14:05|A…|N3|M50|SPU|DE2400|V…|LC-Home". The A field is in
    // addressWithPort's form.
    const QString line = time.toString(QStringLiteral("hh:mm")) + QStringLiteral("|A")
        + addressWithPort(withoutBlanksAround(serverAddress), tcpPort) + QStringLiteral("|N")
        + QString::number(connections) + QStringLiteral("|M") + QString::number(maxUsers)
        + (isPublic ? QStringLiteral("|SPU") : QStringLiteral("|SPR")) + dataSourceField(packetSource, ingestBaud)
        + QStringLiteral("|V") + version + QStringLiteral("|LC-") + location;
    // Characters outside Latin-1 do not survive this conversion.
    return line.toLatin1();
}

} // namespace quellmark::pellador
