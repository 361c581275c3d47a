/*
 * Splits the menu archive into one raw Section per slot and joins the slots back together. With
 * the table of contents, split_by_entries requires the valid sections to follow each other from 0
 * with only zero padding up to 2048-byte boundaries between them, and records the bytes after the
 * last one and whether it was padded; update_data_hex lays the sections out again in that same
 * way. Without the table, split_by_json cuts at the offsets in mngrp_bin_data.json and the archive
 * cannot be rebuilt. set_section_by_id swaps one slot and shifts the recorded starts of the later
 * valid slots.
 */
#include "mngrp.h"

#include "quillaneerrors.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Returns true for an empty range, where from >= to.
bool all_zero(const QByteArray& bytes, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i)
        if (bytes[i] != '\0')
            return false;
    return true;
}

} // namespace

Mngrp::Mngrp(GameData& game_data, const QByteArray& data_hex,
             const std::optional<QList<MngrphdEntry>>& header_entry_list)
    : Section(game_data, data_hex, 0, 0, QStringLiteral("mngrp"))
{
    // Loaded even when entries are given; only split_by_json reads it.
    if (game_data.mngrp_data_json.isEmpty())
        game_data.load_mngrp_data();
    if (header_entry_list) {
        m_has_entries = true;
        // Kept so that update_data_hex and set_section_by_id can find invalid slots by list index;
        // split_by_entries pushes exactly one section per entry, which keeps the two lists
        // aligned.
        m_header_entry_list = *header_entry_list;
        split_by_entries(*header_entry_list);
    } else {
        split_by_json();
    }
}

void Mngrp::split_by_entries(const QList<MngrphdEntry>& entries)
{
    const QByteArray& data = get_data_hex();
    const qint64 archive_size = data.size();
    qint64 expected = 0;
    qint64 last_end = 0;
    // Only valid entries take an id, counted from 0, so an id differs from its list index once an
    // invalid entry comes before it.
    int id = 0;
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const MngrphdEntry& entry = entries[k];
        if (entry.invalid_value) {
            // An invalid entry gives an empty section with id -1, keeps its seek (clamped to
            // INT_MAX) as the offset, and skips every layout check.
            m_section_list.push_back(std::make_unique<Section>(game_data(), QByteArray(), -1,
                                                               static_cast<int>(qMin<qint64>(entry.seek, INT_MAX))));
            continue;
        }
        if (entry.seek + entry.size > archive_size)
            throw ValueError(QStringLiteral("Entry %1 of mngrphd.bin points past the end of mngrp.bin: its section "
                                            "runs from %2 to %3, the archive has %4 bytes")
                                 .arg(k)
                                 .arg(entry.seek)
                                 .arg(entry.seek + entry.size)
                                 .arg(archive_size));
        if (entry.seek != expected)
            throw ValueError(QStringLiteral("Entry %1 of mngrphd.bin starts its section at %2 where %3 was expected: "
                                            "only archives whose sections follow each other from position 0 in "
                                            "table order, each starting at a multiple of %4, can be rebuilt")
                                 .arg(k)
                                 .arg(entry.seek)
                                 .arg(expected)
                                 .arg(SECTION_ALIGNMENT));
        last_end = entry.seek + entry.size;
        // A section at seek 0 of size 3000 ends at 3000, so the next one must start at 4096, and
        // bytes 3000 to 4095 must all be zero.
        expected = padded_length(last_end);
        // Whatever lies between a section and the next start is padding the rebuild writes again.
        if (!all_zero(data, last_end, qMin(expected, archive_size)))
            throw ValueError(QStringLiteral("mngrp.bin holds data between %1 and %2, after the section of entry %3 "
                                            "of mngrphd.bin and outside every section: it would be lost on saving")
                                 .arg(last_end)
                                 .arg(qMin(expected, archive_size))
                                 .arg(k));
        m_section_list.push_back(std::make_unique<Section>(game_data(), data.mid(entry.seek, entry.size), id++,
                                                           static_cast<int>(entry.seek)));
    }
    // A file ending inside the last padding, for example at 3000, means the last section is left
    // unpadded on rebuild. Otherwise whatever follows the padding is kept as m_tail; with no valid
    // entries, expected stays 0 and the whole file becomes the tail.
    if (archive_size < expected) {
        m_pad_last = false;
    } else {
        m_tail = data.mid(expected);
    }
    (void)last_end;
}

void Mngrp::split_by_json()
{
    const QJsonArray sections = game_data().mngrp_data_json.value(QStringLiteral("sections")).toArray();
    const QByteArray& data = get_data_hex();
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const QJsonObject entry = sections[i].toObject();
        const qint64 start = entry.value(QStringLiteral("section_offset")).toInteger();
        // Each section runs to the next entry's section_offset, and the last one runs to the end
        // of the file.
        const qint64 end = i + 1 < sections.size()
                               ? sections[i + 1].toObject().value(QStringLiteral("section_offset")).toInteger()
                               : data.size();
        QByteArray bytes;
        // A start outside the file, or an end not after the start, gives an empty section; an end
        // past the file is clipped.
        if (start >= 0 && start < data.size() && end > start)
            bytes = data.mid(start, qMin<qint64>(end, data.size()) - start);
        m_section_list.push_back(std::make_unique<Section>(game_data(), bytes, static_cast<int>(i),
                                                           static_cast<int>(start),
                                                           entry.value(QStringLiteral("section_name")).toString()));
    }
}

Section* Mngrp::get_section_by_id(int section_id) const
{
    for (const auto& section : m_section_list)
        if (section->get_id() == section_id && section_id >= 0)
            return section.get();
    return nullptr;
}

void Mngrp::set_section_by_id(int section_id, std::unique_ptr<Section> new_section)
{
    for (std::size_t i = 0; i < m_section_list.size(); ++i) {
        if (m_section_list[i]->get_id() != section_id)
            continue;
        // Without entries every slot counts as valid.
        const bool valid = !m_has_entries || !m_header_entry_list[qsizetype(i)].invalid_value;
        // Growing a section by 100 bytes moves each later valid start up by 100; update_data_hex
        // recomputes the starts with padding when it rebuilds.
        const int delta = new_section->get_size() - m_section_list[i]->get_size();
        m_section_list[i] = std::move(new_section);
        // An invalid slot neither moves the others nor is moved.
        if (valid && delta != 0)
            for (std::size_t j = i + 1; j < m_section_list.size(); ++j)
                if (!m_has_entries || !m_header_entry_list[qsizetype(j)].invalid_value)
                    m_section_list[j]->set_own_offset(m_section_list[j]->get_own_offset() + delta);
        return;
    }
    // Replacing some other section instead would silently destroy it.
    throw IndexError(QStringLiteral("The menu archive has no section %1").arg(section_id));
}

const QByteArray& Mngrp::update_data_hex()
{
    if (!m_has_entries)
        throw ValueError(QStringLiteral("This menu archive was split without its table of contents (mngrphd.bin) "
                                        "and cannot be rebuilt"));
    // Index of the last valid slot, or -1 when there is none; only that slot's padding depends on
    // m_pad_last.
    int last_valid = -1;
    for (qsizetype i = 0; i < m_header_entry_list.size(); ++i)
        if (!m_header_entry_list[i].invalid_value)
            last_valid = static_cast<int>(i);

    // Every section rebuilt first, so the archive is laid out in one buffer of its final size.
    qint64 total = m_tail.size();
    for (std::size_t i = 0; i < m_section_list.size(); ++i)
        total += padded_length(m_section_list[i]->update_data_hex().size());
    QByteArray out;
    // The reserve is only a size hint; the loop below checks the real length before each append.
    if (total < 0xFFFFFFFF)
        out.reserve(qsizetype(total));
    for (std::size_t i = 0; i < m_section_list.size(); ++i) {
        Section& section = *m_section_list[i];
        const QByteArray& content = section.get_data_hex();
        if (m_header_entry_list[qsizetype(i)].invalid_value)
            continue; // a slot without section takes no bytes
        // Checked before appending, so the error is raised before the buffer passes the limit.
        if (out.size() + qint64(content.size()) >= 0xFFFFFFFF)
            throw ValueError(QStringLiteral("The menu archive would exceed 4 GiB"));
        // Each valid slot's start becomes its place in the new buffer, while the section's own
        // bytes stay unpadded.
        section.set_own_offset(static_cast<int>(out.size()));
        out.append(content);
        if (int(i) != last_valid || m_pad_last)
            out.append(padded_length(out.size()) - out.size(), '\0');
    }
    // The tail goes back after the last section's padding, exactly as it was read.
    out.append(m_tail);
    set_bytes(out);
    return get_data_hex();
}

QString Mngrp::to_string() const
{
    QString out = QStringLiteral("Mngrp(%1 sections, size %2)").arg(m_section_list.size()).arg(get_size());
    for (const auto& section : m_section_list)
        out += QStringLiteral("\n  id %1, own_offset %2, size %3, type %4")
                   .arg(section->get_id())
                   .arg(section->get_own_offset())
                   .arg(section->get_size())
                   .arg(static_cast<int>(section->get_type()));
    return out;
}
