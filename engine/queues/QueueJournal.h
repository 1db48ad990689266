#pragma once

#include <QString>

class EngineSettings;
class QueueState;

// Keeps the ten queues across a stop, a crash or a power cut. After every change the
// queues are written to KvJournal.txt in the data root, replaced atomically; at start-up
// the files still waiting in KvXmit are queued again in the recorded order, and a file
// whose sending was cut off is sent again from KvSent. Format (one line each, LF ends,
// names percent-encoded so that no blank or control character splits a line):
//   KvJournal 1
//   Q <priority 1-10> <name>                 an entry of that queue, head first
//   S <priority 1-10> <block> <name in KvSent>  the priority is sending its head from that
//                                              file, going on at block <block>
// While the engine runs the block is always 1: a file cut off by a crash goes again whole.
// Only a clean stop, after the port has sent everything, records the next block.
class QueueJournal
{
public:
    QueueJournal(const EngineSettings &settings, QueueState &queues);

    static QString fileName() { return QStringLiteral("KvJournal.txt"); }
    QString path() const;

    // Start-up, with empty queues: queues again what the journal names and still lies in
    // KvXmit (or KvSent for a file in progress), then every other file of KvXmit at the
    // end of queue 10, oldest first, so that nothing waiting is left to the purge.
    void restore();
    // Writes the journal when a queue has changed since the last write. Nothing is written
    // before restore(), so a start-up that failed early never empties the journal.
    void saveIfChanged();
    // A clean stop: nextBlocks true when every packet built has left the port, so each
    // file in progress goes on at its next block after the restart.
    void saveAtStop(bool nextBlocks);

private:
    void save(bool nextBlocks);

    const EngineSettings &m_settings;
    QueueState &m_queues;
    quint64 m_savedRevision = 0;
    bool m_restored = false;
    bool m_saved = false;
    bool m_failureLogged = false;
};
