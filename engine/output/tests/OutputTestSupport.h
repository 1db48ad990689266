#pragma once

#include "common/ActivityLog.h"
#include "engine/config/tests/EditedSettings.h"
#include "common/ErrorReport.h"
#include "tests/support/TestEnvironment.h"
#include "engine/output/TransmitPort.h"
#include "engine/output/Transmitter.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

namespace quellmark::kestrova {

// Installs the engine's activity log (KvLog.txt in the test's program directory) and
// error reporting into the test's recorders for as long as it lives.
class InstalledReporting
{
public:
    explicit InstalledReporting(TestEnvironment &env)
        : m_log(ActivityLog::Settings{env.path(QStringLiteral("KvLog.txt")), env.path(QStringLiteral("KvLog.old")),
                                      [] { return qint64(1000000); }, [] { return false; }, &env.errors, nullptr})
    {
        ActivityLog::install(&m_log);
        installErrorReporting({QStringLiteral("Kestrova"), [] { return true; }, &env.errors,
                               QStringLiteral("help@example.org")});
    }
    ~InstalledReporting()
    {
        installErrorReporting({});
        ActivityLog::install(nullptr);
    }

private:
    ActivityLog m_log;
};

// The packet a receiver expects: the header text padded to 78, CR LF, the data.
inline QByteArray expectedPacket(const QString &header, const QByteArray &data)
{
    return QByteArray(6, '\0') + header.leftJustified(78, u' ').toLatin1() + "\r\n" + data + QByteArray(6, '\0');
}

// The settings dialog's port parameters and key-up delay, as OpenComPort reads them.
inline void setPortCaptions(EngineSetupForm &settings, const QString &port, const QString &baud,
                            const QString &stopBits)
{
    settings.setText(Setting::ComPort, port);
    settings.setText(Setting::ComBaud, baud);
    settings.setText(Setting::ComParity, QStringLiteral("N"));
    settings.setText(Setting::ComData, QStringLiteral("8"));
    settings.setText(Setting::ComStopBit, stopBits);
    settings.setText(Setting::TxDelay, QStringLiteral("300"));
}

// Opens the port and lets the default key-up delay of 300 ms pass.
inline void openAndKeyUp(TransmitPort &transmit, ManualClock &clock)
{
    transmit.OpenComPort();
    clock.advance(300);
}

} // namespace quellmark::kestrova
