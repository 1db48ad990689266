#pragma once

#include "common/Clock.h"

#include <QList>
#include <QPointer>

namespace quellmark {

// A clock that only moves when told to. Callbacks that the code under test schedules
// run while the clock is advanced past their time, each with the clock at its due time.
class ManualClock : public Clock
{
public:
    explicit ManualClock(const QDateTime &start = QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0)));

    QDateTime now() const override { return m_now; }
    void callAfter(int milliseconds, const QObject *context, std::function<void()> callback) override;

    void setNow(const QDateTime &time) { m_now = time; }
    void advance(qint64 milliseconds);
    // Callbacks scheduled and not yet run.
    qsizetype pendingCallbacks() const { return m_pending.size(); }

private:
    struct Pending
    {
        QDateTime due;
        QPointer<const QObject> context;
        bool hasContext = false;
        std::function<void()> callback;
    };

    QDateTime m_now;
    QList<Pending> m_pending;
};

} // namespace quellmark
