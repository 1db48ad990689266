#pragma once

#include <QString>

namespace quellmark::kestrova {

// The family folder of the settings store written to and read from a text file in the
// registry editor's ".reg" format.
namespace RegistryExport {

inline const QString RootName = QStringLiteral("HKEY_LOCAL_MACHINE");

// Writes every value under folder (for instance "Software\Quellmark") to path.
// Throws RunTimeError when the file cannot be written.
void exportFolder(const QString &folder, const QString &path);

// Stores every value of the file that lies under folder; keys elsewhere are skipped, so
// an edited file cannot reach outside the family's settings. Returns the number of
// values imported. Throws RunTimeError when the file cannot be read.
int importFolder(const QString &folder, const QString &path);

} // namespace RegistryExport

} // namespace quellmark::kestrova
