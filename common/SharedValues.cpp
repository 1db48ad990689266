/*
 * Builds the ingest directory path and resolves PacketHost for the ingest programs.
 */
#include "common/SharedValues.h"

namespace quellmark {

namespace SharedValues {

QString ingestPathIn(const QString &programDir)
{
    return programDir + QStringLiteral("/QmData/RxFiles");
}

bool ingestPacketHost(const SettingSource &source, const QString &programKey)
{
    // The shared key's text, itself "False" by default, serves as the default of the read in the
    // program's own key, so a program key without PacketHost falls back to the shared value.
    return PacketHost.fromText(source(programKey, PacketHost.name(), PacketHost.text(source, RegistryKeys::HalvaneShared)));
}

bool anyIngestPacketHost(const SettingSource &source)
{
    return ingestPacketHost(source, RegistryKeys::DrumlakeSettings) || ingestPacketHost(source, RegistryKeys::ZintarSettings);
}

} // namespace SharedValues

} // namespace quellmark
