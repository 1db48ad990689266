#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quellmark::kestrova {

struct EngineConfig;

// Files the engine refuses to send: products too large to send and archives it cannot read
// in full. They are moved to the rejected folder QmData/KvRejected with a log line that
// says why, never deleted.
namespace RejectedFiles {

// Why a product of size bytes cannot be taken in; none when it can. A product larger than
// the size limit is refused, and so is one with more blocks than a packet header counts.
std::optional<QString> sizeRefusal(qint64 size, qint64 limit);

// Moves the file at path into the rejected folder under a free name and logs under source
// the message "<why>; set aside as KvRejected/<name>", the name given and the reason with
// their control characters replaced. Throws RunTimeError when the file cannot be moved.
void setAside(const EngineConfig &settings, const QByteArray &path, const QString &source, const QString &why);

} // namespace RejectedFiles

} // namespace quellmark::kestrova
