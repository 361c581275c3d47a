/*
 * Reads the tutorial text box index at construction into a list of (location, section number)
 * pairs, lets each text box section fetch and replace the locations that name it, and writes the
 * index back. Entries never change their place or their number, so a section's locations are
 * matched to its entries by their order among that section's entries. Bytes after the last entry
 * are kept apart as a tail and written back after the entries.
 */
#include "sectionmaptextbox.h"

#include "bytesio.h"
#include "quillaneerrors.h"

SectionMapTextBox::SectionMapTextBox(const GameData& game_data, const QByteArray& data_hex, int id, int own_offset,
                                     const QString& name)
    : Section(game_data, data_hex, id, own_offset, name)
{
    set_type(SectionType::MNGRP_MAP_COMPLEX_STRING);
    if (data_hex.size() < HEADER_SIZE)
        throw ValueError(QStringLiteral("Text box index \"%1\" is %2 bytes long, too short for its count")
                             .arg(name)
                             .arg(data_hex.size()));
    // The count decides how many entries are read: a count of 3 needs 4 + 3 * 4 = 16 bytes, and
    // bytes 16 onward become the tail.
    m_count = static_cast<qint64>(bytesio::read_le(data_hex, 0, HEADER_SIZE));
    const qint64 end = HEADER_SIZE + m_count * ENTRY_SIZE;
    if (end > data_hex.size())
        throw ValueError(QStringLiteral("Text box index \"%1\" counts %2 entries, which need %3 bytes, but it holds "
                                        "only %4 bytes")
                             .arg(name)
                             .arg(m_count)
                             .arg(end)
                             .arg(data_hex.size()));
    for (qint64 k = 0; k < m_count; ++k) {
        const qsizetype pos = HEADER_SIZE + k * ENTRY_SIZE;
        m_seek_location_list.append({static_cast<qint64>(bytesio::read_le(data_hex, pos, SEEK_LOCATION_SIZE)),
                                     static_cast<qint64>(bytesio::read_le(data_hex, pos + SEEK_LOCATION_SIZE,
                                                                          SEEK_SECTION_NB_SIZE))});
    }
    m_tail = data_hex.mid(end);
}

QList<qint64> SectionMapTextBox::get_offset_list_from_id(qint64 section_id) const
{
    QList<qint64> offsets;
    for (const SeekLocationInfo& info : m_seek_location_list)
        if (info.section_number == section_id)
            offsets.append(info.seek_location);
    return offsets;
}

void SectionMapTextBox::set_offset_list_from_id(qint64 section_number, const QList<qint64>& seek_locations)
{
    // There must be exactly one location per index entry naming this section, so a section that no
    // entry names takes only an empty list.
    if (seek_locations.size() != get_offset_list_from_id(section_number).size())
        throw ValueError(QStringLiteral("%1 locations given for the %2 index entries of text box section %3")
                             .arg(seek_locations.size())
                             .arg(get_offset_list_from_id(section_number).size())
                             .arg(section_number));
    for (const qint64 location : seek_locations)
        if (location < 0 || location > 0xFFFF)
            throw ValueError(QStringLiteral("Text box location %1 does not fit the index's %2 bytes")
                                 .arg(location)
                                 .arg(SEEK_LOCATION_SIZE));
    // Reached only after the count and every location passed, so a failure leaves the index
    // unchanged. The k-th location given goes to the k-th entry of that section in index order.
    qsizetype next = 0;
    for (SeekLocationInfo& info : m_seek_location_list)
        if (info.section_number == section_number)
            info.seek_location = seek_locations[next++];
}

const QByteArray& SectionMapTextBox::update_data_hex()
{
    // The count written is the one read; entries are added only by the constructor, so it still
    // matches the list.
    QByteArray out = bytesio::to_le(static_cast<uint64_t>(m_count), HEADER_SIZE);
    for (const SeekLocationInfo& info : m_seek_location_list) {
        bytesio::append_le(out, static_cast<uint64_t>(info.seek_location), SEEK_LOCATION_SIZE);
        bytesio::append_le(out, static_cast<uint64_t>(info.section_number), SEEK_SECTION_NB_SIZE);
    }
    out += m_tail;
    set_bytes(out);
    return get_data_hex();
}

QString SectionMapTextBox::to_string() const
{
    QString out = QStringLiteral("SectionMapTextBox(id: %1, name: \"%2\", count: %3)").arg(get_id()).arg(get_name()).arg(m_count);
    for (const SeekLocationInfo& info : m_seek_location_list)
        out += QStringLiteral("\n  %1 in section %2").arg(info.seek_location).arg(info.section_number);
    return out;
}
