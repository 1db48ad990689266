/*
 * Holds the thirteen keyword lists in memory, loads them from one file each in the program
 * directory and saves them back. It also vets the operator's additions. Every change goes through
 * setList, which emits listChanged only when the content differs, so views that mirror a list
 * refresh only on real changes. add checks a keyword with refusedWithMessage, which shows one
 * warning for the first rule the keyword breaks, and then appends it. Entries for the copies list
 * carry the current copies counter, which stepCopies cycles from 2 to 9.
 */
#include "engine/config/keywords/KeywordLists.h"

#include "engine/config/keywords/CopiesEntry.h"
#include "common/ErrorReport.h"
#include "engine/config/keywords/KeywordListFile.h"
#include "common/OperatorMessages.h"
#include "common/RunTimeError.h"
#include "common/SystemErrors.h"

#include <algorithm>

namespace quellmark::kestrova {

namespace {

// These are the bounds of the copies counter; stepping past either end wraps to the other end.
constexpr int MinCopies = 2;
constexpr int MaxCopies = 9;

const QString NotEnoughTitle = QStringLiteral("Not enough information...");

void warn(const QString &title, const QString &text)
{
    OperatorMessages::show(title, text, OperatorMessages::Icon::Warning);
}

qsizetype countLetters(const QString &text)
{
    // Only A to Z count, so digits, wildcards and periods do not; add passes keywords that are
    // already upper case.
    return std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
}

QString tabName(int list)
{
    if (list == KeywordLists::CompressList)
        return QStringLiteral("Compress");
    if (list == KeywordLists::DiscardList)
        return QStringLiteral("Discard");
    // Priority tabs are numbered from 1, e.g. list 6 is "Priority 7".
    return QStringLiteral("Priority ") + QString::number(list + 1);
}

bool keepsLoadedLine(int list, const QString &line)
{
    // A loaded copies line needs both the count marker and the bar, so "NOBAR C=4" and "NOCOUNT |"
    // are dropped; every other list keeps each non-empty line.
    if (list == KeywordLists::CopiesList)
        return line.contains(QStringLiteral("C=")) && line.contains(QStringLiteral(" |"));
    return !line.isEmpty();
}

} // namespace

KeywordLists::KeywordLists(QString programDir, QObject *parent)
    : QObject(parent)
    , m_programDir(std::move(programDir))
{
}

QString KeywordLists::filePath(int list) const
{
    // List numbers are not padded: list 3 is KvList3.txt and list 12 is KvList12.txt.
    return m_programDir + QStringLiteral("/KvList") + QString::number(list) + QStringLiteral(".txt");
}

void KeywordLists::load()
{
    for (int list = 0; list < ListCount; ++list) {
        QStringList entries;
        for (const QString &line : KeywordListFile::readLines(filePath(list))) {
            // Lines are trimmed and upper-cased, so hand-edited files match what add would have
            // stored.
            const QString entry = line.trimmed().toUpper();
            if (keepsLoadedLine(list, entry))
                entries.append(entry);
        }
        // The list is replaced even when its file is missing or unreadable, so a list loaded
        // earlier becomes empty.
        setList(list, entries);
    }
}

bool KeywordLists::save()
{
    bool allSaved = true;
    for (int list = 0; list < ListCount; ++list) {
        // Every list file is rewritten in full, and an empty list produces an empty file.
        const int error = KeywordListFile::writeLines(filePath(list), entries(list));
        if (error == 0)
            continue;
        allSaved = false;
        ReportError(RunTimeError(SystemErrors::numberForErrno(error), SystemErrors::textForErrno(error)),
                    QStringLiteral("frmSetup"), QStringLiteral("SaveKeywordLists"),
                    QStringLiteral(" File Name: ") + filePath(list));
    }
    return allSaved;
}

bool KeywordLists::add(int list, const QString &keyword)
{
    const QString upper = keyword.toUpper();
    // An empty keyword is refused without any message.
    if (upper.isEmpty() || refusedWithMessage(list, upper))
        return false;
    QStringList entries = m_lists.at(size_t(list));
    // A copies entry takes the counter's value at the time it is added, e.g. SAHOUS with the
    // counter at 3 becomes "SAHOUS | C=3"; later steps of the counter leave it unchanged.
    entries.append(list == CopiesList ? CopiesEntry{upper, m_copies}.text() : upper);
    setList(list, entries);
    return true;
}

// Shows the one message that explains a refusal.
bool KeywordLists::refusedWithMessage(int list, const QString &keyword) const
{
    const qsizetype wildcards = keyword.count(u'?');
    if (wildcards + 2 > keyword.size()) {
        warn(NotEnoughTitle, QStringLiteral("You have entered too many wildcard characters. \r\nPlease be more specific."));
        return true;
    }
    if (countLetters(keyword) < 2) {
        warn(NotEnoughTitle, QStringLiteral("A product must contain at least two characters \r\n"
                                            "other than numbers or wildcards. Please be more specific."));
        return true;
    }
    // One period may separate a name from its extension, so "KWBC.TXT.ZIP" is refused.
    if (keyword.count(u'.') >= 2) {
        warn(QStringLiteral("Incorrect format ..."), QStringLiteral("A keyword cannot contain two period characters. Try again."));
        return true;
    }
    // The copies list skips the duplicate check, both within itself and against the other lists.
    if (list == CopiesList)
        return false;
    // Searches lists 0 to 11 in order and names the first one that holds an exact match, including
    // the target list itself; entries in the copies list are never searched.
    for (int other = 0; other < CopiesList; ++other) {
        if (entries(other).contains(keyword)) {
            warn(QStringLiteral("Duplicate Keyword..."), QStringLiteral("The keyword \"") + keyword
                     + QStringLiteral("\" already exists on the ") + tabName(other) + QStringLiteral(" Tab."));
            return true;
        }
    }
    return false;
}

void KeywordLists::remove(int list, const QList<int> &rows)
{
    QList<int> descending = rows;
    // Removing from the highest row down keeps the lower indexes valid. Duplicate rows are dropped
    // so that no row is removed twice, and rows out of range are ignored.
    std::sort(descending.begin(), descending.end(), std::greater<int>());
    descending.erase(std::unique(descending.begin(), descending.end()), descending.end());
    QStringList entries = m_lists.at(size_t(list));
    for (int row : descending) {
        if (row >= 0 && row < entries.size())
            entries.removeAt(row);
    }
    setList(list, entries);
}

void KeywordLists::stepCopies(bool up)
{
    int copies = m_copies + (up ? 1 : -1);
    // The counter wraps: stepping up from 9 gives 2, and stepping down from 2 gives 9.
    if (copies < MinCopies)
        copies = MaxCopies;
    else if (copies > MaxCopies)
        copies = MinCopies;
    m_copies = copies;
    emit copiesChanged(m_copies);
}

void KeywordLists::setList(int list, QStringList entries)
{
    // Content that has not changed emits nothing.
    if (m_lists.at(size_t(list)) == entries)
        return;
    m_lists.at(size_t(list)) = std::move(entries);
    emit listChanged(list);
}

} // namespace quellmark::kestrova
