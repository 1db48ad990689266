#pragma once

#include "Engine.h"
#include "EngineWindow.h"
#include "ManualClock.h"
#include "RecordingComPort.h"
#include "RegistryStore.h"

#include <QDir>
#include <QTemporaryDir>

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

// A started engine on a recording port in a throw-away program directory.
struct BenchEngine
{
    explicit BenchEngine(const QList<std::pair<QString, QString>> &stored)
    {
        qputenv("QUELLMARK_REGISTRY", dir.filePath(QStringLiteral("registry.ini")).toLocal8Bit());
        Clock::install(&clock);
        for (const auto &[name, value] : stored)
            RegistryStore().write(StoreKeys::Settings, name, value);
        QDir().mkpath(dir.filePath(QStringLiteral("QmData/RxFiles")));
        auto recording = std::make_unique<RecordingComPort>();
        port = recording.get();
        engine = std::make_unique<Engine>(dir.path(), nullptr, std::move(recording));
        engine->start(window);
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
