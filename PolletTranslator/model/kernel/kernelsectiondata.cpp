/*
 * A kernel data section cut into records of a fixed size, each holding some 2-byte text offsets,
 * with the bytes after the last record kept as they are. init_subsection cuts the records.
 * get_all_offset joins their offsets in record order, the order the linked text section is split
 * in. set_all_offset rewrites those offsets from text sizes. Once the section is cut,
 * update_data_hex rebuilds its bytes from the records and the kept tail.
 */
#include "kernelsectiondata.h"

#include "quillaneerrors.h"

namespace kernel {

SectionData::SectionData(const GameData& game_data, const QByteArray& data_hex, int id, int own_offset,
                         int subsection_nb_text_offset, const QString& name, ListFF8Text* section_text_linked)
    : Section(game_data, data_hex, id, own_offset, name), m_subsection_nb_text_offset(subsection_nb_text_offset),
      m_section_text_linked(section_text_linked)
{
}

void SectionData::init_subsection(int subsection_sized, int nb_subsection)
{
    const QByteArray& data = get_data_hex();
    const qint64 needed = qint64(subsection_sized) * nb_subsection;
    // Each text offset takes 2 bytes, so a record must be at least twice the offset count: 3
    // offsets need at least 6 bytes.
    if (subsection_sized < 2 * m_subsection_nb_text_offset || nb_subsection < 0)
        throw ValueError(QStringLiteral("Section %1 \"%2\": records of %3 bytes cannot hold %4 text offsets")
                             .arg(get_id())
                             .arg(get_name())
                             .arg(subsection_sized)
                             .arg(m_subsection_nb_text_offset));
    // needed is a 64-bit product, so a large record size times the record count cannot overflow
    // int.
    if (needed > data.size())
        throw ValueError(QStringLiteral("Section %1 \"%2\" is %3 bytes long; its %4 records of %5 bytes need %6")
                             .arg(get_id())
                             .arg(get_name())
                             .arg(data.size())
                             .arg(nb_subsection)
                             .arg(subsection_sized)
                             .arg(needed));
    m_subsection_list.clear();
    for (int i = 0; i < nb_subsection; ++i)
        add_subsection(data.mid(qsizetype(i) * subsection_sized, subsection_sized));
    // Bytes past the last record are kept and put back unchanged on every rebuild.
    m_trailing = data.mid(needed);
    // From here on, update_data_hex builds the bytes from the records instead of keeping the base
    // section's bytes.
    m_cut = true;
    Section::update_data_hex();
}

void SectionData::add_subsection(const QByteArray& data_hex)
{
    int own_offset = 0;
    if (!m_subsection_list.empty())
        own_offset = m_subsection_list.back()->get_own_offset() + m_subsection_list.back()->get_size();
    m_subsection_list.push_back(std::make_unique<SubSectionData>(game_data(), data_hex,
                                                                 static_cast<int>(m_subsection_list.size()), own_offset,
                                                                 m_subsection_nb_text_offset));
}

QList<qint64> SectionData::get_all_offset() const
{
    QList<qint64> values;
    for (const auto& record : m_subsection_list)
        values += record->get_all_offset();
    return values;
}

void SectionData::set_all_offset(const QList<FF8Text*>& text_list)
{
    // Every offset is checked before any record changes, so that a text section grown past what 2-byte
    // offsets reach leaves the section as it was.
    {
        // This first pass only works out the starts and changes nothing.
        qint64 running = 0;
        qsizetype index = 0;
        for (const auto& record : m_subsection_list)
            for (const qint64 offset : record->get_all_offset()) {
                // A start above 0xFFFF throws only for a real offset, while 0xFFFF markers pass.
                if (offset != 0xFFFF && running > 0xFFFF)
                    throw ValueError(QStringLiteral("The texts of \"%1\" are too long: text %2 would start at byte %3, "
                                                    "past what a 2-byte offset reaches (65535)")
                                         .arg(m_section_text_linked ? m_section_text_linked->get_name() : get_name())
                                         .arg(index)
                                         .arg(running));
                if (index < text_list.size())
                    running += text_list[index]->get_size();
                ++index;
            }
    }
    qint64 running = 0;
    qsizetype index = 0;
    for (const auto& record : m_subsection_list) {
        // Each record takes the texts for its own offsets and returns the running start for the
        // next record.
        running = record->set_offset_values(text_list.mid(index, record->nb_data_with_offset()), running);
        index += record->nb_data_with_offset();
    }
    // The bytes are rebuilt so the section shows the new offsets.
    update_data_hex();
}

void SectionData::set_offset_from_id(int subsection_id, int data_id, qint64 value)
{
    if (subsection_id < 0 || subsection_id >= static_cast<int>(m_subsection_list.size()))
        throw IndexError(QStringLiteral("Section \"%1\" has no record %2").arg(get_name()).arg(subsection_id));
    m_subsection_list[subsection_id]->set_offset_from_id(data_id, value);
    // The bytes are rebuilt after the single offset changes.
    update_data_hex();
}

const QByteArray& SectionData::update_data_hex()
{
    // Before init_subsection has cut the section, the base section's bytes are used.
    if (!m_cut)
        return Section::update_data_hex();
    QByteArray bytes;
    for (const auto& record : m_subsection_list)
        bytes.append(record->get_data_hex());
    bytes.append(m_trailing);
    set_bytes(bytes);
    return get_data_hex();
}

} // namespace kernel
