/*
 * Checks how ServerSettings loads its values from a RegistryStore, what it falls back to when
 * nothing is stored, and what it writes back. Each read test builds a TestEnvironment and a fresh
 * RegistryStore, writes raw text under a key and name if the row needs it, calls read, and
 * compares the result as text through the local field helper, so ints, bools and strings are
 * checked the same way. read also returns FeedingPrograms flags that say whether an ingest program
 * or the engine feeds the server. A callback overload of read shows the order in which values are
 * looked up. readHelpAddresses fills the two help fields on its own, and writeAtShutdown stores
 * the values the tests below name.
 */
#include "common/ProgramVersion.h"
#include "common/RegistryStore.h"
#include "server/ServerDeployment.h"
#include "server/core/ServerSettingNames.h"
#include "server/core/ServerSettings.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::pellador;

namespace {

// Looks up a settings member by the name a data row gives, so one test body can check any field; a
// name missing from the table yields a default-constructed QVariant rather than an error.
QVariant field(const ServerSettings &s, const QString &name)
{
    // Built anew on each call from the members' current values, so it reflects the settings at the
    // moment of the call, not at construction.
    const QHash<QString, QVariant> fields = {
        {"IngestBaud", s.IngestBaud},   {"Public", s.Public},
        {"TCPPort", s.TCPPort},         {"MaxUsers", s.MaxUsers},
        {"FixedURL", s.FixedURL},       {"UseFixedURL", s.UseFixedURL},
        {"Location", s.Location},       {"LogActivity", s.LogActivity},
        {"ShowErrors", s.ShowErrors},   {"LogSize", s.LogSize},
        {"LogDaily", s.LogDaily},       {"RequireHostMaster", s.RequireHostMaster},
        {"UdpPort", s.UdpPort},         {"HostMasterAddress", s.HostMasterAddress},
        {"HostMasterPort", s.HostMasterPort}, {"CommandPort", s.CommandPort},
        {"FeedSenders", s.FeedSenders}, {"MaxUsersPerAddress", s.MaxUsersPerAddress},
    };
    return fields.value(name);
}

} // namespace

class ServerSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // One row per setting with its expected default; HostMasterAddress is taken from
    // ServerDeployment instead of a literal, so the test follows that constant.
    void read_freshStore_givesDefaults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("IngestBaud") << "IngestBaud" << QVariant("1200");
        QTest::newRow("Public") << "Public" << QVariant(true);
        QTest::newRow("TCPPort") << "TCPPort" << QVariant(1000);
        QTest::newRow("MaxUsers") << "MaxUsers" << QVariant(10);
        QTest::newRow("FixedURL") << "FixedURL" << QVariant("");
        QTest::newRow("UseFixedURL") << "UseFixedURL" << QVariant(false);
        QTest::newRow("Location") << "Location" << QVariant("");
        QTest::newRow("LogActivity") << "LogActivity" << QVariant(false);
        QTest::newRow("ShowErrors") << "ShowErrors" << QVariant(false);
        QTest::newRow("LogSize") << "LogSize" << QVariant(100000);
        QTest::newRow("LogDaily") << "LogDaily" << QVariant(false);
        QTest::newRow("RequireHostMaster") << "RequireHostMaster" << QVariant(true);
        QTest::newRow("UdpPort") << "UdpPort" << QVariant(9510);
        QTest::newRow("HostMasterAddress") << "HostMasterAddress" << QVariant(ServerDeployment::HostMasterAddress);
        QTest::newRow("HostMasterPort") << "HostMasterPort" << QVariant(1001);
        QTest::newRow("CommandPort") << "CommandPort" << QVariant(999);
        QTest::newRow("FeedSenders") << "FeedSenders" << QVariant("127.0.0.1/8");
        QTest::newRow("MaxUsersPerAddress") << "MaxUsersPerAddress" << QVariant(20);
    }
    // Reading an empty store must give the same values as defaults(), so the two sources of
    // defaults cannot drift apart.
    void read_freshStore_givesDefaults()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        TestEnvironment env;
        RegistryStore store;
        ServerSettings settings;
        const FeedingPrograms feeding = settings.read(store);
        // Compared as text: IngestBaud's default is the string "1200", not a number, and toString
        // makes an int row and a text row compare alike.
        QCOMPARE(field(settings, name).toString(), expected.toString());
        // With no PacketHost stored anywhere, neither the ingest programs nor the engine counts as
        // feeding the server.
        QVERIFY(!feeding.ingest && !feeding.engine);
        QCOMPARE(field(ServerSettings::defaults(), name).toString(), expected.toString());
    }

    // Each row stores raw text the way another program could leave it and names the converted
    // value read must produce.
    void read_storedText_isConverted_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariant>("expected");
        // Baud keeps only its first four characters: "19200" reads as "1920".
        QTest::newRow("baud keeps four characters") << ServerKeys::IngestSettings << "Baud" << "19200" << QVariant("1920");
        // "-1" counts as true, so both the numeric and the word forms of a boolean are accepted.
        QTest::newRow("public -1") << ServerKeys::Settings << "Public" << "-1" << QVariant(true);
        QTest::newRow("public False") << ServerKeys::Settings << "Public" << "False" << QVariant(false);
        // Fractions round half to even: 1000.5 goes down to 1000, while 1001.5 goes up to 1002 in
        // the next row.
        QTest::newRow("port rounds half to even") << ServerKeys::Settings << "TCPPort" << "1000.5" << QVariant(1000);
        QTest::newRow("port rounds") << ServerKeys::Settings << "TCPPort" << "1001.5" << QVariant(1002);
        // A leading number is taken and the rest ignored ("25 users" gives 25), and text with no
        // leading number gives 0.
        QTest::newRow("users leading number") << ServerKeys::Settings << "MaxUsers" << "25 users" << QVariant(25);
        QTest::newRow("users not a number") << ServerKeys::Settings << "MaxUsers" << "many" << QVariant(0);
        QTest::newRow("log activity True") << ServerKeys::Settings << "LogActivity" << "True" << QVariant(true);
        // ShowErrors and LogDaily are read from the Shared key, not from the server's own Settings
        // key.
        QTest::newRow("show errors shared 1") << ServerKeys::Shared << "ShowErrors" << "1" << QVariant(true);
        QTest::newRow("daily shared") << ServerKeys::Shared << "LogDaily" << "1" << QVariant(true);
        QTest::newRow("log size") << ServerKeys::Settings << "LogSize" << "250000" << QVariant(250000);
        QTest::newRow("host master off") << ServerKeys::Settings << "RequireHostMaster" << "False" << QVariant(false);
        QTest::newRow("command port") << ServerKeys::Settings << "CommandPort" << "4999" << QVariant(4999);
    }
    void read_storedText_isConverted()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(QVariant, expected);
        TestEnvironment env;
        RegistryStore store;
        store.write(key, name, stored);
        ServerSettings settings;
        settings.read(store);
        // Baud is stored under that name in the ingest settings but held in the member IngestBaud;
        // every other row's name matches its member.
        const QString field = name == "Baud" ? QStringLiteral("IngestBaud") : name;
        // The global qualifier reaches the helper, because the local QString named field hides it
        // inside this function.
        QCOMPARE(::field(settings, field).toString(), expected.toString());
    }

    // An ingest program feeds the server when its own PacketHost is on, or, without a value of
    // its own, the family's shared one: the server reads each of them that way. An empty text
    // stands for a value not stored.
    void read_feedingFlags_comeFromEachIngestProgramAndTheEngine_data()
    {
        // Four stored PacketHost texts, for the shared key, Drumlake, Zintar and the engine,
        // followed by the two flags read is expected to return.
        QTest::addColumn<QString>("shared");
        QTest::addColumn<QString>("drumlake");
        QTest::addColumn<QString>("zintar");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("ingest");
        QTest::addColumn<bool>("retransmission");
        QTest::newRow("neither") << "False" << "" << "" << "False" << false << false;
        QTest::newRow("ingest programs, shared") << "True" << "" << "" << "False" << true << false;
        QTest::newRow("Drumlake's own") << "False" << "1" << "" << "0" << true << false;
        QTest::newRow("Zintar's own, no shared value") << "" << "" << "True" << "0" << true << false;
        // An ingest program's own off value ("0" or "False") wins over a shared "True", so no
        // ingest program feeds the server.
        QTest::newRow("own values off over a shared on") << "True" << "0" << "False" << "False" << false << false;
        // The engine flag depends only on the engine's own value; a shared "0" leaves the ingest
        // flag off.
        QTest::newRow("engine") << "0" << "" << "" << "1" << false << true;
        // A shared "-1" counts as on, just as it does for Public.
        QTest::newRow("both") << "-1" << "" << "" << "True" << true << true;
    }
    void read_feedingFlags_comeFromEachIngestProgramAndTheEngine()
    {
        QFETCH(QString, shared);
        QFETCH(QString, drumlake);
        QFETCH(QString, zintar);
        QFETCH(QString, engine);
        QFETCH(bool, ingest);
        QFETCH(bool, retransmission);
        TestEnvironment env;
        RegistryStore store;
        const QList<std::pair<QString, QString>> values = {{ServerKeys::Shared, shared},
                                                           {RegistryKeys::DrumlakeSettings, drumlake},
                                                           {RegistryKeys::ZintarSettings, zintar},
                                                           {ServerKeys::EngineSettings, engine}};
        // Empty texts are skipped, so that key has no PacketHost at all and the fallback to the
        // shared value is exercised.
        for (const auto &[key, text] : values) {
            if (!text.isEmpty())
                store.write(key, "PacketHost", text);
        }
        ServerSettings settings;
        const FeedingPrograms feeding = settings.read(store);
        QCOMPARE(feeding.ingest, ingest);
        QCOMPARE(feeding.engine, retransmission);
    }

    // Uses no store: the callback records each lookup and returns the default it was given, so
    // read goes on exactly as it would with an empty store.
    void read_visitsValuesInStartupOrder()
    {
        QStringList visited;
        ServerSettings settings;
        settings.read([&](const QString &key, const QString &name, const QString &defaultValue) {
            // Keeps only the third backslash-separated part of the key, so each entry names the
            // program section and the value.
            visited.append(key.section('\\', 2, 2) + '.' + name);
            return defaultValue;
        });
        // The shared PacketHost is looked up before each ingest program's own value, once before
        // Drumlake's and again before Zintar's, and Kestrova's is looked up last.
        QCOMPARE(visited, QStringList({"Drumlake.Baud", "Pellador.Public", "Pellador.TCPPort", "Pellador.MaxUsers",
                                       "Pellador.FixedURL", "Pellador.UseFixedURL", "Pellador.Location",
                                       "Pellador.LogActivity", "Halvane.ShowErrors", "Pellador.LogSize",
                                       "Halvane.LogDaily", "Pellador.RequireHostMaster", "Pellador.UdpPort",
                                       "Pellador.HostMasterAddress", "Pellador.HostMasterPort",
                                       "Pellador.CommandPort", "Pellador.FeedSenders",
                                       "Pellador.MaxUsersPerAddress", "Halvane.PacketHost", "Drumlake.PacketHost",
                                       "Halvane.PacketHost", "Zintar.PacketHost", "Kestrova.PacketHost"}));
    }

    // An empty store gives the ProgramVersion constants, which defaults() also carries; the second
    // call after writing shows the values are read from the store each time.
    void readHelpAddresses_storedOrDefault()
    {
        TestEnvironment env;
        RegistryStore store;
        ServerSettings settings;
        settings.readHelpAddresses(store);
        QCOMPARE(settings.WebPage, QString::fromLatin1(ProgramVersion::WebPage));
        QCOMPARE(settings.SupportMail, QString::fromLatin1(ProgramVersion::SupportMail));
        QCOMPARE(ServerSettings::defaults().WebPage, settings.WebPage);
        store.write(ServerKeys::Settings, "WebPage", "https://bb.example.org/");
        store.write(ServerKeys::Settings, "SupportMail", "help@example.org");
        settings.readHelpAddresses(store);
        QCOMPARE(settings.WebPage, "https://bb.example.org/");
        QCOMPARE(settings.SupportMail, "help@example.org");
    }

    // writeAtShutdown stores Public as the words "True" or "False", while the setup form's save
    // stores it as "1" or "0"; read accepts both forms.
    void writeAtShutdown_storesPublicAndLocation_data()
    {
        QTest::addColumn<bool>("isPublic");
        QTest::addColumn<QString>("stored");
        QTest::newRow("public") << true << "True";
        QTest::newRow("private") << false << "False";
    }
    void writeAtShutdown_storesPublicAndLocation()
    {
        QFETCH(bool, isPublic);
        QFETCH(QString, stored);
        TestEnvironment env;
        // Starts from defaults() rather than read, so nothing is taken from the store before the
        // write.
        ServerSettings settings = ServerSettings::defaults();
        settings.Public = isPublic;
        settings.Location = "Station 9, Springfield";
        RegistryStore store;
        settings.writeAtShutdown(store);
        // The fallback "unset" tells a value that is absent apart from one stored empty.
        QCOMPARE(store.read(ServerKeys::Settings, "Public", "unset"), stored);
        QCOMPARE(store.read(ServerKeys::Settings, "Location", "unset"), "Station 9, Springfield");
        // TCPPort stays absent, so shutdown does not write back every setting.
        QCOMPARE(store.read(ServerKeys::Settings, "TCPPort", "unset"), "unset");
    }
};

QTEST_GUILESS_MAIN(ServerSettingsTest)
#include "tst_serversettings.moc"
