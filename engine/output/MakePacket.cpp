#include "MakePacket.h"

#include "ActivityLog.h"
#include "EmwinPacket.h"
#include "EngineSettings.h"
#include "ErrorReport.h"
#include "LabelBoard.h"
#include "PacketFile.h"
#include "RunTimeError.h"
#include "SystemErrors.h"

namespace {

QString withoutTrailingBlanks(QString text)
{
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

} // namespace

void MakePacket(PacketHandover &handover, const EngineSettings &settings, LabelBoard &mainLabels)
{
    handover.TotalBlocks = 0;
    const QString name = EmwinPacket::nameField(handover.CurrentFile);
    try {
        const PacketFile::Facts facts = PacketFile::facts(handover.CurrentFile);
        handover.TotalBlocks = EmwinPacket::blockTotal(facts.size);
        if (handover.CurrentBlock > handover.TotalBlocks)
            return;

        mainLabels.setText(QStringLiteral("lblBlkPktTot"), u' ' + QString::number(handover.TotalBlocks));
        mainLabels.setText(QStringLiteral("lblBlkPktNum"), u' ' + QString::number(handover.CurrentBlock));
        mainLabels.setText(QStringLiteral("lblActivefile"), name);

        const QByteArray data = PacketFile::readBlock(handover.CurrentFile, handover.CurrentBlock);
        handover.PendingPacket =
            EmwinPacket::build(name, handover.CurrentBlock, handover.TotalBlocks, data, facts.modifiedUtc);
    } catch (const RunTimeError &error) {
        if (error.number == SystemErrors::FileNotFound)
            WriteLog(QStringLiteral("MakePacket"), QStringLiteral("Queued file ") + name + QStringLiteral(" was deleted by purge."));
        else
            ReportError(error, QStringLiteral("frmMain"), QStringLiteral("MakePacket"),
                        QStringLiteral(" File Name: ") + handover.CurrentFile);
        return;
    }

    if (settings.checked(Setting::LogProgram))
        WriteLog(QStringLiteral("Packet Sent"), QStringLiteral("%1 %2/%3")
                                                    .arg(withoutTrailingBlanks(name))
                                                    .arg(handover.CurrentBlock)
                                                    .arg(handover.TotalBlocks));
}
