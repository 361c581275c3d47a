/*
 * Reads a monster battle file and turns it into editable records, then rebuilds the file from
 * those records. load_file_data or load_bytes keeps the raw bytes and decodes only the header's
 * section count, section positions and declared size. analyse_loaded_data then splits the bytes
 * into sections and decodes the model animation offsets, the animation sequence byte codes, the
 * info and stat record, and the battle script with its texts and five AI code blocks, in that
 * order. Any decoding failure unloads the half-built records through decode_or_unload. The AI
 * command lists can be edited in place. build_file_bytes works only after a successful analysis:
 * it rebuilds the sequence, info/stat and battle script sections and the header, and
 * write_data_to_file saves the result.
 */
#include "monsteranalyser.h"

#include "opcodetable.h"
#include "atomicfile.h"
#include "bytesio.h"
#include "gamedata.h"
#include "quillanelog.h"

#include <QFileInfo>
#include <algorithm>

namespace {

const AIData& layout()
{
    // Every offset, size and template record used for reading and for writing comes from this one
    // shared layout table.
    return AIData::instance();
}

uint8_t byte_at(const QByteArray& data, qsizetype pos)
{
    // Casting to uint8_t makes bytes 128 to 255 read as 128 to 255 instead of negative chars. pos
    // must lie inside data, so callers check bounds first.
    return static_cast<uint8_t>(data[pos]);
}

// The section's own byte count, once the AI sub-section is rebuilt right after the section header.
constexpr int BATTLE_SCRIPT_HEADER_SIZE = 16;
// The five 4-byte offsets at the start of the AI sub-section (5 × 4 = 20). Both the offset check
// when loading and the first block offset when writing start from this size.
constexpr int AI_OFFSET_TABLE_SIZE = 20;

// Appends zero bytes until the size divides by 4. For example, 6 bytes become 8, while 0 or 8
// bytes stay as they are.
void pad_to_multiple_of_4(QByteArray& data)
{
    while (data.size() % 4 != 0)
        data.append('\0');
}

// Builds labels for error messages, for example "name[3]" from "name" and 3.
QString field_item(const QString& field, qsizetype index)
{
    return QStringLiteral("%1[%2]").arg(field).arg(index);
}

// A list field of the record must keep the number of values the file stores, or every later field
// would move.
template <class List>
void check_count(const List& list, int expected, const QString& field)
{
    // List only needs size(), so the same check serves plain byte lists, ability entries and draw
    // entries. It throws before any byte of the field is appended.
    if (list.size() != expected)
        throw ValueError(QStringLiteral("%1 holds %2 values, the file stores exactly %3")
                             .arg(field)
                             .arg(list.size())
                             .arg(expected));
}

GarbageFileError garbage(const QString& name, const QString& detail)
{
    // The error is returned, not thrown, so callers decide where it is raised. Its message carries
    // the file name.
    return GarbageFileError(QStringLiteral("Garbage file %1: %2").arg(name, detail));
}

// The record has no default state of its own: its name is a game text bound to a store. The other
// members take their template defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
InfoStat make_info_stat(const FF8Text& name)
{
    return InfoStat{.monster_name = name};
}
#pragma GCC diagnostic pop

// The bytes of a code block and the furthest byte a forward jump in it lands on (-1: none).
std::pair<qint64, qint64> block_extent(const CommandList& list)
{
    qint64 block_size = 0;
    qint64 furthest = -1;
    // A jump value counts from the end of the command that holds it. Example: commands of 3 and 1
    // bytes, the first jumping 5, give block_size 3 then furthest 3 + 5 = 8, and the function
    // returns {4, 8}. Zero and backward jumps are ignored.
    for (const CommandAnalyser& command : list) {
        block_size += command.get_size();
        const int jump = command.get_jump_value();
        if (jump > 0 && block_size + jump > furthest)
            furthest = block_size + jump;
    }
    return {block_size, furthest};
}

// Whether update_stop will add stops to the block for a forward jump that lands too near or past
// its end.
bool jump_grows_block(const CommandList& list)
{
    const auto [block_size, furthest] = block_extent(list);
    // This applies the same test that update_stop_on_list loops on, here to the block as decoded.
    // Example: a 4-byte block whose furthest target is 8 gives 4 <= 9, which is true.
    return furthest >= 0 && block_size <= furthest + 1;
}

} // namespace

// info_stat_data has to be built in the initializer list because InfoStat has no default state.
// Only the address of game_data is kept, and reset_records reads through it, so game_data must
// outlive the analyser.
MonsterAnalyser::MonsterAnalyser(const GameData& game_data)
    : info_stat_data(make_info_stat(FF8Text(game_data, 0, QByteArray(), 0))), m_game_data(&game_data)
{
    reset_records();
}

// ---------------------------------------------------------------------------------------------
// Loading

void MonsterAnalyser::load_file_data(const QString& file, const GameData& game_data)
{
    Q_UNUSED(game_data);
    // Read first: a file that cannot be read leaves the previous monster as it was.
    const QByteArray data = read_whole_file(file);
    // Only the file name, without its directory, is kept; it is used in messages and errors.
    load_bytes(data, QFileInfo(file).fileName());
}

void MonsterAnalyser::load_bytes(const QByteArray& data, const QString& file_name)
{
    // Loading leaves the monster unanalysed: m_loaded stays false until analyse_loaded_data
    // succeeds, and build_file_bytes refuses to write before that.
    m_loaded = false;
    reset_records();
    file_raw_data = data;
    origin_file_name = file_name;
    decode_header();
}

void MonsterAnalyser::reset_records()
{
    // One empty array per section id, so indexing by a section constant stays valid before
    // split_sections runs.
    section_raw_data = QList<QByteArray>(NUMBER_SECTION);
    header_data = layout().SECTION_HEADER_DICT;
    model_animation_data = layout().SECTION_MODEL_ANIM_DICT;
    seq_animation_data = layout().SECTION_MODEL_SEQ_ANIM_DICT;
    info_stat_data = make_info_stat(FF8Text(*m_game_data, 0, QByteArray(), 0));
    battle_script_data = BattleScript{};
    m_repair_notes.clear();
    m_name_repair_notes.clear();
}

void MonsterAnalyser::unload()
{
    m_loaded = false;
    // reset_records does not touch file_raw_data or origin_file_name, so the header kept here
    // still matches the bytes that are held.
    const HeaderData header = header_data;
    reset_records();
    header_data = header; // still describes the file as loaded
}

void MonsterAnalyser::decode_header()
{
    const AIData& ai = layout();
    header_data.nb_section = static_cast<qint64>(
        bytesio::read_le(file_raw_data, ai.SECTION_HEADER_NB_SECTION.offset, ai.SECTION_HEADER_NB_SECTION.size));
    // Section 0, the header itself, starts at 0. Once the table is complete, section_pos[i] is
    // where section i starts and the list holds nb_section + 1 entries.
    header_data.section_pos = {0};
    // Only the position words that lie inside the file are read; a header that runs past the end of
    // the file is reported by the analysis.
    const qint64 words_in_file = std::max<qint64>(0, (file_raw_data.size() - 4) / 4);
    const qint64 words = std::min(header_data.nb_section, words_in_file);
    for (qint64 i = 0; i < words; ++i)
        header_data.section_pos.append(static_cast<qint64>(bytesio::read_le(
            file_raw_data, ai.SECTION_HEADER_SECTION_POSITION.offset + 4 * i, ai.SECTION_HEADER_SECTION_POSITION.size)));
    // The declared file size follows the count word and the nb_section position words. For
    // example, nb_section 3 puts it at byte 4 + 12 = 16.
    header_data.file_size = static_cast<qint64>(bytesio::read_le(file_raw_data, 4 + 4 * header_data.nb_section, 4));
}

void MonsterAnalyser::raise_garbage(const QString& detail) const
{
    throw garbage(origin_file_name, detail);
}

// Runs a decoding step; on any failure nothing half-decoded stays behind, and an index error of the
// step becomes the garbage-file error callers expect.
template <typename Step>
void MonsterAnalyser::decode_or_unload(Step&& step)
{
    try {
        step();
    } catch (const GarbageFileError&) {
        unload();
        quillane_log(QStringLiteral("Garbage file ") + origin_file_name);
        throw;
    } catch (const IndexError& error) {
        unload();
        quillane_log(QStringLiteral("Garbage file ") + origin_file_name);
        throw garbage(origin_file_name, error.message());
    } catch (...) {
        unload();
        throw;
    }
}

void MonsterAnalyser::analyse_loaded_data(const GameData& game_data)
{
    // Cleared first, so a throw from any step leaves the monster marked as not loaded. It is set
    // only after all five steps succeed.
    m_loaded = false;
    decode_or_unload([&] {
        split_sections();
        // Each later step reads section_raw_data or header_data.section_pos, so split_sections
        // must run first. The record is decoded before the battle script because AI commands read
        // it while they decode.
        analyse_model_animation_section();
        analyse_sequence_section();
        analyse_info_stat_section(game_data);
        analyse_battle_script(game_data);
    });
    m_loaded = true;
}

void MonsterAnalyser::analyze_battle_script_section(const GameData& game_data)
{
    // Returns silently when the header lists no position for the battle script section. A failure
    // here unloads the whole monster, not only the script.
    if (header_data.section_pos.size() < SECTION_BATTLE_SCRIPT + 1)
        return;
    decode_or_unload([&] { analyse_battle_script(game_data); });
}

void MonsterAnalyser::split_sections()
{
    const QList<qint64>& pos = header_data.section_pos;
    const qint64 file_length = file_raw_data.size();
    // The two counts differ when decode_header stopped reading positions at the end of the file.
    if (pos.size() - 1 != header_data.nb_section)
        raise_garbage(QStringLiteral("the header declares %1 sections but the file ends inside its position table")
                          .arg(header_data.nb_section));
    // Fewer sections than a monster file holds are refused here. More sections pass this check,
    // but only the first NUMBER_SECTION are split, and build_file_bytes later refuses to write
    // such a file.
    if (pos.size() < NUMBER_SECTION)
        raise_garbage(QStringLiteral("the header declares %1 sections, a monster file has %2")
                          .arg(header_data.nb_section)
                          .arg(NUMBER_SECTION - 1));
    // Count word, one position word per section, then the file size word. For example, nb_section
    // 3 gives 4 + 12 + 4 = 20 bytes.
    const qint64 header_size = 4 + 4 * header_data.nb_section + 4;
    if (pos[1] < header_size)
        raise_garbage(QStringLiteral("section 1 starts at %1, inside the header").arg(pos[1]));
    // Every start must lie within the file, and starts must never decrease, so each mid() below
    // gets a length of 0 or more.
    for (int i = 1; i < NUMBER_SECTION; ++i) {
        if (pos[i] > file_length)
            raise_garbage(QStringLiteral("section %1 starts at %2, past the end of the file (%3 bytes)")
                              .arg(i)
                              .arg(pos[i])
                              .arg(file_length));
        if (i + 1 < NUMBER_SECTION && pos[i + 1] < pos[i])
            raise_garbage(QStringLiteral("section %1 starts before section %2").arg(i + 1).arg(i));
    }
    if (header_data.file_size < pos[NUMBER_SECTION - 1])
        raise_garbage(QStringLiteral("the file size %1 ends before the last section starts")
                          .arg(header_data.file_size));

    section_raw_data = QList<QByteArray>(NUMBER_SECTION);
    for (int i = 0; i < NUMBER_SECTION - 1; ++i)
        section_raw_data[i] = file_raw_data.mid(pos[i], pos[i + 1] - pos[i]);
    // The last section runs up to the declared size; bytes beyond it are not part of the file.
    const qint64 end = std::min(header_data.file_size, file_length);
    // The checks above keep pos[last] at or below both the declared size and the real length, so
    // this length is never negative.
    section_raw_data[NUMBER_SECTION - 1] = file_raw_data.mid(pos[NUMBER_SECTION - 1], end - pos[NUMBER_SECTION - 1]);
}

// Zeros are placed at the end as they come. A nonzero value goes before the first nonzero entry
// that is equal or larger, skipping zeros, and otherwise at the end. Trace: 10 gives [10]; 0 gives
// [10, 0]; 30 gives [10, 0, 30]; 20 gives [10, 0, 20, 30]. A value equal to an existing one goes
// in front of it.
qsizetype MonsterAnalyser::sorted_with_zeros_position(const QList<int>& lst, int value)
{
    if (value == 0)
        return lst.size();
    for (qsizetype i = 0; i < lst.size(); ++i)
        if (lst[i] != 0 && lst[i] >= value)
            return i;
    return lst.size();
}

QList<int>& MonsterAnalyser::insert_sorted_with_zeros(QList<int>& lst, int value)
{
    // Returns the same list, so calls can be chained.
    lst.insert(sorted_with_zeros_position(lst, value), value);
    return lst;
}

void MonsterAnalyser::analyse_model_animation_section()
{
    const AIData& ai = layout();
    const QByteArray& section = section_raw_data[SECTION_MODEL_ANIMATION];
    ModelAnimationData decoded = ai.SECTION_MODEL_ANIM_DICT;
    // A section too short for the count word keeps the template's nb_animation.
    if (section.size() >= ai.SECTION_MODEL_ANIM_NB_MODEL.offset + ai.SECTION_MODEL_ANIM_NB_MODEL.size)
        decoded.nb_animation = static_cast<qint64>(
            bytesio::read_le(section, ai.SECTION_MODEL_ANIM_NB_MODEL.offset, ai.SECTION_MODEL_ANIM_NB_MODEL.size));
    const int step = ai.SECTION_MODEL_ANIM_OFFSET.size;
    for (qint64 k = 0; k < decoded.nb_animation; ++k) {
        // Offsets are read one after another, each SECTION_MODEL_ANIM_OFFSET.size bytes wide,
        // starting at that descriptor's offset.
        const qint64 at = ai.SECTION_MODEL_ANIM_OFFSET.offset + step * k;
        if (at + step > section.size())
            break; // a count the section cannot hold is shown as read, its offsets as far as they go
        decoded.animation_offset.append(static_cast<qint64>(bytesio::read_le(section, at, step)));
    }
    model_animation_data = decoded;
}

void MonsterAnalyser::analyse_sequence_section()
{
    const AIData& ai = layout();
    const QByteArray& section = section_raw_data[SECTION_SEQUENCE];
    SeqAnimationData decoded = ai.SECTION_MODEL_SEQ_ANIM_DICT;
    decoded.nb_anim_seq = static_cast<int>(
        bytesio::read_le(section, ai.SECTION_MODEL_SEQ_ANIM_NB_SEQ.offset, ai.SECTION_MODEL_SEQ_ANIM_NB_SEQ.size));
    // One 2-byte offset per sequence, counted from the start of this section.
    for (int k = 0; k < decoded.nb_anim_seq; ++k)
        decoded.seq_anim_offset.append(static_cast<int>(
            bytesio::read_le(section, ai.SECTION_MODEL_SEQ_ANIM_OFFSET.offset + 2 * k, ai.SECTION_MODEL_SEQ_ANIM_OFFSET.size)));

    // Each byte code runs up to the next larger offset of the table, the last one to the section end.
    QList<int> sorted = decoded.seq_anim_offset;
    std::sort(sorted.begin(), sorted.end());
    // Sorting and removing duplicates gives the distinct starts, so a sequence ends at the next
    // distinct start, not at its own repeat.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

    QList<int> storage_offsets;
    for (int k = 0; k < decoded.nb_anim_seq; ++k) {
        const int offset = decoded.seq_anim_offset[k];
        QByteArray data;
        // Offset 0 stands for a sequence without bytes; it gets empty data.
        if (offset != 0) {
            if (offset > section.size())
                raise_garbage(QStringLiteral("animation sequence %1 starts at %2, past the end of its section")
                                  .arg(k)
                                  .arg(offset));
            // upper_bound finds the next strictly larger start. Example: offsets [6, 10, 6, 0] in
            // a 20-byte section give the distinct list [0, 6, 10]. Both sequences at 6 get bytes 6
            // to 9, and the one at 10 gets bytes 10 to 19.
            const auto next = std::upper_bound(sorted.begin(), sorted.end(), offset);
            const qsizetype end = next == sorted.end() ? section.size() : std::min<qsizetype>(*next, section.size());
            data = section.mid(offset, end - offset);
        }
        // Entries end up in storage order, each keeping its id k, and build_sequence_section maps
        // them back by id. The offset field stays 0 until build_file_bytes fills it in.
        const qsizetype position = sorted_with_zeros_position(storage_offsets, offset);
        storage_offsets.insert(position, offset);
        decoded.seq_animation_data.insert(position, SeqAnimEntry{k, data, 0});
    }
    seq_animation_data = decoded;
}

void MonsterAnalyser::analyse_info_stat_section(const GameData& game_data)
{
    const AIData& ai = layout();
    const qint64 base = header_data.section_pos[SECTION_INFO_STAT];
    // A short record reads on into the next section, as the game does; only the end of the file stops it.
    if (base + AIData::SECTION_INFO_STAT_SIZE > file_raw_data.size())
        raise_garbage(QStringLiteral("the info and stat record runs past the end of the file"));
    // The record is exactly SECTION_INFO_STAT_SIZE bytes, taken from the whole file, not from the
    // section split.
    const QByteArray record = file_raw_data.mid(base, AIData::SECTION_INFO_STAT_SIZE);

    auto byte = [&](const FieldDescriptor& d, int i) { return static_cast<int>(byte_at(record, d.offset + i)); };
    auto byte_list = [&](const FieldDescriptor& d) {
        QList<int> out;
        for (int i = 0; i < d.size; ++i)
            out.append(byte(d, i));
        return out;
    };
    auto integer = [&](const FieldDescriptor& d) {
        // Only a descriptor whose byteorder is "big" reads big-endian; any other value reads
        // little-endian.
        return static_cast<int>(d.byteorder == QLatin1String("big") ? bytesio::read_be(record, d.offset, d.size)
                                                                    : bytesio::read_le(record, d.offset, d.size));
    };
    auto abilities = [&](const FieldDescriptor& d) {
        QList<AbilityEntry> out;
        // Each ability takes 4 bytes: type, animation, then a 2-byte little-endian id.
        for (int i = 0; i < d.size; i += 4)
            out.append({byte(d, i), byte(d, i + 1), static_cast<int>(bytesio::read_le(record, d.offset + i + 2, 2))});
        return out;
    };
    auto pairs = [&](const FieldDescriptor& d) {
        QList<DrawEntry> out;
        // Each draw entry takes 2 bytes: ID, then value.
        for (int i = 0; i < d.size; i += 2)
            out.append({byte(d, i), byte(d, i + 1)});
        return out;
    };
    auto flags = [&](const FieldDescriptor& d) {
        return AIData::decode_flag_byte(static_cast<uint8_t>(byte(d, 0)), ai.byte_flag_names(d.name));
    };

    // A name field that ends in a code without its parameter byte (and so without a terminator) loses
    // that code: written back with a terminator, the terminator would become the parameter.
    QByteArray name_bytes = record.mid(ai.MONSTER_NAME_DATA.offset, ai.MONSTER_NAME_DATA.size);
    FF8Text name(game_data, 0, name_bytes, 0);
    m_name_repair_notes.clear();
    // A loop, because after one byte is dropped the new last byte can again be a code missing its
    // parameter. Each dropped byte adds one note, showing the byte that was removed.
    while (name.terminator_read_as_parameter()) {
        m_name_repair_notes << QStringLiteral("the monster name ends in the code %1 without its parameter byte, "
                                              "which is dropped")
                                   .arg(game_data.translate_hex_to_str(name_bytes.right(1)));
        name_bytes.chop(1);
        name = FF8Text(game_data, 0, name_bytes, 0);
    }
    InfoStat info = make_info_stat(name);
    info.hp = byte_list(ai.HP_DATA);
    info.str = byte_list(ai.STR_DATA);
    info.vit = byte_list(ai.VIT_DATA);
    info.mag = byte_list(ai.MAG_DATA);
    info.spr = byte_list(ai.SPR_DATA);
    info.spd = byte_list(ai.SPD_DATA);
    info.eva = byte_list(ai.EVA_DATA);
    info.abilities_low = abilities(ai.ABILITIES_LOW_DATA);
    info.abilities_med = abilities(ai.ABILITIES_MED_DATA);
    info.abilities_high = abilities(ai.ABILITIES_HIGH_DATA);
    info.med_lvl = integer(ai.MED_LVL_DATA);
    info.high_lvl = integer(ai.HIGH_LVL_DATA);
    info.byte_flag_0 = flags(ai.BYTE_FLAG_0_DATA);
    info.byte_flag_1 = flags(ai.BYTE_FLAG_1_DATA);
    info.card = byte_list(ai.CARD_DATA);
    info.devour = byte_list(ai.DEVOUR_DATA);
    info.byte_flag_2 = flags(ai.BYTE_FLAG_2_DATA);
    info.byte_flag_3 = flags(ai.BYTE_FLAG_3_DATA);
    info.extra_xp = integer(ai.EXTRA_XP_DATA);
    info.xp = integer(ai.XP_DATA);
    info.low_lvl_mag = pairs(ai.LOW_LVL_MAG_DATA);
    info.med_lvl_mag = pairs(ai.MED_LVL_MAG_DATA);
    info.high_lvl_mag = pairs(ai.HIGH_LVL_MAG_DATA);
    info.low_lvl_mug = pairs(ai.LOW_LVL_MUG_DATA);
    info.med_lvl_mug = pairs(ai.MED_LVL_MUG_DATA);
    info.high_lvl_mug = pairs(ai.HIGH_LVL_MUG_DATA);
    info.low_lvl_drop = pairs(ai.LOW_LVL_DROP_DATA);
    info.med_lvl_drop = pairs(ai.MED_LVL_DROP_DATA);
    info.high_lvl_drop = pairs(ai.HIGH_LVL_DROP_DATA);
    // Mug and drop rates are stored as one byte each and turned into a rate by
    // AIData::decode_rate.
    info.mug_rate = AIData::decode_rate(static_cast<uint8_t>(byte(ai.MUG_RATE_DATA, 0)));
    info.drop_rate = AIData::decode_rate(static_cast<uint8_t>(byte(ai.DROP_RATE_DATA, 0)));
    info.padding = integer(ai.PADDING_DATA);
    info.ap = integer(ai.AP_DATA);
    // Renzokuken values are 2-byte little-endian words, so the list holds RENZOKUKEN_DATA.size / 2
    // entries.
    for (int i = 0; i < ai.RENZOKUKEN_DATA.size; i += 2)
        info.renzokuken.append(static_cast<int>(bytesio::read_le(record, ai.RENZOKUKEN_DATA.offset + i, 2)));
    for (int i = 0; i < ai.ELEM_DEF_DATA.size; ++i)
        info.elem_def.append(AIData::decode_elem_def(static_cast<uint8_t>(byte(ai.ELEM_DEF_DATA, i))));
    for (int i = 0; i < ai.STATUS_DEF_DATA.size; ++i)
        info.status_def.append(AIData::decode_status_def(static_cast<uint8_t>(byte(ai.STATUS_DEF_DATA, i))));
    // The record is assigned only once every field is decoded.
    info_stat_data = info;
}

void MonsterAnalyser::analyse_battle_script(const GameData& game_data)
{
    const AIData& ai = layout();
    const qint64 file_length = file_raw_data.size();
    const qint64 start = header_data.section_pos[SECTION_BATTLE_SCRIPT];
    // Commands decode while they are built and read the record and the texts through live views of
    // this object, so the texts go in place before the code.
    battle_script_data = BattleScript{};
    BattleScript& script = battle_script_data;
    m_repair_notes.clear();

    // The header holds four 4-byte words, read below.
    if (start + BATTLE_SCRIPT_HEADER_SIZE > file_length)
        raise_garbage(QStringLiteral("the battle script header runs past the end of the file"));
    auto word = [&](const FieldDescriptor& d, qint64 base) {
        return static_cast<qint64>(bytesio::read_le(file_raw_data, base + d.offset, d.size));
    };
    script.battle_nb_sub = word(ai.SECTION_BATTLE_SCRIPT_HEADER_NB_SUB, start);
    script.offset_ai_sub = word(ai.SECTION_BATTLE_SCRIPT_HEADER_OFFSET_AI_SUB, start);
    script.offset_text_offset = word(ai.SECTION_BATTLE_SCRIPT_HEADER_OFFSET_TEXT_OFFSET_SUB, start);
    script.offset_text_sub = word(ai.SECTION_BATTLE_SCRIPT_HEADER_OFFSET_TEXT_SUB, start);
    if (start + script.offset_text_sub > file_length)
        raise_garbage(QStringLiteral("the battle texts start past the end of the file"));

    // Text offsets: the first value always counts; a later 0 is the zero fill that ends the table.
    for (qint64 p = script.offset_text_offset; p < script.offset_text_sub; p += 2) {
        const int value = static_cast<int>(bytesio::read_le(file_raw_data, start + p, 2));
        if (value == 0 && !script.text_offset.isEmpty())
            break;
        script.text_offset.append(value);
    }

    // Texts: at most MAX_MONSTER_SIZE_TXT_IN_BATTLE bytes each, up to their terminator.
    const qint64 text_base = start + script.offset_text_sub;
    bool any_text = false;
    for (int t = 0; t < script.text_offset.size(); ++t) {
        // Text offsets count from the start of the text data, not from the section start.
        const qint64 text_start = text_base + script.text_offset[t];
        // A text that starts at or past the end of the file adds no entry.
        if (text_start >= file_length)
            continue;
        const qint64 limit = std::min<qint64>(text_start + MAX_MONSTER_SIZE_TXT_IN_BATTLE, file_length);
        qint64 text_end = text_start;
        while (text_end < limit && file_raw_data[text_end] != '\0')
            ++text_end;
        // Saving ends every text with its terminator.
        if (text_end == limit && (text_end == file_length || file_raw_data[text_end] != '\0'))
            m_repair_notes << QStringLiteral("battle text %1 has no end within %2 bytes and is cut there")
                                  .arg(t)
                                  .arg(text_end - text_start);
        // An empty text keeps its place, so the texts after it keep their numbers.
        any_text = any_text || text_end > text_start;
        // Each text keeps its offset and its index t, the number commands use to refer to it.
        script.battle_text.append(FF8Text(game_data, static_cast<int>(script.text_offset[t]),
                                          file_raw_data.mid(text_start, text_end - text_start), t));
    }
    // A table that only holds empty texts (the zero-filled table of a monster without texts) has none.
    if (!any_text)
        script.battle_text.clear();

    // AI sub-section: five offsets counted from its own start, then the code blocks.
    const qint64 ai_start = start + script.offset_ai_sub;
    if (ai_start + AI_OFFSET_TABLE_SIZE > file_length)
        raise_garbage(QStringLiteral("the AI offset table runs past the end of the file"));
    QList<qint64> ai_offsets;
    for (const FieldDescriptor& d : ai.SECTION_BATTLE_SCRIPT_AI_OFFSET_LIST_DATA)
        ai_offsets.append(word(d, ai_start));
    script.offset_init_code = ai_offsets[0];
    script.offset_ennemy_turn = ai_offsets[1];
    script.offset_counterattack = ai_offsets[2];
    script.offset_death = ai_offsets[3];
    script.offset_before_dying_or_hit = ai_offsets[4];

    // The texts and the record are complete by now and stay unchanged while the blocks decode.
    CommandDecodingContext context(game_data, battle_text_source(), info_stat_source());
    const AIOpcodeTable& table = *context.table();
    for (int j = 0; j < NB_AI_SECTION; ++j) {
        const qint64 block_start = ai_start + ai_offsets[j];
        // Each block ends where the next one starts. The last block ends where the text offset
        // table starts, which is also where build_battle_script_section places that table.
        const qint64 block_end = j + 1 < NB_AI_SECTION ? ai_start + ai_offsets[j + 1] : start + script.offset_text_offset;
        if (block_end < block_start || block_end > file_length)
            raise_garbage(QStringLiteral("AI code block %1 (%2) lies outside its section")
                              .arg(j)
                              .arg(ai.AI_SECTION_LIST[j]));
        // Counted first, so that the list does not move its commands as it grows; the room left
        // is for the stops that writing appends to end the block (update_stop).
        qsizetype command_count = 0;
        // The counting pass steps the same way as decoding: a known op takes 1 + entry->size
        // bytes, and an unknown byte takes 1.
        for (qint64 p = block_start; p < block_end; ++command_count) {
            const AIOpEntry* entry = table.find_op(byte_at(file_raw_data, p));
            p += entry ? 1 + entry->size : 1;
        }
        CommandList commands;
        commands.reserve(command_count + 4);
        // Each command is built with the if-type left by the one before it, so commands must
        // decode in block order.
        CurrentIfType if_context = CurrentIfType::NONE;
        qint64 p = block_start;
        while (p < block_end) {
            const int op_id = byte_at(file_raw_data, p);
            const AIOpEntry* entry = table.find_op(op_id);
            if (!entry) {
                // Bytes from 64 up are not commands the game runs and are skipped; below 64 every op
                // code must be known, or the sizes of all later commands would be guesses.
                if (op_id < 64)
                    raise_garbage(QStringLiteral("op code %1 at byte %2 of AI code block %3 (%4) has no entry in the "
                                                 "opcode table")
                                      .arg(op_id)
                                      .arg(p - block_start)
                                      .arg(j)
                                      .arg(ai.AI_SECTION_LIST[j]));
                quillane_log(QStringLiteral("Skipped unknown op code byte %1 in AI code block %2 of %3")
                                 .arg(op_id)
                                 .arg(j)
                                 .arg(origin_file_name));
                m_repair_notes << QStringLiteral("unknown op code byte %1 at byte %2 of AI code block %3 (%4) skipped")
                                      .arg(op_id)
                                      .arg(p - block_start)
                                      .arg(j)
                                      .arg(ai.AI_SECTION_LIST[j]);
                ++p;
                continue;
            }
            QList<int> params;
            params.reserve(entry->size);
            // Parameters stop at block_end, so a command that crosses the block end gets fewer
            // parameters. p still moves past the full size, which ends the loop.
            for (qint64 b = p + 1; b < std::min<qint64>(p + 1 + entry->size, block_end); ++b)
                params.append(byte_at(file_raw_data, b));
            // The line index is the command's position in the list; skipped bytes take no index.
            CommandAnalyser command(op_id, params, context, static_cast<int>(commands.size()), if_context);
            if_context = command.get_current_if_type();
            commands.append(std::move(command));
            p += 1 + entry->size;
        }
        if (jump_grows_block(commands))
            m_repair_notes << QStringLiteral("a forward jump in AI code block %1 (%2) lands past the end of its block, "
                                             "which grows with stop commands")
                                  .arg(j)
                                  .arg(ai.AI_SECTION_LIST[j]);
        script.ai_data.append(std::move(commands));
    }
    // An empty list follows the five blocks. build_battle_script_section requires it to stay
    // empty, and update_stop keeps it in place.
    script.ai_data.append(CommandList());
}

// ---------------------------------------------------------------------------------------------
// AI lists

BattleTextSource MonsterAnalyser::battle_text_source() const
{
    // Hands out the address of this analyser's own text list, so commands see the texts as they
    // are when they read them.
    return CommandAnalyser::battle_text_source(&battle_script_data.battle_text);
}

InfoStatSource MonsterAnalyser::info_stat_source() const
{
    return CommandAnalyser::info_stat_source(&info_stat_data);
}

CommandAnalyser MonsterAnalyser::make_command(const GameData& game_data, int op_id, const QList<int>& op_code,
                                              int line_index, CurrentIfType current_if_type) const
{
    // Builds a command outside a decoding context. update_stop_on_list uses it to create the stop
    // commands (id 0).
    return CommandAnalyser(op_id, op_code, game_data, battle_text_source(), info_stat_source(), line_index,
                           current_if_type);
}

QString MonsterAnalyser::repaired_form_message() const
{
    const QStringList notes = repair_notes();
    // An empty string means no repair happened; otherwise every note is joined after one lead-in.
    if (notes.isEmpty())
        return QString();
    return QStringLiteral("this file will be saved in a repaired form: ") + notes.join(QStringLiteral("; "));
}

CommandList& MonsterAnalyser::update_stop_on_list(const GameData& game_data, CommandList& list_to_update)
{
    auto append_stop = [&] {
        const int line_index = list_to_update.isEmpty() ? 0 : list_to_update.last().line_index + 1;
        list_to_update.append(make_command(game_data, 0, {}, line_index));
    };
    auto is_stop = [](const CommandAnalyser& command) { return command.get_id() == 0; };

    // Appending one stop and then collapsing pairs of trailing stops leaves the block ending in
    // exactly one stop. For example, [A, stop, stop] becomes [A, stop, stop, stop], which
    // collapses to [A, stop].
    append_stop();
    while (list_to_update.size() >= 2 && is_stop(list_to_update.last()) && is_stop(list_to_update[list_to_update.size() - 2]))
        list_to_update.removeLast();

    // The block must end at least two bytes past its furthest forward jump target.
    auto [block_size, furthest] = block_extent(list_to_update);
    // Example: block_size 6 and furthest 8 append stops until block_size exceeds 9.
    if (furthest >= 0)
        while (block_size <= furthest + 1) {
            append_stop();
            block_size += list_to_update.last().get_size();
        }
    // Then stops are added until the size is a nonzero multiple of 4, which the AI offsets written
    // later rely on.
    while (block_size % 4 != 0 || block_size == 0) {
        append_stop();
        block_size += list_to_update.last().get_size();
    }
    return list_to_update;
}

void MonsterAnalyser::update_stop(const GameData& game_data)
{
    // Missing lists are added so that all five blocks and the trailing empty list exist. The lists
    // are changed in place, so the edited record itself gains the stops.
    while (battle_script_data.ai_data.size() < NB_AI_SECTION + 1)
        battle_script_data.ai_data.append(CommandList());
    for (int j = 0; j < NB_AI_SECTION; ++j)
        update_stop_on_list(game_data, battle_script_data.ai_data[j]);
}

static CommandList& ai_list(BattleScript& script, int code_section_id)
{
    // ai_data.size() includes the trailing list, so id NB_AI_SECTION is accepted here. Saving,
    // however, refuses that list once it holds commands.
    if (code_section_id < 0 || code_section_id >= script.ai_data.size())
        throw IndexError(QStringLiteral("No AI code section %1 (the monster has %2)")
                             .arg(code_section_id)
                             .arg(script.ai_data.size()));
    return script.ai_data[code_section_id];
}

void MonsterAnalyser::insert_command(int code_section_id, const CommandAnalyser& command, int index_insertion)
{
    CommandList& list = ai_list(battle_script_data, code_section_id);
    // A negative index counts from the end: −1 inserts before the last command. Out-of-range
    // values are clamped, so 99 on a 3-command list appends and −10 inserts at the front. This
    // method never throws because of the index.
    qsizetype index = index_insertion < 0 ? list.size() + index_insertion : index_insertion;
    index = std::clamp<qsizetype>(index, 0, list.size());
    list.insert(index, command);
}

void MonsterAnalyser::append_command(int code_section_id, const CommandAnalyser& command)
{
    ai_list(battle_script_data, code_section_id).append(command);
}

void MonsterAnalyser::remove_command(int code_section_id, int index_removal)
{
    CommandList& list = ai_list(battle_script_data, code_section_id);
    // −1 removes the last command. Unlike insertion, an index outside the list throws.
    const qsizetype index = index_removal < 0 ? list.size() + index_removal : index_removal;
    if (index < 0 || index >= list.size())
        throw IndexError(QStringLiteral("No command %1 in AI code section %2 (it holds %3)")
                             .arg(index_removal)
                             .arg(code_section_id)
                             .arg(list.size()));
    list.removeAt(index);
}

// ---------------------------------------------------------------------------------------------
// Writing

QByteArray MonsterAnalyser::build_sequence_section() const
{
    const QList<SeqAnimEntry>& entries = seq_animation_data.seq_animation_data;
    const qsizetype n = entries.size();
    QList<int> offset_of_id(n, -1);
    // Data starts after the 2-byte count and n 2-byte offsets: n = 3 gives 8.
    qint64 running = 2 + 2 * n;
    for (const SeqAnimEntry& entry : entries) {
        // The ids must be a permutation of 0 to n − 1, because the offset table is written in id
        // order.
        if (entry.id < 0 || entry.id >= n || offset_of_id[entry.id] != -1)
            throw ValueError(QStringLiteral("seq_animation_data: sequence ids must be 0 to %1, each once (id %2 "
                                            "is out of range or repeated)")
                                 .arg(n - 1)
                                 .arg(entry.id));
        // Example: entries in list order with ids 1, 2, 0 and data sizes 4, 0, 6 give id 1 offset
        // 8, id 2 offset 0 and id 0 offset 12. The table is written as [12, 8, 0].
        const qint64 offset = entry.data.isEmpty() ? 0 : running;
        if (offset > 0xFFFF)
            throw ValueError(QStringLiteral("seq_animation_data: sequence %1 would start at %2, past the 16-bit "
                                            "offsets of its section")
                                 .arg(entry.id)
                                 .arg(offset));
        offset_of_id[entry.id] = static_cast<int>(offset);
        running += entry.data.size();
    }
    QByteArray out;
    bytesio::append_le(out, static_cast<uint64_t>(n), 2, QStringLiteral("nb_anim_seq"));
    for (int offset : offset_of_id)
        bytesio::append_le(out, static_cast<uint64_t>(offset), 2, QStringLiteral("seq_anim_offset"));
    for (const SeqAnimEntry& entry : entries)
        out.append(entry.data);
    return out;
}

QByteArray MonsterAnalyser::build_info_stat_section() const
{
    const AIData& ai = layout();
    const InfoStat& info = info_stat_data;
    // Fields are appended in sequence, not placed by descriptor offset. The order of the calls
    // below must match the record layout, and the Q_ASSERT at the end checks the total length.
    QByteArray out;
    // The field name is only spelled out for a value that does not fit.
    auto put_byte = [&](qint64 value, auto field) {
        // field is a closure that is only called for a value outside 0 to 255, so labels are built
        // only when AIData::encode_byte needs one.
        out.append(static_cast<char>(value >= 0 && value <= 255 ? value : AIData::encode_byte(value, field())));
    };
    auto put_u16 = [&](qint64 value, auto field) {
        bytesio::append_le(out, static_cast<uint64_t>(value >= 0 && value <= 0xFFFF ? value : AIData::encode_u16(value, field())), 2);
    };
    // named and item return closures for the lazy labels. item adds a member suffix, giving labels
    // like "name[2].id".
    auto named = [](const QString& name) { return [name] { return name; }; };
    auto item = [](const QString& name, qsizetype i, const char* member = "") {
        return [name, i, member] { return field_item(name, i) + QLatin1String(member); };
    };
    auto put_bytes = [&](const QList<int>& values, const FieldDescriptor& d) {
        check_count(values, d.size, d.name);
        for (qsizetype i = 0; i < values.size(); ++i)
            put_byte(values[i], item(d.name, i));
    };
    auto put_abilities = [&](const QList<AbilityEntry>& entries, const FieldDescriptor& d) {
        check_count(entries, d.size / 4, d.name);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            put_byte(entries[i].type, item(d.name, i, ".type"));
            put_byte(entries[i].animation, item(d.name, i, ".animation"));
            put_u16(entries[i].id, item(d.name, i, ".id"));
        }
    };
    auto put_pairs = [&](const QList<DrawEntry>& entries, const FieldDescriptor& d) {
        check_count(entries, d.size / 2, d.name);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            put_byte(entries[i].ID, item(d.name, i, ".ID"));
            put_byte(entries[i].value, item(d.name, i, ".value"));
        }
    };
    auto put_flags = [&](const ByteFlags& flags, const FieldDescriptor& d) {
        out.append(static_cast<char>(AIData::encode_flag_byte(flags, d.name)));
    };
    auto put_rate = [&](double rate, const FieldDescriptor& d) {
        // Written as a negated range test so that NaN is refused as well, since every comparison
        // with NaN is false. For example, 150 throws.
        if (!(rate >= 0.0 && rate <= 100.0))
            throw ValueError(QStringLiteral("%1: %2 % is not a rate (accepted: 0 to 100 %)").arg(d.name).arg(rate));
        out.append(static_cast<char>(AIData::encode_rate(rate, d.name)));
    };

    // The name field holds the encoded name, its terminator and zero fill.
    QByteArray name = info.monster_name.get_data_hex();
    // get_data_hex holds the encoded name with its terminator. It must fit the field; the
    // remaining bytes are zero-filled.
    if (name.size() > ai.MONSTER_NAME_DATA.size)
        throw ValueError(QStringLiteral("monster_name: \"%1\" takes %2 bytes with its terminator, the field holds %3")
                             .arg(info.monster_name.get_str())
                             .arg(name.size())
                             .arg(ai.MONSTER_NAME_DATA.size));
    name.resize(ai.MONSTER_NAME_DATA.size, '\0');
    out.append(name);
    put_bytes(info.hp, ai.HP_DATA);
    put_bytes(info.str, ai.STR_DATA);
    put_bytes(info.vit, ai.VIT_DATA);
    put_bytes(info.mag, ai.MAG_DATA);
    put_bytes(info.spr, ai.SPR_DATA);
    put_bytes(info.spd, ai.SPD_DATA);
    put_bytes(info.eva, ai.EVA_DATA);
    put_abilities(info.abilities_low, ai.ABILITIES_LOW_DATA);
    put_abilities(info.abilities_med, ai.ABILITIES_MED_DATA);
    put_abilities(info.abilities_high, ai.ABILITIES_HIGH_DATA);
    put_byte(info.med_lvl, named(ai.MED_LVL_DATA.name));
    put_byte(info.high_lvl, named(ai.HIGH_LVL_DATA.name));
    put_flags(info.byte_flag_0, ai.BYTE_FLAG_0_DATA);
    put_flags(info.byte_flag_1, ai.BYTE_FLAG_1_DATA);
    put_bytes(info.card, ai.CARD_DATA);
    put_bytes(info.devour, ai.DEVOUR_DATA);
    put_flags(info.byte_flag_2, ai.BYTE_FLAG_2_DATA);
    put_flags(info.byte_flag_3, ai.BYTE_FLAG_3_DATA);
    put_u16(info.extra_xp, named(ai.EXTRA_XP_DATA.name));
    put_u16(info.xp, named(ai.XP_DATA.name));
    put_pairs(info.low_lvl_mag, ai.LOW_LVL_MAG_DATA);
    put_pairs(info.med_lvl_mag, ai.MED_LVL_MAG_DATA);
    put_pairs(info.high_lvl_mag, ai.HIGH_LVL_MAG_DATA);
    put_pairs(info.low_lvl_mug, ai.LOW_LVL_MUG_DATA);
    put_pairs(info.med_lvl_mug, ai.MED_LVL_MUG_DATA);
    put_pairs(info.high_lvl_mug, ai.HIGH_LVL_MUG_DATA);
    put_pairs(info.low_lvl_drop, ai.LOW_LVL_DROP_DATA);
    put_pairs(info.med_lvl_drop, ai.MED_LVL_DROP_DATA);
    put_pairs(info.high_lvl_drop, ai.HIGH_LVL_DROP_DATA);
    put_rate(info.mug_rate, ai.MUG_RATE_DATA);
    put_rate(info.drop_rate, ai.DROP_RATE_DATA);
    put_byte(info.padding, named(ai.PADDING_DATA.name));
    put_byte(info.ap, named(ai.AP_DATA.name));
    // 16-bit values, so the field holds size / 2 of them.
    check_count(info.renzokuken, ai.RENZOKUKEN_DATA.size / 2, ai.RENZOKUKEN_DATA.name);
    for (qsizetype i = 0; i < info.renzokuken.size(); ++i)
        put_u16(info.renzokuken[i], item(ai.RENZOKUKEN_DATA.name, i));
    check_count(info.elem_def, ai.ELEM_DEF_DATA.size, ai.ELEM_DEF_DATA.name);
    for (qsizetype i = 0; i < info.elem_def.size(); ++i)
        out.append(static_cast<char>(AIData::encode_elem_def(info.elem_def[i], field_item(ai.ELEM_DEF_DATA.name, i))));
    check_count(info.status_def, ai.STATUS_DEF_DATA.size, ai.STATUS_DEF_DATA.name);
    for (qsizetype i = 0; i < info.status_def.size(); ++i)
        out.append(
            static_cast<char>(AIData::encode_status_def(info.status_def[i], field_item(ai.STATUS_DEF_DATA.name, i))));
    Q_ASSERT(out.size() == AIData::SECTION_INFO_STAT_SIZE);
    return out;
}

QByteArray MonsterAnalyser::build_battle_script_section() const
{
    const BattleScript& script = battle_script_data;
    // Only a non-empty list at position NB_AI_SECTION is refused; an absent list passes.
    if (script.ai_data.size() > NB_AI_SECTION && !script.ai_data[NB_AI_SECTION].isEmpty())
        throw ValueError(QStringLiteral("ai_data[%1]: the list after the five AI code blocks must stay empty (it "
                                        "holds %2 commands)")
                             .arg(NB_AI_SECTION)
                             .arg(script.ai_data[NB_AI_SECTION].size()));

    QByteArray code;
    QByteArray ai_table;
    // Block offsets count from the start of the AI sub-section, so the first block starts right
    // after the 20-byte table. Blocks of 8 and 4 bytes give offsets 20, 28, 32 and so on.
    qint64 running = AI_OFFSET_TABLE_SIZE;
    for (int j = 0; j < NB_AI_SECTION; ++j) {
        const CommandList& list = script.ai_data[j];
        QByteArray block;
        for (qsizetype k = 0; k < list.size(); ++k) {
            // Field names are only spelled out for a value that does not fit: a block holds many bytes.
            auto put = [&](int value, qsizetype param) {
                if (value < 0 || value > 255) {
                    const QString field = QStringLiteral("ai_data[%1][%2]").arg(j).arg(k);
                    // Only a value outside 0 to 255 goes through AIData::encode_byte, with a label
                    // such as "ai_data[2][5] param[1]". In-range values skip that call.
                    AIData::encode_byte(value, param < 0 ? field + QStringLiteral(" op id")
                                                         : field_item(field + QStringLiteral(" param"), param));
                }
                block.append(static_cast<char>(value));
            };
            put(list[k].get_id(), -1);
            const QList<int>& params = list[k].get_op_code();
            for (qsizetype b = 0; b < params.size(); ++b)
                put(params[b], b);
        }
        // Each offset is written before its block is added, so it marks where the block starts.
        bytesio::append_le(ai_table, static_cast<uint64_t>(running), 4, QStringLiteral("AI code offset"));
        running += block.size();
        code.append(block);
    }

    // An empty text is written as a lone terminator so that the texts after it keep their own offsets.
    QByteArray text_table;
    QByteArray text_data;
    for (qsizetype t = 0; t < script.battle_text.size(); ++t) {
        // Text offsets count from the start of the text data. Encoded sizes 5, 0 and 3 give
        // offsets 0, 5 and 6, and 9 data bytes that are padded to 12.
        bytesio::append_le(text_table, static_cast<uint64_t>(text_data.size()), 2, field_item(QStringLiteral("text_offset"), t));
        const QByteArray& bytes = script.battle_text[t].get_data_hex();
        text_data.append(bytes.isEmpty() ? QByteArray(1, '\0') : bytes);
    }
    pad_to_multiple_of_4(text_table);
    pad_to_multiple_of_4(text_data);

    // battle_nb_sub as loaded. The AI sub-section is always rebuilt right after the 16-byte header, so
    // its offset word must say 16 whatever the loaded file said.
    const qint64 start = header_data.section_pos[SECTION_BATTLE_SCRIPT];
    const AIData& ai = layout();
    // nb_sub is read again from the loaded bytes at the section's start, not taken from the
    // record.
    const uint64_t nb_sub = bytesio::read_le(file_raw_data, start + ai.SECTION_BATTLE_SCRIPT_HEADER_NB_SUB.offset, 4);
    const uint64_t loaded_offset_ai_sub =
        bytesio::read_le(file_raw_data, start + ai.SECTION_BATTLE_SCRIPT_HEADER_OFFSET_AI_SUB.offset, 4);
    if (loaded_offset_ai_sub != BATTLE_SCRIPT_HEADER_SIZE)
        quillane_log(QStringLiteral("AI sub-section of %1 moved from offset %2 to %3")
                         .arg(origin_file_name)
                         .arg(loaded_offset_ai_sub)
                         .arg(BATTLE_SCRIPT_HEADER_SIZE));
    // Example: 16 + 20 + 12 bytes of code gives 48. An 8-byte text table then puts the texts at
    // 56.
    const qint64 offset_text_offset = BATTLE_SCRIPT_HEADER_SIZE + ai_table.size() + code.size();
    const qint64 offset_text_sub = offset_text_offset + text_table.size();

    QByteArray out;
    bytesio::append_le(out, nb_sub, 4, ai.SECTION_BATTLE_SCRIPT_HEADER_NB_SUB.name);
    bytesio::append_le(out, BATTLE_SCRIPT_HEADER_SIZE, 4, ai.SECTION_BATTLE_SCRIPT_HEADER_OFFSET_AI_SUB.name);
    bytesio::append_le(out, static_cast<uint64_t>(offset_text_offset), 4,
                       ai.SECTION_BATTLE_SCRIPT_HEADER_OFFSET_TEXT_OFFSET_SUB.name);
    bytesio::append_le(out, static_cast<uint64_t>(offset_text_sub), 4, ai.SECTION_BATTLE_SCRIPT_HEADER_OFFSET_TEXT_SUB.name);
    out.append(ai_table);
    out.append(code);
    out.append(text_table);
    out.append(text_data);
    return out;
}

QByteArray MonsterAnalyser::build_file_bytes(const GameData& game_data)
{
    // Writing needs a full analysis; after a failed load only the header is kept.
    if (!m_loaded)
        throw QuillaneError(origin_file_name.isEmpty()
                                ? QStringLiteral("No monster file is loaded: nothing to write")
                                : QStringLiteral("%1 is not loaded (its loading failed): nothing to write")
                                      .arg(origin_file_name));
    if (header_data.nb_section != NUMBER_SECTION - 1)
        throw ValueError(QStringLiteral("%1 declares %2 sections; only files of %3 sections can be rewritten")
                             .arg(origin_file_name)
                             .arg(header_data.nb_section)
                             .arg(NUMBER_SECTION - 1));

    // The stops are added to the record itself before anything is built, and they stay even if a
    // later step throws.
    update_stop(game_data);

    // Sections that are not rebuilt below, such as the model animation section, are written back
    // exactly as loaded.
    QList<QByteArray> sections = section_raw_data;
    sections[SECTION_SEQUENCE] = build_sequence_section();
    sections[SECTION_INFO_STAT] = build_info_stat_section();
    sections[SECTION_BATTLE_SCRIPT] = build_battle_script_section();

    // Header: the position of every section after it, then the file size, from the rebuilt lengths.
    QByteArray& header = sections[SECTION_HEADER];
    qint64 total = 0;
    // Word i gets the running total after section i, which is where section i + 1 starts. The
    // header keeps its length because the section count is fixed. Example: a 20-byte header and
    // sections of 100 and 50 bytes give words 20, 120 and 170.
    for (int i = 0; i < NUMBER_SECTION; ++i) {
        total += sections[i].size();
        bytesio::write_le(header, layout().SECTION_HEADER_SECTION_POSITION.offset + 4 * i, static_cast<uint64_t>(total),
                          4, QStringLiteral("section_pos"));
    }
    bytesio::write_le(header, layout().SECTION_HEADER_FILE_SIZE.offset, static_cast<uint64_t>(total), 4,
                      layout().SECTION_HEADER_FILE_SIZE.name);

    QByteArray out;
    out.reserve(total);
    for (const QByteArray& section : sections)
        out.append(section);

    // Everything fitted: keep the rebuilt sections and the offsets the sequences were given.
    qint64 running = 2 + 2 * seq_animation_data.seq_animation_data.size();
    for (SeqAnimEntry& entry : seq_animation_data.seq_animation_data) {
        entry.offset = entry.data.isEmpty() ? 0 : static_cast<int>(running);
        running += entry.data.size();
    }
    section_raw_data = sections;
    return out;
}

void MonsterAnalyser::write_data_to_file(const GameData& game_data, const QString& dat_path)
{
    // The bytes are built completely first, so a build error throws before write_file_atomically
    // is called.
    write_file_atomically(dat_path, build_file_bytes(game_data));
}
