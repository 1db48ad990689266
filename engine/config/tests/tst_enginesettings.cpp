/*
 * Tests of the settings form over the engine's settings: field defaults from an empty store,
 * reading odd stored texts, the save rules, and export and import of the family folder. load()
 * runs readStartupValues, loadFields and takeShowErrors in that order on one store. save()
 * requires acceptEdits to pass before writeStoredValues writes anything. The export and import
 * tests go through a Windows registry export text file. They check that only values under the
 * family folder are written out and taken back, and that the import returns the count of values it
 * took.
 */
#include "engine/config/tests/EditedSettings.h"
#include "engine/config/RegistryExport.h"
#include "common/RegistryStore.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

using OperatorMessages::Icon;

class EngineSetupFormTest : public QObject
{
    Q_OBJECT

private:
    // Start-up and dialog load, as the engine runs them, on the test's store.
    static std::unique_ptr<EditedSettings> load(const TestEnvironment &env)
    {
        auto settings = std::make_unique<EditedSettings>(env.programDir());
        RegistryStore store;
        settings->readStartupValues(store);
        settings->loadFields(store);
        settings->takeShowErrors();
        return settings;
    }

    static void store(const QString &key, const QString &name, const QString &value)
    {
        RegistryStore().write(key, name, value);
    }

    static QString stored(const QString &key, const QString &name)
    {
        return RegistryStore().read(key, name, QStringLiteral("<missing>"));
    }

    // QVERIFY in a helper returns only from the helper. A refused save therefore skips the write
    // and the calling test goes on to its own checks.
    static void save(EngineSetupForm &settings)
    {
        QVERIFY(settings.acceptEdits());
        RegistryStore store;
        settings.writeStoredValues(store);
    }

private slots:
    void freshStore_everyFieldHasItsDefault_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("CWIDText") << Setting::CWIDText << "DE EMWIN TEST";
        QTest::newRow("CWIDTime") << Setting::CWIDTime << "10";
        QTest::newRow("CWSpeed") << Setting::CWSpeed << "25";
        QTest::newRow("ComPort") << Setting::ComPort << "1";
        QTest::newRow("ComBaud") << Setting::ComBaud << "1200";
        QTest::newRow("ComData") << Setting::ComData << "8";
        QTest::newRow("ComParity") << Setting::ComParity << "N";
        QTest::newRow("ComStopBit") << Setting::ComStopBit << "2";
        // "%1" in an expected text stands for the environment's program directory, filled in by
        // the test below.
        QTest::newRow("FillFile") << Setting::FillFile << "%1/FillFile.txt";
        QTest::newRow("FillFilePriPath") << Setting::FillFilePriPath << "%1/QmData/KvPri10/FillFile.txt";
        QTest::newRow("ShowErrors") << Setting::ShowErrors << "1";
        QTest::newRow("LogDaily") << Setting::LogDaily << "0";
        QTest::newRow("LogProgram") << Setting::LogProgram << "0";
        QTest::newRow("PurgeTime") << Setting::PurgeTime << "2.5";
        QTest::newRow("TxDelay") << Setting::TxDelay << "300";
        QTest::newRow("TxUpTime") << Setting::TxUpTime << "9";
        QTest::newRow("TxDownTime") << Setting::TxDownTime << "10";
        QTest::newRow("CompressNbrFiles") << Setting::CompressNbrFiles << "20";
        QTest::newRow("CompressBlockPri") << Setting::CompressBlockPri << "10";
        QTest::newRow("CompressPri0") << Setting::CompressPri(0) << "0";
        QTest::newRow("CompressPri9") << Setting::CompressPri(9) << "0";
        QTest::newRow("OverWrite0") << Setting::OverWrite(0) << "0";
        QTest::newRow("OverWrite9") << Setting::OverWrite(9) << "0";
        QTest::newRow("IngestPath") << Setting::IngestPath << "%1/QmData/RxFiles";
        QTest::newRow("LogSize") << Setting::LogSize << "100000";
        QTest::newRow("UnZipFiles") << Setting::UnZipFiles << "0";
        QTest::newRow("PacketHost") << Setting::PacketHost << "0";
        // Both ingest boxes start unticked on a fresh store.
        QTest::newRow("no Drumlake") << Setting::Drumlake << "0";
        QTest::newRow("no Zintar") << Setting::Zintar << "0";
    }
    void freshStore_everyFieldHasItsDefault()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        TestEnvironment env;
        const auto settings = load(env);
        // Only expected texts that contain "%1" get the program directory.
        QCOMPARE(settings->text(name), expected.contains("%1") ? expected.arg(env.programDir()) : expected);
    }

    void freshStore_engineWideCopiesHaveDefaults()
    {
        TestEnvironment env;
        const auto settings = load(env);
        QCOMPARE(settings->config().ingestDirectory(), env.programDir() + "/QmData/RxFiles/");
        QCOMPARE(settings->config().Engine, 0);
        QCOMPARE(settings->config().LogSize, 100000);
        QCOMPARE(settings->config().UnZipFiles, false);
        QCOMPARE(settings->config().PacketHost, false);
        QCOMPARE(settings->showErrors(), true);
        QCOMPARE(settings->config().UdpAddress, "127.255.255.255");
        QCOMPARE(settings->config().UdpPort, 9510);
    }

    // "1", "True" and "-1" all read as true, "0" and "False" as false. Saving then writes "1" or
    // "0" whatever form was stored.
    void packetHost_readsAsTruthValue_data()
    {
        QTest::addColumn<QString>("storedValue");
        QTest::addColumn<bool>("expected");
        QTest::newRow("False") << "False" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("True") << "True" << true;
        QTest::newRow("-1") << "-1" << true;
    }
    void packetHost_readsAsTruthValue()
    {
        QFETCH(QString, storedValue);
        QFETCH(bool, expected);
        TestEnvironment env;
        store(StoreKeys::Settings, Setting::PacketHost, storedValue);
        auto settings = load(env);
        QCOMPARE(settings->config().PacketHost, expected);
        save(*settings);
        QCOMPARE(stored(StoreKeys::Settings, Setting::PacketHost), expected ? "1" : "0");
    }

    // Through the form the same leading-number rule holds: "120000 bytes" gives 120000, "two"
    // gives 0 and "x" gives 0, and loading does not fail.
    void wrongForm_readsLeadingNumberWithoutCrash()
    {
        TestEnvironment env;
        store(StoreKeys::Settings, Setting::LogSize, "120000 bytes");
        store(StoreKeys::Settings, Setting::Engine, "two");
        store(StoreKeys::Settings, Setting::UdpPort, "x");
        const auto settings = load(env);
        QCOMPARE(settings->config().LogSize, 120000);
        QCOMPARE(settings->config().Engine, 0);
        QCOMPARE(settings->config().UdpPort, 0);
    }

    // The engine-wide copy always appends one "/", so "/data/in/" becomes "/data/in//". The field
    // shows the stored text as it is, and saving drops a single trailing "/". An empty path stays
    // empty everywhere, with no "/" added.
    void ingestPath_trailingSeparatorRules_data()
    {
        QTest::addColumn<QString>("storedPath");
        QTest::addColumn<QString>("engineWide");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("saved");
        QTest::newRow("without") << "/data/in" << "/data/in/" << "/data/in" << "/data/in";
        QTest::newRow("with one") << "/data/in/" << "/data/in//" << "/data/in/" << "/data/in";
        QTest::newRow("empty") << "" << "" << "" << "";
    }
    void ingestPath_trailingSeparatorRules()
    {
        QFETCH(QString, storedPath);
        QFETCH(QString, engineWide);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        TestEnvironment env;
        store(StoreKeys::Settings, Setting::IngestPath, storedPath);
        auto settings = load(env);
        QCOMPARE(settings->config().ingestDirectory(), engineWide);
        QCOMPARE(settings->text(Setting::IngestPath), shown);
        save(*settings);
        QCOMPARE(stored(StoreKeys::Settings, Setting::IngestPath), saved);
        // After the save the engine-wide copy follows the saved text, with "/" appended only when
        // the text is not empty.
        QCOMPARE(settings->config().ingestDirectory(), saved.isEmpty() ? QString() : saved + "/");
    }

    // A refused save writes nothing, not even the changed CWIDText, and raises exactly one message
    // with the Question icon.
    void save_logSizeNotNumeric_refusedWithMessageNothingSaved()
    {
        TestEnvironment env;
        auto settings = load(env);
        settings->setText(Setting::LogSize, "abc");
        settings->setText(Setting::CWIDText, "DE W1AW");
        QVERIFY(!settings->acceptEdits());
        QCOMPARE(env.messages.messages.size(), 1);
        QCOMPARE(env.messages.messages.first().text, "Log file size must be numeric.");
        QCOMPARE(env.messages.messages.first().icon, Icon::Question);
        QCOMPARE(stored(StoreKeys::Settings, Setting::CWIDText), "<missing>");
        QCOMPARE(stored(StoreKeys::Settings, Setting::LogSize), "<missing>");
    }

    // A size below the minimum is raised to 50000 in the field, in config() and in the store
    // alike.
    void save_smallLogSize_savedAsMinimum()
    {
        TestEnvironment env;
        auto settings = load(env);
        settings->setText(Setting::LogSize, "1000");
        save(*settings);
        QCOMPARE(settings->text(Setting::LogSize), "50000");
        QCOMPARE(settings->config().LogSize, 50000);
        QCOMPARE(stored(StoreKeys::Settings, Setting::LogSize), "50000");
    }

    // Ticking both ingest boxes gives Engine 2, both in config() and as stored text.
    void save_bothIngestBoxesTicked_savesTwo()
    {
        TestEnvironment env;
        auto settings = load(env);
        settings->setText(Setting::Drumlake, "1");
        settings->setText(Setting::Zintar, "1");
        save(*settings);
        QCOMPARE(settings->config().Engine, 2);
        QCOMPARE(stored(StoreKeys::Settings, Setting::Engine), "2");
    }

    // Saving writes ShowErrors and LogDaily under the Shared key. UdpAddress and UdpPort are never
    // written, even though they are read at start-up.
    void save_writesSharedKeyAndNeverUdpOrScreen()
    {
        TestEnvironment env;
        auto settings = load(env);
        settings->setText(Setting::ShowErrors, "0");
        save(*settings);
        QCOMPARE(stored(StoreKeys::Shared, Setting::ShowErrors), "0");
        QCOMPARE(stored(StoreKeys::Shared, Setting::LogDaily), "0");
        QCOMPARE(stored(StoreKeys::Settings, Setting::UdpAddress), "<missing>");
        QCOMPARE(stored(StoreKeys::Settings, Setting::UdpPort), "<missing>");
        // The error window follows the stored choice only from the next start.
        QCOMPARE(settings->showErrors(), true);
    }

    // An empty stored file count shows as 20 and is saved as 20.
    void compressNbrFiles_emptyShowsTwenty()
    {
        TestEnvironment env;
        store(StoreKeys::Settings, Setting::CompressNbrFiles, "");
        auto settings = load(env);
        QCOMPARE(settings->text(Setting::CompressNbrFiles), "20");
        save(*settings);
        QCOMPARE(stored(StoreKeys::Settings, Setting::CompressNbrFiles), "20");
    }

    void exportThenImport_restoresChangedValue()
    {
        TestEnvironment env;
        store(StoreKeys::Settings, Setting::CWIDText, "DE \"K1ABC\" \\ test");
        store(StoreKeys::Shared, Setting::LogDaily, "1");
        store("Software\\Other\\Settings", "Foreign", "kept out");
        const QString file = env.path("QmRegSet.txt");
        RegistryExport::exportFolder(StoreKeys::FamilyFolder, file);
        const QString text = QString::fromUtf8(env.readBytes("QmRegSet.txt"));
        QVERIFY(text.startsWith("Windows Registry Editor Version 5.00\r\n"));
        QVERIFY(text.contains("[HKEY_LOCAL_MACHINE\\Software\\Quellmark\\Kestrova\\Settings]\r\n"
                              "\"CWIDText\"=\"DE \\\"K1ABC\\\" \\\\ test\"\r\n"));
        QVERIFY(!text.contains("Foreign"));

        store(StoreKeys::Settings, Setting::CWIDText, "changed");
        QCOMPARE(RegistryExport::importFolder(StoreKeys::FamilyFolder, file), 2);
        QCOMPARE(stored(StoreKeys::Settings, Setting::CWIDText), "DE \"K1ABC\" \\ test");
        QCOMPARE(stored(StoreKeys::Shared, Setting::LogDaily), "1");
    }

    // Sections under another root, under a name that only starts like the family folder, or
    // elsewhere are skipped, and the malformed last line is not taken. Only CWSpeed counts, giving
    // 1.
    void import_keysOutsideFamilyFolder_skipped()
    {
        TestEnvironment env;
        env.writeBytes("QmRegSet.txt",
                       "Windows Registry Editor Version 5.00\r\n\r\n"
                       "[HKEY_LOCAL_MACHINE\\Software\\Elsewhere]\r\n\"Evil\"=\"1\"\r\n\r\n"
                       "[HKEY_CURRENT_USER\\Software\\Quellmark\\Kestrova\\Settings]\r\n\"Evil\"=\"1\"\r\n\r\n"
                       "[HKEY_LOCAL_MACHINE\\Software\\QuellmarkX]\r\n\"Evil\"=\"1\"\r\n\r\n"
                       "[HKEY_LOCAL_MACHINE\\Software\\Quellmark\\Kestrova\\Settings]\r\n\"CWSpeed\"=\"30\"\r\n"
                       "\"Broken=\"1\r\n");
        QCOMPARE(RegistryExport::importFolder(StoreKeys::FamilyFolder, env.path("QmRegSet.txt")), 1);
        QCOMPARE(stored(StoreKeys::Settings, Setting::CWSpeed), "30");
        QCOMPARE(stored("Software\\Elsewhere", "Evil"), "<missing>");
        QCOMPARE(stored("Software\\QuellmarkX", "Evil"), "<missing>");
    }

    // The store separates keys with "/": such a name would land as another value, for the
    // folder's own key even outside the family folder.
    void import_valueNamesTheStoreCannotKeep_skipped_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("strayKey");
        QTest::addColumn<QString>("strayName");
        QTest::newRow("empty name of the family folder") << "Software\\Quellmark" << "" << "Software" << "Quellmark";
        QTest::newRow("empty name of a key") << "Software\\Quellmark\\Kestrova\\Settings" << ""
                                             << "Software\\Quellmark\\Kestrova" << "Settings";
        QTest::newRow("lone slash") << "Software\\Quellmark\\Kestrova" << "/" << "Software\\Quellmark" << "Kestrova";
        QTest::newRow("slash inside") << "Software\\Quellmark\\Kestrova" << "Settings/CWSpeed"
                                      << "Software\\Quellmark\\Kestrova\\Settings" << "CWSpeed";
    }

    // Each file carries one value name the store cannot keep plus CWSpeed. Only CWSpeed is taken,
    // and the stray value lands nowhere.
    void import_valueNamesTheStoreCannotKeep_skipped()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, strayKey);
        QFETCH(QString, strayName);
        TestEnvironment env;
        // The file has no header line, and the import still takes the CWSpeed value.
        env.writeBytes("QmRegSet.txt", ("[HKEY_LOCAL_MACHINE\\" + key + "]\r\n\"" + name
                                        + "\"=\"stray\"\r\n\"CWSpeed\"=\"30\"\r\n").toUtf8());
        QCOMPARE(RegistryExport::importFolder(StoreKeys::FamilyFolder, env.path("QmRegSet.txt")), 1);
        QCOMPARE(stored(key, QStringLiteral("CWSpeed")), "30");
        QCOMPARE(stored(strayKey, strayName), "<missing>");
    }
};

QTEST_GUILESS_MAIN(EngineSetupFormTest)
#include "tst_enginesettings.moc"
