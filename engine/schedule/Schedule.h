#pragma once

#include "engine/queues/FileUtilities.h"
#include "engine/config/ScheduleEditing.h"

#include <QObject>
#include <QQueue>
#include <QStringListModel>
#include <QTime>

#include <optional>

namespace quellmark { struct RunTimeError; }

namespace quellmark::kestrova {

// Files sent at fixed times of day. Each entry reads "hh:mm source destination"; once a
// day, in the first second of its minute, the source is copied over the destination,
// normally a file in a queue directory, and the queues send it from there. The entries
// live in one list model, which the settings dialog shows, and in KvSched.txt beside
// the program, written at every change.
class Schedule : public QObject
{
    Q_OBJECT

public:
    enum class AddResult { Added, Duplicate, Refused };

    explicit Schedule(const QString &programDir, QObject *parent = nullptr);

    QStringListModel *entries() { return &m_entries; }
    QStringList entryList() const { return m_entries.stringList(); }
    QString filePath() const { return m_filePath; }

    // Fills the list from the schedule file; short lines are dropped.
    void load();
    // Writes every entry to the schedule file; a file that cannot be written is passed over.
    void save() const;

    // Checks a typed entry, telling the operator what is wrong with a refused one, and
    // adds it in lower case unless the list holds it already.
    AddResult add(const QString &text);
    // Removes the rows given, in any order, then saves.
    void remove(QList<int> rows);
    // The edits the settings dialog may make, with the sample line it shows.
    ScheduleEditing editing(const QString &exampleEntry);

    // Copies every entry due this minute, in list order. A source that another program
    // holds is tried again shortly, and the entries after it wait their turn.
    void ProcessSchedule();

    // The time of day at the start of an entry; empty when it is no time.
    static std::optional<QTime> entryTime(const QString &entry);

private:
    struct DueCopy
    {
        QString source;
        QString destination;
    };

    static DueCopy copyOf(const QString &entry);
    void runDueCopies();
    static void logFailure(const RunTimeError &error, const DueCopy &copy);

    QString m_filePath;
    QStringListModel m_entries;
    QQueue<DueCopy> m_due;
    CopyRetries m_retries;
    bool m_retryScheduled = false;
};

} // namespace quellmark::kestrova
