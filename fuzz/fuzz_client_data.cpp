// A ByteBlaster client's data events, as the client listener hands them on: the logon
// framing (too short, or an identification) and what the client list shows of it.
#include "ClientIdentification.h"
#include "ClientListener.h"
#include "ClientSessions.h"
#include "FuzzSupport.h"
#include "InvertBytes.h"
#include "LabelBoard.h"
#include "ServerLists.h"

namespace {
const QByteArray ValidMark = QByteArrayLiteral("ByteBlast Client");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApplication();
    if (size < 2)
        return 0;
    // The first two bytes pick the connection id, the rest arrives as the listener reads it.
    const int id = 1 + (data[0] << 8 | data[1]) % ClientListener::HighestId;
    const QByteArray received = FuzzSupport::bytes(data + 2, size - 2);

    LabelBoard labels;
    ServerLists lists;
    ClientSessions sessions({[] { return ClientListener::HighestId; }, [] { return false; }, [] { return 0; }},
                            labels, lists);
    emit sessions.listener().connected(id);
    for (qsizetype start = 0; start < received.size(); start += ClientListener::InBufferSize) {
        const QByteArray unit = received.mid(start, ClientListener::InBufferSize);
        emit sessions.listener().dataReceived(id, unit);
        if (unit.size() < ClientIdentification::MinimumLength) {
            if (sessions.record(id).connectionId != 0)
                FuzzSupport::fail("a short logon kept its slot");
            break;
        }
        const ClientIdentification identification(InvertBytes(unit));
        if (identification.valid != InvertBytes(unit).contains(ValidMark))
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
    return 0;
}
