#include "engine/queues/PrioritySending.h"

#include "common/ActivityLog.h"
#include "common/Clock.h"
#include "engine/config/EngineConfig.h"
#include "common/ErrorReport.h"
#include "engine/queues/FileNames.h"
#include "engine/queues/FileUtilities.h"
#include "common/PrintableText.h"
#include "engine/queues/QueueDirectories.h"
#include "engine/queues/QueueState.h"
#include "common/RunTimeError.h"
#include "engine/queues/TransmitStatistics.h"

#include <QFile>
#include <QFileInfo>

namespace quellmark::kestrova {

namespace {

// No packet is built while more than this many bytes wait at the port.
constexpr qint64 HoldOffBytes = 50;

const QString Module = QStringLiteral("frmMain");
const QString Location = QStringLiteral("CheckPriorityLists");

} // namespace

PrioritySending::PrioritySending(const EngineConfig &settings, QueueState &queues, TransmitStatistics &statistics,
                                 MakePacketHook makePacket, OutputCount outputCount)
    : m_settings(settings)
    , m_queues(queues)
    , m_statistics(statistics)
    , m_makePacket(std::move(makePacket))
    , m_outputCount(std::move(outputCount))
{
}

std::optional<QByteArray> PrioritySending::CheckPriorityLists(bool packetWaiting)
{
    if (packetWaiting || m_outputCount() > HoldOffBytes)
        return std::nullopt;
    for (int index = 0; index < QueueState::PriorityCount; ++index) {
        // Nothing goes out while the next file waits for the program that holds it.
        if (!m_queues.entries(index).isEmpty() && m_queues.isIdle(index) && !startFile(index))
            return std::nullopt;
        if (!m_queues.sending(index).sentName.isEmpty())
            return nextBlock(index);
    }
    insertFill();
    return std::nullopt;
}

// False while the head's copy into KvSent waits for a later call.
bool PrioritySending::startFile(int index)
{
    const QStringList queue = m_queues.entries(index);
    const QString head = queue.first();
    if (!m_sentCopyRetries.isWaitingFor(QFile::encodeName(QueueDirectories::transmit(m_settings) + head)))
        logStart(index, head);
    const QString sentName = nameInSent(index, head);
    if (!moveToSent(head, sentName))
        return false;
    m_queues.setSending(index, {head, 1, 0, sentName, 1});
    m_statistics.fileStarted(index, queue.size());
    return true;
}

void PrioritySending::logStart(int index, const QString &name)
{
    if (!m_settings.LogProgram)
        return;
    const QFileInfo queued(QueueDirectories::transmit(m_settings) + name);
    if (!queued.exists())
        return;
    WriteLog(QStringLiteral("Sending"), printableText(name) + QStringLiteral("  - ") + QString::number(index + 1) + QStringLiteral(" - ")
                                            + queued.lastModified().toString(QStringLiteral("MM/dd/yy HH:mm:ss")));
}

// A lower priority interrupted part-way through a file of the same name still needs its
// own copy: the newcomer then lies in KvSent under a copy number, which the packet
// header strips again.
QString PrioritySending::nameInSent(int index, const QString &name) const
{
    QStringList inProgress;
    for (int other = 0; other < QueueState::PriorityCount; ++other) {
        if (other != index)
            inProgress.append(m_queues.sending(other).sentName);
    }
    QString candidate = name;
    for (int k = 1; inProgress.contains(candidate); ++k)
        candidate = FileNames::withCopyNumber(StripCopyNumber(name), k);
    return candidate;
}

// From the moment its sending starts the file lies only in KvSent, stamped with that
// moment. With no room on the disk for the copy it is moved there instead, which needs
// none. If it cannot get there at all it stays in KvXmit, and no older sent file of the
// same name may go out in its place. False while the copy waits for its source.
bool PrioritySending::moveToSent(const QString &name, const QString &sentName)
{
    const QString queued = QueueDirectories::transmit(m_settings) + name;
    const QString sent = QueueDirectories::sent(m_settings) + sentName;
    try {
        if (!CopyFile(queued, sent, m_sentCopyRetries))
            return false;
    } catch (const RunTimeError &error) {
        if (!failedForSpace(error) || moveFile(QFile::encodeName(queued), QFile::encodeName(sent)) != 0) {
            QFile::remove(sent);
            return true;
        }
    }
    SetFileWriteTime(sent, Clock::current().now());
    QFile::remove(queued);
    return true;
}

std::optional<QByteArray> PrioritySending::nextBlock(int index)
{
    QueueState::Sending sending = m_queues.sending(index);
    PacketBlock block;
    block.CurrentBlock = sending.nextBlock;
    block.CurrentFile = QueueDirectories::sent(m_settings) + sending.sentName;
    std::optional<QByteArray> packet;
    try {
        packet = m_makePacket(block);
    } catch (const RunTimeError &error) {
        ReportError(error, Module, Location);
    }
    if (block.CurrentBlock > block.TotalBlocks) {
        finishFile(index);
        return std::nullopt;
    }
    sending.block = block.CurrentBlock;
    sending.totalBlocks = block.TotalBlocks;
    sending.nextBlock = block.CurrentBlock + 1;
    m_queues.setSending(index, sending);
    m_queues.putOnAir(index, block.HeaderName, block.CurrentBlock, block.TotalBlocks);
    return packet;
}

void PrioritySending::finishFile(int index)
{
    m_queues.removeHead(index);
    m_queues.setIdle(index);
    m_queues.takeOffAir();
}

// A missing fill file or an invalid insertion path inserts nothing; the fill still counts.
void PrioritySending::insertFill()
{
    const QString fillFile = m_settings.FillFile;
    SetFileWriteTime(fillFile, Clock::current().now());
    try {
        CopyFile(fillFile, m_settings.FillFilePriPath, m_fillCopyRetries);
    } catch (const RunTimeError &) {
        // Nothing inserted this time; the next idle tick tries again, as it does while
        // the fill file is held.
    }
    m_statistics.fillInserted();
}

} // namespace quellmark::kestrova
