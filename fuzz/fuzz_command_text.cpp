// What a local program sends to the command port: only "EndAllNow", exactly and alone,
// asks the server to end.
#include "server/hostlink/CommandListener.h"
#include "fuzz/FuzzSupport.h"

using namespace quellmark;
using namespace quellmark::pellador;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray received = FuzzSupport::bytes(data, size);
    if (CommandListener::isEndAllNow(received) != (received == QByteArrayLiteral("EndAllNow")))
        FuzzSupport::fail("a command other than EndAllNow ends the server, or EndAllNow does not");
    return 0;
}
