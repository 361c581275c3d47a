/*
 * Holds the raw bytes of a text box section until init_section, given the locations the index
 * lists for this section, cuts them into one TextBoxEntry per distinct location. It records which
 * entry each location points at. After update_data_hex lays the entries out again and sets their
 * new starts, get_offset_map_list therefore yields what to write back into the index. Whether the
 * section followed a 4-byte layout is decided once at init and chooses how update_data_hex fills
 * the gaps.
 */
#include "sectiontextboxentry.h"

#include "quillaneerrors.h"

#include <algorithm>

namespace {

// True for an empty array too, so an entry without filler counts as zero-filled.
bool all_zero(const QByteArray& bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return c == '\0'; });
}

} // namespace

SectionTextBoxEntry::SectionTextBoxEntry(const GameData& game_data, const QByteArray& data_hex, int id,
                                         int own_offset, const QString& name)
    : Section(game_data, data_hex, id, own_offset, name)
{
    set_type(SectionType::MNGRP_TEXTBOX);
}

void SectionTextBoxEntry::init_section(const QList<qint64>& offset_map_list)
{
    const QByteArray& data = get_data_hex();
    QList<qint64> starts = offset_map_list;
    // Sorting and dropping duplicates gives one entry per distinct location; locations 40, 0, 40
    // give starts 0 and 40.
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    for (const qint64 start : starts)
        if (start < 0 || start >= data.size())
            throw ValueError(QStringLiteral("The text box index points at %1 in \"%2\", which is %3 bytes long")
                                 .arg(start)
                                 .arg(get_name())
                                 .arg(data.size()));

    std::vector<std::unique_ptr<TextBoxEntry>> entries;
    bool aligned = true;
    for (qsizetype j = 0; j < starts.size(); ++j) {
        const qint64 end = j + 1 < starts.size() ? starts[j + 1] : data.size();
        entries.push_back(std::make_unique<TextBoxEntry>(game_data(), data.mid(starts[j], end - starts[j]),
                                                         static_cast<int>(j), static_cast<int>(starts[j]),
                                                         get_name()));
        // The game's layout: each entry on a 4-byte boundary, followed by just the zeros that keep the
        // next one there (the last one may be followed by more: the section's padding).
        const QByteArray& filler = entries.back()->get_filler();
        // pad is the number of zeros that bring the entry's own bytes to a multiple of 4. A
        // 20-byte entry with 3 filler bytes has 17 bytes of its own, so pad = (4 - 1) % 4 = 3 and
        // the filler must be exactly those 3 zeros.
        const qint64 pad = (ENTRY_ALIGNMENT - (end - starts[j] - filler.size()) % ENTRY_ALIGNMENT) % ENTRY_ALIGNMENT;
        const bool last = j + 1 == starts.size();
        aligned = aligned && starts[j] % ENTRY_ALIGNMENT == 0 && all_zero(filler) && (last ? filler.size() >= pad : filler.size() == pad);
    }
    QList<int> entry_of_location;
    for (const qint64 offset : offset_map_list)
        entry_of_location.append(static_cast<int>(std::lower_bound(starts.cbegin(), starts.cend(), offset) - starts.cbegin()));

    // With no location, the whole section is head and is written back untouched.
    m_head = starts.isEmpty() ? data : data.left(starts.first());
    m_entry_list = std::move(entries);
    m_entry_of_location = entry_of_location;
    // Members are set only here, so a bad location or an entry that fails to parse leaves the
    // section unchanged.
    m_aligned = aligned && !starts.isEmpty();
    m_initialised = true;
}

QList<FF8Text*> SectionTextBoxEntry::get_text_list() const
{
    QList<FF8Text*> texts;
    for (const auto& entry : m_entry_list)
        for (const auto& text : entry->get_text_list())
            texts.append(text.get());
    return texts;
}

TextBoxEntry& SectionTextBoxEntry::get_entry_section_by_id(int id)
{
    if (id < 0 || id >= get_nb_entry_section())
        throw IndexError(QStringLiteral("\"%1\" has no text box entry %2 (%3 held)")
                             .arg(get_name())
                             .arg(id)
                             .arg(get_nb_entry_section()));
    return *m_entry_list[std::size_t(id)];
}

QList<qint64> SectionTextBoxEntry::get_offset_map_list() const
{
    QList<qint64> offsets;
    for (const int entry : m_entry_of_location)
        offsets.append(m_entry_list[std::size_t(entry)]->get_own_offset());
    return offsets;
}

const QByteArray& SectionTextBoxEntry::update_data_hex()
{
    if (!m_initialised)
        return Section::update_data_hex();
    QByteArray out = m_head;
    for (std::size_t j = 0; j < m_entry_list.size(); ++j) {
        TextBoxEntry& entry = *m_entry_list[j];
        const QByteArray& bytes = entry.update_data_hex();
        // Checked before the entry is placed, since its start must fit the index's 2-byte
        // location.
        if (out.size() > 0xFFFF)
            throw ValueError(QStringLiteral("Text box entry %1 of \"%2\" would start at %3, past what the index "
                                            "can point at")
                                 .arg(j)
                                 .arg(get_name())
                                 .arg(out.size()));
        entry.set_own_offset(static_cast<int>(out.size()));
        out += bytes;
        const bool last = j + 1 == m_entry_list.size();
        if (m_aligned)
            out += QByteArray((ENTRY_ALIGNMENT - out.size() % ENTRY_ALIGNMENT) % ENTRY_ALIGNMENT, '\0');
        else if (!last || !all_zero(entry.get_filler()))
            out += entry.get_filler();
    }
    set_bytes(out);
    return get_data_hex();
}

QString SectionTextBoxEntry::to_string() const
{
    QString out = QStringLiteral("SectionTextBoxEntry(id: %1, name: \"%2\", own_offset: %3, size: %4, entries: %5)")
                      .arg(get_id())
                      .arg(get_name())
                      .arg(get_own_offset())
                      .arg(get_size())
                      .arg(m_entry_list.size());
    for (const auto& entry : m_entry_list)
        out += QStringLiteral("\n  ") + entry->to_string();
    return out;
}
