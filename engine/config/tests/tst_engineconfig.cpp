/*
 * Tests of EngineConfig: reading from a RegistryStore, writing back, typing stored texts, and the
 * edit rules of the settings form over it. Each test makes its own TestEnvironment and seeds
 * values with store(). readBack then runs readStartupValues and readDialogValues, in that order,
 * on a fresh config. Checks go against typed fields, text() or what write() leaves in the store.
 * Form tests use EditedSettings to set texts as the operator does. They check which edits reach
 * config() at once, which only after acceptEdits(), and which EngineValue each edit signals.
 */
#include "engine/config/EngineConfig.h"
#include "engine/config/tests/EditedSettings.h"
#include "common/RegistryStore.h"
#include "common/RunTimeError.h"
#include "engine/config/OutputErrors.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

namespace {

// One value to seed: store key, value name and text.
struct StoredText
{
    QString key;
    QString name;
    QString text;
};

// One RegistryStore writes the whole batch in list order.
void store(const QList<StoredText> &values)
{
    RegistryStore store;
    for (const StoredText &value : values)
        store.write(value.key, value.name, value.text);
}

// The "<missing>" fallback lets a check tell an absent value from an empty one.
QString stored(const QString &key, const QString &name)
{
    return RegistryStore().read(key, name, QStringLiteral("<missing>"));
}

// Startup values are read before dialog values, as in the form tests. The config is returned by
// value, so it outlives the store.
EngineConfig readBack(const QString &programDir)
{
    EngineConfig config(programDir);
    RegistryStore store;
    config.readStartupValues(store);
    config.readDialogValues(store);
    return config;
}

} // namespace

class EngineConfigTest : public QObject
{
    Q_OBJECT

private slots:
    // Compares a config that read an empty store with one only constructed, so every read default
    // must equal the built-in one.
    void defaults_areWhatAFreshStoreGives()
    {
        TestEnvironment env;
        const EngineConfig defaults(env.programDir());
        const EngineConfig read = readBack(env.programDir());
        QCOMPARE(read.IngestPath, env.programDir() + "/QmData/RxFiles");
        QCOMPARE(defaults.IngestPath, read.IngestPath);
        // ingestDirectory is IngestPath with a trailing "/" added.
        QCOMPARE(read.ingestDirectory(), env.programDir() + "/QmData/RxFiles/");
        QCOMPARE(read.Engine, 0);
        QCOMPARE(read.LogSize, 100000);
        QCOMPARE(read.UnZipFiles, false);
        QCOMPARE(read.PacketHost, false);
        QCOMPARE(read.UdpAddress, "127.255.255.255");
        QCOMPARE(read.UdpPort, 9510);
        QCOMPARE(read.MaxProductSize, SharedValues::MaxProductSize.defaultValue());
        QCOMPARE(read.CWIDTime, 10.0);
        QCOMPARE(read.CWSpeed, 25.0);
        QCOMPARE(read.PurgeTime, 2.5);
        QCOMPARE(read.TxDelay, 300);
        QCOMPARE(read.TxUpTime, 9.0);
        QCOMPARE(read.TxDownTime, 10.0);
        QCOMPARE(read.CompressNbrFiles, 20.0);
        QCOMPARE(read.CompressBlockPri, 10);
        QCOMPARE(read.ShowErrors, true);
        QCOMPARE(read.FillFile, env.programDir() + "/FillFile.txt");
        // Every dialog value name is also compared as text, beyond the typed fields listed above.
        for (const QString &name : EngineConfig::dialogValueNames())
            QCOMPARE(read.text(name), defaults.text(name));
    }

    void storedTexts_readAndWrittenBackExactly_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // Most values sit under the Settings key; ShowErrors and LogDaily sit under the Shared
        // key.
        const QString settings = StoreKeys::Settings;
        QTest::newRow("IngestPath") << settings << Setting::IngestPath << "/srv/ingest";
        QTest::newRow("Engine") << settings << Setting::Engine << "2";
        QTest::newRow("CWIDText") << settings << Setting::CWIDText << "DE W1AW";
        QTest::newRow("CWIDTime") << settings << Setting::CWIDTime << "15";
        QTest::newRow("CWSpeed") << settings << Setting::CWSpeed << "12.5";
        QTest::newRow("ComPort") << settings << Setting::ComPort << "3";
        QTest::newRow("ComBaud") << settings << Setting::ComBaud << "9600";
        QTest::newRow("ComData") << settings << Setting::ComData << "7";
        QTest::newRow("ComParity") << settings << Setting::ComParity << "E";
        QTest::newRow("ComStopBit") << settings << Setting::ComStopBit << "1";
        QTest::newRow("FillFile") << settings << Setting::FillFile << "/srv/fill.txt";
        QTest::newRow("FillFilePriPath") << settings << Setting::FillFilePriPath << "/srv/KvPri9/fill.txt";
        QTest::newRow("ShowErrors") << QString(StoreKeys::Shared) << Setting::ShowErrors << "0";
        QTest::newRow("LogDaily") << QString(StoreKeys::Shared) << Setting::LogDaily << "1";
        QTest::newRow("LogProgram") << settings << Setting::LogProgram << "1";
        QTest::newRow("LogSize") << settings << Setting::LogSize << "250000";
        QTest::newRow("UnZipFiles") << settings << Setting::UnZipFiles << "1";
        QTest::newRow("PacketHost") << settings << Setting::PacketHost << "1";
        QTest::newRow("PurgeTime") << settings << Setting::PurgeTime << "0.5";
        QTest::newRow("TxDelay") << settings << Setting::TxDelay << "250";
        QTest::newRow("TxUpTime") << settings << Setting::TxUpTime << "4";
        QTest::newRow("TxDownTime") << settings << Setting::TxDownTime << "30";
        QTest::newRow("CompressNbrFiles") << settings << Setting::CompressNbrFiles << "35";
        QTest::newRow("CompressBlockPri") << settings << Setting::CompressBlockPri << "7";
        QTest::newRow("CompressPri3") << settings << Setting::CompressPri(3) << "1";
        QTest::newRow("OverWrite9") << settings << Setting::OverWrite(9) << "1";
    }
    void storedTexts_readAndWrittenBackExactly()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, text);
        TestEnvironment env;
        store({{key, name, text}});
        const EngineConfig config = readBack(env.programDir());
        // The stored text is overwritten after the read, so the final check proves that write()
        // puts back the text the config holds rather than leaving the stored one.
        RegistryStore().write(key, name, QStringLiteral("overwritten"));
        RegistryStore store;
        config.write(store);
        QCOMPARE(stored(key, name), text);
    }

    // Typed reads of stored texts. "-1" and "True" both read as true for flags. CompressPri[2],
    // not stored, stays false. ShowErrors is read from the Shared key. TxDelay 250 reaches
    // transmitTiming() as keyUpDelayMs.
    void storedTexts_readAsTheirTypes()
    {
        TestEnvironment env;
        store({{StoreKeys::Settings, Setting::CWIDTime, "15"},
               {StoreKeys::Settings, Setting::TxDelay, "250"},
               {StoreKeys::Settings, Setting::CompressPri(3), "-1"},
               {StoreKeys::Settings, Setting::OverWrite(9), "True"},
               {StoreKeys::Settings, Setting::PacketHost, "True"},
               {StoreKeys::Shared, Setting::ShowErrors, "0"}});
        const EngineConfig config = readBack(env.programDir());
        QCOMPARE(config.CWIDTime, 15.0);
        QCOMPARE(config.transmitTiming().keyUpDelayMs, 250);
        QVERIFY(config.CompressPri[3]);
        QVERIFY(!config.CompressPri[2]);
        QVERIFY(config.OverWrite[9]);
        QVERIFY(config.PacketHost);
        QVERIFY(!config.ShowErrors);
    }

    // A text that is not a plain number keeps only its leading number, or 0 when there is none,
    // and write() stores that number. So "250 ms" becomes 250, "1.5 hours" 1.5 and "soon" 0. An
    // emptied CompressNbrFiles is the one row that writes back 20 rather than 0.
    void nonNumericStoredValue_readsItsLeadingNumber_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("interval in words") << Setting::CWIDTime << "soon" << "0";
        QTest::newRow("delay with its unit") << Setting::TxDelay << "250 ms" << "250";
        QTest::newRow("purge time with its unit") << Setting::PurgeTime << "1.5 hours" << "1.5";
        QTest::newRow("emptied file count keeps twenty") << Setting::CompressNbrFiles << "" << "20";
        QTest::newRow("block priority in words") << Setting::CompressBlockPri << "ten" << "0";
        QTest::newRow("log size with its unit") << Setting::LogSize << "120000 bytes" << "120000";
        QTest::newRow("engine in words") << Setting::Engine << "two" << "0";
    }
    void nonNumericStoredValue_readsItsLeadingNumber()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, written);
        TestEnvironment env;
        store({{StoreKeys::Settings, name, text}});
        const EngineConfig config = readBack(env.programDir());
        RegistryStore store;
        config.write(store);
        QCOMPARE(stored(StoreKeys::Settings, name), written);
    }

    // Startup values differ. "x" for UdpPort reads as 0, but "none" for MaxProductSize falls back
    // to its default. Nothing is written, so the odd stored text stays.
    void nonNumericStartupValues_keepSafeValues()
    {
        TestEnvironment env;
        store({{StoreKeys::Settings, Setting::UdpPort, "x"}, {StoreKeys::Settings, Setting::MaxProductSize, "none"}});
        const EngineConfig config = readBack(env.programDir());
        QCOMPARE(config.UdpPort, 0);
        QCOMPARE(config.MaxProductSize, SharedValues::MaxProductSize.defaultValue());
        QCOMPARE(stored(StoreKeys::Settings, Setting::UdpPort), "x");
    }

    // LogSize must be a number once blanks are trimmed. "abc", "60000a" and "" are refused with
    // one message and leave 100000. Accepted sizes below 50000 become 50000, and fractions round,
    // so 75000.6 becomes 75001.
    void form_acceptEditsRefusesALogSizeThatIsNoNumber_data()
    {
        QTest::addColumn<QString>("logSize");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("taken");
        QTest::newRow("letters") << "abc" << false << qint64(100000);
        QTest::newRow("number and letters") << "60000a" << false << qint64(100000);
        QTest::newRow("empty") << "" << false << qint64(100000);
        QTest::newRow("blanks around") << " 60000 " << true << qint64(60000);
        QTest::newRow("below the minimum") << "1000" << true << qint64(50000);
        QTest::newRow("fraction rounds") << "75000.6" << true << qint64(75001);
    }
    void form_acceptEditsRefusesALogSizeThatIsNoNumber()
    {
        QFETCH(QString, logSize);
        QFETCH(bool, accepted);
        QFETCH(qint64, taken);
        TestEnvironment env;
        EditedSettings form(env.programDir());
        RegistryStore store;
        form.readStartupValues(store);
        form.loadFields(store);
        form.setText(Setting::LogSize, logSize);
        // A value that only counts at save is set alongside the log size, so the last check can
        // tell whether a refused save took anything.
        form.setText(Setting::UnZipFiles, "1");
        QCOMPARE(form.acceptEdits(), accepted);
        QCOMPARE(env.messages.messages.size(), accepted ? 0 : 1);
        QCOMPARE(form.config().LogSize, taken);
        // A refused save takes none of the values that count at save.
        QCOMPARE(form.config().UnZipFiles, accepted);
    }

    // Interval, transmit limit, sent-block logging and overwrite flags reach config() as soon as
    // their text is set. Ingest path, unzip and server support reach it only through acceptEdits.
    void form_editCountsAtOnceOrAtSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("interval") << Setting::CWIDTime << "15" << true;
        QTest::newRow("transmit limit") << Setting::TxUpTime << "3" << true;
        QTest::newRow("sent-block logging") << Setting::LogProgram << "1" << true;
        QTest::newRow("overwrite") << Setting::OverWrite(4) << "1" << true;
        QTest::newRow("ingest path") << Setting::IngestPath << "/srv/new" << false;
        QTest::newRow("unzip") << Setting::UnZipFiles << "1" << false;
        QTest::newRow("server support") << Setting::PacketHost << "1" << false;
    }
    void form_editCountsAtOnceOrAtSave()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, atOnce);
        TestEnvironment env;
        EditedSettings form(env.programDir());
        RegistryStore store;
        form.readStartupValues(store);
        form.loadFields(store);
        const EngineConfig before = form.config();
        // Only the fields these rows touch are compared, so each row changes exactly one of them.
        const auto changed = [&] {
            const EngineConfig &now = form.config();
            return now.CWIDTime != before.CWIDTime || now.TxUpTime != before.TxUpTime
                || now.LogProgram != before.LogProgram || now.OverWrite != before.OverWrite
                || now.IngestPath != before.IngestPath || now.UnZipFiles != before.UnZipFiles
                || now.PacketHost != before.PacketHost;
        };
        form.setText(name, text);
        QCOMPARE(changed(), atOnce);
        QVERIFY(form.acceptEdits());
        // Whether or not the edit counted at once, it must be in config() after a successful save.
        QVERIFY(changed());
    }

    // Which value the engine's settings announce for a field's edit; none for a field
    // that counts at save and for a text the field already holds.
    void settings_signalAnEditThatCountsAtOnceByItsValue_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("signalled");
        QTest::newRow("interval") << Setting::CWIDTime << "15" << QList<int>{int(EngineValue::IdentificationInterval)};
        QTest::newRow("port number") << Setting::ComPort << "4" << QList<int>{int(EngineValue::Port)};
        // Port number and stop bits both signal Port, since both feed the one port setup.
        QTest::newRow("stop bits") << Setting::ComStopBit << "1" << QList<int>{int(EngineValue::Port)};
        QTest::newRow("key-up delay") << Setting::TxDelay << "500" << QList<int>{int(EngineValue::TransmitTiming)};
        // "10" is the interval the fresh store already gives, so setting it signals nothing.
        QTest::newRow("unchanged text") << Setting::CWIDTime << "10" << QList<int>{};
        QTest::newRow("ingest path") << Setting::IngestPath << "/srv/new" << QList<int>{};
        QTest::newRow("log size") << Setting::LogSize << "200000" << QList<int>{};
    }
    void settings_signalAnEditThatCountsAtOnceByItsValue()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QList<int>, signalled);
        TestEnvironment env;
        EditedSettings form(env.programDir());
        RegistryStore store;
        form.readStartupValues(store);
        form.loadFields(store);
        QList<int> seen;
        // Each changed signal during setText is recorded in order. The list must match exactly, so
        // a repeated or extra signal fails the row.
        QObject::connect(&form.engineSettings(), &EngineSettings::changed,
                         [&seen](EngineValue value) { seen.append(int(value)); });
        form.setText(name, text);
        QCOMPARE(seen, signalled);
    }

    // The port texts are read into typed values when they are set.
    void port_isTypedWhenItsTextsAreSet_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("portNumber");
        QTest::addColumn<int>("baudRate");
        QTest::addColumn<int>("lineBaudRate");
        QTest::addColumn<double>("bitsPerCharacter");
        // The expected bits per character count 1 start bit plus data, parity and stop bits.
        // Defaults give 1+8+0+2 = 11, parity E gives 1+8+1+2 = 12, seven data bits give 1+7+0+2 =
        // 10, and 1.5 stop bits give 1+8+0+1.5 = 10.5.
        QTest::newRow("defaults") << Setting::ComPort << "1" << true << 0 << 1 << 1200 << 1200 << 11.0;
        QTest::newRow("port number") << Setting::ComPort << "7" << true << 0 << 7 << 1200 << 1200 << 11.0;
        QTest::newRow("rate") << Setting::ComBaud << "9600" << true << 0 << 1 << 9600 << 9600 << 11.0;
        QTest::newRow("parity") << Setting::ComParity << "e" << true << 0 << 1 << 1200 << 1200 << 12.0;
        QTest::newRow("data bits") << Setting::ComData << "7" << true << 0 << 1 << 1200 << 1200 << 10.0;
        QTest::newRow("one and a half stop bits") << Setting::ComStopBit << "1.5" << true << 0 << 1 << 1200 << 1200 << 10.5;
        // Port 0 still leaves the texts complete, but configuration() throws InvalidPortNumber.
        QTest::newRow("no port zero") << Setting::ComPort << "0" << true << int(OutputErrors::InvalidPortNumber) << 0
                                      << 1200 << 0 << 0.0;
        // port.baudRate takes the leading 4800 from "4800 bps", yet configuration() throws
        // InvalidPropertyValue for the same text.
        QTest::newRow("a rate the labels read, the port not") << Setting::ComBaud << "4800 bps" << true
                                                              << int(OutputErrors::InvalidPropertyValue) << 0 << 4800
                                                              << 0 << 0.0;
        // An empty stop-bit text leaves the port incomplete, and configuration() throws.
        QTest::newRow("empty stop bits") << Setting::ComStopBit << "" << false
                                         << int(OutputErrors::InvalidPropertyValue) << 0 << 1200 << 0 << 0.0;
    }
    void port_isTypedWhenItsTextsAreSet()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, complete);
        QFETCH(int, error);
        QFETCH(int, portNumber);
        QFETCH(int, baudRate);
        QFETCH(int, lineBaudRate);
        QFETCH(double, bitsPerCharacter);
        // A bare EngineConfig with no store is enough here, since the port is typed from setText
        // alone.
        EngineConfig config;
        config.setText(name, text);
        QCOMPARE(config.port.complete, complete);
        QCOMPARE(config.port.baudRate, baudRate);
        // A row with a nonzero error must throw. If it returns instead, the check against 0 fails.
        // A row with error 0 must return its typed line.
        try {
            const PortConfiguration configuration = config.port.configuration();
            QCOMPARE(error, 0);
            QCOMPARE(configuration.portNumber, portNumber);
            QCOMPARE(configuration.line.baudRate, lineBaudRate);
            QCOMPARE(configuration.line.bitsPerCharacter(), bitsPerCharacter);
        } catch (const RunTimeError &thrown) {
            QCOMPARE(thrown.number, error);
        }
    }

    // The port texts come from the store with the dialog values and are typed as they are read, so
    // configuration() works right after readBack.
    void port_isTakenFromTheStoreWithTheDialogValues()
    {
        TestEnvironment env;
        store({{StoreKeys::Settings, Setting::ComPort, "5"}, {StoreKeys::Settings, Setting::ComBaud, "19200"}});
        const EngineConfig config = readBack(env.programDir());
        QCOMPARE(config.port.configuration().portNumber, 5);
        QCOMPARE(config.port.configuration().line.baudRate, 19200);
        QCOMPARE(config.port.baudRate, 19200);
    }
};

QTEST_GUILESS_MAIN(EngineConfigTest)
#include "tst_engineconfig.moc"
