// The host master's "ServerList|..." update and the server list message built from it.
#include "common/wire/InvertBytes.h"
#include "fuzz/FuzzSupport.h"
#include "server/clients/ServerLists.h"

using namespace quellmark;
using namespace quellmark::pellador;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The prefix makes every input a ServerList update; the fuzzer supplies only the text that
    // follows it.
    const QByteArray text = QByteArrayLiteral("ServerList|") + FuzzSupport::bytes(data, size);
    ServerLists lists;
    lists.applyUpdate(text);
    // Parsed entries must stop before their terminators: "|" ends a server entry and "+" ends a
    // satellite entry.
    for (const QString &entry : lists.servers()) {
        if (entry.contains(u'|'))
            FuzzSupport::fail("a server entry holds its terminator");
    }
    for (const QString &entry : lists.satelliteServers()) {
        if (entry.contains(u'+'))
            FuzzSupport::fail("a satellite entry holds its terminator");
    }
    // The built message goes through InvertBytes before its frame is compared, and the frame must
    // be there even when both lists came out empty.
    const QByteArray message = InvertBytes(lists.BuildServerListMessage());
    if (!message.startsWith("/ServerList/") || !message.endsWith("\\SatServers\\"))
        FuzzSupport::fail("the message lost its frame");
    return 0;
}
