#pragma once

#include "common/SharedValues.h"
#include "engine/config/PortSettings.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace quellmark { class RegistryStore; }

namespace quellmark::kestrova {

// The transmit time limit and key-up delay.
struct TransmitTiming
{
    double upMinutes = 0;      // minutes of transmitting before a pause; 0 for none
    double downSeconds = 0;    // seconds of the pause
    qint64 keyUpDelayMs = 0;   // after keying, before data goes out
};

// The values of the settings dialog as the running parts know them: which one an edit
// changed.
enum class EngineValue {
    IdentificationText,
    IdentificationInterval,
    MorseSpeed,
    Port,
    FillFile,
    ErrorWindow,
    Logging,
    PurgeTime,
    TransmitTiming,
    Compression,
    OverWrite,
};

// The engine's settings, one typed field per stored value (named as it is stored), with
// its default. Every part of the engine reads these fields; their owner, EngineSettings,
// changes them from the store and from the settings dialog's form.
struct EngineConfig
{
    static constexpr int PriorityCount = 10;

    QString programDir;

    // Read at start-up; the dialog's edits of these count when it is saved.
    QString IngestPath;           // as stored: no trailing separator; empty for none
    int Engine = 0;               // the ingest program started: 0 none, 1 Drumlake, 2 Zintar
    qint64 LogSize = SharedValues::LogSize.defaultValue();
    bool UnZipFiles = false;
    bool PacketHost = false;
    QString UdpAddress = SharedValues::UdpAddress.defaultValue();
    quint16 UdpPort = quint16(SharedValues::UdpPort.defaultValue());
    qint64 MaxProductSize = SharedValues::MaxProductSize.defaultValue();

    // Read when the settings dialog loads; an edit counts at once.
    QString CWIDText = QStringLiteral("DE EMWIN TEST");
    double CWIDTime = 10;         // minutes between identifications; 0 or less for none
    double CWSpeed = 25;
    // The port parameters as stored and shown; the running parts read port, which is taken
    // from them whenever they are set.
    QString ComPort = QStringLiteral("1");
    QString ComBaud = QStringLiteral("1200");
    QString ComData = QStringLiteral("8");
    QString ComParity = QStringLiteral("N");
    QString ComStopBit = QStringLiteral("2");
    QString FillFile;
    QString FillFilePriPath;
    bool ShowErrors = true;
    bool LogDaily = false;
    bool LogProgram = false;
    double PurgeTime = 2.5;       // hours
    qint64 TxDelay = 300;         // milliseconds
    double TxUpTime = 9;          // minutes
    double TxDownTime = 10;       // seconds
    double CompressNbrFiles = 20;
    int CompressBlockPri = 10;
    std::array<bool, PriorityCount> CompressPri{};
    std::array<bool, PriorityCount> OverWrite{};

    PortSettings port;

    explicit EngineConfig(QString programDir = {});

    QString dataRoot() const { return programDir + QStringLiteral("/QmData"); }
    // The ingest directory with one trailing separator, or empty for none.
    QString ingestDirectory() const;
    TransmitTiming transmitTiming() const;

    // A value source: key path, value name and default in, the stored text out.
    using Source = std::function<QString(const QString &, const QString &, const QString &)>;

    // Start-up: the values read before the settings dialog loads, in their order.
    void readStartupValues(const Source &source);
    void readStartupValues(RegistryStore &store);
    // Dialog load: the dialog's values, in their order.
    void readDialogValues(const Source &source);
    void readDialogValues(RegistryStore &store);
    // Save: every stored value in its order.
    void write(RegistryStore &store) const;

    // A dialog value by its stored name, as the dialog shows it and the store keeps it.
    // Their names, in the order the dialog loads them.
    static QStringList dialogValueNames();
    QString text(const QString &name) const;
    // The value the text was taken into; none for a name that is no dialog value.
    std::optional<EngineValue> setText(const QString &name, const QString &text);

    // The text a check box stores.
    static QString truthText(bool value);

private:
    void takePortTexts();
};

} // namespace quellmark::kestrova
