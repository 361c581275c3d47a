/*
 * Builds byte images of the menu archive's sections and packs them into an archive. Little-endian
 * helpers feed the section builders: string tables, SeeD questions, tkmnmes groups, text boxes
 * with their index, and m00 refining tables with their messages. build_archive lays valid sections
 * back to back in mngrp and writes one (seek, size) entry per slot to mngrphd. standard_archive
 * walks the section list of game_data.mngrp_data_json twice. The first pass lays out every text
 * box section, so the index section can point into them wherever it sits. The second pass builds
 * each section by its type.
 */
#include "mngrpfixture.h"

#include "gamedata.h"

#include <QJsonArray>
#include <QJsonObject>

namespace testsupport::mngrp {

// Keeps only the low 16 bits, low byte first: 0x1234 gives 34 12, and 0x12345 gives 45 23.
QByteArray le16(qint64 value)
{
    QByteArray out(2, '\0');
    out[0] = static_cast<char>(value & 0xFF);
    out[1] = static_cast<char>((value >> 8) & 0xFF);
    return out;
}

QByteArray le32(qint64 value)
{
    // Two halves, low half first: 0x12345678 gives 78 56 34 12.
    return le16(value & 0xFFFF) + le16((value >> 16) & 0xFFFF);
}

QByteArray text(const GameData& game_data, const QString& string)
{
    // The encoding plus exactly one zero terminator.
    return game_data.translate_str_to_hex(string) + QByteArray(1, '\0');
}

QByteArray string_section(const QList<std::optional<QByteArray>>& texts)
{
    QByteArray table = le16(texts.size());
    QByteArray block;
    // Offsets count from byte 0 of the section: a 2-byte count, then one 2-byte offset per slot.
    // With texts of 4 bytes, none and 3 bytes, start is 8, the offsets are 8, 0 and 12, and the
    // section is 15 bytes.
    const qint64 start = 2 + 2 * texts.size();
    for (const auto& entry : texts) {
        // An absent slot writes offset 0 and adds no bytes, so the following text keeps the
        // position it would have had.
        table += entry ? le16(start + block.size()) : le16(0);
        if (entry)
            block += *entry;
    }
    return table + block;
}

QByteArray seed_question(quint8 answer, const QByteArray& text)
{
    QByteArray out = QByteArray(1, static_cast<char>(answer)) + text + QByteArray(1, '\0');
    // Pads the whole entry to a multiple of 4. Answer byte, 5-byte text and terminator make 7
    // bytes plus 1 zero; an entry of 8 gets no padding because of the outer % 4.
    return out + QByteArray((4 - out.size() % 4) % 4, '\0');
}

QByteArray tkmnmes_section(const QList<std::optional<QByteArray>>& groups, std::optional<int> stored_count)
{
    // Only the count field depends on stored_count; the table always holds one offset per given
    // group. Three groups give count 2 and a first offset of 8.
    const int count = stored_count.value_or(static_cast<int>(groups.size()) - 1);
    QByteArray table = le16(count);
    QByteArray block;
    const qint64 start = 2 + 2 * groups.size();
    for (const auto& group : groups) {
        table += group ? le16(start + block.size()) : le16(0);
        if (group)
            block += *group;
    }
    return table + block;
}

TextBoxSection textbox_section(const QList<TextBox>& boxes, bool aligned)
{
    TextBoxSection section;
    for (const TextBox& box : boxes) {
        // Each box's start is taken before its bytes are added, after the previous box's padding.
        section.starts.append(section.bytes.size());
        const QByteArray body = box.title + QByteArray(1, '\0') + box.text + QByteArray(1, '\0');
        // Four 16-bit fields, then the title and text, each terminated; the length field is the
        // entry's size minus one. A 3-byte title and 5-byte text give a body of 10, a field of 17
        // and an 18-byte entry, padded to 20 when aligned.
        section.bytes += le16(box.origin) + le16(box.left) + le16(box.right) + le16(8 + body.size() - 1) + body;
        if (aligned)
            section.bytes += QByteArray((4 - section.bytes.size() % 4) % 4, '\0');
    }
    return section;
}

QByteArray textbox_index(const QList<QPair<qint64, qint64>>& entries)
{
    // A 32-bit count, then 4 bytes per entry; location and section number are cut to 16 bits.
    QByteArray out = le32(entries.size());
    for (const auto& [location, section_number] : entries)
        out += le16(location) + le16(section_number);
    return out;
}

int m00_record_count(int m00_id)
{
    static const int counts[] = {102, 143, 10, 12, 110};
    // The id indexes the counts directly: 0 gives 102, 4 gives 110.
    return counts[m00_id];
}

QByteArray m00_table(int m00_id, const QList<qint64>& offsets)
{
    QByteArray out;
    // Each record is 8 bytes, so table m00 0 is 816 bytes; value() gives offset 0 for records
    // beyond the given offsets.
    for (int k = 0; k < m00_record_count(m00_id); ++k) {
        out += le16(offsets.value(k));
        out += QByteArray(1, static_cast<char>(k % 7 + 1));     // amount received
        out += QByteArray("\x00\x01", 2);                       // unk
        out += QByteArray(1, static_cast<char>(k % 200));       // input id
        out += QByteArray(1, static_cast<char>(k % 5 + 1));     // amount required
        out += QByteArray(1, static_cast<char>((k * 3) % 256)); // output id
    }
    return out;
}

Messages m00_messages(const QList<QByteArray>& texts)
{
    Messages messages;
    for (const QByteArray& text : texts) {
        // Offsets are relative to the start of the messages block and are taken before each text
        // is appended.
        messages.offsets.append(messages.bytes.size());
        messages.bytes += text;
    }
    return messages;
}

Archive build_archive(const QList<ArchiveSection>& sections)
{
    Archive archive;
    for (const ArchiveSection& section : sections) {
        if (section.invalid) {
            // An invalid slot only writes its stored seek and a size of 0; mngrp is untouched.
            archive.mngrphd += le32(section.stored_seek) + le32(0);
            continue;
        }
        const qint64 start = archive.mngrp.size();
        archive.mngrp += section.bytes;
        // Pads to the next multiple of 2048; an empty section at an aligned end adds nothing.
        archive.mngrp += QByteArray((2048 - archive.mngrp.size() % 2048) % 2048, '\0');
        const qint64 size = section.unpadded_size ? section.bytes.size() : archive.mngrp.size() - start;
        // The seek is one-based. A 100-byte first section gives seek 1 and size 2048, or 100 with
        // unpadded_size; the next section then gets seek 2049.
        archive.mngrphd += le32(start + 1) + le32(size);
    }
    return archive;
}

Archive standard_archive(const GameData& game_data, int raw_size, int texts_per_section, bool seed_answers)
{
    // Without a "sections" array the loops do nothing and the archive holds only the final invalid
    // entry.
    const QJsonArray descriptions = game_data.mngrp_data_json.value(QStringLiteral("sections")).toArray();
    QList<ArchiveSection> sections;
    QList<QByteArray> textbox_sections;
    QList<QList<qint64>> textbox_starts;
    int nb_table = 0;
    QList<QList<qint64>> message_offsets;
    // Text box and refining sections are laid out first, the index and tables need their positions.
    for (qsizetype k = 0; k < descriptions.size(); ++k) {
        const auto type = static_cast<SectionType>(descriptions[k].toObject().value(QStringLiteral("data_type")).toInt());
        const QString label = QStringLiteral("S%1").arg(k);
        if (type == SectionType::MNGRP_TEXTBOX) {
            QList<TextBox> boxes;
            for (int t = 0; t < texts_per_section; ++t)
                boxes.append({quint16(t), 0xFFFF, quint16(t + 1),
                              game_data.translate_str_to_hex(QStringLiteral("%1 title %2").arg(label).arg(t)),
                              game_data.translate_str_to_hex(QStringLiteral("%1 box text %2").arg(label).arg(t))});
            // Aligned boxes; the starts are kept so the index can list them.
            const TextBoxSection section = textbox_section(boxes, true);
            textbox_sections.append(section.bytes);
            textbox_starts.append(section.starts);
        }
    }
    // Each counter hands out, in archive order, what the first pass or the matching kind of
    // section prepared.
    int textbox_next = 0;
    int message_next = 0;
    for (qsizetype k = 0; k < descriptions.size(); ++k) {
        const auto type = static_cast<SectionType>(descriptions[k].toObject().value(QStringLiteral("data_type")).toInt());
        const QString label = QStringLiteral("S%1").arg(k);
        ArchiveSection section;
        switch (type) {
        case SectionType::MNGRP_STRING: {
            QList<std::optional<QByteArray>> texts;
            // Only sections whose section_name contains "Test seed" become questions; the answers
            // alternate 0, 1.
            const bool seed = seed_answers &&
                              descriptions[k].toObject().value(QStringLiteral("section_name")).toString().contains(QStringLiteral("Test seed"));
            // Plain string sections leave slot 1 without text (offset 0); seed sections fill every
            // slot.
            for (int t = 0; t < texts_per_section; ++t)
                if (seed)
                    texts.append(seed_question(static_cast<quint8>(t % 2),
                                               game_data.translate_str_to_hex(QStringLiteral("%1 question %2?").arg(label).arg(t))));
                else
                    texts.append(t == 1 ? std::nullopt : std::optional(text(game_data, QStringLiteral("%1 text %2").arg(label).arg(t))));
            section.bytes = string_section(texts);
            break;
        }
        case SectionType::TKMNMES: {
            QList<std::optional<QByteArray>> groups;
            // Three groups with the middle one empty, so the stored count defaults to 2.
            for (int g = 0; g < 3; ++g) {
                QList<std::optional<QByteArray>> texts;
                for (int t = 0; t < texts_per_section; ++t)
                    texts.append(text(game_data, QStringLiteral("%1 group %2 text %3").arg(label).arg(g).arg(t)));
                groups.append(g == 1 ? std::nullopt : std::optional(string_section(texts)));
            }
            section.bytes = tkmnmes_section(groups);
            break;
        }
        case SectionType::MNGRP_MAP_COMPLEX_STRING: {
            QList<QPair<qint64, qint64>> entries;
            // The section number is the position among text box sections (0, 1, ...), not the
            // archive slot.
            for (qsizetype s = 0; s < textbox_starts.size(); ++s)
                for (const qint64 start : textbox_starts[s])
                    entries.append({start, s});
            section.bytes = textbox_index(entries);
            break;
        }
        case SectionType::MNGRP_TEXTBOX:
            // value() gives an empty section if the file lists more text box sections than the
            // first pass built.
            section.bytes = textbox_sections.value(textbox_next++);
            break;
        case SectionType::MNGRP_M00BIN: {
            // The table needs its messages' offsets: lay the messages out now.
            QList<QByteArray> texts;
            // nb_table and message_next both count from 0, so the nth table and the nth message
            // section build the same texts; the table's offsets then match that message section's
            // layout.
            for (int t = 0; t < m00_record_count(nb_table); ++t)
                texts.append(text(game_data, QStringLiteral("Refine m00%1 record %2").arg(nb_table).arg(t)));
            message_offsets.append(m00_messages(texts).offsets);
            section.bytes = m00_table(nb_table, message_offsets.last());
            ++nb_table;
            break;
        }
        case SectionType::MNGRP_M00MSG: {
            QList<QByteArray> texts;
            for (int t = 0; t < m00_record_count(message_next); ++t)
                texts.append(text(game_data, QStringLiteral("Refine m00%1 record %2").arg(message_next).arg(t)));
            section.bytes = m00_messages(texts).bytes;
            ++message_next;
            break;
        }
        default: {
            // Raw bytes depend on the slot index so that sections differ. For k = 2 they start 2,
            // 9, 16.
            section.bytes = QByteArray(raw_size, '\0');
            for (int i = 0; i < raw_size; ++i)
                section.bytes[i] = static_cast<char>((i * 7 + k) % 251);
            break;
        }
        }
        // An invalid slot follows sections 3, 12, 21 and so on, with the default stored seek
        // 0xFFFFFFFF.
        sections.append(section);
        // Slots without section between valid ones, as in the game's table of contents.
        if (k % 9 == 3)
            sections.append(ArchiveSection{QByteArray(), true});
    }
    // The last header entry is all zeros: seek 0 and size 0.
    sections.append(ArchiveSection{QByteArray(), true, 0});
    return build_archive(sections);
}

} // namespace testsupport::mngrp
