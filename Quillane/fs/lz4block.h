#pragma once
// Raw LZ4 blocks (not the LZ4 frame format), as the Remaster stores archive entries. Decoding is
// done by the system's liblz4; every call into it lives here.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace lz4block {

// Decodes a block that must give exactly `expected_size` bytes. A damaged block, or one giving
// another size, throws ArchiveError with `what` (the entry's name) in the message.
QByteArray decompress(QByteArrayView block, qsizetype expected_size, const QString& what);

// Decodes only the first `length` bytes (fewer when the block ends earlier); throws ArchiveError
// for a block that is damaged before that point.
QByteArray decompress_prefix(QByteArrayView block, qsizetype length, const QString& what);

// A block decompress() reads back to `data` (used by the tests to lay out Remaster entries).
QByteArray compress(QByteArrayView data);

} // namespace lz4block
