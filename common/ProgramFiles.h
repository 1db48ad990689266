#pragma once

#include <QString>

namespace quellmark {

// The files each program keeps in its program directory, named by its two-letter prefix
// ("Kv", "BB", "Dl", "Zt"): the activity log with its rotated copy and the state file.
class ProgramFiles
{
public:
    ProgramFiles(QString programDir, QString prefix)
        : m_programDir(std::move(programDir))
        , m_prefix(std::move(prefix))
    {
    }

    QString programDir() const { return m_programDir; }
    QString log() const { return file(QStringLiteral("Log.txt")); }
    QString rotatedLog() const { return file(QStringLiteral("Log.old")); }
    QString state() const { return file(QStringLiteral("State.ini")); }

private:
    QString file(const QString &suffix) const { return m_programDir + u'/' + m_prefix + suffix; }

    QString m_programDir;
    QString m_prefix;
};

// The line each program logs when it has started, with the build's version.
QString programStartedText();

} // namespace quellmark
