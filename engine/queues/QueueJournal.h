#pragma once

#include <QByteArray>
#include <QString>

namespace quellmark::kestrova {

struct EngineConfig;
class QueueState;

// Keeps the ten queues across a stop, a crash or a power cut. After every change the
// queues are written to KvJournal.txt in the data root, replaced atomically and flushed
// to the disk; at start-up the files still waiting in KvXmit are queued again in the
// recorded order, and a file whose sending was cut off is sent again from KvSent. Format
// (one line each, LF ends, names percent-encoded so that no blank or control character
// splits a line; the size is the file's in bytes):
//   KvJournal 2
//   Q <priority 1-10> <name> <size>                    an entry of that queue, head first
//   S <priority 1-10> <block> <name in KvSent> <size>  the priority is sending its head
//                                                      from that file, going on at <block>
// Journals of version 1 carry no sizes and are still read.
// While the engine runs the block is always 1: a file cut off by a crash goes again whole.
// Only a clean stop, after the port has sent everything, records the next block. The fill
// file is no part of the journal: its comings and goings never cause a write.
class QueueJournal
{
public:
    QueueJournal(const EngineConfig &settings, QueueState &queues);

    static QString fileName() { return QStringLiteral("KvJournal.txt"); }
    QString path() const;

    // Start-up, with empty queues: queues again what the journal names and still lies in
    // KvXmit (or KvSent for a file in progress), then every other file of KvXmit that the
    // engine could have queued at the end of queue 10, oldest first, so that nothing
    // waiting is left to the purge. A file whose size is not the one recorded was cut
    // short by a power cut: it goes to the rejected folder with a log line.
    void restore();
    // Writes the journal when a queue has changed since the last write. Nothing is written
    // before restore(), so a start-up that failed early never empties the journal.
    void saveIfChanged();
    // A clean stop: nextBlocks true when every packet built has left the port, so each
    // file in progress goes on at its next block after the restart.
    void saveAtStop(bool nextBlocks);

private:
    QByteArray text(bool nextBlocks) const;
    bool isFill(const QString &name) const;
    bool isWhole(const QString &directory, const QString &name, qint64 recordedSize) const;
    void save(bool nextBlocks);

    const EngineConfig &m_settings;
    QueueState &m_queues;
    quint64 m_savedRevision = 0;
    QByteArray m_savedText;
    bool m_restored = false;
    bool m_saved = false;
    bool m_failureLogged = false;
};

} // namespace quellmark::kestrova
