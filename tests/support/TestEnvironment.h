#pragma once

#include "tests/support/ManualClock.h"
#include "tests/support/RecordingMessages.h"

#include <QTemporaryDir>

namespace quellmark {

// One test's world: its own program directory and settings store, a manual clock, and
// recorders for messages and error windows. Restores everything when it goes.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    QString programDir() const { return m_dir.path(); }
    QString storePath() const;
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // Lines of a text file in the program directory, without their CR LF ends.
    QStringList readLines(const QString &relative) const;
    QByteArray readBytes(const QString &relative) const;
    // The messages a log file of the program directory holds from one source.
    QStringList logMessages(const QString &relative, const QString &source) const;
    void writeBytes(const QString &relative, const QByteArray &bytes) const;

    ManualClock clock;
    RecordingMessages messages;
    RecordingErrorDisplay errors;

private:
    QTemporaryDir m_dir;
};

} // namespace quellmark
