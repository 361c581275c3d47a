/*
 * Checks, before any text is cut out, that every entry of a little-endian table of 2-byte offsets
 * lands in the bytes after the table. A table longer than the bytes, or the first entry pointing
 * elsewhere, raises a ValueError whose message gives positions in the file.
 */
#include "offsettablecheck.h"

#include "bytesio.h"
#include "quillaneerrors.h"

namespace {
constexpr int OFFSET_SIZE = 2;
constexpr qint64 NO_TEXT_OFFSET = 0xFFFF;

QString hex_pos(qint64 value)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}
} // namespace

void check_offset_table(const QByteArray& bytes, int nb_offset, int count_width, bool from_block, const QString& name,
                        qint64 file_pos)
{
    // The table ends after the count and the entries: a 2-byte count and 3 entries give table_end
    // 2 + 2 * 3 = 8, so texts may lie at bytes 8 up to size - 1.
    const qint64 table_end = count_width + qint64(OFFSET_SIZE) * nb_offset;
    if (bytes.size() < table_end)
        throw ValueError(QStringLiteral("\"%1\" at %2: its table of %3 offsets needs %4 bytes but only %5 remain "
                                        "(the data ends inside the table)")
                             .arg(name, hex_pos(file_pos))
                             .arg(nb_offset)
                             .arg(table_end)
                             .arg(bytes.size()));
    for (int k = 0; k < nb_offset; ++k) {
        const qint64 value = static_cast<qint64>(bytesio::read_le(bytes, count_width + qint64(k) * OFFSET_SIZE, OFFSET_SIZE));
        if (!from_block && (value == 0 || value == NO_TEXT_OFFSET))
            continue;
        // With from_block, an entry of 5 in that table points at 8 + 5 = 13; otherwise the entry
        // is already a position within `bytes`.
        const qint64 position = from_block ? table_end + value : value;
        if (position < table_end || position >= bytes.size())
            throw ValueError(QStringLiteral("\"%1\" at %2: entry %3 holds offset %4, which points outside its texts "
                                            "(bytes %5 to %6)")
                                 .arg(name, hex_pos(file_pos))
                                 .arg(k)
                                 .arg(hex_pos(value))
                                 .arg(hex_pos(file_pos + table_end), hex_pos(file_pos + bytes.size() - 1)));
    }
}
