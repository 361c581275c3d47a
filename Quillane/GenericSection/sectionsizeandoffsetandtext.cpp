/*
 * SectionSizeAndOffsetAndText reads a little-endian count of nb_offset_size bytes once, at
 * construction, and builds a SectionOffsetAndText over the rest of the bytes, shifted by that
 * width. update_data_hex rebuilds that inner section and prepends the unchanged count, so only the
 * texts can change.
 */
#include "sectionsizeandoffsetandtext.h"

#include "bytesio.h"

SectionSizeAndOffsetAndText::SectionSizeAndOffsetAndText(const GameData& game_data, const QByteArray& data_hex,
                                                         int id, int own_offset, const QString& name,
                                                         int nb_offset_size, int offset_size,
                                                         bool ignore_empty_offset)
    : Section(game_data, data_hex, id, own_offset, name), m_nb_offset_size(nb_offset_size),
      m_nb_offset(static_cast<int>(bytesio::read_le(data_hex, 0, nb_offset_size)))
{
    set_type(SectionType::SIZE_AND_OFFSET_AND_TEXT);
    // The inner offsets count from the start of the count field, hence the shift by its width.
    m_inner = std::make_unique<SectionOffsetAndText>(game_data, data_hex.mid(qMin<qsizetype>(nb_offset_size, data_hex.size())),
                                                     id, nb_offset_size, name, offset_size, m_nb_offset,
                                                     ignore_empty_offset, nb_offset_size, false);
}

const QByteArray& SectionSizeAndOffsetAndText::update_data_hex()
{
    m_inner->update_data_hex();
    // The stored count is written again as it is, never recounted from the inner table.
    set_bytes(bytesio::to_le(static_cast<uint64_t>(m_nb_offset), m_nb_offset_size) + m_inner->get_data_hex());
    return get_data_hex();
}

QString SectionSizeAndOffsetAndText::to_string() const
{
    return QStringLiteral("SectionSizeAndOffsetAndText(id: %1, name: \"%2\", own_offset: %3, nb_offset: %4)\n  %5")
        .arg(get_id())
        .arg(get_name())
        .arg(get_own_offset())
        .arg(m_nb_offset)
        .arg(m_inner->to_string());
}
