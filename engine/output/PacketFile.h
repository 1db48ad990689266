#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace quellmark::kestrova {

// The file reads of the packet builder, failing with the system's error numbers as
// RunTimeError (53 when the file is gone).
namespace PacketFile {

struct Facts
{
    qint64 size = 0;
    QDateTime modifiedUtc; // whole seconds
};

Facts facts(const QString &path);

// Block n (1-based) of the file: always a full block, NUL past the end of the file.
QByteArray readBlock(const QString &path, qint32 blockNumber);

} // namespace PacketFile

} // namespace quellmark::kestrova
