#pragma once

#include "engine/config/EngineConfig.h"

#include <QObject>

namespace quellmark { class RegistryStore; }

namespace quellmark::kestrova {

// The engine's settings and their one owner: the running parts read them here and learn
// of an edit that counts at once by the value it changed. The settings dialog's form
// writes into it: its values at once, the ingest path, ingest program, log size, unzip and
// server support when the dialog is saved.
class EngineSettings : public QObject
{
    Q_OBJECT

public:
    // The edits that count only when the settings dialog is saved.
    struct SavedEdits
    {
        QString IngestPath;
        int Engine = 0;
        qint64 LogSize = 0;
        bool UnZipFiles = false;
        bool PacketHost = false;
    };

    explicit EngineSettings(QString programDir, QObject *parent = nullptr);

    const EngineConfig &config() const { return m_config; }
    QString programDir() const { return m_config.programDir; }

    // Start-up: the values read before the settings dialog loads.
    void readStartupValues(RegistryStore &store) { m_config.readStartupValues(store); }
    // Dialog load: the dialog's values from the store, before its fields show them.
    void readDialogValues(RegistryStore &store) { m_config.readDialogValues(store); }
    // A dialog field's text, by its stored name: a dialog value counts at once; any other
    // field waits for the save.
    void applyDialogText(const QString &name, const QString &text);
    void takeSavedEdits(const SavedEdits &edits);
    // Save: every stored value in its order.
    void write(RegistryStore &store) const { m_config.write(store); }

signals:
    void changed(EngineValue value);

private:
    EngineConfig m_config;
};

} // namespace quellmark::kestrova
