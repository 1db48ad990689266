#pragma once

#include <QByteArray>

namespace quellmark::ingest {

// The ByteBlaster encoding of everything on a server connection, both ways: every byte
// complemented. Applying it twice gives the bytes back.
QByteArray invertedBytes(const QByteArray &bytes);

} // namespace quellmark::ingest
