#pragma once

#include "engine/queues/FileUtilities.h"
#include "engine/queues/NativeFiles.h"
#include "engine/queues/SetAsideFiles.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <array>
#include <optional>

namespace quellmark { struct RunTimeError; }

namespace quellmark::kestrova {

struct EngineConfig;
class FileCompression;
class QueueState;

// Moves the files routed into the priority directories KvPri1 to KvPri10 into the
// transmit directory KvXmit and onto the end of their queue, one file per directory per
// tick. With a priority's overwrite option a newer file of the same product takes the
// place of the one queued; with its compress option the file is queued as its zip archive.
// A file held by another program waits for a later tick while the other priorities go
// on; a file that cannot be copied is reported once and set aside while the rest of its
// directory goes on, unless the transmit directory has no room, when the directory waits
// so that its products keep their order; a product too large to send goes to the rejected folder. A source
// that cannot be deleted once queued is reported once and set aside too: it is never
// queued again while it stays the same file, only its deletion is tried again.
class QueuePromotion
{
public:
    QueuePromotion(const EngineConfig &settings, QueueState &queues, FileCompression &compression);

    // Once per tick.
    void CheckForNewPriFiles();

private:
    // A promoted source whose deletion waits for its holder to let go.
    struct HeldDeletion
    {
        QByteArray source;
        QString listedName;
        QDateTime nextAttempt;
    };

    void promote(int index);
    bool refused(int index, const QByteArray &source, const QString &listedName);
    void setAsideFailed(int index, const RunTimeError &error, const QByteArray &source, const QString &listedName);
    std::optional<QString> copyIntoTransmit(int index, const QByteArray &source, const QString &listedName);
    bool queuedBefore(int index, const QByteArray &source);
    void retryDeletion(int index);
    void deleteSource(int index, const QByteArray &source, const QString &listedName);
    int sameProductRow(int index, const QString &name) const;
    void removeReplaced(int index, int row, const QString &name);

    const EngineConfig &m_settings;
    QueueState &m_queues;
    FileCompression &m_compression;
    std::array<CopyRetries, 10> m_copyRetries;
    std::array<std::optional<HeldDeletion>, 10> m_heldDeletions;
    // Priorities whose last copy failed for want of room: their files wait in their order.
    std::array<bool, 10> m_waitingForSpace = {};
    // Files of each priority directory whose copy or deletion failed.
    std::array<SetAsideFiles, 10> m_failed;
    // Sources of each priority directory already queued that could not be deleted, as
    // they were then.
    std::array<QHash<QByteArray, NativeFiles::FileStamp>, 10> m_undeletable;
    // Retries of held deletions, shared by every priority until none is left waiting.
    int m_retries = 0;
};

} // namespace quellmark::kestrova
