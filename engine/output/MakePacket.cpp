/*
 * Turns the block a PacketBlock names into one packet. It prepares the header name, reads the
 * file's size and date to count its blocks, then reads the block and builds the packet. File
 * errors are logged or reported and give no packet, and so does a block number past the end.
 */
#include "engine/output/MakePacket.h"

#include "common/ActivityLog.h"
#include "common/wire/EmwinPacket.h"
#include "engine/config/EngineConfig.h"
#include "common/ErrorReport.h"
#include "engine/output/PacketFile.h"
#include "common/PrintableText.h"
#include "common/RunTimeError.h"
#include "common/SystemErrors.h"

namespace quellmark::kestrova {

namespace {

QString withoutTrailingBlanks(QString text)
{
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

} // namespace

std::optional<QByteArray> MakePacket(PacketBlock &block, const EngineConfig &settings)
{
    // TotalBlocks is reset first, so a failure before the count leaves it at 0.
    block.TotalBlocks = 0;
    // A name may hold control characters, which would break the header's fixed layout and
    // split the log's lines.
    const QString name = printableText(EmwinPacket::nameField(block.CurrentFile));
    block.HeaderName = name;
    QByteArray packet;
    try {
        const PacketFile::Facts facts = PacketFile::facts(block.CurrentFile);
        block.TotalBlocks = EmwinPacket::blockTotal(facts.size);
        // A block past the total gives no packet, and the file is not read. For a 3-block file,
        // block 4 gives nullopt. An empty file counts 0 blocks, so even block 1 gives none.
        if (block.CurrentBlock > block.TotalBlocks)
            return std::nullopt;

        const QByteArray data = PacketFile::readBlock(block.CurrentFile, block.CurrentBlock);
        packet = EmwinPacket::build(name, block.CurrentBlock, block.TotalBlocks, data, facts.modifiedUtc);
    } catch (const RunTimeError &error) {
        // A missing file is taken as removed after it was queued. It gets only a log line, while
        // every other failure goes to the error report with the full path.
        if (error.number == SystemErrors::FileNotFound)
            WriteLog(QStringLiteral("MakePacket"), QStringLiteral("Queued file ") + name + QStringLiteral(" was deleted by purge."));
        else
            ReportError(error, QStringLiteral("frmMain"), QStringLiteral("MakePacket"),
                        QStringLiteral(" File Name: ") + printableText(block.CurrentFile));
        return std::nullopt;
    }

    // The header name is space-padded, so the log trims it. A logged line looks like "NAME 2/5".
    if (settings.LogProgram)
        WriteLog(QStringLiteral("Packet Sent"), QStringLiteral("%1 %2/%3")
                                                    .arg(withoutTrailingBlanks(name))
                                                    .arg(block.CurrentBlock)
                                                    .arg(block.TotalBlocks));
    return packet;
}

} // namespace quellmark::kestrova
