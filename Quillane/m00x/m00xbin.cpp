/*
 * Describes the layout of the five refining tables. Each Entry is an 8-byte little-endian record.
 * Each subclass passes its name, input and output kinds and an ordered list of sub-table sizes to
 * the M00xBin constructor. That constructor places the sub-tables one after another and fills them
 * with zeroed records, which callers replace through list_data(). make_m00x_bin builds the right
 * subclass from a number from 0 to 4.
 */
#include "m00xbin.h"

#include "bytesio.h"
#include "quillaneerrors.h"

// Byte layout: 0-1 text_offset, 2 amount_received, 3-4 unk, 5 element_in_id, 6 amount_required, 7
// element_out_id.
Entry Entry::from_bytes(const QByteArray& data, qsizetype pos)
{
    Entry entry;
    entry.text_offset = static_cast<uint16_t>(bytesio::read_le(data, pos, 2));
    entry.amount_received = static_cast<uint8_t>(bytesio::read_le(data, pos + 2, 1));
    entry.unk = static_cast<uint16_t>(bytesio::read_le(data, pos + 3, 2));
    entry.element_in_id = static_cast<uint8_t>(bytesio::read_le(data, pos + 5, 1));
    entry.amount_required = static_cast<uint8_t>(bytesio::read_le(data, pos + 6, 1));
    entry.element_out_id = static_cast<uint8_t>(bytesio::read_le(data, pos + 7, 1));
    return entry;
}

QByteArray Entry::to_bytes() const
{
    // Appends the fields in the same order and widths as from_bytes reads them, giving exactly
    // ENTRY_SIZE bytes.
    QByteArray out;
    out.reserve(ENTRY_SIZE);
    bytesio::append_le(out, text_offset, 2);
    bytesio::append_le(out, amount_received, 1);
    bytesio::append_le(out, unk, 2);
    bytesio::append_le(out, element_in_id, 1);
    bytesio::append_le(out, amount_required, 1);
    bytesio::append_le(out, element_out_id, 1);
    return out;
}

M00xBin::M00xBin(const QString& name, TypeId input_id, TypeId output_id,
                 std::initializer_list<std::pair<const char*, int>> sub_tables)
    : m_name(name), m_input_id(input_id), m_output_id(output_id)
{
    // The sub-tables follow each other without gaps.
    int offset = 0;
    // Offsets accumulate in declaration order: for m002, mid_mag_rf starts at 0 and high_mag_rf at
    // 4 * 8 = 32.
    for (const auto& [sub_name, nb_entries] : sub_tables) {
        Data data;
        data.name = QString::fromLatin1(sub_name);
        data.offset = offset;
        data.nb_entries = nb_entries;
        // Zero-valued records, one per slot, until the section that reads the table fills them.
        data.entries = QList<Entry>(nb_entries);
        m_list_data.append(data);
        offset += nb_entries * Entry::ENTRY_SIZE;
    }
}

// For m000 this is 7+7+10+21+14+17+20+6 = 102 records, so byte_size() gives 816.
int M00xBin::nb_entries() const
{
    int count = 0;
    for (const Data& data : m_list_data)
        count += data.nb_entries;
    return count;
}

int M00xBin::byte_size() const
{
    return nb_entries() * Entry::ENTRY_SIZE;
}

m000bin::m000bin()
    : M00xBin(QStringLiteral("m000"), TypeId::ITEM, TypeId::SPELL,
              {{"t_mag_rf", 7}, {"i_mag_rf", 7}, {"f_mag_rf", 10}, {"l_mag_rf", 21}, {"time_mag_rf", 14}, {"st_mag_rf", 17}, {"supt_mag_rf", 20}, {"forbid_mag_rf", 6}})
{
}

m001bin::m001bin()
    : M00xBin(QStringLiteral("m001"), TypeId::ITEM, TypeId::ITEM,
              {{"recov_med_rf", 9}, {"st_med_rf", 12}, {"amo_rf", 16}, {"forbid_med_rf", 20}, {"gfrecov_med_rf", 12}, {"gfabl_med_rf", 42}, {"tool_rf", 32}})
{
}

// Mid and high magic refining turns spells into stronger spells: the input ids are spell ids.
m002bin::m002bin()
    : M00xBin(QStringLiteral("m002"), TypeId::SPELL, TypeId::SPELL, {{"mid_mag_rf", 4}, {"high_mag_rf", 6}})
{
}

m003bin::m003bin() : M00xBin(QStringLiteral("m003"), TypeId::ITEM, TypeId::ITEM, {{"med_lv_up", 12}}) {}

m004bin::m004bin() : M00xBin(QStringLiteral("m004"), TypeId::CARD, TypeId::ITEM, {{"card_mod", 110}}) {}

std::unique_ptr<M00xBin> make_m00x_bin(int m00_id)
{
    // The id chooses the subclass; the sub-table layouts are fixed in the constructors above.
    switch (m00_id) {
    case 0: return std::make_unique<m000bin>();
    case 1: return std::make_unique<m001bin>();
    case 2: return std::make_unique<m002bin>();
    case 3: return std::make_unique<m003bin>();
    case 4: return std::make_unique<m004bin>();
    default:
        throw ValueError(QStringLiteral("Wrong m00_id, should be in [0;4] (got %1): the menu archive holds five "
                                        "refining tables, m000 to m004")
                             .arg(m00_id));
    }
}
