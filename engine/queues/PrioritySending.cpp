#include "PrioritySending.h"

#include "ActivityLog.h"
#include "Clock.h"
#include "EngineSettings.h"
#include "ErrorReport.h"
#include "FileUtilities.h"
#include "LabelBoard.h"
#include "QueueDirectories.h"
#include "QueueState.h"
#include "RunTimeError.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// No packet is built while more than this many bytes wait at the port.
constexpr qint64 HoldOffBytes = 50;

const QString Module = QStringLiteral("frmMain");
const QString Location = QStringLiteral("CheckPriorityLists");

} // namespace

PrioritySending::PrioritySending(const EngineSettings &settings, QueueState &queues, PacketHandover &handover,
                                 MakePacketHook makePacket, OutputCount outputCount)
    : m_settings(settings)
    , m_queues(queues)
    , m_handover(handover)
    , m_makePacket(std::move(makePacket))
    , m_outputCount(std::move(outputCount))
{
}

void PrioritySending::CheckPriorityLists()
{
    if (m_outputCount() > HoldOffBytes || !m_handover.PendingPacket.isEmpty())
        return;
    for (int index = 0; index < QueueState::PriorityCount; ++index) {
        // Nothing goes out while the next file waits for the program that holds it.
        if (!m_queues.entries(index).isEmpty() && m_queues.isIdle(index) && !startFile(index))
            return;
        if (!m_queues.PriorityFile[size_t(index)].isEmpty()) {
            nextBlock(index);
            return;
        }
    }
    insertFill();
}

// False while the head's copy into KvSent waits for a later call.
bool PrioritySending::startFile(int index)
{
    const QStringList queue = m_queues.entries(index);
    const QString head = queue.first();
    if (!m_sentCopyRetries.isWaitingFor(QFile::encodeName(QueueDirectories::transmit(m_settings) + head)))
        logStart(index, head);
    if (!moveToSent(head))
        return false;
    m_queues.setSendingText(index, QStringLiteral("Sending ") + head + QStringLiteral(": 1"));
    m_queues.PriorityFile[size_t(index)] = head;
    m_queues.PriorityBlock[size_t(index)] = 1;
    ++m_queues.FilesSent[size_t(index)];
    m_queues.MaxCount[size_t(index)] = std::max(m_queues.MaxCount[size_t(index)], qint32(queue.size()));
    return true;
}

void PrioritySending::logStart(int index, const QString &name)
{
    if (!m_settings.checked(Setting::LogProgram))
        return;
    const QFileInfo queued(QueueDirectories::transmit(m_settings) + name);
    if (!queued.exists())
        return;
    WriteLog(QStringLiteral("Sending"), name + QStringLiteral("  - ") + QString::number(index + 1) + QStringLiteral(" - ")
                                            + queued.lastModified().toString(QStringLiteral("MM/dd/yy HH:mm:ss")));
}

// From the moment its sending starts the file lies only in KvSent, stamped with that
// moment. If it cannot be copied there it stays queued in KvXmit, and no older sent file
// of the same name may go out in its place. False while the copy waits for its source.
bool PrioritySending::moveToSent(const QString &name)
{
    const QString queued = QueueDirectories::transmit(m_settings) + name;
    const QString sent = QueueDirectories::sent(m_settings) + name;
    try {
        if (!CopyFile(queued, sent, m_sentCopyRetries))
            return false;
    } catch (const RunTimeError &) {
        QFile::remove(sent);
        return true;
    }
    SetFileWriteTime(sent, Clock::current().now());
    QFile::remove(queued);
    return true;
}

void PrioritySending::nextBlock(int index)
{
    const QString name = m_queues.PriorityFile[size_t(index)];
    m_handover.CurrentBlock = m_queues.PriorityBlock[size_t(index)];
    m_handover.CurrentFile = QueueDirectories::sent(m_settings) + name;
    try {
        m_makePacket(m_handover);
    } catch (const RunTimeError &error) {
        ReportError(error, Module, Location);
    }
    ++m_queues.PriorityBlock[size_t(index)];
    if (m_handover.CurrentBlock > m_handover.TotalBlocks) {
        finishFile(index);
        return;
    }
    m_queues.setSendingText(index, QStringLiteral("Sending ") + m_queues.entries(index).value(0) + QStringLiteral(": ")
                                       + QString::number(m_handover.CurrentBlock) + QStringLiteral(" of ")
                                       + QString::number(m_handover.TotalBlocks));
}

void PrioritySending::finishFile(int index)
{
    m_handover.PendingPacket.clear();
    m_queues.removeHead(index);
    m_queues.setSendingText(index, QueueState::idleText(index));
    m_queues.PriorityFile[size_t(index)].clear();
    m_queues.PriorityBlock[size_t(index)] = 1;
    for (const QString &label : {QStringLiteral("lblActivefile"), QStringLiteral("lblBlkPktNum"), QStringLiteral("lblBlkPktTot")})
        m_queues.labels().setText(label, QString());
}

// A missing fill file or an invalid insertion path inserts nothing; the fill still counts.
void PrioritySending::insertFill()
{
    const QString fillFile = m_settings.text(Setting::FillFile);
    SetFileWriteTime(fillFile, Clock::current().now());
    try {
        CopyFile(fillFile, m_settings.text(Setting::FillFilePriPath), m_fillCopyRetries);
    } catch (const RunTimeError &) {
        // Nothing inserted this time; the next idle tick tries again, as it does while
        // the fill file is held.
    }
    ++m_queues.FillsSent;
}
