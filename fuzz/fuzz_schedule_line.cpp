// KvSched.txt as an editor left it: the file read into the schedule, each line offered as
// a typed entry, and the minute's pass over the entries (none of them due, so nothing is
// copied anywhere).
#include "common/Clock.h"
#include "fuzz/FuzzSupport.h"
#include "common/OperatorMessages.h"
#include "engine/schedule/Schedule.h"

#include <QDir>
#include <QFile>

using namespace quellmark;
using namespace quellmark::kestrova;

namespace {

// A moment no kept entry names, so the pass parses every entry and copies none.
class FixedClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 6, 1), QTime(23, 59, 30)); }
    void callAfter(int, const QObject *, std::function<void()>) override {}
};

class SilentMessages : public OperatorMessages::Presenter
{
public:
    OperatorMessages::Answer show(const OperatorMessages::Message &) override { return OperatorMessages::Answer::Ok; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override { return {}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApplication();
    static FixedClock clock;
    static SilentMessages messages;
    Clock::install(&clock);
    OperatorMessages::setPresenter(&messages);

    const QString directory = FuzzSupport::scratchDirectory();
    FuzzSupport::writeFile(directory + QStringLiteral("/KvSched.txt"), FuzzSupport::bytes(data, size));
    Schedule schedule(directory);
    schedule.load();
    const QStringList loaded = schedule.entryList();

    const QString typedDirectory = directory + QStringLiteral("/typed");
    QDir().mkpath(typedDirectory);
    QFile::remove(typedDirectory + QStringLiteral("/KvSched.txt"));
    Schedule typed(typedDirectory);
    for (const QString &entry : loaded) {
        if (entry.size() < 10)
            FuzzSupport::fail("a short line was kept");
        if (typed.add(entry) == Schedule::AddResult::Added) {
            const QString added = typed.entryList().constLast();
            if (added != entry.toLower() || !Schedule::entryTime(added))
                FuzzSupport::fail("an added entry differs from what was typed or has no time");
        }
    }

    QStringList notDue;
    const QTime now = clock.now().time();
    for (const QString &entry : loaded) {
        const std::optional<QTime> time = Schedule::entryTime(entry);
        if (!time || time->hour() != now.hour() || time->minute() != now.minute())
            notDue.append(entry);
    }
    schedule.entries()->setStringList(notDue);
    schedule.ProcessSchedule();
    return 0;
}
