/*
 * SectionData parses a table of 2-byte little-endian offsets into FF8Data entries and rewrites
 * them in bulk. The three setters (by text list, by value list, by raw values) each build the
 * whole list of new values first, pass it through check_fits and only then call replace_entries,
 * so a ValueError leaves the entries untouched. update_data_hex turns the entries back into bytes
 * at the slot given by each entry's id. m_table_slots keeps the number of slots read, while
 * m_nb_offset counts only the entries kept.
 */
#include "sectiondata.h"

#include "bytesio.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

// A negative nb_offset is clamped to 0 slots. Each entry's id is its table index and its position
// is OFFSET_SIZE * index.
SectionData::SectionData(const GameData& game_data, const QByteArray& data_hex, int id, int own_offset,
                         int nb_offset, const QString& name, ListFF8Text* section_text_linked,
                         bool ignore_empty_offset)
    : Section(game_data, data_hex, id, own_offset, name), m_table_slots(qMax(nb_offset, 0)),
      m_section_text_linked(section_text_linked)
{
    for (int i = 0; i < m_table_slots; ++i) {
        // A cut entry reads as the shorter number it holds, a missing one as 0.
        const qint64 value = static_cast<qint64>(bytesio::read_le(data_hex, qsizetype(i) * OFFSET_SIZE, OFFSET_SIZE));
        // Skipped zeros leave gaps in the ids: the table 10 00 00 00 20 00 gives entries with ids
        // 0 and 2, m_table_slots 3 and m_nb_offset 2.
        if (ignore_empty_offset && value == 0)
            continue;
        // The entry's bytes are re-encoded from the value read, not sliced from data_hex.
        m_offset_list.emplace_back(game_data, OFFSET_SIZE * i, bytesio::to_le(value, OFFSET_SIZE), i, true);
    }
    // This is the count of kept entries, so it can be smaller than m_table_slots.
    m_nb_offset = static_cast<int>(m_offset_list.size());
}

QList<qint64> SectionData::get_all_offset() const
{
    QList<qint64> values;
    values.reserve(static_cast<qsizetype>(m_offset_list.size()));
    for (const FF8Data& entry : m_offset_list)
        values.append(entry.get_offset_value().value_or(0));
    return values;
}

QList<qint64> SectionData::offsets_by_text_list(const FF8TextList& text_list, qint64 shift) const
{
    // A size mismatch is only logged: the walk goes on, and surplus texts or surplus entries are
    // handled below.
    if (static_cast<qsizetype>(text_list.size()) != m_nb_offset)
        quillane_log(QStringLiteral("The size of the text list (%1) is different than the nb of offset (%2)")
                         .arg(text_list.size())
                         .arg(m_nb_offset));
    QList<qint64> values;
    values.reserve(static_cast<qsizetype>(m_offset_list.size()));
    qint64 running = shift;
    std::size_t next_text = 0;
    QList<qsizetype> without_text; // FF FF entries, whose texts take no place
    for (const FF8Data& entry : m_offset_list) {
        const qint64 value = entry.get_offset_value().value_or(0);
        if (value == 0) {
            values.append(0);
            continue;
        }
        // An FF FF entry whose text is fixed empty is noted here, but it still takes that text and
        // the running offset still grows by its size.
        if (value == 0xFFFF && next_text < text_list.size() && text_list[next_text]->is_fixed_empty())
            without_text.append(values.size());
        // Example: entries 0x10, 0, 0x20, texts of sizes 5 and 7 and shift 4 give 4, 0, 9, with
        // running ending at 16.
        values.append(running);
        // Once the texts run out, every remaining non-zero entry gets the same offset, the end of
        // the texts.
        if (next_text < text_list.size())
            running += text_list[next_text++]->get_size();
    }
    // An entry without text takes the offset of the next text; with no text after it, that offset
    // would point past the texts (at whatever follows them), so it stays FF FF.
    for (const qsizetype k : without_text)
        if (values[k] == running)
            values[k] = 0xFFFF;
    // The check also runs on this read-only path, so merely asking for offsets that overflow
    // throws.
    check_fits(values);
    return values;
}

void SectionData::set_all_offset_by_text_list(const FF8TextList& text_list, qint64 shift)
{
    replace_entries(offsets_by_text_list(text_list, shift));
}

void SectionData::set_all_offset_by_value_list(const QList<qint64>& value_list)
{
    // As with the text walk, a length mismatch is logged, not refused.
    if (value_list.size() != m_nb_offset)
        quillane_log(QStringLiteral("The size of the value list (%1) is different than the nb of offset (%2)")
                         .arg(value_list.size())
                         .arg(m_nb_offset));
    QList<qint64> values;
    values.reserve(static_cast<qsizetype>(m_offset_list.size()));
    qsizetype next_value = 0;
    for (const FF8Data& entry : m_offset_list) {
        // Zero entries consume no value. For example, entries 0x10, 0, 0x20 with values {5} give
        // 5, 0, 0x20, and any extra values are ignored.
        if (entry.get_offset_value().value_or(0) == 0) {
            values.append(0);
            continue;
        }
        // With fewer values than entries, the remaining entries keep their offset.
        values.append(next_value < value_list.size() ? value_list[next_value++]
                                                     : entry.get_offset_value().value_or(0));
    }
    check_fits(values);
    replace_entries(values);
}

void SectionData::set_all_offset_values(const QList<qint64>& values)
{
    // Unlike the other setters, this one needs exactly one value per kept entry and overwrites
    // zero entries too.
    if (values.size() != static_cast<qsizetype>(m_offset_list.size()))
        throw ValueError(QStringLiteral("%1 offsets given for the %2 entries of \"%3\"")
                             .arg(values.size())
                             .arg(m_offset_list.size())
                             .arg(get_name()));
    check_fits(values);
    replace_entries(values);
}

void SectionData::check_fits(const QList<qint64>& values) const
{
    // The allowed range is 0 to 0xFFFF. The error names the entry's table id, not its place in the
    // list.
    for (qsizetype k = 0; k < values.size(); ++k)
        if (values[k] < 0 || values[k] > 0xFFFF)
            throw ValueError(QStringLiteral("Offset %1 of entry %2 of \"%3\" does not fit in %4 bytes: "
                                            "the texts are too long for this section")
                                 .arg(values[k])
                                 .arg(m_offset_list[k].get_id())
                                 .arg(get_name())
                                 .arg(OFFSET_SIZE));
}

// Each entry keeps its id and table position. The callers always pass at least one value per
// entry, which the indexing by k relies on.
void SectionData::replace_entries(const QList<qint64>& values)
{
    std::vector<FF8Data> entries;
    entries.reserve(m_offset_list.size());
    for (std::size_t k = 0; k < m_offset_list.size(); ++k) {
        const int id = m_offset_list[k].get_id();
        entries.emplace_back(game_data(), OFFSET_SIZE * id, bytesio::to_le(values[qsizetype(k)], OFFSET_SIZE), id, true);
    }
    m_offset_list = std::move(entries);
}

const QByteArray& SectionData::update_data_hex()
{
    // The width is the larger of the slots read and the highest id + 1. For example, 3 slots read
    // and ids 0 and 2 give 6 bytes, with bytes 2 and 3 left 00 00.
    int slot_count = m_table_slots;
    for (const FF8Data& entry : m_offset_list)
        slot_count = qMax(slot_count, entry.get_id() + 1);
    QByteArray bytes(qsizetype(slot_count) * OFFSET_SIZE, '\0');
    for (const FF8Data& entry : m_offset_list)
        bytes.replace(qsizetype(entry.get_id()) * OFFSET_SIZE, OFFSET_SIZE, entry.get_data_hex());
    // set_bytes also refreshes the cached size that get_size returns.
    set_bytes(bytes);
    return get_data_hex();
}

QString SectionData::to_string() const
{
    QString out = QStringLiteral("SectionData(id: %1, name: \"%2\", own_offset: %3, nb_offset: %4, offsets:")
                      .arg(get_id())
                      .arg(get_name())
                      .arg(get_own_offset())
                      .arg(m_nb_offset);
    // Values are listed in entry order, with an entry that has no value shown as 0.
    for (const qint64 value : get_all_offset())
        out += QLatin1Char(' ') + QString::number(value);
    return out + QLatin1Char(')');
}
