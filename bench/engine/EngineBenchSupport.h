#pragma once

#include "engine/core/Engine.h"
#include "engine/core/EngineWindow.h"
#include "tests/support/ManualClock.h"
#include "engine/output/recording/RecordingComPort.h"
#include "common/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quellmark::kestrova {

class NoWindow : public EngineWindow
{
public:
    WindowPlacement centre() override { return {}; }
    void applyPlacement(const WindowPlacement &) override {}
    WindowPlacement placement() const override { return {}; }
    void showWindow() override {}
    void loadSettingsDialog() override {}
    void unloadDialogs() override {}
};

// A started engine on a recording port in a throw-away program directory. On the manual
// clock the benchmark ticks it; on the real clock its own timer does, and the port's line
// drains in real time.
struct BenchEngine
{
    enum class Time { Manual, Real };

    explicit BenchEngine(const QList<std::pair<QString, QString>> &stored, Time time = Time::Manual)
    {
        qputenv("QUELLMARK_REGISTRY", dir.filePath(QStringLiteral("registry.ini")).toLocal8Bit());
        if (time == Time::Manual)
            Clock::install(&clock);
        for (const auto &[name, value] : stored)
            RegistryStore().write(StoreKeys::Settings, name, value);
        QDir().mkpath(dir.filePath(QStringLiteral("QmData/RxFiles")));
        auto recording = std::make_unique<RecordingComPort>();
        port = recording.get();
        engine = std::make_unique<Engine>(dir.path(), nullptr, std::move(recording));
        engine->start(window);
        if (time == Time::Manual)
            clock.advance(300); // the key-up delay of the port
    }
    ~BenchEngine()
    {
        engine.reset();
        Clock::install(nullptr);
    }

    QTemporaryDir dir;
    ManualClock clock;
    NoWindow window;
    RecordingComPort *port = nullptr;
    std::unique_ptr<Engine> engine;
};

// Packet bytes that leave the port's line from now until bytes() is asked: what is queued
// now leaves inside the window, what is still queued at its end has not used the line yet.
class LineMeter
{
public:
    explicit LineMeter(const RecordingComPort &port)
        : m_port(port)
        , m_queuedAtStart(port.outBufferCount())
        , m_writesBefore(port.writes().size())
    {
    }

    qint64 bytes() const
    {
        qint64 total = m_queuedAtStart - m_port.outBufferCount();
        const QList<QByteArray> writes = m_port.writes();
        for (qsizetype i = m_writesBefore; i < writes.size(); ++i)
            total += writes[i].size();
        return total;
    }
    qsizetype packets() const { return m_port.writes().size() - m_writesBefore; }

private:
    const RecordingComPort &m_port;
    qint64 m_queuedAtStart;
    qsizetype m_writesBefore;
};

// A 9600 baud 8N1 line carries 960 characters a second.
constexpr double LineBytesPerSecond = 9600.0 / 10.0;

// A product long enough that its queue never runs dry during a benchmark.
inline bool queueLongProduct(const BenchEngine &bench, qint64 bytes)
{
    QFile product(bench.dir.filePath(QStringLiteral("QmData/KvPri1/LONG.TXT")));
    return product.open(QIODevice::WriteOnly) && product.write(QByteArray(bytes, 'x')) == bytes;
}

} // namespace quellmark::kestrova
