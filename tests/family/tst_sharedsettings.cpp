/*
 * Writes chosen values into a fresh store, reads them back through each program's own settings
 * reader and compares what the readers make of them. No program is started, so only the readers'
 * defaults, fallbacks and the order in which they choose between keys are exercised.
 */
#include "common/RegistryKeys.h"
#include "common/RegistryStore.h"
#include "engine/config/EngineConfig.h"
#include "ingest/drumlake/DrumlakeSettings.h"
#include "ingest/zintar/ZintarSettings.h"
#include "server/core/ServerSettings.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

using namespace quellmark;

namespace {


// Each entry is split on '|' into key, value name and value, e.g. DrumlakeSettings + "|Baud|2400"
// writes Baud = 2400 under Drumlake's key.
void store(const QStringList &values)
{
    RegistryStore registry;
    for (const QString &value : values) {
        const QStringList parts = value.split(u'|');
        registry.write(parts.at(0), parts.at(1), parts.at(2));
    }
}

} // namespace

// What one program reads of another's values must be what that program reads itself: the
// server reports Drumlake's rate to the host master and decides from each program's
// PacketHost whether the ingest programs feed it.
class SharedSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // With nothing stored, Drumlake reads 1200, and the server must report the same 1200.
    void drumlakesRate_isTheRateTheServerReports_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("baud");
        QTest::newRow("nothing stored") << QStringList() << 1200;
        QTest::newRow("2400") << QStringList{RegistryKeys::DrumlakeSettings + "|Baud|2400"} << 2400;
        QTest::newRow("9600") << QStringList{RegistryKeys::DrumlakeSettings + "|Baud|9600"} << 9600;
    }
    void drumlakesRate_isTheRateTheServerReports()
    {
        QFETCH(QStringList, values);
        QFETCH(int, baud);
        TestEnvironment env;
        store(values);
        RegistryStore registry;
        const drumlake::DrumlakeSettings drumlake = drumlake::DrumlakeSettings::read(registry, env.programDir());
        pellador::ServerSettings server;
        server.read(registry);
        QCOMPARE(drumlake.Baud, baud);
        // The server keeps the rate as text, so the expected number is formatted before the
        // comparison.
        QCOMPARE(server.IngestBaud, QString::number(baud));
    }

    // Rows show the order of choice. A program's own PacketHost wins over the shared one, and a
    // program with none of its own falls back to the shared value. "True"/"1" and "False"/"0" are
    // read alike.
    void ingestPacketHost_isWhatTheServerSeesOfItsFeeders_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("drumlakeFeeds");
        QTest::addColumn<bool>("zintarFeeds");
        const QString shared = RegistryKeys::HalvaneShared + "|PacketHost|";
        const QString drumlake = RegistryKeys::DrumlakeSettings + "|PacketHost|";
        const QString zintar = RegistryKeys::ZintarSettings + "|PacketHost|";
        QTest::newRow("nothing stored") << QStringList() << false << false;
        QTest::newRow("shared on") << QStringList{shared + "True"} << true << true;
        QTest::newRow("Zintar's own, as a mirror sets it") << QStringList{zintar + "True"} << false << true;
        // Shared "1" with Drumlake's own "0": Drumlake reads false, and Zintar, having no value of
        // its own, takes the shared true.
        QTest::newRow("Drumlake's own off over a shared on") << QStringList{shared + "1", drumlake + "0"} << false << true;
        QTest::newRow("both own off over a shared on") << QStringList{shared + "1", drumlake + "0", zintar + "False"}
                                                        << false << false;
    }
    void ingestPacketHost_isWhatTheServerSeesOfItsFeeders()
    {
        QFETCH(QStringList, values);
        QFETCH(bool, drumlakeFeeds);
        QFETCH(bool, zintarFeeds);
        TestEnvironment env;
        store(values);
        RegistryStore registry;
        QCOMPARE(drumlake::DrumlakeSettings::read(registry, env.programDir()).PacketHost, drumlakeFeeds);
        QCOMPARE(zintar::ZintarSettings::read(registry, env.programDir()).PacketHost, zintarFeeds);
        pellador::ServerSettings server;
        // The server counts itself fed when either ingest program feeds it, the OR of the two
        // flags.
        QCOMPARE(server.read(registry).ingest, drumlakeFeeds || zintarFeeds);
    }

    // The ingest programs fill the engine's stored ingest directory unless told otherwise, and
    // take the same product size limit and feed address by default.
    void ingestPathAndLimits_followTheEngine()
    {
        TestEnvironment env;
        // Only the engine's IngestPath is stored; every other compared value is the engine's
        // default, so the checks below also show the defaults are shared.
        store({RegistryKeys::KestrovaSettings + "|IngestPath|" + env.path("incoming")});
        RegistryStore registry;
        kestrova::EngineConfig engine(env.programDir());
        engine.readStartupValues(registry);
        // Drumlake reads with a program directory other than the engine's, so the equal ingest
        // path cannot come from a shared directory.
        const drumlake::DrumlakeSettings drumlake = drumlake::DrumlakeSettings::read(registry, env.path("drumlake"));
        QCOMPARE(drumlake.receive.ingestPath, engine.IngestPath);
        QCOMPARE(drumlake.receive.assembly.maxProductSize, engine.MaxProductSize);
        QCOMPARE(drumlake.UdpPort, engine.UdpPort);
        QCOMPARE(drumlake.UdpAddress, engine.UdpAddress);
    }
};

// No GUI application object is needed: only settings are read.
QTEST_GUILESS_MAIN(SharedSettingsTest)
#include "tst_sharedsettings.moc"
