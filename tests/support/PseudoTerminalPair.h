/*
 * Starts socat with two raw, echo-free pseudo-terminals linked at fixed paths, and waits until
 * both links appear. FarEndReader opens the far end and collects everything that arrives there.
 */
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTest>

namespace quellmark {

// Two linked pseudo-terminals made by socat: the engine writes to one end, the test
// reads the other.
class PseudoTerminalPair
{
public:
    explicit PseudoTerminalPair(const QString &directory)
        : engineEnd(directory + QStringLiteral("/engine-end"))
        , farEnd(directory + QStringLiteral("/far-end"))
    {
        start();
    }
    ~PseudoTerminalPair() { stop(); }

    void start()
    {
        // Stale links from an earlier run are removed first, so the wait below cannot pass on old
        // paths.
        QFile::remove(engineEnd);
        QFile::remove(farEnd);
        m_socat.start(QStringLiteral("socat"),
                      {QStringLiteral("-d"), QStringLiteral("-d"),
                       QStringLiteral("pty,raw,echo=0,link=") + engineEnd,
                       QStringLiteral("pty,raw,echo=0,link=") + farEnd});
        // Fails the current test if socat has not made both links within 5000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(engineEnd) && QFileInfo::exists(farEnd), 5000);
    }

    // Does nothing when socat is not running. start may be called again afterwards to bring the
    // line back.
    void stop()
    {
        if (m_socat.state() == QProcess::NotRunning)
            return;
        m_socat.kill();
        m_socat.waitForFinished(5000);
    }

    const QString engineEnd;
    const QString farEnd;

private:
    QProcess m_socat;
};

// Reads everything that arrives at the far end.
struct FarEndReader
{
    explicit FarEndReader(const QString &device)
    {
        reader.setPortName(device);
        if (!reader.open(QIODevice::ReadOnly))
            qFatal("cannot open the far end %s", qPrintable(device));
        // The reader itself is the context, so the connection ends with it; the readAll data
        // accumulates in received.
        QObject::connect(&reader, &QSerialPort::readyRead, &reader, [this] { received += reader.readAll(); });
    }
    QSerialPort reader;
    QByteArray received;
};

} // namespace quellmark
