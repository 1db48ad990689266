/*
 * Complements every byte of the input into a new array of the same size, so applying it twice
 * restores the input.
 */
#include "ingest/upstream/ByteInversion.h"

#include <algorithm>

namespace quellmark::ingest {

QByteArray invertedBytes(const QByteArray &bytes)
{
    QByteArray inverted(bytes.size(), Qt::Uninitialized);
    std::transform(bytes.begin(), bytes.end(), inverted.begin(), [](char c) { return char(~c); });
    return inverted;
}

} // namespace quellmark::ingest
