#include "RegistryStore.h"
#include "RunTimeError.h"
#include "TestEnvironment.h"
#include "TextValues.h"

#include <QDir>
#include <QTest>

class RegistryStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void read_missingValue_returnsDefaultAsPassed_data()
    {
        QTest::addColumn<QString>("defaultValue");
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
        QTest::newRow("comma stays one string") << "a, b, c";
        QTest::newRow("path") << "/home/op/QmData/RxFiles";
        QTest::newRow("empty") << "";
        QTest::newRow("equals and quotes") << "x=\"1\"";
    }
    void write_thenRead_returnsSameString()
    {
        QFETCH(QString, value);
        TestEnvironment env;
        {
            RegistryStore store;
            store.write("Software\\Quellmark\\Kestrova\\Settings\\", "Value", value);
        }
        RegistryStore store;
        QCOMPARE(store.read("Software\\Quellmark\\Kestrova\\Settings", "Value", "default"), value);
    }

    void write_fileLaysOutKeyPathAsGroups()
    {
        TestEnvironment env;
        RegistryStore().write("Software\\Quellmark\\Kestrova\\Settings", "IngestPath", "/data");
        const QString text = QString::fromUtf8(env.readBytes("registry.ini"));
        QVERIFY2(text.contains("[Software]"), qPrintable(text));
        QVERIFY2(text.contains("Quellmark\\Kestrova\\Settings\\IngestPath=/data"), qPrintable(text));
    }

    void write_unwritableStore_raisesError()
    {
        TestEnvironment env;
        QDir().mkdir(env.storePath()); // a directory where the file should be
        QVERIFY_THROWS_EXCEPTION(RunTimeError, RegistryStore().write("Software\\Quellmark\\X", "V", "1"));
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
