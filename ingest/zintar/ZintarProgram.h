#pragma once

#include "ingest/receive/IngestProgram.h"
#include "ingest/upstream/UpstreamServerList.h"
#include "ingest/zintar/ZintarSettings.h"

#include <memory>

namespace quellmark::ingest {
class UpstreamConnection;
struct UpstreamStatus;
} // namespace quellmark::ingest

namespace quellmark::zintar {

// One run of Zintar, without its window: logs on to upstream ByteBlaster servers, turns their
// packet stream back into product files in the engine's ingest directory and, as packet host,
// forwards every good packet to the server as an "I" feed datagram.
// Its start-up asks for the servers or the identity when they are missing (with a window),
// or names them on standard error (without one).
class ZintarProgram : public ingest::IngestProgram
{
    Q_OBJECT

public:
    static QString title() { return QStringLiteral("Zintar"); }
    static ProgramIdentity identity();

    explicit ZintarProgram(const QString &programDir, QObject *parent = nullptr);
    ~ZintarProgram() override;

    const ZintarSettings &settings() const { return m_settings; }
    ingest::UpstreamStatus upstream() const;
    // One line for systemd: the connection's state and what has come in.
    QString serviceStatus() const;
    // The upstream connection on the status page.
    void addOwnStatus(QJsonObject &status) const override;
    void addOwnMetrics(MetricsText &text) const override;

private:
    void readSettings() override;
    bool completeSettings() override;
    const ingest::IngestSettings &ingestSettings() const override { return m_settings; }
    void startReceiving(ingest::IngestRun &run) override;
    void stopReceiving() override;

    ZintarSettings m_settings;
    ingest::UpstreamServerList m_servers;
    std::unique_ptr<ingest::UpstreamConnection> m_connection;
};

} // namespace quellmark::zintar
