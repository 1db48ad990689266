#pragma once

#include "common/ProgramIdentity.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace quellmark { class ErrorDisplay; }

namespace quellmark::kestrova {

class Engine;
class EngineWindow;

// One run of the engine without its windows: start-up and shutdown in their order, with the
// main window attached as a view, or none when the engine runs headless.
class KestrovaProgram : public QObject
{
    Q_OBJECT

public:
    // As often as the main timer ticks, so that systemd hears as often as it did from it.
    static constexpr int HeartbeatMs = 125;
    static ProgramIdentity identity();

    KestrovaProgram(const QString &programDir, ErrorDisplay *errors, QObject *parent = nullptr);
    // An engine made by the caller (a recording port, say).
    explicit KestrovaProgram(std::unique_ptr<Engine> engine, QObject *parent = nullptr);
    ~KestrovaProgram() override;

    Engine &engine() { return *m_engine; }
    // The main window, attached before start and detached (nullptr) before it goes.
    void attachWindow(EngineWindow *window) { m_window = window; }

    // The start-up sequence; false when the engine cannot run (a failed start without a window).
    bool start();
    // The shutdown sequence, once.
    void stop();
    // From the system (SIGTERM), the menu and the close button: shut down and end the program.
    void requestShutdown();

    // Ticks as long as the program runs, through identifications and transmit pauses alike
    // (the main timer stops for those): systemd's watchdog follows it.
    const QTimer &heartbeat() const { return m_heartbeat; }
    QString serviceStatus() const;

private:
    std::unique_ptr<Engine> m_engine;
    EngineWindow *m_window = nullptr;
    QTimer m_heartbeat;
    bool m_started = false;
    bool m_stopped = false;
};

} // namespace quellmark::kestrova
