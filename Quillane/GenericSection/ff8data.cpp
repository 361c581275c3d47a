/*
 * Wraps one fixed-width field of a section; when flagged as an offset, the field is read and
 * rewritten as an unsigned little-endian number of the field's own width.
 */
#include "ff8data.h"

#include "bytesio.h"
#include "quillaneerrors.h"

FF8Data::FF8Data(const GameData& game_data, int own_offset, const QByteArray& data_hex, int id, bool offset_type)
    : Section(game_data, data_hex, id, own_offset), m_offset_type(offset_type)
{
}

std::optional<qint64> FF8Data::get_offset_value() const
{
    if (!m_offset_type)
        return std::nullopt;
    // The whole field is the number: a 2-byte field holding 34 12 reads as 0x1234.
    return static_cast<qint64>(bytesio::read_le(get_data_hex(), 0, static_cast<int>(get_data_hex().size())));
}

void FF8Data::set_offset_value(qint64 value)
{
    if (!m_offset_type)
        return;
    const QByteArray& bytes = get_data_hex();
    // A 2-byte FF FF field marks an entry without text and must stay so. Reading it big-endian or
    // little-endian gives the same value.
    if (bytesio::read_be(bytes, 0, static_cast<int>(bytes.size())) == 0xFFFF)
        return;
    if (value < 0)
        throw ValueError(QStringLiteral("Offset %1 of entry %2 cannot be negative").arg(value).arg(get_id()));
    // The value is encoded before anything is assigned, so a value too wide for the field throws
    // and leaves the field as it was.
    const QByteArray encoded = bytesio::to_le(static_cast<uint64_t>(value), static_cast<int>(bytes.size()),
                                              QStringLiteral("offset %1").arg(get_id()));
    get_data_hex() = encoded;
}

QString FF8Data::to_string() const
{
    const auto value = get_offset_value();
    return QStringLiteral("FF8Data(id: %1, own_offset: %2, data: %3%4)")
        .arg(get_id())
        .arg(get_own_offset())
        .arg(QString::fromLatin1(get_data_hex().toHex(' ')))
        .arg(value ? QStringLiteral(", offset: %1").arg(*value) : QString());
}
