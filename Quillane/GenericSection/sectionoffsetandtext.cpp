/*
 * SectionOffsetAndText splits its bytes into an offsets table (SectionData) and a text block
 * (ListFF8Text), which point at each other. parse, run by the constructor on non-empty bytes,
 * turns stored offsets into positions within the text block and passes them to init_text.
 * update_data_hex goes the other way: it derives offsets from the text sizes, then writes the
 * table followed by the texts. In the normal mode offsets count from nb_byte_shift bytes before
 * the section, 0 marks an absent entry and FF FF an entry without text; with text_offset_start_0
 * they count from the start of the text block.
 */
#include "sectionoffsetandtext.h"

#include "quillaneerrors.h"

namespace {
constexpr qint64 NO_TEXT_OFFSET = 0xFFFF;
}

SectionOffsetAndText::SectionOffsetAndText(const GameData& game_data, const QByteArray& data_hex, int id,
                                           int own_offset, const QString& name, int offset_size, int nb_offset,
                                           bool ignore_empty_offset, int nb_byte_shift, bool text_offset_start_0)
    : Section(game_data, data_hex, id, own_offset, name), m_offset_size(offset_size), m_nb_offset(nb_offset),
      m_ignore_empty_offset(ignore_empty_offset), m_nb_byte_shift(nb_byte_shift),
      m_text_offset_start_0(text_offset_start_0)
{
    set_type(SectionType::OFFSET_AND_TEXT);
    // Both parts are still created and linked, so the accessors, is_true and to_string have
    // objects to dereference.
    if (data_hex.isEmpty()) {
        m_offset_section = std::make_unique<SectionData>(game_data, QByteArray(), id, 0, 0,
                                                         QStringLiteral("Offset of ") + name, nullptr,
                                                         ignore_empty_offset);
        m_text_section = std::make_unique<ListFF8Text>(game_data, QByteArray(), id, 0, name,
                                                       m_offset_section.get());
        m_offset_section->set_section_text_linked(m_text_section.get());
        return;
    }
    parse();
}

void SectionOffsetAndText::parse()
{
    const QByteArray& data = get_data_hex();
    const qsizetype table_size = qsizetype(m_nb_offset) * m_offset_size;
    // Counted from the text block, 0 is the first text's offset, not an empty entry: zeros are kept
    // in that mode so that entry k always locates text k.
    m_offset_section = std::make_unique<SectionData>(game_data(), data.left(table_size), get_id(), 0, m_nb_offset,
                                                     QStringLiteral("Offset of ") + get_name(), nullptr,
                                                     m_ignore_empty_offset && !m_text_offset_start_0);
    const QList<qint64> offsets = m_offset_section->get_all_offset();

    qint64 text_start = 0;
    QList<qint64> positions;
    if (m_text_offset_start_0) {
        // In this mode the text block starts right after the table and the stored offsets are
        // already positions. For example, 3 entries give a block at byte 6, and offsets 0, 4, 9
        // are used as they are.
        text_start = table_size;
        positions = offsets;
    } else {
        // FF FF marks an entry without text: it neither places the block nor moves with it, or the
        // text before it would swallow every following one.
        for (const qint64 offset : offsets)
            if (offset != 0 && offset != NO_TEXT_OFFSET) {
                // Example: with nb_byte_shift 2 and offsets 0x08, 0xFFFF, 0x0C, text_start is 6
                // and the positions are 0, 0xFFFF, 4.
                text_start = offset - m_nb_byte_shift;
                break;
            }
        for (const qint64 offset : offsets) {
            if (offset == 0)
                continue;
            if (offset == NO_TEXT_OFFSET) {
                positions.append(NO_TEXT_OFFSET);
                continue;
            }
            const qint64 position = offset - text_start - m_nb_byte_shift;
            // A negative position means a text lies before the first one used to place the block.
            if (position < 0)
                throw ValueError(QStringLiteral("Offset %1 of \"%2\" points before its text block (which starts "
                                                "at %3): texts out of order cannot be rebuilt safely")
                                     .arg(offset)
                                     .arg(get_name())
                                     .arg(text_start + m_nb_byte_shift));
            positions.append(position);
        }
    }
    // If the first offset is smaller than the shift, text_start comes out negative and is clamped
    // to the section start.
    if (text_start < 0)
        text_start = 0;

    // Clamping to the size makes an offset past the end give an empty text block rather than an
    // out-of-range slice.
    m_text_section = std::make_unique<ListFF8Text>(game_data(), data.mid(qMin<qint64>(text_start, data.size())),
                                                   get_id(), static_cast<int>(text_start), get_name(),
                                                   m_offset_section.get());
    m_offset_section->set_section_text_linked(m_text_section.get());
    // The texts are split only after the link is set.
    m_text_section->init_text(positions);
}

const QByteArray& SectionOffsetAndText::update_data_hex()
{
    const FF8TextList& texts = m_text_section->get_text_list();
    // Every new offset first, so that a refusal leaves the section whole.
    QList<qint64> values;
    // Here every kept entry, zeros and FF FF included, gets the running position from 0. For
    // example, two entries with texts of sizes 3 and 5 give 0 and 3.
    if (m_text_offset_start_0) {
        qint64 running = 0;
        std::size_t k = 0;
        for (std::size_t entry = 0; entry < m_offset_section->get_offset_list().size(); ++entry) {
            values.append(running);
            if (k < texts.size())
                running += texts[k++]->get_size();
        }
        m_offset_section->set_all_offset_values(values);
    } else {
        // The first text lands after the shift and the whole table. For example, a shift of 2 and
        // 3 entries put it at offset 8.
        values = m_offset_section->offsets_by_text_list(
            texts, m_nb_byte_shift + qint64(SectionData::OFFSET_SIZE) * m_nb_offset);
        // This throws before either part is rebuilt, which is what keeps the section whole on
        // refusal.
        m_offset_section->set_all_offset_values(values);
    }
    // The text block is rebuilt first, then the table, and the two are joined in that order.
    // set_bytes refreshes the cached size.
    m_text_section->update_data_hex();
    m_offset_section->update_data_hex();
    set_bytes(m_offset_section->get_data_hex() + m_text_section->get_data_hex());
    return get_data_hex();
}

bool SectionOffsetAndText::is_true() const
{
    // The section is true only when both the table has entries and the text block is non-empty.
    return static_cast<bool>(*m_offset_section) && static_cast<bool>(*m_text_section);
}

QString SectionOffsetAndText::to_string() const
{
    return QStringLiteral("SectionOffsetAndText(id: %1, name: \"%2\", own_offset: %3, size: %4)\n  %5\n  %6")
        .arg(get_id())
        .arg(get_name())
        .arg(get_own_offset())
        .arg(get_size())
        .arg(m_offset_section->to_string(), m_text_section->to_string());
}
