/*
 * Owns the engine's one EngineConfig. A dialog text is applied at once and announced through
 * changed with the value it altered, while the saved edits are copied in without any signal.
 */
#include "engine/config/EngineSettings.h"

namespace quellmark::kestrova {

EngineSettings::EngineSettings(QString programDir, QObject *parent)
    : QObject(parent)
    , m_config(std::move(programDir))
{
}

void EngineSettings::applyDialogText(const QString &name, const QString &text)
{
    if (const std::optional<EngineValue> value = m_config.setText(name, text))
        emit changed(*value);
}

void EngineSettings::takeSavedEdits(const SavedEdits &edits)
{
    m_config.IngestPath = edits.IngestPath;
    m_config.Engine = edits.Engine;
    m_config.LogSize = edits.LogSize;
    m_config.UnZipFiles = edits.UnZipFiles;
    m_config.PacketHost = edits.PacketHost;
}

} // namespace quellmark::kestrova
