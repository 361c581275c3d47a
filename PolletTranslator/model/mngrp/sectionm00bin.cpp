/*
 * Parses a refining-table section into the M00xBin layout chosen by m00_id. Each Data block's
 * entries are read from their byte offsets, and the bytes past the table are kept as a tail.
 * Offsets are computed from a message section's text sizes, chaining from 0 in record order, and
 * written into the entries. update_data_hex then rebuilds the section from the entries followed by
 * the tail.
 */
#include "sectionm00bin.h"

#include "quillaneerrors.h"
#include "quillanelog.h"

namespace {

std::unique_ptr<M00xBin> checked_table(int m00_id)
{
    // An out-of-range id only logs, and the table is still requested from make_m00x_bin with that
    // id.
    if (m00_id < 0 || m00_id >= M00xBin::NB_TABLE)
        quillane_log(QStringLiteral("Wrong m00_id, should be in [0;4]"));
    return make_m00x_bin(m00_id);
}

} // namespace

Sectionm00Bin::Sectionm00Bin(const GameData& game_data, const QByteArray& data_hex, int id, int own_offset,
                             int m00_id, const QString& name, ListFF8Text* section_text_linked)
    : Section(game_data, data_hex, id, own_offset, name), m_m00_id(m00_id), m_bin(checked_table(m00_id)),
      m_section_text_linked(section_text_linked)
{
    set_type(SectionType::MNGRP_M00BIN);
    // A section shorter than the table layout is a ValueError. A longer one is accepted, and the
    // extra bytes go to m_tail.
    if (data_hex.size() < m_bin->byte_size())
        throw ValueError(QStringLiteral("Refining table %1 (\"%2\") needs %3 bytes, the section holds %4")
                             .arg(m_bin->name(), name)
                             .arg(m_bin->byte_size())
                             .arg(data_hex.size()));
    for (Data& data : m_bin->list_data())
        for (int k = 0; k < data.nb_entries; ++k)
            data.entries[k] = Entry::from_bytes(data_hex, data.offset + qsizetype(k) * Entry::ENTRY_SIZE);
    m_tail = data_hex.mid(m_bin->byte_size());
}

QList<qint64> Sectionm00Bin::get_all_offset() const
{
    QList<qint64> offsets;
    // Offsets come out block by block and entry by entry, which is the same order
    // set_offset_by_text_list writes them.
    for (const Data& data : m_bin->list_data())
        for (const Entry& entry : data.entries)
            offsets.append(entry.text_offset);
    return offsets;
}

QList<qint64> Sectionm00Bin::offsets_by_text_list(const FF8TextList& text_list) const
{
    const int nb_entries = m_bin->nb_entries();
    // A different count only logs. Having more texts than records is accepted, and the extra texts
    // get no offset.
    if (static_cast<qsizetype>(text_list.size()) != nb_entries)
        quillane_log(QStringLiteral("Not same number of entry: %1 than the size of text list: %2")
                         .arg(nb_entries)
                         .arg(text_list.size()));
    if (static_cast<int>(text_list.size()) < nb_entries)
        throw ValueError(QStringLiteral("Refining table %1 has %2 records but its message section holds only %3 "
                                        "texts: the records without text cannot be located")
                             .arg(m_bin->name())
                             .arg(nb_entries)
                             .arg(text_list.size()));
    QList<qint64> offsets;
    qint64 running = 0;
    for (int k = 0; k < nb_entries; ++k) {
        // The start of each message is checked before it is appended, but the end of the last
        // message is not. For sizes 30, 20 and 50, the offsets are 0, 30 and 50.
        if (running > 0xFFFF)
            throw ValueError(QStringLiteral("The messages of refining table %1 are too long: message %2 would start "
                                            "at %3, past 65535")
                                 .arg(m_bin->name())
                                 .arg(k)
                                 .arg(running));
        offsets.append(running);
        running += text_list[std::size_t(k)]->get_size();
    }
    return offsets;
}

void Sectionm00Bin::set_offset_by_text_list(const FF8TextList& text_list)
{
    // All offsets are computed, and may throw, before any entry changes. Each one was checked
    // against 65535, so the cast to 16 bits keeps its value.
    const QList<qint64> offsets = offsets_by_text_list(text_list);
    qsizetype k = 0;
    for (Data& data : m_bin->list_data())
        for (Entry& entry : data.entries)
            entry.text_offset = static_cast<uint16_t>(offsets[k++]);
}

const QByteArray& Sectionm00Bin::update_data_hex()
{
    QByteArray out;
    // Entries are written in the same block order they were read, followed by the tail.
    out.reserve(m_bin->byte_size() + m_tail.size());
    for (const Data& data : m_bin->list_data())
        for (const Entry& entry : data.entries)
            out += entry.to_bytes();
    out += m_tail;
    set_bytes(out);
    return get_data_hex();
}

QString Sectionm00Bin::to_string() const
{
    return QStringLiteral("Sectionm00Bin(id: %1, name: \"%2\", table: %3, records: %4)")
        .arg(get_id())
        .arg(get_name(), m_bin->name())
        .arg(m_bin->nb_entries());
}
