/*
 * Parses the menu archive's table of contents into 8-byte entries and writes it back. Each entry
 * is a little-endian 4-byte seek followed by a 4-byte size. The constructor turns the stored seek
 * of each valid entry into a 0-based start by subtracting 1, and records whether its size was a
 * multiple of the archive's section alignment. update_from_section_list then takes new starts and
 * lengths from the archive sections in entry order, and update_data_hex encodes the entries again,
 * adding the 1 back. Invalid entries (a marker seek or size 0) keep their stored seek through both
 * steps.
 */
#include "mngrphd.h"

#include "bytesio.h"
#include "mngrp.h"
#include "quillaneerrors.h"

Mngrphd::Mngrphd(const GameData& game_data, const QByteArray& data_hex)
    : Section(game_data, data_hex, 0, 0, QStringLiteral("mngrphd"))
{
    // A trailing partial entry cannot be read, so the whole table is refused rather than cut
    // short.
    if (data_hex.size() % MngrphdEntry::ENTRY_LENGTH != 0)
        throw ValueError(QStringLiteral("mngrphd.bin is %1 bytes long, not a multiple of %2: it is not a menu "
                                        "archive table of contents")
                             .arg(data_hex.size())
                             .arg(MngrphdEntry::ENTRY_LENGTH));
    for (qsizetype pos = 0; pos < data_hex.size(); pos += MngrphdEntry::ENTRY_LENGTH) {
        // The raw stored seek is kept apart because is_invalid must see the marker values, not a
        // 0-based start.
        const qint64 stored_seek = static_cast<qint64>(bytesio::read_le(data_hex, pos, MngrphdEntry::SEEK_LENGTH));
        MngrphdEntry entry;
        entry.size = static_cast<qint64>(
            bytesio::read_le(data_hex, pos + MngrphdEntry::SEEK_LENGTH, MngrphdEntry::SIZE_LENGTH));
        // Validity is judged on stored values: seek 0xFFFFFFFF with any size is invalid, and so is
        // any seek with size 0.
        entry.invalid_value = MngrphdEntry::is_invalid(stored_seek, entry.size);
        if (entry.invalid_value) {
            // The marker is kept as stored so that update_data_hex writes the same bytes back.
            entry.seek = stored_seek;
        } else {
            if (stored_seek == 0)
                throw ValueError(QStringLiteral("Entry %1 of mngrphd.bin has seek 0 and size %2: a section's seek "
                                                "is its start plus 1, so this one would start before the archive")
                                     .arg(pos / MngrphdEntry::ENTRY_LENGTH)
                                     .arg(entry.size));
            // For example, a stored seek of 0x801 gives a start of 0x800.
            entry.seek = stored_seek - 1;
            // This records the form the game used, so update_from_section_list writes the new
            // length in the same padded or bare form.
            entry.size_padded = entry.size % Mngrp::SECTION_ALIGNMENT == 0;
        }
        m_entry_list.append(entry);
    }
}

// Returns copies in table order, so once an invalid entry is skipped, positions in the result no
// longer match entry indexes.
QList<MngrphdEntry> Mngrphd::get_valid_entry_list() const
{
    QList<MngrphdEntry> valid;
    for (const MngrphdEntry& entry : m_entry_list)
        if (!entry.invalid_value)
            valid.append(entry);
    return valid;
}

void Mngrphd::update_from_section_list(const std::vector<std::unique_ptr<Section>>& section_list)
{
    // Sections are matched to entries by index, with invalid slots included, so the two counts
    // must agree.
    if (static_cast<qsizetype>(section_list.size()) != m_entry_list.size())
        throw ValueError(QStringLiteral("%1 sections given for the %2 entries of mngrphd.bin")
                             .arg(section_list.size())
                             .arg(m_entry_list.size()));
    // Works on a copy, so a ValueError partway through leaves m_entry_list untouched; the result
    // is committed only at the end.
    QList<MngrphdEntry> entries = m_entry_list;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        MngrphdEntry& entry = entries[i];
        if (entry.invalid_value)
            continue;
        const Section& section = *section_list[std::size_t(i)];
        // The section's offset is its 0-based start; the 1 is added back only when encoding.
        entry.seek = section.get_own_offset();
        entry.size = entry.size_padded ? Mngrp::padded_length(section.get_size()) : section.get_size();
        // A valid entry must stay valid, or the game would lose the section.
        if (MngrphdEntry::is_invalid(entry.seek + 1, entry.size) || entry.seek + 1 > 0xFFFFFFFF)
            throw ValueError(QStringLiteral("Section %1 of the menu archive (start %2, %3 bytes) cannot be "
                                            "recorded in mngrphd.bin")
                                 .arg(i)
                                 .arg(entry.seek)
                                 .arg(entry.size));
    }
    m_entry_list = entries;
}

const QByteArray& Mngrphd::update_data_hex()
{
    QByteArray bytes;
    bytes.reserve(m_entry_list.size() * MngrphdEntry::ENTRY_LENGTH);
    for (const MngrphdEntry& entry : m_entry_list) {
        // This is the inverse of the constructor: start 0x800 is written as 0x801, and an invalid
        // entry is written with its stored marker.
        bytesio::append_le(bytes, static_cast<uint64_t>(entry.invalid_value ? entry.seek : entry.seek + 1),
                           MngrphdEntry::SEEK_LENGTH, QStringLiteral("seek"));
        bytesio::append_le(bytes, static_cast<uint64_t>(entry.size), MngrphdEntry::SIZE_LENGTH,
                           QStringLiteral("size"));
    }
    // Stores the rebuilt table as the section's bytes, then returns them.
    set_bytes(bytes);
    return get_data_hex();
}

QString Mngrphd::to_string() const
{
    QString out = QStringLiteral("Mngrphd(%1 entries)").arg(m_entry_list.size());
    for (qsizetype i = 0; i < m_entry_list.size(); ++i) {
        const MngrphdEntry& entry = m_entry_list[i];
        out += QStringLiteral("\n  %1: seek %2, size %3%4")
                   .arg(i)
                   .arg(entry.seek)
                   .arg(entry.size)
                   .arg(entry.invalid_value ? QStringLiteral(" (invalid)") : QString());
    }
    return out;
}
