/*
 * Fills a settings store under the ZintarSettings key, reads it back through ZintarSettings::read
 * with /opt/relay as the program directory, and checks the defaults, the parsed values and which
 * required value is reported missing. Each test builds a TestEnvironment before touching any
 * store.
 */
#include "common/RegistryStore.h"
#include "common/RegistryKeys.h"
#include "ingest/zintar/ZintarSettings.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::zintar;

class ZintarSettingsTest : public QObject
{
    Q_OBJECT

private:
    // Writes each name and value pair, then reads; the receive paths are built under the given
    // program directory, as /opt/relay/QmData/RxFiles shows.
    static ZintarSettings readWith(const QList<std::pair<QString, QString>> &values)
    {
        RegistryStore store;
        for (const auto &[name, value] : values)
            store.write(RegistryKeys::ZintarSettings, name, value);
        return ZintarSettings::read(store, QStringLiteral("/opt/relay"));
    }

private slots:
    void emptyStore_givesTheDefaults_andMissesTheServers()
    {
        TestEnvironment env;
        const ZintarSettings s = readWith({});
        QCOMPARE(s.Servers, QString());
        QCOMPARE(s.Email, QString());
        // With both required values empty, only Servers is named.
        QCOMPARE(s.missingValue(), "Servers");
        QCOMPARE(s.SilenceSeconds, 30);
        QCOMPARE(s.PacketHost, false);
        QCOMPARE(s.UdpAddress, "127.255.255.255");
        QCOMPARE(s.UdpPort, quint16(9510));
        // No StatusPort is stored, so the status service stays disabled.
        QVERIFY(!s.status.enabled());
        QCOMPARE(s.receive.ingestPath, "/opt/relay/QmData/RxFiles");
        QCOMPARE(s.receive.spoolPath, "/opt/relay/QmData/ZtSpool");
        QCOMPARE(s.receive.assembly.fillNames, QStringList{"FILLFILE.TXT"});
        QCOMPARE(s.learntServers, QString());
    }

    void storedValues_areRead_andTheEnginesIngestDirectoryIsTheDefault()
    {
        TestEnvironment env;
        // An IngestPath stored for the engine replaces the default ingest directory built from the
        // program directory.
        RegistryStore().write(RegistryKeys::KestrovaSettings, "IngestPath", "/srv/engine/RxFiles");
        // The spaces around Servers are expected to be trimmed, with the list itself kept as
        // written.
        const ZintarSettings s = readWith({{"Servers", " emwin.example.org:1000|[2001:db8::5]:2211 "},
                                           {"Email", "ops@relay.example"},
                                           {"SilenceSeconds", "45"},
                                           {"PacketHost", "True"},
                                           {"UdpPort", "9600"},
                                           {"StatusPort", "8093"},
                                           {"MaxProducts", "20"},
                                           {ZintarSettings::learntValue(), "[::1]:1000|other.example:1000"}});
        QCOMPARE(s.Servers, "emwin.example.org:1000|[2001:db8::5]:2211");
        QCOMPARE(s.Email, "ops@relay.example");
        QCOMPARE(s.missingValue(), QString());
        QCOMPARE(s.SilenceSeconds, 45);
        QCOMPARE(s.PacketHost, true);
        QCOMPARE(s.UdpPort, quint16(9600));
        QCOMPARE(s.status.port, quint16(8093));
        QCOMPARE(s.receive.assembly.maxProducts, 20);
        QCOMPARE(s.receive.ingestPath, "/srv/engine/RxFiles");
        QCOMPARE(s.learntServers, "[::1]:1000|other.example:1000");
    }

    void missingIdentity_isNamed()
    {
        TestEnvironment env;
        QCOMPARE(readWith({{"Servers", "emwin.example.org:1000"}}).missingValue(), "Email");
        // An Email of spaces only counts as missing, just as an absent one does.
        QCOMPARE(readWith({{"Servers", "emwin.example.org:1000"}, {"Email", "  "}}).missingValue(), "Email");
    }
};

QTEST_GUILESS_MAIN(ZintarSettingsTest)
#include "tst_zintarsettings.moc"
