#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include "engine/config/EngineSettings.h"
#include "engine/config/SettingNames.h"

namespace quellmark { class RegistryStore; }

namespace quellmark::kestrova {

// The settings dialog's fields: the text of each, its checks and its save steps, without
// any window. It writes into the engine's settings: an edit of a field the engine reads at
// the moment of use counts at once; the ingest path, ingest program, log size, unzip and
// server support count when the dialog is saved.
class EngineSetupForm : public QObject
{
    Q_OBJECT

public:
    explicit EngineSetupForm(EngineSettings &settings, QObject *parent = nullptr);

    const EngineConfig &config() const { return m_settings.config(); }
    QString programDir() const { return m_settings.programDir(); }

    // Fields, by setting name (SettingNames.h).
    QString text(const QString &name) const { return m_fields.value(name); }
    void setText(const QString &name, const QString &value);
    bool checked(const QString &name) const;   // a check box: its text read as a truth value

    // Start-up: the values read before the dialog loads.
    void readStartupValues(RegistryStore &store);
    // Dialog load: the fields from the start-up values, then from the store.
    void loadFields(RegistryStore &store);
    // Save, steps 1 to 4: false (with the operator told) when the log size is not numeric.
    bool acceptEdits();
    // The error window follows the stored choice only from the next start: the choice is
    // taken once, when the dialog has loaded.
    void takeShowErrors() { m_showErrors = config().ShowErrors; }
    bool showErrors() const { return m_showErrors; }
    // Save: every stored value in its order.
    void writeStoredValues(RegistryStore &store);

signals:
    // For the dialog's own fields; the running parts follow the engine's settings.
    void textChanged(const QString &name, const QString &value);

private:
    EngineSettings &m_settings;
    QHash<QString, QString> m_fields;
    bool m_showErrors = true;
};

} // namespace quellmark::kestrova
