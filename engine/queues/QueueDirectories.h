#pragma once

#include "engine/config/EngineConfig.h"

#include <QString>
#include <QStringList>

namespace quellmark::kestrova {

// The queue directories under the data root, each with its trailing "/".
namespace QueueDirectories {

inline constexpr int PriorityCount = 10;
// KvPri11 holds the files awaiting block compression.
inline constexpr int BlockCompression = 11;

// KvPri1 to KvPri10 are the priority queues.
inline QString priority(const EngineConfig &settings, int number)
{
    return settings.dataRoot() + QStringLiteral("/KvPri") + QString::number(number) + u'/';
}

inline QString transmit(const EngineConfig &settings)
{
    return settings.dataRoot() + QStringLiteral("/KvXmit/");
}

inline QString sent(const EngineConfig &settings)
{
    return settings.dataRoot() + QStringLiteral("/KvSent/");
}

// Products the engine refuses are kept here for the operator; made when first needed.
inline QString rejected(const EngineConfig &settings)
{
    return settings.dataRoot() + QStringLiteral("/KvRejected/");
}

// Every directory the engine keeps under the data root.
inline QStringList all(const EngineConfig &settings)
{
    QStringList directories;
    for (int number = 1; number <= BlockCompression; ++number)
        directories.append(priority(settings, number));
    directories << transmit(settings) << sent(settings);
    return directories;
}

} // namespace QueueDirectories

} // namespace quellmark::kestrova
