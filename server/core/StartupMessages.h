#pragma once

#include <QString>

namespace quellmark::pellador {

struct FeedingPrograms;

// The operator messages of the server's start-up.
namespace StartupMessages {

inline const QString ProgramTitle = QStringLiteral("Pellador");

// Warns when no program feeds the server; false (after an error message) when two do.
bool acceptFeedingPrograms(const FeedingPrograms &feeding);

enum class LocationAnswer { Stored, AskAgain, EndProgram };
// Asks for the server's location; a usable answer is stored in location.
LocationAnswer askLocation(QString &location);
// Run without a screen nobody can be asked: says which store value to set.
void locationMissing();

} // namespace StartupMessages

} // namespace quellmark::pellador
