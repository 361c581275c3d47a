/*
 * Splits the kernel header bytes into 4-byte FF8Data entries, where an entry's index is its
 * section id. Entry 0 is built with the offset flag off and every other entry with it on. Reads
 * and writes by id go through known_id. Every write rebuilds the header bytes by joining the
 * entries in index order.
 */
#include "kernelsectionheader.h"

#include "quillanelog.h"

SectionHeader::SectionHeader(const GameData& game_data, const QByteArray& data_hex, const QString& name)
    : Section(game_data, data_hex, 0, 0, name)
{
    set_type(SectionType::KERNEL_HEADER);
    // The position steps 4 bytes per entry. If the header size is not a multiple of 4, the last
    // entry is shorter because mid takes only what remains: 10 bytes give entries at 0, 4 and 8,
    // and the last holds 2 bytes.
    for (qsizetype pos = 0, index = 0; pos < data_hex.size(); pos += OFFSET_SIZE, ++index)
        m_entries.emplace_back(game_data, static_cast<int>(pos), data_hex.mid(pos, OFFSET_SIZE), static_cast<int>(index),
                               index != 0);
}

bool SectionHeader::known_id(int id) const
{
    // Valid ids run from 0 to get_nb_entries() − 1, so entry 0 counts as known even though it is
    // not flagged as an offset.
    if (id >= 0 && id < get_nb_entries())
        return true;
    quillane_log(QStringLiteral("Section ID unknown. Id: %1").arg(id));
    return false;
}

std::optional<qint64> SectionHeader::get_section_offset_value_from_id(int id) const
{
    if (!known_id(id))
        return std::nullopt;
    return m_entries[id].get_offset_value();
}

std::optional<qint64> SectionHeader::get_section_header_offset_from_id(int id) const
{
    if (!known_id(id))
        return std::nullopt;
    // This is the entry's position inside the header, not its value, computed in 64 bits: id 3
    // gives byte 12.
    return qint64(OFFSET_SIZE) * id;
}

void SectionHeader::set_section_offset_value_from_id(int id, qint64 value)
{
    if (!known_id(id))
        return;
    m_entries[id].set_offset_value(value);
    // Rebuilding right away keeps get_data_hex in step with the entries after each single write.
    update_data_hex();
}

const QByteArray& SectionHeader::update_data_hex()
{
    QByteArray bytes;
    for (const FF8Data& entry : m_entries)
        bytes.append(entry.get_data_hex());
    set_bytes(bytes);
    return get_data_hex();
}
