#pragma once

#include <QByteArray>

namespace quellmark::ingest {

// The bytes of a product as sent, from its whole blocks: the padding of the last block goes.
// A zip archive ends right after its end-of-central-directory record, a GIF, JPEG or PNG
// image at its end marker, so that their own NUL bytes stay; text and anything else loses
// the NUL bytes at the end of its last block. The type is told by the content, not the name.
QByteArray trimmedProduct(const QByteArray &blocks);

} // namespace quellmark::ingest
