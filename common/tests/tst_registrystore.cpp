/*
 * Tests RegistryStore, which keeps registry-style key paths in an INI file (registry.ini in the
 * test environment). When given a ProgramState, it also keeps a listed set of values in a state
 * file. Round trips, in-place edits that keep an operator's formatting, where new values are
 * placed, and the split between a read-only store and the state file are each checked on the raw
 * bytes as well as by reading values back. The last tests cover the TextValues helpers for truth
 * values and numeric prefixes.
 */
#include "tests/support/ReadOnlyStore.h"
#include "common/RegistryStore.h"
#include "common/RunTimeError.h"
#include "tests/support/TestEnvironment.h"
#include "common/TextValues.h"

#include <QDir>
#include <QTest>

using namespace quellmark;

namespace {

const QString Settings = QStringLiteral("Software\\Quellmark\\Pellador\\Settings");
const QString Screen = QStringLiteral("Software\\Quellmark\\Pellador\\Screen");

// The values a server keeps at shutdown, in a state file of the test's program directory.
ProgramState serverState(const TestEnvironment &env)
{
    // Only the three listed section and name pairs can go to the state file; every other value is
    // read and written through the store alone.
    return {env.path("BBState.ini"), {{Settings, "Public"}, {Settings, "Location"}, {Screen, "MainLeft"}}};
}

// An operator's store with comments, blank lines, spacing and an order of their own.
const QByteArray OperatorStore = "; Station settings, kept by hand\n"
                                 "[Software]\n"
                                 "; the server\n"
                                 "Quellmark\\Pellador\\Settings\\TCPPort = 2211   ; clients\n"
                                 "Quellmark\\Pellador\\Settings\\Location=Springfield\n"
                                 "\n"
                                 "Quellmark\\Pellador\\Settings\\Public=True\n"
                                 "; the engine\n"
                                 "Quellmark\\Kestrova\\Settings\\PacketHost=True\n";

} // namespace

class RegistryStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void read_missingValue_returnsDefaultAsPassed_data()
    {
        QTest::addColumn<QString>("defaultValue");
        // Defaults come back exactly as passed, whether empty or padded, with no trimming.
        QTest::newRow("empty") << "";
        QTest::newRow("text") << "127.255.255.255";
        QTest::newRow("padded") << " 2.5 ";
    }
    void read_missingValue_returnsDefaultAsPassed()
    {
        QFETCH(QString, defaultValue);
        TestEnvironment env;
        RegistryStore store;
        store.selectRoot();
        QCOMPARE(store.read("Software\\Quellmark\\Kestrova\\Settings", "Nothing", defaultValue), defaultValue);
    }

    void write_thenRead_returnsSameString_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("number") << "100000";
        // A comma must not split the value into a list.
        QTest::newRow("comma stays one string") << "a, b, c";
        QTest::newRow("path") << "/home/op/QmData/RxFiles";
        QTest::newRow("empty") << "";
        QTest::newRow("equals and quotes") << "x=\"1\"";
        QTest::newRow("semicolon") << "North; South";
        QTest::newRow("backslashes") << "C:\\Data\\";
        // A leading @ must come back as plain text.
        QTest::newRow("leading at") << "@String(x)";
        QTest::newRow("outer spaces") << "  padded  ";
        QTest::newRow("line ends and tab") << "one\r\ntwo\tthree";
        // A control character followed by a hex digit must not merge with that digit when read
        // back.
        QTest::newRow("control before hex digit") << QString("a") + QChar(1) + "Bc";
        QTest::newRow("not ascii") << "Zürich – Station ✓";
    }
    void write_thenRead_returnsSameString()
    {
        QFETCH(QString, value);
        TestEnvironment env;
        {
            RegistryStore store;
            // This key path has a trailing backslash and the read below has none; both name the
            // same value.
            store.write("Software\\Quellmark\\Kestrova\\Settings\\", "Value", value);
        }
        // A fresh store is made after the first one is destroyed, so the value must have reached
        // the file.
        RegistryStore store;
        QCOMPARE(store.read("Software\\Quellmark\\Kestrova\\Settings", "Value", "default"), value);
    }

    void write_fileLaysOutKeyPathAsGroups()
    {
        TestEnvironment env;
        // The first path segment becomes the INI group, and the rest, backslashes included, comes
        // before the key name.
        RegistryStore().write("Software\\Quellmark\\Kestrova\\Settings", "IngestPath", "/data");
        const QString text = QString::fromUtf8(env.readBytes("registry.ini"));
        QVERIFY2(text.contains("[Software]"), qPrintable(text));
        QVERIFY2(text.contains("Quellmark\\Kestrova\\Settings\\IngestPath=/data"), qPrintable(text));
    }

    void write_unwritableStore_raisesError()
    {
        TestEnvironment env;
        QDir().mkdir(env.storePath()); // a directory where the file should be
        // An unwritable file makes write throw RunTimeError.
        QVERIFY_THROWS_EXCEPTION(RunTimeError, RegistryStore().write("Software\\Quellmark\\X", "V", "1"));
    }

    // A changed value's line is edited in place; an unchanged one leaves the file alone.
    void write_keepsCommentsOrderAndSpacing_data()
    {
        QTest::addColumn<QStringList>("writes"); // name, value, name, value
        QTest::addColumn<QByteArray>("expected");
        QByteArray changed = OperatorStore;
        // Only the value changes; the spacing around "=" and the trailing "; clients" comment stay
        // as they were.
        changed.replace("TCPPort = 2211", "TCPPort = 2300");
        // A value containing a comma is written in double quotes but reads back without them.
        changed.replace("Location=Springfield", "Location=\"Shelbyville, Illinois\"");
        QTest::newRow("changed") << QStringList{"TCPPort", "2300", "Location", "Shelbyville, Illinois"} << changed;
        // Writing values equal to those already stored leaves the bytes identical.
        QTest::newRow("unchanged") << QStringList{"TCPPort", "2211", "Public", "True"} << OperatorStore;
    }
    void write_keepsCommentsOrderAndSpacing()
    {
        QFETCH(QStringList, writes);
        QFETCH(QByteArray, expected);
        TestEnvironment env;
        env.writeBytes("registry.ini", OperatorStore);
        {
            RegistryStore store;
            // Steps through name and value pairs; an odd last entry would be skipped.
            for (qsizetype n = 0; n + 1 < writes.size(); n += 2)
                store.write(Settings, writes[n], writes[n + 1]);
        }
        QCOMPARE(env.readBytes("registry.ini"), expected);
        // Reads the second pair, so in the changed row the quoted Location must come back
        // unquoted.
        QCOMPARE(RegistryStore().read(Settings, writes[2], {}), writes[3]);
    }

    void write_newValue_joinsItsSectionOrANewOne_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // The new key goes right after the section's last value, before its trailing comment and
        // blank line, and uses the file's CR LF endings.
        QTest::newRow("after the section's last value")
            << QByteArray("[Software]\r\nQuellmark\\A=1\r\n; next\r\n\r\n[Other]\r\nB=2\r\n")
            << QByteArray("[Software]\r\nQuellmark\\A=1\r\nQuellmark\\Pellador\\Settings\\MaxUsers=25\r\n"
                          "; next\r\n\r\n[Other]\r\nB=2\r\n");
        // With no [Software] section, a blank line and a new section with LF endings are appended
        // after a last line that had no line end.
        QTest::newRow("a new section") << QByteArray("; nothing yet")
                                       << QByteArray("; nothing yet\n\n[Software]\n"
                                                     "Quellmark\\Pellador\\Settings\\MaxUsers=25\n");
        // A value carried onto the next line by a trailing backslash is replaced whole,
        // continuation included.
        QTest::newRow("continued line replaced whole")
            << QByteArray("[Software]\nQuellmark\\Pellador\\Settings\\MaxUsers=1\\\n  0\nX=1\n")
            << QByteArray("[Software]\nQuellmark\\Pellador\\Settings\\MaxUsers=25\nX=1\n");
        // When the section appears twice, the later value is edited and the earlier line is left
        // untouched.
        QTest::newRow("the later of two lines counts")
            << QByteArray("[Software]\nQuellmark\\Pellador\\Settings\\MaxUsers=1\n[Software]\n"
                          "Quellmark\\Pellador\\Settings\\MaxUsers=2\n")
            << QByteArray("[Software]\nQuellmark\\Pellador\\Settings\\MaxUsers=1\n[Software]\n"
                          "Quellmark\\Pellador\\Settings\\MaxUsers=25\n");
    }
    void write_newValue_joinsItsSectionOrANewOne()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        TestEnvironment env;
        env.writeBytes("registry.ini", before);
        RegistryStore().write(Settings, "MaxUsers", "25");
        QCOMPARE(env.readBytes("registry.ini"), after);
        QCOMPARE(RegistryStore().read(Settings, "MaxUsers", {}), "25");
    }

    // Writes in quick succession, each read back at once by a new store.
    void write_quickSuccession_eachReadBack()
    {
        TestEnvironment env;
        // Each temporary store is destroyed at the end of its statement, and the next fresh store
        // must see the value just written, even though the writes follow one another quickly.
        for (const QString value : {"10", "20", "30", "40"}) {
            RegistryStore().write(Settings, "MaxUsers", value);
            QCOMPARE(RegistryStore().read(Settings, "MaxUsers", {}), value);
        }
    }

    void readOnlyStore_isReadAndKeptValuesGoToTheStateFile()
    {
        TestEnvironment env;
        const ReadOnlyStore readOnly(env, OperatorStore);
        // If the file is still writable for this account, the refusal cannot be exercised and the
        // test is skipped.
        if (!readOnly.holds())
            QSKIP("The store stays writable for this account.");
        {
            RegistryStore store(serverState(env));
            // Reads still come from the read-only store.
            QCOMPARE(store.read(Settings, "TCPPort", {}), "2211");
            // Public differs from the stored True, so it goes to the state file; Location equals
            // the stored Springfield and is not kept; MainLeft is missing from the store and is
            // kept.
            store.write(Settings, "Public", "False");
            store.write(Settings, "Location", "Springfield");
            store.write(Screen, "MainLeft", "40");
        }
        // The read-only file's bytes stay unchanged.
        QCOMPARE(readOnly.text(), OperatorStore);
        // Only what differs from the store is kept.
        const QByteArray state = env.readBytes("BBState.ini");
        QVERIFY2(state.contains("Quellmark\\Pellador\\Settings\\Public=False"), state.constData());
        QVERIFY2(state.contains("Quellmark\\Pellador\\Screen\\MainLeft=40"), state.constData());
        QVERIFY2(!state.contains("Location"), state.constData());

        RegistryStore store(serverState(env));
        // With the state file in use, kept values take precedence; a store without it still reads
        // True.
        QCOMPARE(store.read(Settings, "Public", {}), "False");
        QCOMPARE(store.read(Screen, "MainLeft", {}), "40");
        QCOMPARE(store.read(Settings, "Location", {}), "Springfield");
        QCOMPARE(RegistryStore().read(Settings, "Public", {}), "True");
        // A value back at the store's own is dropped from the state file.
        store.write(Settings, "Public", "True");
        QVERIFY(!env.readBytes("BBState.ini").contains("Public"));
        QCOMPARE(readOnly.text(), OperatorStore);
    }

    void readOnlyStore_refusalNamesTheStore()
    {
        TestEnvironment env;
        const ReadOnlyStore readOnly(env, OperatorStore);
        if (!readOnly.holds())
            QSKIP("The store stays writable for this account.");
        // The refusal message gives the store's path and the system's reason.
        QCOMPARE(RegistryStore().writeRefusal(),
                 "The settings store " + readOnly.path() + " cannot be written: Permission denied.");
        // Writing throws RunTimeError and leaves the file's bytes unchanged.
        QVERIFY_THROWS_EXCEPTION(RunTimeError, RegistryStore().write(Settings, "TCPPort", "2300"));
        QCOMPARE(readOnly.text(), OperatorStore);
    }

    // The state file speaks for the values it keeps and for no other.
    void stateFile_takesPrecedenceForItsValuesOnly()
    {
        TestEnvironment env;
        env.writeBytes("registry.ini", OperatorStore);
        env.writeBytes("BBState.ini", "[Software]\n"
                                      "Quellmark\\Pellador\\Settings\\Public=False\n"
                                      "Quellmark\\Pellador\\Settings\\TCPPort=9999\n");
        RegistryStore store(serverState(env));
        QCOMPARE(store.read(Settings, "Public", {}), "False");
        // TCPPort is not one of the listed values, so the state file's 9999 is ignored and the
        // store's 2211 is read.
        QCOMPARE(store.read(Settings, "TCPPort", {}), "2211");
        QCOMPARE(store.read(Settings, "Location", {}), "Springfield");
        // A listed value missing from both files gives the default.
        QCOMPARE(store.read(Screen, "MainLeft", "unset"), "unset");
        // A writable store has an empty refusal.
        QVERIFY(store.writeRefusal().isEmpty());
    }

    // A writable store takes the kept values; the state file lets go of them.
    void writableStore_takesKeptValuesFromTheStateFile()
    {
        TestEnvironment env;
        env.writeBytes("registry.ini", OperatorStore);
        env.writeBytes("BBState.ini", "[Software]\nQuellmark\\Pellador\\Settings\\Public=False\n");
        // Writing a kept value to a writable store updates registry.ini and removes the value from
        // the state file, leaving only its section header.
        RegistryStore(serverState(env)).write(Settings, "Public", "False");
        QByteArray expected = OperatorStore;
        expected.replace("Public=True", "Public=False");
        QCOMPARE(env.readBytes("registry.ini"), expected);
        QCOMPARE(env.readBytes("BBState.ini"), "[Software]\n");
        QCOMPARE(RegistryStore().read(Settings, "Public", {}), "False");
    }

    void truthValue_readsEveryStoredForm_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("0") << "0" << false;
        QTest::newRow("False") << "False" << false;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("True") << "True" << true;
        QTest::newRow("TRUE") << "TRUE" << true;
        // Any nonzero number counts as true, and so does True in any letter case; other text and
        // an empty string are false.
        QTest::newRow("-1") << "-1" << true;
        QTest::newRow("2") << "2" << true;
        QTest::newRow("text") << "abc" << false;
        QTest::newRow("empty") << "" << false;
    }
    void truthValue_readsEveryStoredForm()
    {
        QFETCH(QString, stored);
        QFETCH(bool, expected);
        QCOMPARE(TextValues::truthValue(stored), expected);
    }

    void leadingNumber_readsNumericPrefix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("integer") << "100000" << 100000.0;
        QTest::newRow("decimal") << "2.5" << 2.5;
        // Spaces around the number are skipped, parsing stops at the first character that cannot
        // continue it, and text with no number gives 0.
        QTest::newRow("padded") << "  42 " << 42.0;
        QTest::newRow("trailing text") << "12abc" << 12.0;
        QTest::newRow("text") << "abc" << 0.0;
        QTest::newRow("negative") << "-3" << -3.0;
        QTest::newRow("empty") << "" << 0.0;
    }
    void leadingNumber_readsNumericPrefix()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(TextValues::leadingNumber(text), expected);
    }
};

QTEST_GUILESS_MAIN(RegistryStoreTest)
#include "tst_registrystore.moc"
