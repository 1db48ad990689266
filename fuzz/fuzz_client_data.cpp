// A ByteBlaster client's data events, as the client listener hands them on: the logon
// framing (too short, or an identification) and what the client list shows of it.
#include "common/Clock.h"
#include "common/LabelBoard.h"
#include "common/wire/InvertBytes.h"
#include "fuzz/FuzzSupport.h"
#include "server/clients/ClientIdentification.h"
#include "server/clients/ClientListener.h"
#include "server/clients/ClientSessions.h"
#include "server/clients/ServerLists.h"

#include <QList>
#include <QPointer>

#include <utility>

using namespace quellmark;
using namespace quellmark::pellador;

namespace {
const QByteArray ValidMark = QByteArrayLiteral("ByteBlast Client");

// Keeps the timed callbacks (the end of a logon's window) until the target runs them.
class HeldClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 2), QTime(10, 0)); }
    void callAfter(int, const QObject *context, std::function<void()> callback) override
    {
        m_held.append({context, std::move(callback)});
    }
    void runAll()
    {
        const auto held = std::exchange(m_held, {});
        for (const auto &[context, callback] : held) {
            if (context)
                callback();
        }
    }

private:
    QList<std::pair<QPointer<const QObject>, std::function<void()>>> m_held;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApplication();
    if (size < 3)
        return 0;
    // The first two bytes pick the connection id, the rest arrives as the listener reads it.
    const int id = 1 + (data[0] << 8 | data[1]) % ClientListener::HighestId;
    const QByteArray received = FuzzSupport::bytes(data + 2, size - 2);

    HeldClock clock;
    Clock::install(&clock);
    LabelBoard labels;
    ServerLists lists;
    ClientSessions sessions({[] { return ClientListener::HighestId; }, [] { return false; }, [] { return 0; }},
                            labels, lists);
    emit sessions.listener().connected(id);
    for (qsizetype start = 0; start < received.size(); start += ClientListener::InBufferSize)
        emit sessions.listener().dataReceived(id, received.mid(start, ClientListener::InBufferSize));
    clock.runAll();
    // Whatever the pieces, the logon is judged as one text of at most the kept bytes.
    const QByteArray logon = received.left(LogonCollector::KeptBytes);
    if (logon.size() < ClientIdentification::MinimumLength) {
        if (sessions.record(id).connectionId != 0)
            FuzzSupport::fail("a short logon kept its slot");
    } else {
        const ClientIdentification identification(InvertBytes(logon));
        if (identification.valid != InvertBytes(logon).contains(ValidMark))
            FuzzSupport::fail("validity differs from the mark");
        if (identification.identity.size() > ClientIdentification::ShownLength
            || identification.detail.size() > ClientIdentification::ShownLength)
            FuzzSupport::fail("a field longer than shown");
        if (sessions.record(id).verified != identification.valid)
            FuzzSupport::fail("the slot's verification differs from the logon");
        if (sessions.clientList().rowCount() != 1)
            FuzzSupport::fail("one connection shows other than one line");
    }
    emit sessions.listener().disconnected(id, 0, {});
    if (sessions.clientList().rowCount() != 0)
        FuzzSupport::fail("a line outlived its connection");
    Clock::install(nullptr);
    return 0;
}
