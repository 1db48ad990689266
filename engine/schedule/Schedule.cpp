/*
 * Keeps the list of timed copy entries, edits it and runs it. load and the edits change the list
 * model, and save writes the whole list back. ProcessSchedule queues every entry whose hour and
 * minute match the clock and runs the queue in order. A copy that CopyFile reports as not done
 * stops the queue, and a timer retries it after a short pause while later entries wait behind it.
 * An error in one entry is logged and does not stop the others.
 */
#include "engine/schedule/Schedule.h"

#include "common/ActivityLog.h"
#include "engine/schedule/CaseBlindPath.h"
#include "common/Clock.h"
#include "common/ErrorReport.h"
#include "engine/config/keywords/KeywordListFile.h"
#include "common/OperatorMessages.h"
#include "common/RunTimeError.h"

namespace quellmark::kestrova {

using OperatorMessages::Icon;

namespace {

constexpr int RetryPauseMs = 100;
// Lines this short cannot hold a time, a source and a destination.
constexpr int ShortestEntry = 10;
// An entry starts with the time in five characters, as in "08:00", followed by a space.
constexpr qsizetype TimeLength = 5;

// Faults of an entry itself, under the numbers and texts the operators know from the log.
constexpr int InvalidCall = 5;
constexpr int TypeMismatch = 13;
const char *const ProgramName = "Kestrova";

} // namespace

Schedule::Schedule(const QString &programDir, QObject *parent)
    : QObject(parent)
    , m_filePath(programDir + QStringLiteral("/KvSched.txt"))
{
}

void Schedule::load()
{
    QStringList entries;
    // Lines are trimmed and those under ten characters are dropped, so blank lines never reach the
    // list.
    for (const QString &line : KeywordListFile::readLines(m_filePath)) {
        const QString entry = line.trimmed();
        if (entry.size() >= ShortestEntry)
            entries.append(entry);
    }
    m_entries.setStringList(entries);
}

void Schedule::save() const
{
    KeywordListFile::writeLines(m_filePath, m_entries.stringList());
}

std::optional<QTime> Schedule::entryTime(const QString &entry)
{
    // Only the first five characters are read. "8:00 " trims to "8:00", which h:mm accepts, while
    // "25:00" gives no time.
    const QTime time = QTime::fromString(entry.left(TimeLength).trimmed(), QStringLiteral("h:mm"));
    if (!time.isValid())
        return std::nullopt;
    return time;
}

Schedule::AddResult Schedule::add(const QString &text)
{
    // The first space must sit right after the five-character time. "8:00 a b" has it at 4 and is
    // refused before the time is checked.
    if (text.indexOf(u' ') != TimeLength) {
        OperatorMessages::show(QStringLiteral("Schedule"),
                               QStringLiteral("The schedule is not formatted properly.\r\n"
                                              "Click More Information for the format. \r\n"),
                               Icon::Question);
        return AddResult::Refused;
    }
    if (!entryTime(text)) {
        OperatorMessages::show(QStringLiteral("Schedule Time"),
                               QStringLiteral("The time you entered is not valid.\r\n"
                                              "Enter the time in the format hh:mm. \r\n"
                                              "For example: 08:00\r\n"),
                               Icon::Question);
        return AddResult::Refused;
    }
    // Entries are compared in lower case, so a line typed again with other capitals counts as a
    // duplicate and is neither added nor saved.
    const QString entry = text.toLower();
    if (m_entries.stringList().contains(entry))
        return AddResult::Duplicate;
    const int row = m_entries.rowCount();
    m_entries.insertRows(row, 1);
    m_entries.setData(m_entries.index(row), entry);
    save();
    return AddResult::Added;
}

ScheduleEditing Schedule::editing(const QString &exampleEntry)
{
    // The dialog learns only of refusal, so a duplicate counts as accepted even though nothing is
    // added.
    return {&m_entries, [this](const QString &text) { return add(text) != AddResult::Refused; },
            [this](const QList<int> &rows) { remove(rows); }, [this] { save(); }, exampleEntry};
}

void Schedule::remove(QList<int> rows)
{
    // Removing from the highest row down keeps the lower row numbers valid: for rows 1 and 3, row
    // 3 goes first.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (const int row : std::as_const(rows))
        m_entries.removeRows(row, 1);
    save();
}

void Schedule::ProcessSchedule()
{
    const QTime now = Clock::current().now().time();
    for (const QString &entry : m_entries.stringList()) {
        const DueCopy copy = copyOf(entry);
        try {
            const std::optional<QTime> time = entryTime(entry);
            if (!time)
                throw RunTimeError(TypeMismatch, QStringLiteral("Type mismatch"), QLatin1String(ProgramName));
            // Only the hour and minute are compared, so every call made during the matching minute
            // queues the entry.
            if (time->hour() != now.hour() || time->minute() != now.minute())
                continue;
            if (copy.destination.isEmpty()) {
                throw RunTimeError(InvalidCall, QStringLiteral("Invalid procedure call or argument"),
                                   QLatin1String(ProgramName));
            }
            m_due.enqueue(copy);
        } catch (const RunTimeError &error) {
            logFailure(error, copy);
        }
    }
    // While a retry is pending, new entries only join the queue; the retry timer runs them after
    // the held copy.
    if (!m_retryScheduled)
        runDueCopies();
}

// The source runs up to the first space after the time, the destination is the rest.
Schedule::DueCopy Schedule::copyOf(const QString &entry)
{
    // Example: "08:00 a.txt queue/b.txt" gives the source "a.txt" and the destination
    // "queue/b.txt". Without a second space the destination is empty, and ProcessSchedule rejects
    // the entry.
    const QString paths = entry.mid(TimeLength + 1);
    const qsizetype space = paths.indexOf(u' ');
    if (space < 0)
        return {paths.trimmed(), QString()};
    return {paths.left(space).trimmed(), paths.mid(space + 1).trimmed()};
}

void Schedule::runDueCopies()
{
    while (!m_due.isEmpty()) {
        const DueCopy copy = m_due.head();
        try {
            // Both paths are matched ignoring case, because entries are stored in lower case. On a
            // false return the copy stays at the head of the queue, and m_retries is passed on
            // every attempt.
            if (!CopyFile(CaseBlindPath::resolve(copy.source), CaseBlindPath::resolve(copy.destination), m_retries)) {
                m_retryScheduled = true;
                Clock::current().callAfter(RetryPauseMs, this, [this] {
                    m_retryScheduled = false;
                    runDueCopies();
                });
                return;
            }
            WriteLog(QStringLiteral("Schedule"), QStringLiteral("Sent ") + copy.source);
        } catch (const RunTimeError &error) {
            logFailure(error, copy);
        }
        // The head leaves the queue after a success or after a logged error, so a thrown error
        // drops the entry instead of retrying it.
        m_due.dequeue();
    }
}

void Schedule::logFailure(const RunTimeError &error, const DueCopy &copy)
{
    WriteLog(QStringLiteral("checkSched"),
             errorSummary(error.number, error.description, error.reference, error.source)
                 + QStringLiteral(" - Source File: ") + copy.source + QStringLiteral(", Destination File: ")
                 + copy.destination);
}

} // namespace quellmark::kestrova
