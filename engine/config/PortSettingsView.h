#pragma once

#include "engine/config/PortConfiguration.h"
#include "common/RunTimeError.h"

#include <QObject>

#include <optional>

namespace quellmark::kestrova {

class EngineSetupForm;

// The transmit port's configuration as the settings dialog's port fields give it, taken
// again whenever one of them changes, so an edit counts at once, before it is saved.
class PortSettingsView : public QObject
{
    Q_OBJECT

public:
    explicit PortSettingsView(const EngineSetupForm &settings, QObject *parent = nullptr);

    // False while a port field is empty: then no port is opened.
    bool complete() const { return m_complete; }
    // Throws RunTimeError when a field names no valid setting.
    PortConfiguration configuration() const;

private:
    void refresh();

    const EngineSetupForm &m_settings;
    bool m_complete = false;
    std::optional<PortConfiguration> m_configuration;
    std::optional<RunTimeError> m_error;
};

} // namespace quellmark::kestrova
