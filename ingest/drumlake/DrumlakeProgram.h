#pragma once

#include "ingest/drumlake/DrumlakeSettings.h"
#include "ingest/receive/IngestProgram.h"

#include <memory>

namespace quellmark::drumlake {

class ReceivePort;

// One run of Drumlake, without its window: reads the receiver's serial line, turns the
// packet stream back into product files in the engine's ingest directory and, as packet
// host, forwards every good packet to the server as an "S" feed datagram.
class DrumlakeProgram : public ingest::IngestProgram
{
    Q_OBJECT

public:
    static QString title() { return QStringLiteral("Drumlake"); }
    static ProgramIdentity identity();

    explicit DrumlakeProgram(const QString &programDir, QObject *parent = nullptr);
    ~DrumlakeProgram() override;

    const DrumlakeSettings &settings() const { return m_settings; }
    const ReceivePort &port() const { return *m_port; }
    // One line for systemd: the line's trouble, or what has come in.
    QString serviceStatus() const;
    // The serial line on the status page.
    void addOwnStatus(QJsonObject &status) const override;
    void addOwnMetrics(MetricsText &text) const override;

private:
    void readSettings() override;
    const ingest::IngestSettings &ingestSettings() const override { return m_settings; }
    void startReceiving(ingest::IngestRun &run) override;
    void stopReceiving() override;

    DrumlakeSettings m_settings;
    std::unique_ptr<ReceivePort> m_port;
};

} // namespace quellmark::drumlake
