/*
 * Checks how DrumlakeSettings::read turns registry values into settings. It covers the defaults
 * from an empty store, each stored value, and two precedence rules. The ingest path comes from
 * Drumlake's own key, then the engine's, then a directory under the program directory. PacketHost
 * comes from Drumlake's own key over the shared switch. Every read uses "/opt/station" as the
 * program directory, so each default path is checked under that root.
 */
#include "common/RegistryStore.h"
#include "common/RegistryKeys.h"
#include "ingest/drumlake/DrumlakeSettings.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::drumlake;

class DrumlakeSettingsTest : public QObject
{
    Q_OBJECT

private:
    // Writes each (key, name, value) tuple into a new store in order, then reads the settings.
    // Each test creates its TestEnvironment before calling this.
    static DrumlakeSettings readWith(const QList<std::tuple<QString, QString, QString>> &values)
    {
        RegistryStore store;
        for (const auto &[key, name, value] : values)
            store.write(key, name, value);
        return DrumlakeSettings::read(store, QStringLiteral("/opt/station"));
    }

private slots:
    void emptyStore_givesTheDefaults()
    {
        TestEnvironment env;
        const DrumlakeSettings s = readWith({});
        // With no port entry stored, port 1 gives the device "/dev/ttyS0".
        QCOMPARE(s.ComPort, 1);
        QCOMPARE(s.comDevice, "/dev/ttyS0");
        QCOMPARE(s.Baud, 1200);
        QCOMPARE(s.PacketHost, false);
        QCOMPARE(s.UdpAddress, "127.255.255.255");
        QCOMPARE(s.UdpPort, quint16(9510));
        QCOMPARE(s.LogSize, 100000);
        QCOMPARE(s.LogDaily, false);
        // No StatusPort is stored, so the status page stays off.
        QVERIFY(!s.status.enabled());
        QCOMPARE(s.receive.ingestPath, "/opt/station/QmData/RxFiles");
        QCOMPARE(s.receive.spoolPath, "/opt/station/QmData/DlSpool");
        // 32 × 1024 × 1024 bytes.
        QCOMPARE(s.receive.assembly.maxProductSize, 33554432);
        QCOMPARE(s.receive.assembly.maxProducts, 100);
        // The default of 15 minutes, in milliseconds: 900000.
        QCOMPARE(s.receive.assembly.incompleteTimeoutMs, 15 * 60 * 1000);
        QCOMPARE(s.receive.assembly.fillNames, QStringList{"FILLFILE.TXT"});
        QCOMPARE(s.receive.duplicateWindowMs, 60 * 60 * 1000);
    }

    void storedValues_areRead()
    {
        TestEnvironment env;
        const QString &key = RegistryKeys::DrumlakeSettings;
        // ComPort 3 takes its device from the HalvanePorts "COM3" entry, and LogDaily comes from
        // the shared key rather than Drumlake's.
        const DrumlakeSettings s = readWith({{RegistryKeys::HalvanePorts, "COM3", "/dev/serial/by-id/receiver"},
                                             {key, "ComPort", "3"},
                                             {key, "Baud", "19200"},
                                             {key, "PacketHost", "True"},
                                             {key, "UdpAddress", "127.0.0.1"},
                                             {key, "UdpPort", "9600"},
                                             {key, "StatusPort", "8092"},
                                             {key, "MaxProductSize", "1048576"},
                                             {key, "MaxProducts", "20"},
                                             {key, "IncompleteMinutes", "5"},
                                             {key, "FillFiles", "fillfile.txt, NOTHING.TXT"},
                                             {key, "DuplicateMinutes", "10"},
                                             {RegistryKeys::HalvaneShared, "LogDaily", "1"}});
        QCOMPARE(s.ComPort, 3);
        QCOMPARE(s.comDevice, "/dev/serial/by-id/receiver");
        QCOMPARE(s.Baud, 19200);
        QCOMPARE(s.PacketHost, true);
        QCOMPARE(s.UdpAddress, "127.0.0.1");
        QCOMPARE(s.UdpPort, quint16(9600));
        QCOMPARE(s.status.port, quint16(8092));
        QCOMPARE(s.LogDaily, true);
        QCOMPARE(s.receive.assembly.maxProductSize, 1048576);
        QCOMPARE(s.receive.assembly.maxProducts, 20);
        // "5" minutes becomes 5 × 60 × 1000 = 300000 ms.
        QCOMPARE(s.receive.assembly.incompleteTimeoutMs, 5 * 60 * 1000);
        // "fillfile.txt, NOTHING.TXT" is split at the comma, trimmed and uppercased, giving the
        // two names shown.
        QCOMPARE(s.receive.assembly.fillNames, (QStringList{"FILLFILE.TXT", "NOTHING.TXT"}));
        QCOMPARE(s.receive.duplicateWindowMs, 10 * 60 * 1000);
    }

    void ingestPath_followsTheEngineUnlessSet_data()
    {
        QTest::addColumn<QString>("engineValue");
        QTest::addColumn<QString>("drumlakeValue");
        QTest::addColumn<QString>("expected");
        QTest::newRow("neither set: beside the program") << QString() << QString() << "/opt/station/QmData/RxFiles";
        QTest::newRow("the engine's") << "/srv/emwin/incoming" << QString() << "/srv/emwin/incoming";
        // A value of only spaces counts as unset, so the path falls back to the one under the
        // program directory.
        QTest::newRow("the engine's, blank") << "  " << QString() << "/opt/station/QmData/RxFiles";
        QTest::newRow("Drumlake's own first") << "/srv/emwin/incoming" << "/srv/drumlake/out" << "/srv/drumlake/out";
        QTest::newRow("Drumlake's own alone") << QString() << "/srv/drumlake/out" << "/srv/drumlake/out";
    }
    void ingestPath_followsTheEngineUnlessSet()
    {
        QFETCH(QString, engineValue);
        QFETCH(QString, drumlakeValue);
        QFETCH(QString, expected);
        TestEnvironment env;
        QList<std::tuple<QString, QString, QString>> values;
        // A null string in a row means "not stored"; this is tested with isNull rather than
        // isEmpty, so the blank "  " row is still written.
        if (!engineValue.isNull())
            values.append({RegistryKeys::KestrovaSettings, "IngestPath", engineValue});
        if (!drumlakeValue.isNull())
            values.append({RegistryKeys::DrumlakeSettings, "IngestPath", drumlakeValue});
        QCOMPARE(readWith(values).receive.ingestPath, expected);
    }

    void packetHost_takesTheSharedSwitchUnlessSet_data()
    {
        QTest::addColumn<QString>("shared");
        QTest::addColumn<QString>("own");
        QTest::addColumn<bool>("expected");
        QTest::newRow("neither") << QString() << QString() << false;
        QTest::newRow("shared on") << "True" << QString() << true;
        // Drumlake's own "False" wins over a shared "True"; the last row shows that "1" also
        // counts as on.
        QTest::newRow("own off over shared on") << "True" << "False" << false;
        QTest::newRow("own on") << QString() << "1" << true;
    }
    void packetHost_takesTheSharedSwitchUnlessSet()
    {
        QFETCH(QString, shared);
        QFETCH(QString, own);
        QFETCH(bool, expected);
        TestEnvironment env;
        QList<std::tuple<QString, QString, QString>> values;
        if (!shared.isNull())
            values.append({RegistryKeys::HalvaneShared, "PacketHost", shared});
        if (!own.isNull())
            values.append({RegistryKeys::DrumlakeSettings, "PacketHost", own});
        QCOMPARE(readWith(values).PacketHost, expected);
    }
};

QTEST_GUILESS_MAIN(DrumlakeSettingsTest)
#include "tst_drumlakesettings.moc"
