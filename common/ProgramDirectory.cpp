/*
 * Uses the override variable when it is set and non-empty, else the executable's directory, and
 * returns it as an absolute, cleaned path.
 */
#include "common/ProgramDirectory.h"

#include <QCoreApplication>
#include <QDir>

namespace quellmark {

QString programDirectory(const char *overrideVariable)
{
    const QString overridden = qEnvironmentVariable(overrideVariable);
    const QString dir = overridden.isEmpty() ? QCoreApplication::applicationDirPath() : overridden;
    QString clean = QDir::cleanPath(QDir(dir).absolutePath());
    // The size test keeps the root "/" intact.
    if (clean.size() > 1 && clean.endsWith(u'/'))
        clean.chop(1);
    return clean;
}

} // namespace quellmark
