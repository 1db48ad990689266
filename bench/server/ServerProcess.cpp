/*
 * Runs the Pellador program as a child process against a store in its own temporary directory. The
 * constructor points QUELLMARK_REGISTRY at that directory in this process and writes the ports and
 * limits there; start() passes the whole environment to the child, so the child reads the same
 * store, then waits until the client port accepts. The /proc readers measure the child by its
 * process id, and stop(), also called by the destructor, terminates it.
 */
#include "bench/server/ServerProcess.h"

#include "tests/support/FreePorts.h"
#include "common/RegistryStore.h"
#include "server/core/ServerSettingNames.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QThread>

#include <cstdio>

using namespace quellmark;
using namespace quellmark::pellador;

namespace {

QString procFile(qint64 pid, const char *name)
{
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name));
}

} // namespace

QString ServerProcess::thisBuild()
{
    // BENCH_PELLADOR, when set, overrides the program path compiled in as PELLADOR_PROGRAM.
    return qEnvironmentVariable("BENCH_PELLADOR", QStringLiteral(PELLADOR_PROGRAM));
}

ServerProcess::ServerProcess(const QString &program)
    : m_program(program)
{
    qputenv("QUELLMARK_REGISTRY", m_dir.filePath(QStringLiteral("registry.ini")).toLocal8Bit());
    // Only the client, feed and status ports are kept; the command and host master ports get free
    // ports that are not kept.
    m_clientPort = freeTcpPort();
    m_feedPort = freeUdpPort();
    m_statusPort = freeTcpPort();
    RegistryStore store;
    const QList<QPair<QString, QString>> values = {
        {ServerValue::TCPPort, QString::number(m_clientPort)},
        {ServerValue::UdpPort, QString::number(m_feedPort)},
        {ServerValue::CommandPort, QString::number(freeTcpPort())},
        {ServerValue::HostMasterPort, QString::number(freeTcpPort())},
        {ServerValue::MaxUsers, QStringLiteral("500")},
        // Every benchmark client comes from 127.0.0.1.
        {ServerValue::MaxUsersPerAddress, QStringLiteral("1000")},
        {ServerValue::Location, QStringLiteral("Benchmark")},
        {QStringLiteral("StatusPort"), QString::number(m_statusPort)},
    };
    for (const auto &[name, value] : values)
        store.write(ServerKeys::Settings, name, value);
    // Written under the engine settings key, separately from the server settings above.
    store.write(ServerKeys::EngineSettings, ServerValue::PacketHost, QStringLiteral("True"));
}

ServerProcess::~ServerProcess()
{
    stop();
}

bool ServerProcess::start()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PELLADOR_DIR"), m_dir.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(m_program, {});
    // After a start within 10 s, makes up to 100 tries, each a 100 ms connect wait and a 100 ms
    // pause, so about 20 s more at most.
    if (m_process.waitForStarted(10000)) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_clientPort);
            if (probe.waitForConnected(100))
                return true;
            QThread::msleep(100);
        }
    }
    std::fprintf(stderr, "Pellador did not start\n");
    return false;
}

void ServerProcess::stop()
{
    // Does nothing when the server never started or has already exited.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks the server to end and waits up to 20 s; it is not killed if it is still running after
    // that.
    m_process.terminate();
    m_process.waitForFinished(20000);
}

// The scheduler's own count of each thread's time on a processor, in nanoseconds: user and
// system times move in whole clock ticks, too coarse for a few seconds of an idle server.
double ServerProcess::cpuSeconds() const
{
    // Each thread of the server has its own directory under task.
    const QDir tasks(procFile(m_process.processId(), "task"));
    double nanoseconds = 0;
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly))
            nanoseconds += schedstat.readAll().split(' ').value(0).toDouble();
    }
    return nanoseconds / 1e9;
}

long ServerProcess::peakKilobytes() const
{
    QFile status(procFile(m_process.processId(), "status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    // 0 when the file cannot be read or has no VmHWM line.
    return 0;
}

void ServerProcess::resetPeak() const
{
    QFile clearRefs(procFile(m_process.processId(), "clear_refs"));
    // Writing 5 to clear_refs resets the process's peak resident size, so VmHWM counts from here
    // on.
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}
