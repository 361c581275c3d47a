/*
 * Splits a tkmnmes section into a stored count, a SectionData holding the slot offsets, the bytes
 * between the table and the first text, and one SectionString per non-empty slot. Each string
 * section runs from its offset to the next non-empty slot's offset. parse works out how many slots
 * the table really holds, checks that the non-empty offsets rise strictly and stay inside the
 * bytes, then cuts the string sections. update_data_hex rebuilds the string sections first, places
 * them back to back after the table and head, and only then refills the table with their new
 * starts.
 */
#include "sectiontkmnmes.h"

#include "atomicfile.h"
#include "bytesio.h"
#include "quillaneerrors.h"

namespace {
constexpr int COUNT_SIZE = 2;
}

SectionTkmnmes::SectionTkmnmes(const GameData& game_data, const QByteArray& data_hex, int id, int own_offset,
                               const QString& name)
    : Section(game_data, data_hex, id, own_offset, name)
{
    set_type(SectionType::TKMNMES);
    parse(data_hex);
}

void SectionTkmnmes::parse(const QByteArray& data_hex)
{
    const qint64 size = data_hex.size();
    if (data_hex.isEmpty()) {
        // Empty bytes still get an offset section with no slot, so the accessors and
        // update_data_hex can dereference it.
        m_offset_section = std::make_unique<SectionData>(game_data(), QByteArray(), get_id(), COUNT_SIZE, 0,
                                                         QStringLiteral("Offset of ") + get_name(), nullptr, false);
        return;
    }
    if (size < COUNT_SIZE)
        throw ValueError(QStringLiteral("tkmnmes section \"%1\" is %2 byte(s) long, too short for its count")
                             .arg(get_name())
                             .arg(size));
    m_stored_count = static_cast<qint64>(bytesio::read_le(data_hex, 0, COUNT_SIZE));
    // Only the stored number of slots is checked here; the extra slot is read below only where it
    // fits.
    if (COUNT_SIZE + 2 * m_stored_count > size)
        throw ValueError(QStringLiteral("tkmnmes section \"%1\" counts %2 slots, which need %3 bytes, but it holds "
                                        "only %4 bytes")
                             .arg(get_name())
                             .arg(m_stored_count)
                             .arg(COUNT_SIZE + 2 * m_stored_count)
                             .arg(size));
    // The table has the stored value + 1 slots. UNCONFIRMED: one source reads only the stored value of
    // slots, so the extra slot is dropped when it would lie inside the first string section (or past
    // the end); the slot count as read is kept on writing either way.
    qint64 first_data = size;
    int nb_slot = 0;
    for (qint64 k = 0; k < m_stored_count + 1; ++k) {
        const qint64 slot_end = COUNT_SIZE + 2 * (k + 1);
        // first_data is the smallest non-zero offset read so far, so a slot reaching past it would
        // lie inside a string. Take a stored value of 2 with slot 0 holding 6: slot 1 ends at 6
        // and is kept, but slot 2 would end at 8 and is dropped, so nb_slot is 2.
        if (slot_end > first_data)
            break;
        const qint64 offset = static_cast<qint64>(bytesio::read_le(data_hex, COUNT_SIZE + 2 * k, 2));
        if (offset != 0)
            first_data = qMin(first_data, offset);
        ++nb_slot;
    }
    m_nb_slot = nb_slot;
    const qint64 table_end = COUNT_SIZE + 2 * qint64(nb_slot);
    m_offset_section = std::make_unique<SectionData>(game_data(), data_hex.mid(COUNT_SIZE, table_end - COUNT_SIZE),
                                                     get_id(), COUNT_SIZE, nb_slot,
                                                     QStringLiteral("Offset of ") + get_name(), nullptr, false);
    const QList<qint64> offsets = m_offset_section->get_all_offset();
    qint64 previous = table_end;
    for (qsizetype k = 0; k < offsets.size(); ++k) {
        const qint64 offset = offsets[k];
        if (offset == 0)
            continue;
        if (offset < previous || offset >= size)
            throw ValueError(QStringLiteral("tkmnmes section \"%1\": slot %2 points at %3, %4")
                                 .arg(get_name())
                                 .arg(k)
                                 .arg(offset)
                                 .arg(offset >= size ? QStringLiteral("past its end (%1 bytes)").arg(size)
                                                     : QStringLiteral("before the end of the table or of an earlier "
                                                                      "string section (%1)")
                                                           .arg(previous)));
        // previous becomes offset + 1, so two non-empty slots cannot share an offset: 10 followed
        // by 10 fails.
        previous = offset + 1;
    }
    // Without any non-empty slot, first_data stays at size and no head is kept.
    m_head = first_data < size ? data_hex.mid(table_end, first_data - table_end) : QByteArray();
    for (qsizetype k = 0; k < offsets.size(); ++k) {
        if (offsets[k] == 0)
            continue;
        qint64 end = size;
        for (qsizetype j = k + 1; j < offsets.size(); ++j)
            if (offsets[j] != 0) {
                end = offsets[j];
                break;
            }
        // Each string section keeps its slot index as id and its offset as own offset; its
        // position in the list skips empty slots.
        m_text_section_list.push_back(std::make_unique<SectionString>(
            game_data(), data_hex.mid(offsets[k], end - offsets[k]), static_cast<int>(k),
            static_cast<int>(offsets[k]), get_name() + QStringLiteral(" - subsection n°") + QString::number(k)));
    }
}

void SectionTkmnmes::load_file(const QString& file_to_load)
{
    const QByteArray bytes = read_whole_file(file_to_load);
    // The bytes are parsed into a temporary first, so malformed bytes throw before any member is
    // replaced.
    SectionTkmnmes loaded(game_data(), bytes, get_id(), get_own_offset(), get_name());
    m_stored_count = loaded.m_stored_count;
    m_nb_slot = loaded.m_nb_slot;
    m_offset_section = std::move(loaded.m_offset_section);
    m_text_section_list = std::move(loaded.m_text_section_list);
    m_head = loaded.m_head;
    _set_data_hex(bytes);
}

SectionString& SectionTkmnmes::get_text_section_by_id(int id)
{
    // id counts only the non-empty slots: with slots 0 and 2 filled, id 1 is the section of slot
    // 2.
    if (id < 0 || id >= get_nb_text_section())
        throw IndexError(QStringLiteral("tkmnmes section \"%1\" has no string section %2 (%3 held)")
                             .arg(get_name())
                             .arg(id)
                             .arg(get_nb_text_section()));
    return *m_text_section_list[std::size_t(id)];
}

QList<FF8Text*> SectionTkmnmes::get_text_list() const
{
    QList<FF8Text*> texts;
    for (const auto& section : m_text_section_list)
        for (const auto& text : section->get_text_list())
            texts.append(text.get());
    return texts;
}

const QByteArray& SectionTkmnmes::update_data_hex()
{
    if (!*m_offset_section && m_text_section_list.empty() && m_stored_count == 0 && get_size() == 0)
        return get_data_hex();
    // The first string section starts right after the count, the table and the head. With 3 slots
    // and no head it starts at 8, and a 20-byte section there puts the next one at 28.
    qint64 running = COUNT_SIZE + 2 * qint64(m_nb_slot) + m_head.size();
    QList<qint64> values;
    QByteArray sections;
    for (const auto& section : m_text_section_list) {
        // Each section is rebuilt before its size is added, so an edited text shifts every later
        // section.
        const QByteArray& bytes = section->update_data_hex();
        section->set_own_offset(static_cast<int>(running));
        values.append(running);
        sections += bytes;
        running += bytes.size();
    }
    // values holds one start per string section, in order, with none for empty slots.
    m_offset_section->set_all_offset_by_value_list(values);
    // The count is written as read, not derived from the number of slots kept.
    QByteArray out = bytesio::to_le(static_cast<uint64_t>(m_stored_count), COUNT_SIZE);
    out += m_offset_section->update_data_hex();
    out += m_head;
    out += sections;
    set_bytes(out);
    return get_data_hex();
}

QString SectionTkmnmes::to_string() const
{
    QString out = QStringLiteral("SectionTkmnmes(id: %1, name: \"%2\", own_offset: %3, size: %4, slots: %5)")
                      .arg(get_id())
                      .arg(get_name())
                      .arg(get_own_offset())
                      .arg(get_size())
                      .arg(m_nb_slot);
    for (const auto& section : m_text_section_list)
        out += QStringLiteral("\n  ") + section->to_string();
    return out;
}
