#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include "SettingNames.h"

class RegistryStore;

// The transmit time limit and key-up delay, as the settings dialog's fields give them.
struct TransmitTiming
{
    double upMinutes = 0;      // TxUpTime: minutes of transmitting before a pause; 0 for none
    double downSeconds = 0;    // TxDownTime: seconds of the pause
    qint64 keyUpDelayMs = 0;   // TxDelay: after keying, before data goes out
};

// The engine's live settings: the current text of every settings-dialog field, which
// every part of the engine reads at the moment of use, plus the engine-wide copies that
// are refreshed only at start-up and at each save. The dialog mirrors this object.
class EngineSettings : public QObject
{
    Q_OBJECT

public:
    explicit EngineSettings(QString programDir, QObject *parent = nullptr);

    QString programDir() const { return m_programDir; }
    QString dataRoot() const { return m_programDir + QStringLiteral("/QmData"); }

    // Live fields, by setting name (SettingNames.h).
    QString text(const QString &name) const { return m_fields.value(name); }
    void setText(const QString &name, const QString &value);
    double number(const QString &name) const;  // leading numeric part
    bool checked(const QString &name) const;   // a check box: its text read as a truth value
    // Typed view of the timing fields, kept up to date by setText.
    const TransmitTiming &transmitTiming() const { return m_transmitTiming; }

    // Engine-wide copies.
    QString ingestPath() const { return m_ingestPath; }   // with one trailing "/", or empty
    int engineNumber() const { return m_engineNumber; }
    qint64 logSizeLimit() const { return m_logSizeLimit; }
    bool unzipFiles() const { return m_unzipFiles; }
    bool packetHost() const { return m_packetHost; }
    bool showErrors() const { return m_showErrors; }
    QString udpAddress() const { return m_udpAddress; }
    quint16 udpPort() const { return m_udpPort; }
    // The largest product the intake takes in, plain or extracted from an archive, in bytes.
    qint64 maxProductSize() const { return m_maxProductSize; }

    // Start-up: the values the main window reads before the dialog loads.
    void readStartupValues(RegistryStore &store);
    // Dialog load, steps that fill the fields: from the engine-wide copies, then the store.
    void loadFields(RegistryStore &store);
    // The show-errors copy is taken once, when the dialog has loaded.
    void takeShowErrors() { m_showErrors = checked(Setting::ShowErrors); }

    // Save, steps 1 to 4: false (with the operator told) when the log size is not numeric.
    bool acceptEdits();
    // Save: every stored value in its order.
    void writeStoredValues(RegistryStore &store);
    // Save, last step: the engine takes the ingest path just saved.
    void takeIngestPath();

signals:
    void textChanged(const QString &name, const QString &value);

private:
    // Far above any real product, yet small enough to extract within a tick.
    static constexpr qint64 DefaultMaxProductSize = 32 * 1024 * 1024;

    void setIngestPathFromStored(const QString &stored);
    void refreshViews(const QString &name);

    QString m_programDir;
    QHash<QString, QString> m_fields;
    TransmitTiming m_transmitTiming;
    QString m_ingestPath;
    int m_engineNumber = 0;
    qint64 m_logSizeLimit = 100000;
    bool m_unzipFiles = false;
    bool m_packetHost = false;
    bool m_showErrors = true;
    QString m_udpAddress;
    quint16 m_udpPort = 9510;
    qint64 m_maxProductSize = DefaultMaxProductSize;
};
