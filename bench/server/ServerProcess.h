#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The real Pellador in its own program directory and store, on free ports, with the
// engine as its feed, room for 500 clients, all of them from one address, and its status page.
class ServerProcess
{
public:
    // The program this benchmark was built with, or the build BENCH_PELLADOR names.
    static QString thisBuild();

    explicit ServerProcess(const QString &program = thisBuild());
    ~ServerProcess();

    // False, with a line on standard error, when it does not take clients.
    bool start();
    void stop();

    quint16 clientPort() const { return m_clientPort; }
    quint16 feedPort() const { return m_feedPort; }
    quint16 statusPort() const { return m_statusPort; }

    // Seconds of processor time the server has used so far.
    double cpuSeconds() const;
    // The largest resident size since the last reset, in kilobytes.
    long peakKilobytes() const;
    void resetPeak() const;

private:
    QTemporaryDir m_dir;
    QString m_program;
    QProcess m_process;
    quint16 m_clientPort = 0;
    quint16 m_feedPort = 0;
    quint16 m_statusPort = 0;
};
