#pragma once

#include <QString>

namespace quellmark {

// The keys of the family's store that more than one program reads or writes.
namespace RegistryKeys {
inline const QString FamilyFolder = QStringLiteral("Software\\Quellmark");
inline const QString KestrovaSettings = FamilyFolder + QStringLiteral("\\Kestrova\\Settings");
inline const QString KestrovaScreen = FamilyFolder + QStringLiteral("\\Kestrova\\Screen");
inline const QString PelladorSettings = FamilyFolder + QStringLiteral("\\Pellador\\Settings");
inline const QString PelladorScreen = FamilyFolder + QStringLiteral("\\Pellador\\Screen");
inline const QString DrumlakeSettings = FamilyFolder + QStringLiteral("\\Drumlake\\Settings");
inline const QString ZintarSettings = FamilyFolder + QStringLiteral("\\Zintar\\Settings");
inline const QString HalvaneShared = FamilyFolder + QStringLiteral("\\Halvane\\Shared");
inline const QString HalvanePorts = FamilyFolder + QStringLiteral("\\Halvane\\Ports");
} // namespace RegistryKeys

} // namespace quellmark
