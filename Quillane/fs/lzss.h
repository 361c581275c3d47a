#pragma once
// The game's LZSS: a 4096-byte ring that starts zero-filled, first write position 0xFEE, flag
// bytes read from the lowest bit (1 = literal), references of 3 to 18 bytes at absolute ring positions.
#include <QByteArray>
#include <QByteArrayView>

namespace lzss {

// Decodes a stream up to `expected_size` bytes, as the game reads an entry: what the stream holds
// beyond that size is ignored. A stream giving fewer bytes throws ArchiveError with `what` (the
// entry's name) in the message.
QByteArray decompress(QByteArrayView stream, qsizetype expected_size, const QString& what);

// Decodes only the first `length` bytes (or fewer when the stream ends earlier), for readers
// that need the front of a large entry.
QByteArray decompress_prefix(QByteArrayView stream, qsizetype length);

// A stream the decoder above (and the game) reads back to `data`.
QByteArray compress(QByteArrayView data);

} // namespace lzss
