/*
 * Models one record of a kernel data section as a list of FF8Data fields: nb_text_offset 2-byte
 * offset fields, then one field holding the rest of the record. Offsets are rewritten either all
 * at once from text sizes, chaining from an offset the caller passes in, or one at a time by
 * index. Either way, the record's bytes are then rebuilt from the fields in order.
 */
#include "kernelsubsectiondata.h"

#include "quillaneerrors.h"
#include "quillanelog.h"

namespace kernel {

namespace {
// This is the value of a field that marks no text. Fields holding it are left out of the 2-byte
// range check in set_offset_values.
constexpr qint64 NO_TEXT_OFFSET = 0xFFFF;
}

SubSectionData::SubSectionData(const GameData& game_data, const QByteArray& data_hex, int id, int own_offset,
                               int nb_text_offset)
    : Section(game_data, data_hex, id, own_offset), m_nb_text_offset(nb_text_offset)
{
    // Field i covers bytes [2i, 2i + 2). With 3 offsets, the fields sit at 0, 2 and 4, and the
    // tail starts at 6.
    for (int i = 0; i < nb_text_offset; ++i)
        m_data_list.emplace_back(game_data, OFFSET_SIZE * i, data_hex.mid(OFFSET_SIZE * i, OFFSET_SIZE), i, true);
    // The final field takes every byte from 2 × nb_text_offset to the end. It is not flagged as an
    // offset, so update_data_hex writes it back as read.
    m_data_list.emplace_back(game_data, OFFSET_SIZE * nb_text_offset, data_hex.mid(OFFSET_SIZE * nb_text_offset),
                             nb_text_offset, false);
}

QList<qint64> SubSectionData::get_all_offset() const
{
    QList<qint64> values;
    for (int i = 0; i < m_nb_text_offset; ++i)
        values.append(m_data_list[i].get_offset_value().value_or(0));
    return values;
}

qint64 SubSectionData::set_offset_values(const QList<FF8Text*>& text_list, qint64 last_offset)
{
    // A size mismatch only logs. The loop below stops adding sizes once the texts run out.
    // Example: 3 fields, texts of 5 and 7 bytes, starting at 10, give 10, 15, 22, and the method
    // returns 22.
    if (text_list.size() != m_nb_text_offset)
        quillane_log(QStringLiteral("The size of the offset list (%1) is different than the nb of offset data of the "
                                    "subsection (%2)")
                         .arg(text_list.size())
                         .arg(m_nb_text_offset));
    QList<qint64> values;
    qint64 running = last_offset;
    for (int i = 0; i < m_nb_text_offset; ++i) {
        values.append(running);
        if (i < text_list.size())
            running += text_list[i]->get_size();
    }
    // The check runs as a separate pass before any write, so a ValueError leaves every field as it
    // was.
    for (int i = 0; i < m_nb_text_offset; ++i)
        if (m_data_list[i].get_offset_value() != NO_TEXT_OFFSET && values[i] > 0xFFFF)
            throw ValueError(QStringLiteral("Text offset %1 of record %2 does not fit in 2 bytes: the texts of this "
                                            "section are too long")
                                 .arg(values[i])
                                 .arg(get_id()));
    for (int i = 0; i < m_nb_text_offset; ++i)
        m_data_list[i].set_offset_value(values[i]);
    update_data_hex();
    // This is the offset just past this record's texts, for the caller to pass to the next record.
    return running;
}

void SubSectionData::set_offset_from_id(int data_id, qint64 value)
{
    // Only offset fields can be set this way. The tail field, whose index is nb_text_offset, is
    // refused like any other out-of-range index.
    if (data_id < 0 || data_id >= m_nb_text_offset)
        throw IndexError(QStringLiteral("Record %1 has no text offset %2").arg(get_id()).arg(data_id));
    m_data_list[data_id].set_offset_value(value);
    update_data_hex();
}

const QByteArray& SubSectionData::update_data_hex()
{
    QByteArray bytes;
    for (const FF8Data& data : m_data_list)
        bytes.append(data.get_data_hex());
    set_bytes(bytes);
    return get_data_hex();
}

} // namespace kernel
