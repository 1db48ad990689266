/*
 * Checks the byte-inversion encoding, how a decoded identification yields its validity, identity
 * and detail, and the list line built from it. The parsing cases come from a data table, so each
 * row runs the same comparison.
 */
#include "common/wire/InvertBytes.h"
#include "server/clients/ClientIdentification.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::pellador;

class ClientIdentificationTest : public QObject
{
    Q_OBJECT

private slots:
    void invertBytes_complementsEveryByteAndUndoesItself()
    {
        TestEnvironment env;
        QByteArray all;
        // All 256 byte values are built, so every byte is checked.
        for (int byte = 0; byte < 256; ++byte)
            all.append(char(byte));
        const QByteArray inverted = InvertBytes(all);
        QCOMPARE(inverted.size(), 256);
        for (int byte = 0; byte < 256; ++byte)
            QCOMPARE(static_cast<unsigned char>(inverted.at(byte)), 255 - byte);
        // Applying the encoding twice must give the bytes back, and an empty array must stay
        // empty.
        QCOMPARE(InvertBytes(inverted), all);
        QCOMPARE(InvertBytes(QByteArray()), QByteArray());
    }

    void identification_readsIdentityAndDetail_data()
    {
        QTest::addColumn<QByteArray>("decoded");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("detail");
        QTest::newRow("version 2") << QByteArray("ByteBlast Client|NM-someone@example.org|V2") << true
                                   << "someone@example.org" << "2";
        QTest::newRow("version 1") << QByteArray("ByteBlast Client|NM-ops@wx.example|V1") << true << "ops@wx.example"
                                   << "1";
        QTest::newRow("no version") << QByteArray("ByteBlast Client|NM-someone@example.org") << true
                                    << "someone@example.org" << "";
        QTest::newRow("bar last") << QByteArray("ByteBlast Client|NM-someone|") << true << "someone" << "";
        QTest::newRow("no NM- prefix") << QByteArray("ByteBlast Client|   station 4|V2") << true << "station 4"
                                       << "2";
        // Text without the client mark is not valid, yet its identity and detail are still filled.
        QTest::newRow("not a client") << QByteArray("Some Other Program here|x|yz") << false << "ere" << "|yz";
        // The mark counts wherever it appears in the text, not only at the start.
        QTest::newRow("mark anywhere") << QByteArray("xxxxxxxxxxxxxxxxxxxxID|ByteBlast Client") << true << "ID"
                                       << "yteBlast Client";
        // An identity of 2000 characters is cut to 80, and the detail after it is still read.
        QTest::newRow("2 kB identity, cut to 80")
            << QByteArray("ByteBlast Client|NM-" + QByteArray(2000, 'i') + "|V2") << true << QString(80, 'i') << "2";
        QTest::newRow("2 kB detail, cut to 80")
            << QByteArray("ByteBlast Client|NM-someone|V" + QByteArray(2000, 'd')) << true << "someone"
            << QString(80, 'd');
        // Without a closing bar, the identity is cut to 80 and the detail stays empty.
        QTest::newRow("2 kB without bar, cut to 80")
            << QByteArray("ByteBlast Client|NM-" + QByteArray(2028, 'n')) << true << QString(80, 'n') << "";
    }
    void identification_readsIdentityAndDetail()
    {
        QFETCH(QByteArray, decoded);
        QFETCH(bool, valid);
        QFETCH(QString, identity);
        QFETCH(QString, detail);
        const ClientIdentification identification(decoded);
        QCOMPARE(identification.valid, valid);
        QCOMPARE(identification.identity, identity);
        QCOMPARE(identification.detail, detail);
    }

    void listLine_showsThreeDigitIdAddressIdentityDetail()
    {
        const ClientIdentification identification("ByteBlast Client|NM-someone@example.org|V2");
        // The id is padded to three digits, followed by the address, identity and detail.
        QCOMPARE(identification.listLine(7, "192.0.2.44"), "007 - 192.0.2.44 someone@example.org 2");
        QCOMPARE(identification.listLine(123, "127.0.0.1"), "123 - 127.0.0.1 someone@example.org 2");
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(ClientIdentificationTest)
#include "tst_clientidentification.moc"
