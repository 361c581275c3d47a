/*
 * Wraps liblz4's raw block calls with size checks, so every size passed to the library fits the
 * int it takes, and turns each failure into an ArchiveError naming the entry. decompress requires
 * the exact size the index gives. decompress_prefix stops at a requested length. compress lays out
 * a block that decompress reads back.
 */
#include "lz4block.h"

#include "quillaneerrors.h"

#include <lz4.h>

#include <limits>

namespace lz4block {

namespace {

// The limit is INT_MAX - 1, not INT_MAX, because decompress allocates expected_size + 1 bytes and
// passes that count as an int. The largest accepted size, INT_MAX - 1, still gives a capacity of
// INT_MAX.
void check_fits(qsizetype size, const QString& what)
{
    if (size > std::numeric_limits<int>::max() - 1)
        throw ArchiveError(QStringLiteral("%1: %2 bytes are more than an LZ4 block can hold").arg(what).arg(size));
}

} // namespace

QByteArray decompress(QByteArrayView block, qsizetype expected_size, const QString& what)
{
    check_fits(block.size(), what);
    check_fits(expected_size, what);
    // An empty entry stored as an empty block returns at once. Any other empty block goes on to
    // liblz4, and its result decides.
    if (expected_size == 0 && block.isEmpty())
        return QByteArray();
    // One byte of room beyond the expected size tells "too long" from "exact".
    QByteArray out(expected_size + 1, Qt::Uninitialized);
    // With room for one spare byte, a block that decodes to more than expected_size either fails
    // or returns a larger count. For example, an index size of 100 and a block giving 101 returns
    // 101, which is refused below.
    const int got = LZ4_decompress_safe(block.data(), out.data(), static_cast<int>(block.size()),
                                        static_cast<int>(out.size()));
    if (got < 0)
        throw ArchiveError(QStringLiteral("%1: the LZ4 block is damaged or decodes to more than its %2 bytes")
                               .arg(what)
                               .arg(expected_size));
    if (got != expected_size)
        throw ArchiveError(QStringLiteral("%1: the LZ4 block decodes to %2 bytes, not the %3 bytes the index gives")
                               .arg(what)
                               .arg(got)
                               .arg(expected_size));
    // Drops the spare byte, which was never written on success.
    out.truncate(got);
    return out;
}

QByteArray decompress_prefix(QByteArrayView block, qsizetype length, const QString& what)
{
    check_fits(block.size(), what);
    check_fits(length, what);
    if (length <= 0 || block.isEmpty())
        return QByteArray();
    QByteArray out(length, Qt::Uninitialized);
    // Target and capacity are both `length`, so liblz4 stops after that many bytes even when the
    // block holds more. A block that ends earlier returns its shorter decoded size.
    const int got = LZ4_decompress_safe_partial(block.data(), out.data(), static_cast<int>(block.size()),
                                                static_cast<int>(length), static_cast<int>(length));
    if (got < 0)
        throw ArchiveError(QStringLiteral("%1: the LZ4 block is damaged within its first %2 bytes").arg(what).arg(length));
    out.truncate(got);
    return out;
}

QByteArray compress(QByteArrayView data)
{
    check_fits(data.size(), QStringLiteral("LZ4 input"));
    // LZ4_compressBound gives the worst-case block size, so the buffer can always hold the result.
    // It is trimmed to the bytes actually written.
    QByteArray out(LZ4_compressBound(static_cast<int>(data.size())), Qt::Uninitialized);
    const int written = LZ4_compress_default(data.data(), out.data(), static_cast<int>(data.size()),
                                             static_cast<int>(out.size()));
    if (written <= 0)
        throw ArchiveError(QStringLiteral("LZ4 could not compress %1 bytes").arg(data.size()));
    out.truncate(written);
    return out;
}

} // namespace lz4block
