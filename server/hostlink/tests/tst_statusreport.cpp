/*
 * Tests StatusReport::text on its own, without a server. typicalReport sets every field, and each
 * data row overwrites one field and checks the fragment it produces. The line runs hh:mm, then A
 * with address and port, N connections, M maximum users, S public or private, D source, V version,
 * and finally LC- with the location.
 */
#include "common/ProgramVersion.h"
#include "server/hostlink/StatusReport.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::pellador;

namespace {

StatusReport typicalReport()
{
    StatusReport report;
    // The report gives 07:05: the seconds are dropped, not rounded up.
    report.time = QTime(7, 5, 59);
    report.serverAddress = "203.0.113.5";
    report.tcpPort = 1000;
    // More connections than slots; the text reports both as given.
    report.connections = 12;
    report.maxUsers = 10;
    report.isPublic = true;
    report.packetSource = "S";
    report.ingestBaud = "1200";
    report.location = "Station 9 - Springfield, Illinois";
    return report;
}

QByteArray version()
{
    // The version text is Major.Minor.Revision.
    return QByteArray::number(ProgramVersion::Major) + '.' + QByteArray::number(ProgramVersion::Minor) + '.'
        + QByteArray::number(ProgramVersion::Revision);
}

} // namespace

class StatusReportTest : public QObject
{
    Q_OBJECT

private slots:
    void text_isEightFieldsInOrder()
    {
        QCOMPARE(typicalReport().text(),
                 "07:05|A203.0.113.5:1000|N12|M10|SPU|DE1200|V" + version() + "|LC-Station 9 - Springfield, Illinois");
    }

    void text_eachField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("afternoon hour") << "time" << "23:59" << QByteArray("23:59|A");
        // Blanks around the address are trimmed before the port is added.
        QTest::newRow("blanks around the address") << "serverAddress" << "  Checking " << QByteArray("|AChecking:1000|");
        QTest::newRow("other port") << "tcpPort" << "2211" << QByteArray("|A203.0.113.5:2211|");
        // An IPv6 address is bracketed so its colons stay apart from the port's; the leading blank
        // is trimmed as well.
        QTest::newRow("IPv6 address") << "serverAddress" << " 2001:db8::5" << QByteArray("|A[2001:db8::5]:1000|");
        QTest::newRow("host name") << "serverAddress" << "bb.example.org" << QByteArray("|Abb.example.org:1000|");
        QTest::newRow("no connections") << "connections" << "0" << QByteArray("|N0|");
        QTest::newRow("500 slots") << "maxUsers" << "500" << QByteArray("|M500|");
        QTest::newRow("private") << "isPublic" << "false" << QByteArray("|SPR|");
        QTest::newRow("serial ingest at 2400") << "ingestBaud" << "2400" << QByteArray("|DE2400|");
        // 4800 is reported as 9600.
        QTest::newRow("serial ingest at 4800") << "ingestBaud" << "4800" << QByteArray("|DE9600|");
        QTest::newRow("serial ingest at 9600") << "ingestBaud" << "9600" << QByteArray("|DE9600|");
        QTest::newRow("the engine") << "packetSource" << "R" << QByteArray("|DW|");
        // Any source but S gives DW, not only R.
        QTest::newRow("another program") << "packetSource" << "W" << QByteArray("|DW|");
        // An empty location still leaves the trailing "|LC-".
        QTest::newRow("empty location") << "location" << "" << QByteArray("|LC-");
    }
    void text_eachField()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QByteArray, expected);
        StatusReport report = typicalReport();
        // The row's field name chooses which member the value overwrites; the rest keep their
        // typical values.
        if (field == "time")
            report.time = QTime::fromString(value, "hh:mm");
        else if (field == "serverAddress")
            report.serverAddress = value;
        else if (field == "tcpPort")
            report.tcpPort = value.toInt();
        else if (field == "connections")
            report.connections = value.toInt();
        else if (field == "maxUsers")
            report.maxUsers = value.toInt();
        else if (field == "isPublic")
            report.isPublic = value == "true";
        else if (field == "ingestBaud")
            report.ingestBaud = value;
        else if (field == "packetSource")
            report.packetSource = value;
        else if (field == "location")
            report.location = value;
        const QByteArray text = report.text();
        QVERIFY2(text.contains(expected), text.constData());
        // The location must also come last in the line.
        if (field == "location")
            QVERIFY(text.endsWith(expected));
    }
};

QTEST_GUILESS_MAIN(StatusReportTest)
#include "tst_statusreport.moc"
