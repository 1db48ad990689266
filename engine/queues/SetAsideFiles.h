#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>

namespace quellmark::kestrova {

// Files whose handling failed. Each rests for a while before it is tried again, so that
// one bad file neither holds back the files listed after it nor floods the error reports:
// the first retry comes at the next call, since many failures pass at once; after that
// the pause doubles from one second up to a minute.
class SetAsideFiles
{
public:
    // True while the file at path waits for its next attempt.
    bool isResting(const QByteArray &path, const QDateTime &now) const;

    // Sets the file aside after a failure. True when it was not set aside yet: the
    // failure is new and worth a report; false while the same file keeps failing.
    bool setAside(const QByteArray &path, const QDateTime &now);

    // The file went through, or is gone: it starts afresh if it fails again.
    void forget(const QByteArray &path) { m_files.remove(path); }

    // Forgets every file that no longer exists.
    void forgetVanished();

    bool isEmpty() const { return m_files.isEmpty(); }

private:
    struct Pause
    {
        QDateTime nextAttempt;
        qint64 milliseconds = 0;
    };

    QHash<QByteArray, Pause> m_files;
};

} // namespace quellmark::kestrova
