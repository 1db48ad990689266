/*
 * Tests MakePacket against files written into the sent folder with chosen sizes, fill bytes and
 * modification times: the 1116-byte packet byte for byte, the header's name, block, total, check
 * sum and date fields, the counts it leaves in the PacketBlock, and what it logs or reports when
 * there is nothing to pack or the file is gone or unreadable. World bundles one test's
 * environment, installed log, settings and block.
 */
#include "engine/config/tests/EditedSettings.h"
#include "engine/output/MakePacket.h"
#include "engine/output/tests/OutputTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimeZone>

#include <ctime>

using namespace quellmark;
using namespace quellmark::kestrova;

class MakePacketTest : public QObject
{
    Q_OBJECT

private:
    struct World
    {
        TestEnvironment env;
        // Declared after env, so the log and error reporting it installs point into this
        // environment and are removed before the environment goes.
        InstalledReporting reporting{env};
        EditedSettings settings{env.programDir()};
        PacketBlock block;
        QByteArray packet; // the last packet built

        QString sentPath(const QString &name) const { return env.path(QStringLiteral("QmData/KvSent/") + name); }

        // A file of size bytes of fill; a fill of NUL makes it sparse, so huge files cost nothing.
        QString makeFile(const QString &name, qint64 size, char fill, const QDateTime &modified)
        {
            const QString path = sentPath(name);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot create %s", qPrintable(path));
            if (fill == '\0')
                file.resize(size);
            else
                file.write(QByteArray(size, fill));
            // Flushed before the time is set, so no buffered write at closing changes the
            // modification time again.
            file.flush();
            file.setFileTime(modified, QFileDevice::FileModificationTime);
            return path;
        }

        void make(const QString &path, qint32 blockNumber)
        {
            block.CurrentFile = path;
            block.CurrentBlock = blockNumber;
            // A packet is taken only when one was built; otherwise the previous one stays, which
            // the no-block test relies on.
            if (const std::optional<QByteArray> built = MakePacket(block, settings.config()))
                packet = *built;
        }
    };

    static QDateTime utc(int year, int month, int day, int hour, int minute, int second)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
    }

private slots:
    void initTestCase()
    {
        // The file date must not depend on the zone or daylight-saving state the engine runs in.
        qputenv("TZ", "America/Chicago");
        // Makes the C library read the new TZ, so local-time conversions in this process really
        // use that zone.
        tzset();
    }

    void makePacket_buildsPacketByteForByte_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<char>("fill");
        QTest::addColumn<qint32>("block");
        QTest::addColumn<QDateTime>("modified");
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("fileBytesInBlock");

        const QDateTime afternoon = utc(2026, 3, 2, 15, 4, 5);
        // CS is the sum of the block's bytes: 1024 times 'A' (65) is 66560, and a block holding
        // one byte is 65.
        QTest::newRow("exactly 1024 bytes") << "ab.txt" << qint64(1024) << 'A' << 1 << afternoon
                                            << "/PFAB.TXT      /PN 1    /PT 1    /CS 66560 /FD3/2/2026 3:04:05 PM" << 1024;
        QTest::newRow("1025 bytes, block 1") << "ab.txt" << qint64(1025) << 'A' << 1 << afternoon
                                             << "/PFAB.TXT      /PN 1    /PT 2    /CS 66560 /FD3/2/2026 3:04:05 PM" << 1024;
        QTest::newRow("1025 bytes, block 2") << "ab.txt" << qint64(1025) << 'A' << 2 << afternoon
                                             << "/PFAB.TXT      /PN 2    /PT 2    /CS 65    /FD3/2/2026 3:04:05 PM" << 1;
        // 2053 bytes give three blocks, the last holding 5 bytes of 'B' (66), sum 330; the
        // trailing copy number is dropped from the name.
        QTest::newRow("copy number stripped") << "zfpsfoal.txt.3" << qint64(2053) << 'B' << 3 << afternoon
                                              << "/PFZFPSFOAL.TXT/PN 3    /PT 3    /CS 330   /FD3/2/2026 3:04:05 PM" << 5;
        // Each control character becomes '_', so tab gives one and CR LF gives two.
        QTest::newRow("control characters replaced")
            << "a\tb\r\nc.txt" << qint64(1) << 'A' << 1 << afternoon
            << "/PFA_B__C.TXT  /PN 1    /PT 1    /CS 65    /FD3/2/2026 3:04:05 PM" << 1;
        // The name field holds 12 characters; longer names are cut, shorter ones padded with
        // spaces.
        QTest::newRow("long name cut") << "averylongname.txt" << qint64(10) << 'A' << 1 << afternoon
                                       << "/PFAVERYLONGNAM/PN 1    /PT 1    /CS 650   /FD3/2/2026 3:04:05 PM" << 10;
        // A period in a directory does not count; the name comes from the file's own part of the
        // path.
        QTest::newRow("period in a directory name") << "in.dir/abc.txt" << qint64(1) << 'A' << 1 << afternoon
                                                    << "/PFABC.TXT     /PN 1    /PT 1    /CS 65    /FD3/2/2026 3:04:05 PM" << 1;
        // At exactly midnight the date carries no time; one second later it shows 12:00:01 AM.
        QTest::newRow("midnight UTC") << "ab.txt" << qint64(1) << 'A' << 1 << utc(2026, 1, 16, 0, 0, 0)
                                      << "/PFAB.TXT      /PN 1    /PT 1    /CS 65    /FD1/16/2026" << 1;
        QTest::newRow("one second after midnight UTC") << "ab.txt" << qint64(1) << 'A' << 1 << utc(2026, 1, 16, 0, 0, 1)
                                                       << "/PFAB.TXT      /PN 1    /PT 1    /CS 65    /FD1/16/2026 12:00:01 AM" << 1;
        // 9:15:30.700 summer time in Chicago is 14:15:30 UTC, and the fraction of a second is
        // dropped.
        QTest::newRow("daylight-saving time, fraction of a second")
            << "ab.txt" << qint64(1) << 'A' << 1
            << QDateTime(QDate(2026, 7, 4), QTime(9, 15, 30, 700), QTimeZone("America/Chicago"))
            << "/PFAB.TXT      /PN 1    /PT 1    /CS 65    /FD7/4/2026 2:15:30 PM" << 1;
        // 6:00 standard time is 12:00 UTC: both rows show the header date in UTC whichever offset
        // the zone has.
        QTest::newRow("standard time in the same zone")
            << "ab.txt" << qint64(1) << 'A' << 1 << QDateTime(QDate(2026, 12, 24), QTime(6, 0, 0), QTimeZone("America/Chicago"))
            << "/PFAB.TXT      /PN 1    /PT 1    /CS 65    /FD12/24/2026 12:00:00 PM" << 1;
        // 100000 blocks of NUL, sparse on disk; the block number and total fields are five
        // characters wide, so 100000 is cut to its first five digits while 99999 fits.
        const qint64 hugeSize = qint64(100000) * 1024;
        QTest::newRow("block 99999 kept") << "big.dat" << hugeSize << '\0' << 99999 << afternoon
                                          << "/PFBIG.DAT     /PN 99999/PT 10000/CS 0     /FD3/2/2026 3:04:05 PM" << 1024;
        QTest::newRow("block 100000 cut") << "big.dat" << hugeSize << '\0' << 100000 << afternoon
                                          << "/PFBIG.DAT     /PN 10000/PT 10000/CS 0     /FD3/2/2026 3:04:05 PM" << 1024;
    }
    void makePacket_buildsPacketByteForByte()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(char, fill);
        QFETCH(qint32, block);
        QFETCH(QDateTime, modified);
        QFETCH(QString, header);
        QFETCH(int, fileBytesInBlock);
        World world;
        world.make(world.makeFile(name, size, fill, modified), block);

        // The block's file bytes, followed by NUL padding to 1024.
        const QByteArray data = QByteArray(fileBytesInBlock, fill) + QByteArray(1024 - fileBytesInBlock, '\0');
        QCOMPARE(world.packet.size(), 1116);
        QCOMPARE(world.packet, expectedPacket(header, data));
        // Total blocks round up: 1025 bytes make 2.
        QCOMPARE(world.block.TotalBlocks, qint32((size + 1023) / 1024));
    }

    void makePacket_givesNameAndBlockNumbers()
    {
        World world;
        world.make(world.makeFile("zfpsfoal.txt.2", 3000, 'x', utc(2026, 3, 2, 9, 0, 0)), 2);
        QCOMPARE(world.block.HeaderName, "ZFPSFOAL.TXT");
        QCOMPARE(world.block.CurrentBlock, 2);
        // 3000 bytes make three blocks of 1024.
        QCOMPARE(world.block.TotalBlocks, 3);
    }

    void makePacket_noBlockToPack_leavesPacket_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint32>("block");
        QTest::addColumn<qint32>("totalBlocks");
        // An empty file has no blocks, and block 2 lies past the end of a one-block file.
        QTest::newRow("empty file") << qint64(0) << 1 << 0;
        QTest::newRow("block past the end") << qint64(1024) << 2 << 1;
    }
    void makePacket_noBlockToPack_leavesPacket()
    {
        QFETCH(qint64, size);
        QFETCH(qint32, block);
        QFETCH(qint32, totalBlocks);
        World world;
        world.packet = "earlier";
        world.make(world.makeFile("ab.txt", size, 'A', utc(2026, 3, 2, 9, 0, 0)), block);
        QCOMPARE(world.block.TotalBlocks, totalBlocks);
        QCOMPARE(world.packet, QByteArray("earlier"));
        QVERIFY(world.env.readLines("KvLog.txt").isEmpty());
    }

    void makePacket_fileDeletedByPurge_logsAndBuildsNothing()
    {
        World world;
        // A stale total from an earlier file is reset to zero.
        world.block.TotalBlocks = 7;
        // The path is never created, as for a file removed by purge.
        world.make(world.sentPath("ab.txt.4"), 1);
        QCOMPARE(world.block.TotalBlocks, 0);
        QVERIFY(world.packet.isEmpty());
        // The name is logged as the header would show it, copy number dropped and padded to 12; no
        // error is shown.
        QCOMPARE(world.env.readLines("KvLog.txt"),
                 QStringList{"03/02/26 10:00:00 MakePacket   Queued file AB.TXT       was deleted by purge."});
        QVERIFY(world.env.errors.shown.isEmpty());
    }

    void makePacket_unreadableFile_reportsErrorAndBuildsNothing()
    {
        World world;
        const QString path = world.sentPath("ab.txt");
        // A directory at the file's path makes the open fail.
        QDir().mkpath(path);
        world.make(path, 1);
        QVERIFY(world.packet.isEmpty());
        QCOMPARE(world.env.readLines("KvLog.txt"),
                 QStringList{"03/02/26 10:00:00 MakePacket   Error # 75, Is a directory, occurred at reference "
                             "(unspecified), in Kestrova.frmMain.MakePacket  File Name: " + path});
        // Unlike the purge case, this failure is also shown once through error reporting.
        QCOMPARE(world.env.errors.shown.size(), 1);
    }

    void makePacket_controlCharactersInName_keepEachLogLineWhole()
    {
        World world;
        // LogProgram 1 turns on the sent-block log line.
        world.settings.setText(Setting::LogProgram, "1");
        world.make(world.makeFile("zf\r\noal.txt", 10, 'A', utc(2026, 3, 2, 9, 0, 0)), 1);
        world.make(world.sentPath("gone\tfile.txt"), 1);
        // Control characters in both names become '_', so each entry stays one log line; the
        // purged name is cut to 12 characters.
        QCOMPARE(world.env.readLines("KvLog.txt"),
                 (QStringList{"03/02/26 10:00:00 Packet Sent  ZF__OAL.TXT 1/1",
                              "03/02/26 10:00:00 MakePacket   Queued file GONE_FILE.TX was deleted by purge."}));
    }

    void makePacket_sentBlockLogging_data()
    {
        QTest::addColumn<QString>("logProgram");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("on") << "1"
                            << QStringList{"03/02/26 10:00:00 Packet Sent  ZFPSFOAL.TXT 1/3",
                                           "03/02/26 10:00:00 Packet Sent  ZFPSFOAL.TXT 2/3",
                                           "03/02/26 10:00:00 Packet Sent  ZFPSFOAL.TXT 3/3"};
        QTest::newRow("off") << "0" << QStringList{};
    }
    void makePacket_sentBlockLogging()
    {
        QFETCH(QString, logProgram);
        QFETCH(QStringList, lines);
        World world;
        world.settings.setText(Setting::LogProgram, logProgram);
        // 2100 bytes make three blocks, each logged as n/3 when logging is on and not at all when
        // it is off.
        const QString path = world.makeFile("ZFPSFOAL.TXT", 2100, 'A', utc(2026, 3, 2, 9, 0, 0));
        for (qint32 block = 1; block <= 3; ++block)
            world.make(path, block);
        QCOMPARE(world.env.readLines("KvLog.txt"), lines);
    }
};

QTEST_GUILESS_MAIN(MakePacketTest)
#include "tst_makepacket.moc"
