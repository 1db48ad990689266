// Every message from the host master through its rules: address reply, activity report,
// server lists, broadcast.
#include "server/clients/ClientListener.h"
#include "server/clients/ClientSessions.h"
#include "fuzz/FuzzSupport.h"
#include "server/hostlink/HostMasterMessages.h"
#include "common/LabelBoard.h"
#include "server/clients/ServerLists.h"

#include <QFile>

using namespace quellmark;
using namespace quellmark::pellador;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApplication();
    const QByteArray text = FuzzSupport::bytes(data, size);
    // The report is written inside the scratch directory and nowhere else.
    const QString reportPath = FuzzSupport::scratchDirectory() + QStringLiteral("/BBReport.txt");
    QFile::remove(reportPath);

    LabelBoard labels;
    ServerLists lists;
    ClientSessions clients({[] { return 10; }, [] { return false; }, [] { return 0; }}, labels, lists);
    int informed = 0;
    HostMasterMessages messages([] { return HostMasterSettings(); }, reportPath, labels, clients,
                                [&informed] { ++informed; });
    messages.handle(text);
    messages.handle(text);
    if (informed > 1)
        FuzzSupport::fail("an unchanged address was reported twice");
    return 0;
}
