/*
 * Tests ProductWriter, which puts assembled products into an ingest directory, optionally staging
 * them through a spool directory. Each test gets a fresh TestEnvironment in init() and drops it in
 * cleanup(). Writers come from makeWriter with a recorder that collects every line as "source:
 * message" in log, and tests compare those lines word for word. The tests cover bytes and dates
 * across time zones, copy numbers for names still waiting, refused names, retries while the
 * directory cannot take products, and keeping or losing the queue at shutdown. Retries happen only
 * when a test advances the environment's clock.
 */
#include "tests/support/FileSizeLimit.h"
#include "ingest/receive/ProductWriter.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WithoutCapabilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <sys/stat.h>
#include <time.h>

using namespace quellmark;
using namespace quellmark::ingest;

namespace {

// Fixed UTC send time that every product carries. Tests compare written files' modification times
// with it.
const QDateTime Sent(QDate(2026, 3, 2), QTime(14, 11, 25), QTimeZone::utc());

// Pairs a name and bytes with the fixed Sent date in the AssembledProduct the writer takes.
AssembledProduct product(const QString &name, const QByteArray &bytes)
{
    return AssembledProduct{name, Sent, bytes};
}

} // namespace

class ProductWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A new environment per test, so no file or clock state carries over.
        env = std::make_unique<TestEnvironment>();
        ingest = env->path(QStringLiteral("RxFiles"));
        spool = env->path(QStringLiteral("RxSpool"));
        // Only the ingest directory is created here; the spool path is just named.
        QVERIFY(QDir().mkpath(ingest));
        log.clear();
    }
    void cleanup() { env.reset(); }

    // The file keeps the date it was sent with, whatever the machine's time zone.
    void product_isWrittenWithItsBytesAndDate_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("UTC") << QByteArray("UTC");
        QTest::newRow("west of UTC") << QByteArray("America/Chicago");
        QTest::newRow("east of UTC") << QByteArray("Asia/Tokyo");
    }
    void product_isWrittenWithItsBytesAndDate()
    {
        QFETCH(QByteArray, zone);
        // Saved so the machine's zone is back in place before the checks, whichever row ran.
        const QByteArray previous = qgetenv("TZ");
        qputenv("TZ", zone);
        // tzset makes the C library reread TZ; without it the changed zone would not affect local
        // time conversion.
        tzset();
        {
            // Scoped so the writer is gone before the zone is restored and the file is inspected.
            ProductWriter writer = makeWriter();
            writer.write(product(QStringLiteral("ZFPOAXNE.TXT"), "WARNING\r\n"));
        }
        qputenv("TZ", previous);
        tzset();
        const QFileInfo written(QDir(ingest).filePath(QStringLiteral("ZFPOAXNE.TXT")));
        QCOMPARE(readFile(written.filePath()), QByteArray("WARNING\r\n"));
        // Compared in UTC: the file's time must equal Sent in every zone, not be shifted by the
        // zone's offset.
        QCOMPARE(written.lastModified().toUTC(), Sent);
        QCOMPARE(ingestEntries(), QStringList{QStringLiteral("ZFPOAXNE.TXT")});
        // Not even a hidden staging file may remain in the spool after a successful write.
        QCOMPARE(QDir(spool).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    // A file that still waits is never overwritten.
    void nameStillWaiting_getsCopyNumber()
    {
        ProductWriter writer = makeWriter();
        writer.write(product(QStringLiteral("A.TXT"), "first"));
        // Each later write of a name that still waits takes the next free suffix: A.TXT, then .1,
        // then .2.
        writer.write(product(QStringLiteral("A.TXT"), "second"));
        writer.write(product(QStringLiteral("A.TXT"), "third"));
        QCOMPARE(ingestEntries(), (QStringList{QStringLiteral("A.TXT"), QStringLiteral("A.TXT.1"), QStringLiteral("A.TXT.2")}));
        QCOMPARE(readFile(QDir(ingest).filePath(QStringLiteral("A.TXT"))), QByteArray("first"));
        QCOMPARE(readFile(QDir(ingest).filePath(QStringLiteral("A.TXT.1"))), QByteArray("second"));
        QCOMPARE(readFile(QDir(ingest).filePath(QStringLiteral("A.TXT.2"))), QByteArray("third"));
        // Once the plain name is free again, the next product takes it without a suffix.
        QFile::remove(QDir(ingest).filePath(QStringLiteral("A.TXT")));
        writer.write(product(QStringLiteral("A.TXT"), "fourth"));
        QCOMPARE(readFile(QDir(ingest).filePath(QStringLiteral("A.TXT"))), QByteArray("fourth"));
    }

    void nameThatIsNoPlainFileName_isRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("parent directory") << QStringLiteral("../ETC.TXT");
        QTest::newRow("two periods") << QStringLiteral("..");
        QTest::newRow("separator") << QStringLiteral("A/B.TXT");
        QTest::newRow("backslash") << QStringLiteral("A\\B.TXT");
        QTest::newRow("leading dot") << QStringLiteral(".HIDDEN.TXT");
        QTest::newRow("control character") << QStringLiteral("A\tB.TXT");
        QTest::newRow("delete character") << QStringLiteral("A\x7F.TXT");
    }
    void nameThatIsNoPlainFileName_isRefused()
    {
        QFETCH(QString, name);
        ProductWriter writer = makeWriter();
        writer.write(product(name, "x"));
        QCOMPARE(ingestEntries(), QStringList{});
        // The program directory must stay empty too, so a refused name leaves no file there
        // either.
        QCOMPARE(QDir(env->programDir()).entryList(QDir::Files | QDir::Hidden), QStringList{});
        QCOMPARE(log, QStringList{QStringLiteral("WriteProduct: Refused file name \"%1\": not a plain file name").arg(name)});
        // A refused product is dropped, not queued for a retry.
        QCOMPARE(writer.waiting(), 0);
    }

    // Nothing is lost while the directory cannot take products: they wait in order and are
    // written once it can, with one log line when it fails and one when it is back.
    void directoryThatCannotTakeProducts_getsThemWhenBack_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("not writable") << QStringLiteral("not writable");
        QTest::newRow("disk full") << QStringLiteral("disk full");
    }
    void directoryThatCannotTakeProducts_getsThemWhenBack()
    {
        QFETCH(QString, fault);
        std::unique_ptr<WithoutCapabilities> unprivileged;
        std::unique_ptr<FileSizeLimit> full;
        // Each row stops the ingest directory from taking FIRST.TXT: removed, made read-only, or
        // under a FileSizeLimit.
        if (fault == u"missing") {
            QVERIFY(QDir(ingest).removeRecursively());
        } else if (fault == u"not writable") {
            // Without CAP_DAC_OVERRIDE, even a privileged process cannot write through the 0555
            // mode.
            unprivileged = std::make_unique<WithoutCapabilities>(std::initializer_list<int>{CAP_DAC_OVERRIDE});
            QVERIFY(::chmod(QFile::encodeName(ingest).constData(), 0555) == 0);
        } else {
            full = std::make_unique<FileSizeLimit>(4);
        }
        const QByteArray big(5000, 'b');
        // With staging in the same directory, every fault blocks staging as well as the final
        // file.
        ProductWriter writer = makeWriter(QString()); // no spool: staged in the ingest directory itself
        writer.write(product(QStringLiteral("FIRST.TXT"), big));
        writer.write(product(QStringLiteral("SECOND.TXT"), "second"));
        // SECOND.TXT is not tried on its own; it waits behind FIRST.TXT, so order is kept.
        QCOMPARE(writer.waiting(), 2);
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().startsWith(QStringLiteral("WriteProduct: Cannot write FIRST.TXT into ")), qPrintable(log.first()));
        // Three retry periods pass while the fault lasts. The log must not grow with each failed
        // retry.
        env->clock.advance(3 * ProductWriter::RetryMs);
        QCOMPARE(log.size(), 1);

        full.reset();
        unprivileged.reset();
        if (fault == u"missing")
            QVERIFY(QDir().mkpath(ingest));
        // Applied in every row; in the rows that never changed the mode, it just restores the
        // usual permissions.
        QVERIFY(::chmod(QFile::encodeName(ingest).constData(), 0755) == 0);
        // One more retry period lets the writer find the directory back and write the whole queue
        // in order.
        env->clock.advance(ProductWriter::RetryMs);
        QCOMPARE(writer.waiting(), 0);
        QCOMPARE(ingestEntries(), (QStringList{QStringLiteral("FIRST.TXT"), QStringLiteral("SECOND.TXT")}));
        QCOMPARE(readFile(QDir(ingest).filePath(QStringLiteral("FIRST.TXT"))), big);
        // mid(1) skips the failure line. The recovery line must come before both writes.
        QCOMPARE(log.mid(1), (QStringList{QStringLiteral("WriteProduct: %1 takes products again").arg(ingest),
                                          QStringLiteral("WriteProduct: Wrote FIRST.TXT, 5000 bytes"),
                                          QStringLiteral("WriteProduct: Wrote SECOND.TXT, 6 bytes")}));
    }

    // Products still waiting at shutdown are kept in the spool and written at the next start,
    // in order, with their bytes and dates; a spool with nothing of ours is left alone.
    void waitingAtShutdown_writtenAtNextStart()
    {
        // Without the ingest directory nothing can be written, so all three products still wait at
        // shutdown.
        QVERIFY(QDir(ingest).removeRecursively());
        {
            ProductWriter writer = makeWriter();
            // The names are not in alphabetical order, so the later log shows that arrival order
            // is kept.
            for (const QString &name : {QStringLiteral("ZULU.TXT"), QStringLiteral("ALPHA.TXT"), QStringLiteral("FXXXXXXX.TXT")})
                writer.write(product(name, name.toLatin1()));
            // Called before the writer is destroyed, so the queue is handed to the spool.
            writer.keepWaiting();
        }
        QCOMPARE(log.last(), QStringLiteral("WriteProduct: 3 products wait in %1 for the next start").arg(spool));
        // A file the writer never made; it must survive the resume and must not be written as a
        // product.
        QVERIFY(QFile(QDir(spool).filePath(QStringLiteral("rx-stray"))).open(QIODevice::WriteOnly));

        QVERIFY(QDir().mkpath(ingest));
        log.clear();
        ProductWriter next = makeWriter();
        // Picks up the previous run's products and writes them in their original order.
        next.resumeSpool();
        // Byte counts equal the name lengths because each product's bytes are its own name, e.g.
        // ZULU.TXT is 8 bytes.
        QCOMPARE(log, (QStringList{QStringLiteral("WriteProduct: 3 products from the last run wait in %1").arg(spool),
                                   QStringLiteral("WriteProduct: Wrote ZULU.TXT, 8 bytes"),
                                   QStringLiteral("WriteProduct: Wrote ALPHA.TXT, 9 bytes"),
                                   QStringLiteral("WriteProduct: Wrote FXXXXXXX.TXT, 12 bytes")}));
        const QString alpha = QDir(ingest).filePath(QStringLiteral("ALPHA.TXT"));
        QCOMPARE(readFile(alpha), QByteArray("ALPHA.TXT"));
        // The resumed product still carries its original send date.
        QCOMPARE(QFileInfo(alpha).lastModified().toUTC(), Sent);
        QCOMPARE(QDir(spool).entryList(QDir::Files), QStringList{QStringLiteral("rx-stray")});
    }
    void waitingAtShutdown_withoutSpool_namesWhatIsLost()
    {
        QVERIFY(QDir(ingest).removeRecursively());
        ProductWriter writer = makeWriter(QString());
        writer.write(product(QStringLiteral("A.TXT"), "a"));
        writer.write(product(QStringLiteral("B.TXT"), "b"));
        writer.keepWaiting();
        // Without a spool the queue cannot be kept, so the lost names are logged and the queue is
        // emptied.
        QCOMPARE(log.last(), QStringLiteral("WriteProduct: Lost at shutdown, no spool to keep them: A.TXT, B.TXT"));
        QCOMPARE(writer.waiting(), 0);
    }

    // A spool on another file system cannot be renamed from: the product is staged as a
    // hidden file in the ingest directory instead, and still appears in one step.
    void spoolOnAnotherFileSystem_stillWritesInOneStep()
    {
        // On Linux /dev/shm is usually a separate memory file system. A rename across file systems
        // fails, which forces the hidden-file fallback.
        QTemporaryDir elsewhere(QStringLiteral("/dev/shm/rxspool-XXXXXX"));
        struct stat here = {}, there = {};
        // Skipped unless both paths really lie on different devices.
        if (!elsewhere.isValid() || ::stat(QFile::encodeName(ingest).constData(), &here) != 0
            || ::stat(QFile::encodeName(elsewhere.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
            QSKIP("no second file system to spool on");
        ProductWriter writer(ingest, elsewhere.path(), recorder());
        writer.write(product(QStringLiteral("B.TXT"), "bytes"));
        QCOMPARE(ingestEntries(), QStringList{QStringLiteral("B.TXT")});
        QCOMPARE(readFile(QDir(ingest).filePath(QStringLiteral("B.TXT"))), QByteArray("bytes"));
        // The fallback leaves nothing behind in the other file system's spool.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

private:
    // Log sink capturing this; every writer line lands in log as "source: message".
    ReceiveLog recorder()
    {
        return [this](const QString &source, const QString &message) { log << source + QStringLiteral(": ") + message; };
    }
    // No argument means the test's spool. An explicit empty QString means no spool at all, since
    // value_or only replaces nullopt.
    ProductWriter makeWriter(std::optional<QString> spoolPath = std::nullopt)
    {
        return ProductWriter(ingest, spoolPath.value_or(spool), recorder());
    }
    QStringList ingestEntries() const
    {
        // Hidden entries are listed too, so a leftover staging file would fail a comparison. The
        // list is sorted by name.
        return QDir(ingest).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // A missing or unreadable file reads as empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<TestEnvironment> env;
    QString ingest;
    QString spool;
    QStringList log;
};

QTEST_GUILESS_MAIN(ProductWriterTest)
#include "tst_productwriter.moc"
