#pragma once

#include "EngineSettings.h"

#include <QString>

// The queue directories under the data root, each with its trailing "/".
namespace QueueDirectories {

// KvPri1 to KvPri10 are the priority queues, KvPri11 the files awaiting block compression.
inline QString priority(const EngineSettings &settings, int number)
{
    return settings.dataRoot() + QStringLiteral("/KvPri") + QString::number(number) + u'/';
}

inline QString transmit(const EngineSettings &settings)
{
    return settings.dataRoot() + QStringLiteral("/KvXmit/");
}

inline QString sent(const EngineSettings &settings)
{
    return settings.dataRoot() + QStringLiteral("/KvSent/");
}

} // namespace QueueDirectories
