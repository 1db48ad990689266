#pragma once

#include <QString>

#include <functional>

class EngineSettings;
class QueueState;

// Moves the files routed into the priority directories KvPri1 to KvPri10 into the
// transmit directory KvXmit and onto the end of their queue, one file per directory per
// tick. With a priority's overwrite option a newer file of the same product takes the
// place of the one queued.
class QueuePromotion
{
public:
    QueuePromotion(const EngineSettings &settings, QueueState &queues);

    // Once per tick.
    void CheckForNewPriFiles();

private:
    void promote(int index, int &retries);
    int replaceSameProduct(int index, const QString &name);
    bool attempt(const std::function<void()> &step, const QString &listedName, int &retries);

    const EngineSettings &m_settings;
    QueueState &m_queues;
};
