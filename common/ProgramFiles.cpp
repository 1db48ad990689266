/*
 * Builds the start-up log line: versions 1, 2 and 3 give "Program Started - 1.2 build 3".
 */
#include "common/ProgramFiles.h"

#include "common/ProgramVersion.h"

namespace quellmark {

QString programStartedText()
{
    return QStringLiteral("Program Started - %1.%2 build %3")
        .arg(ProgramVersion::Major)
        .arg(ProgramVersion::Minor)
        .arg(ProgramVersion::Revision);
}

} // namespace quellmark
