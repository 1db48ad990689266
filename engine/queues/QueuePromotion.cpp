#include "QueuePromotion.h"

#include "ActivityLog.h"
#include "Clock.h"
#include "EngineSettings.h"
#include "ErrorReport.h"
#include "FileNames.h"
#include "FileUtilities.h"
#include "NativeFiles.h"
#include "QueueDirectories.h"
#include "QueueState.h"
#include "RunTimeError.h"
#include "SystemErrors.h"

#include <QFile>

namespace {

// A file still held by another program is waited for, at most this often per call.
constexpr int MaxRetries = 20;
constexpr int RetryPauseMs = 100;

const QString Module = QStringLiteral("frmMain");
const QString Location = QStringLiteral("CheckForNewPriFiles");

} // namespace

QueuePromotion::QueuePromotion(const EngineSettings &settings, QueueState &queues)
    : m_settings(settings)
    , m_queues(queues)
{
}

void QueuePromotion::CheckForNewPriFiles()
{
    int retries = 0;
    for (int index = 0; index < QueueState::PriorityCount; ++index)
        promote(index, retries);
}

// A file that cannot be copied into KvXmit is neither queued nor deleted: it stays in
// its priority directory for a later call.
void QueuePromotion::promote(int index, int &retries)
{
    const QByteArray directory = QFile::encodeName(QueueDirectories::priority(m_settings, index + 1));
    const std::optional<QByteArray> listed = NativeFiles::firstOrdinaryFile(directory);
    if (!listed)
        return;
    const QByteArray source = directory + *listed;
    const QString listedName = QFile::decodeName(*listed);
    const QString arrived = listedName.toUpper();

    const int replacedRow = m_settings.checked(Setting::OverWrite(index)) ? replaceSameProduct(index, arrived) : -1;
    const QString transmit = QueueDirectories::transmit(m_settings);
    const QString name = FileNames::freeName(transmit, arrived);
    if (!attempt([&] { CopyFile(source, QFile::encodeName(transmit + name)); }, listedName, retries))
        return;
    if (replacedRow >= 0)
        m_queues.replace(index, replacedRow, name);
    else
        m_queues.append(index, name);
    attempt([&] { NativeFiles::removeFile(source); }, listedName, retries);
}

// Deletes the first queued file of the same product, except a head that is being sent,
// and returns its row; -1 when there is none.
int QueuePromotion::replaceSameProduct(int index, const QString &name)
{
    const QStringList queue = m_queues.entries(index);
    const int start = m_queues.isIdle(index) ? 0 : 1;
    const QString stem = FileNames::FileNameStem(name);
    for (int row = start; row < queue.size(); ++row) {
        if (FileNames::FileNameStem(queue[row]) != stem)
            continue;
        QFile::remove(QueueDirectories::transmit(m_settings) + queue[row]);
        WriteLog(QueueState::idleText(index),
                 QStringLiteral("Overwrite ") + StripCopyNumber(name) + QStringLiteral(", newer file received"));
        return row;
    }
    return -1;
}

// Runs one step; a file held by another program is retried while the call's shared
// budget lasts. Any other failure is reported. False when the step did not succeed.
bool QueuePromotion::attempt(const std::function<void()> &step, const QString &listedName, int &retries)
{
    for (;;) {
        try {
            step();
            return true;
        } catch (const RunTimeError &error) {
            const bool held = error.number == SystemErrors::PermissionDenied || error.number == SystemErrors::PathFileAccess;
            if (held && retries < MaxRetries) {
                ++retries;
                Clock::current().sleep(RetryPauseMs);
                continue;
            }
            ReportError(error, Module, Location, QStringLiteral(" File Name: ") + listedName);
            return false;
        }
    }
}
