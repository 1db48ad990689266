#include "engine/output/PacketFile.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::kestrova;

class PacketFileTest : public QObject
{
    Q_OBJECT

private slots:
    // A file cut short after its blocks were counted still yields a whole block.
    void readBlock_pastTheEnd_givesNulBlock()
    {
        TestEnvironment env;
        env.writeBytes("short.txt", "abc");
        QCOMPARE(PacketFile::readBlock(env.path("short.txt"), 1), QByteArray("abc") + QByteArray(1021, '\0'));
        QCOMPARE(PacketFile::readBlock(env.path("short.txt"), 3), QByteArray(1024, '\0'));
    }
};

QTEST_GUILESS_MAIN(PacketFileTest)
#include "tst_packetfile.moc"
