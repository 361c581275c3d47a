/*
 * Serialises a MonsterFixture into a monster battle file. sections() builds the sequence table,
 * the 380-byte record and the battle script from the fixture's fields. It then lets raw_sections
 * override any of slots 1 to 11 and computes the header last, because the header's positions
 * depend on every section's size. build() concatenates the sections and appends trailing. The
 * sample() functions fill every field with distinct values.
 */
#include "monsterfixture.h"

namespace testsupport {

namespace {

void put_le(QByteArray& out, uint64_t value, int size)
{
    // Writes `size` bytes, low byte first; higher bits are dropped.
    for (int i = 0; i < size; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void pad_to_4(QByteArray& out)
{
    while (out.size() % 4 != 0)
        out.append('\0');
}

} // namespace

QByteArray MonsterRecordFixture::bytes() const
{
    QByteArray out;
    QByteArray name_field = name;
    name_field.append('\0');
    // A name of at most 23 bytes keeps its terminator.
    name_field.resize(24, '\0'); // a name of 24 bytes or more is cut: overlong names need raw_sections
    out.append(name_field);
    for (const auto& stat : stats)
        for (uint8_t b : stat)
            out.append(static_cast<char>(b));
    for (const auto& level : abilities)
        for (const Ability& ability : level) {
            out.append(static_cast<char>(ability.type));
            out.append(static_cast<char>(ability.animation));
            put_le(out, ability.id, 2);
        }
    out.append(static_cast<char>(med_lvl));
    out.append(static_cast<char>(high_lvl));
    // Flags 0 and 1 sit before card and devour; flags 2 and 3 sit after them.
    out.append(static_cast<char>(byte_flags[0]));
    out.append(static_cast<char>(byte_flags[1]));
    for (uint8_t b : card)
        out.append(static_cast<char>(b));
    for (uint8_t b : devour)
        out.append(static_cast<char>(b));
    out.append(static_cast<char>(byte_flags[2]));
    out.append(static_cast<char>(byte_flags[3]));
    put_le(out, extra_xp, 2);
    put_le(out, xp, 2);
    for (const auto& list : draws)
        for (const Pair& pair : list) {
            out.append(static_cast<char>(pair.id));
            out.append(static_cast<char>(pair.value));
        }
    out.append(static_cast<char>(mug_rate));
    out.append(static_cast<char>(drop_rate));
    out.append(static_cast<char>(padding));
    out.append(static_cast<char>(ap));
    for (uint16_t value : renzokuken)
        put_le(out, value, 2);
    for (uint8_t b : elem_def)
        out.append(static_cast<char>(b));
    for (uint8_t b : status_def)
        out.append(static_cast<char>(b));
    // Name 24, stats 28, abilities 192, levels and flags 4, card and devour 6, flags 2, xp 4,
    // draws 72, rates 4, renzokuken 16, elements 8, statuses 20: 380 bytes.
    Q_ASSERT(out.size() == 380);
    return out;
}

MonsterRecordFixture MonsterRecordFixture::sample()
{
    MonsterRecordFixture r;
    for (int s = 0; s < 7; ++s)
        for (int i = 0; i < 4; ++i)
            r.stats[s][i] = static_cast<uint8_t>(10 * s + i + 1);
    for (int level = 0; level < 3; ++level)
        for (int row = 0; row < 3; ++row)
            r.abilities[level][row] = {static_cast<uint8_t>(row == 0 ? 2 : (row == 1 ? 4 : 8)),
                                       static_cast<uint8_t>(level + row), static_cast<uint16_t>(1 + row + level)};
    r.med_lvl = 20;
    r.high_lvl = 40;
    r.byte_flags = {0x05, 0x80, 0x41, 0x00};
    r.card = {1, 2, 3};
    r.devour = {4, 5, 6};
    r.extra_xp = 0x1234;
    r.xp = 0xBEEF;
    for (int list = 0; list < 9; ++list)
        for (int i = 0; i < 4; ++i)
            r.draws[list][i] = {static_cast<uint8_t>(list * 4 + i), static_cast<uint8_t>(i)};
    r.mug_rate = 128;
    r.drop_rate = 255;
    r.padding = 7;
    r.ap = 3;
    for (int i = 0; i < 8; ++i)
        r.renzokuken[i] = static_cast<uint16_t>(0x100 * i + 1);
    r.elem_def = {0, 100, 255, 90, 80, 70, 60, 50};
    for (int i = 0; i < 20; ++i)
        r.status_def[i] = static_cast<uint8_t>(i * 13);
    return r;
}

QByteArray MonsterFixture::sequence_bytes() const
{
    const int n = static_cast<int>(sequences.size());
    QVector<int> offset_of_id(n, 0);
    // The data starts after the count and n offsets. For the sample, n = 4 gives 10 bytes: id 0
    // gets 0 (empty), id 2 gets 10, id 1 gets 14, id 3 gets 17.
    int running = 2 + 2 * n;
    for (const Sequence& sequence : sequences) {
        if (sequence.id >= 0 && sequence.id < n)
            offset_of_id[sequence.id] = sequence.data.isEmpty() ? 0 : running;
        running += static_cast<int>(sequence.data.size());
    }
    QByteArray out;
    put_le(out, static_cast<uint64_t>(n), 2);
    for (int offset : offset_of_id)
        put_le(out, static_cast<uint64_t>(offset), 2);
    for (const Sequence& sequence : sequences)
        out.append(sequence.data);
    return out;
}

QByteArray MonsterFixture::battle_script_bytes() const
{
    QByteArray ai_table;
    QByteArray code;
    // The AI table always holds five 4-byte offsets, so the first block starts 20 bytes after the
    // table's start.
    uint32_t running = 20;
    for (const QByteArray& block : ai_blocks) {
        put_le(ai_table, running, 4);
        running += static_cast<uint32_t>(block.size());
        code.append(block);
    }
    QByteArray text_table;
    QByteArray text_data;
    for (const QByteArray& text : battle_texts) {
        // Offsets are relative to the text data. The sample's texts of 3 and 2 bytes get offsets 0
        // and 4; the data is 7 bytes, padded to 8.
        put_le(text_table, static_cast<uint64_t>(text_data.size()), 2);
        text_data.append(text);
        text_data.append('\0');
    }
    pad_to_4(text_table);
    pad_to_4(text_data);

    // The 16-byte header is followed by the AI table. For the sample, 20 table bytes and 20 code
    // bytes put the text offsets at 56 and the text data at 60.
    const uint32_t offset_text_offset = 16 + static_cast<uint32_t>(ai_table.size() + code.size());
    QByteArray out;
    put_le(out, battle_nb_sub, 4);
    put_le(out, 16, 4);
    put_le(out, offset_text_offset, 4);
    put_le(out, offset_text_offset + static_cast<uint32_t>(text_table.size()), 4);
    out.append(ai_table);
    out.append(code);
    out.append(text_table);
    out.append(text_data);
    return out;
}

QVector<QByteArray> MonsterFixture::sections() const
{
    // Slot 0 is a placeholder until the header is built.
    QVector<QByteArray> out{QByteArray(),
                            skeleton,
                            model_geometry,
                            model_animation,
                            unknown_section4,
                            sequence_bytes(),
                            unknown_section6,
                            record.bytes(),
                            battle_script_bytes(),
                            sound,
                            unknown_section10,
                            texture};
    for (auto it = raw_sections.begin(); it != raw_sections.end(); ++it)
        if (it.key() > 0 && it.key() < out.size())
            out[it.key()] = it.value();
    // Header: the count, one position per declared section, then the file size.
    const int header_size = 4 + 4 * static_cast<int>(nb_section) + 4;
    QByteArray header;
    put_le(header, nb_section, 4);
    // With nb_section 11, the header is 52 bytes.
    uint64_t position = static_cast<uint64_t>(header_size);
    for (int i = 1; i <= static_cast<int>(nb_section); ++i) {
        put_le(header, position, 4);
        // Positions past the twelve sections add no size.
        if (i < out.size())
            position += static_cast<uint64_t>(out[i].size());
    }
    // Sections beyond the count are left out of the table, but still count toward the file size.
    for (int i = static_cast<int>(nb_section) + 1; i < out.size(); ++i)
        position += static_cast<uint64_t>(out[i].size());
    // The total size excludes trailing.
    put_le(header, position, 4);
    out[0] = header;
    return out;
}

QByteArray MonsterFixture::build() const
{
    QByteArray out;
    for (const QByteArray& section : sections())
        out.append(section);
    out.append(trailing);
    return out;
}

MonsterFixture MonsterFixture::sample(const QByteArray& encoded_name)
{
    MonsterFixture f;
    f.sequences = {{0, QByteArray()},
                   {2, QByteArray("\x01\x02\x03\xA2", 4)},
                   {1, QByteArray("\x10\x11\xA2", 3)},
                   {3, QByteArray("\x20\xA2\x00", 3)}};
    f.record = MonsterRecordFixture::sample();
    f.record.name = encoded_name;
    f.battle_texts = {QByteArray("\x25\x26\x27", 3), QByteArray("\x28\x29", 2)};
    // Each block becomes 4 zero bytes.
    for (auto& block : f.ai_blocks)
        block = padded_block(QByteArray());
    return f;
}

QByteArray padded_block(const QByteArray& code)
{
    QByteArray out = code;
    out.append('\0');
    // The stop always takes a byte: 3 bytes of code give 4, and 4 bytes give 8.
    while (out.size() % 4 != 0)
        out.append('\0');
    return out;
}

} // namespace testsupport
