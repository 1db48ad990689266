#include "ingest/drumlake/DrumlakeDisplay.h"

#include "ingest/drumlake/DrumlakeProgram.h"
#include "ingest/drumlake/ReceivePort.h"
#include "ingest/receive/Receiver.h"

namespace quellmark::drumlake {

DrumlakeDisplay DrumlakeDisplay::of(const DrumlakeProgram &program)
{
    DrumlakeDisplay display;
    const ReceivePort &port = program.port();
    const ingest::Receiver &receiver = program.receiver();
    display.port = QStringLiteral("Com Port # %1 (%2) at %3 baud").arg(port.portNumber()).arg(port.device()).arg(port.baud());
    display.line = port.isOpen() ? QStringLiteral("Open")
                                 : QStringLiteral("Not open: ") + port.trouble()
            + (port.retrying() ? QStringLiteral(", retrying") : QString());
    const QList<ingest::ProductAssembly::Progress> assembly = receiver.inAssembly();
    display.receiving = assembly.isEmpty()
        ? QStringLiteral("Waiting for packets")
        : QStringLiteral("%1 %2/%3 blocks")
              .arg(assembly.constFirst().name)
              .arg(assembly.constFirst().blocksIn)
              .arg(assembly.constFirst().blockTotal);
    display.today = QString::number(program.written().today());
    display.damage = QStringLiteral("%1, loss %2%").arg(receiver.counts().damagedPackets).arg(receiver.lossPercent());
    for (const WrittenProducts::Entry &entry : program.written().last())
        display.lastProducts.append(entry.writtenAt.toString(QStringLiteral("HH:mm:ss")) + u' ' + entry.name);
    return display;
}

} // namespace quellmark::drumlake
