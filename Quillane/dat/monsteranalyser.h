#pragma once
// One monster battle file (c0mNNN.dat) in memory: the header, the twelve sections as loaded, and the
// three sections the editors change decoded into records (animation sequences, the info and stat
// record, the battle script with its texts and its five AI code blocks as command lists). Writing
// rebuilds those three sections and the header and copies every other section byte for byte.
//
// Calling order (every editor): construct once per store; per file load_file_data (or load_bytes),
// then analyse_loaded_data, then read or change the public records in place, then
// write_data_to_file (or build_file_bytes for the bytes alone).
//
// Safety rules the editors can rely on:
//  - A load or an analysis that fails leaves the object empty and not loaded (is_loaded() false);
//    writing then refuses, so a half-decoded file can never be saved.
//  - Writing builds every byte in memory first and refuses, with a ValueError naming the field, any
//    value that does not fit the file; the file on disk is replaced atomically or not at all.
//
// The commands hold live views of this object's battle texts and info record, so the object can be
// neither copied nor moved, and it must outlive every command built over it.
#include "aidata.h"
#include "command.h"
#include "daterrors.h"
#include "ff8text.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class GameData;

// The decoded info and stat record (section 7), members in file order:
//   monster_name       FF8Text (the game text of the 24-byte name field)
//   hp .. eva          four integers each (coefficients of the stat's level formula)
//   abilities_low/med/high  16 AbilityEntry {type, animation, id} each
//   med_lvl, high_lvl, extra_xp, xp, padding, ap   integers
//   byte_flag_0 .. 3   ByteFlags: eight {bit name, 0 or 1}, bit 0 first
//   card, devour       three integers each
//   *_lvl_mag/mug/drop four DrawEntry {ID, value} each
//   mug_rate, drop_rate  percentages (byte * 100 / 255, fractional)
//   renzokuken         eight 16-bit integers
//   elem_def           eight integers (900 - 10 * byte)
//   status_def         twenty integers (byte - 100)
using InfoStat = InfoStatRecord<FF8Text>;
// One AI code block: commands in execution order.
using CommandList = QList<CommandAnalyser>;
// The decoded battle script (section 8): the header words, the five AI offsets, text_offset,
// battle_text (FF8Text each) and ai_data (the five code blocks, then one always-empty list).
using BattleScript = BattleScriptRecord<FF8Text, CommandList>;

class MonsterAnalyser {
public:
    // Section names by index; the header counts as section 0.
    static inline const QStringList DAT_FILE_SECTION_LIST{
        "header", "skeleton", "model_geometry", "model_animation", "unknown_section4", "unknown_section5",
        "unknown_section6", "info_stat", "battle_script", "sound", "unknown_section10", "texture"};
    static constexpr int NUMBER_SECTION = 12;
    // Most bytes read for one battle text.
    static constexpr int MAX_MONSTER_SIZE_TXT_IN_BATTLE = 100;
    // The five AI code blocks; ai_data holds them followed by one empty list.
    static constexpr int NB_AI_SECTION = 5;
    // Section indexes the program decodes and rebuilds.
    static constexpr int SECTION_HEADER = 0;
    static constexpr int SECTION_MODEL_ANIMATION = 3;
    static constexpr int SECTION_SEQUENCE = 5;
    static constexpr int SECTION_INFO_STAT = 7;
    static constexpr int SECTION_BATTLE_SCRIPT = 8;

    explicit MonsterAnalyser(const GameData& game_data);
    MonsterAnalyser(const MonsterAnalyser&) = delete;
    MonsterAnalyser& operator=(const MonsterAnalyser&) = delete;

    // ---- The file as loaded ----
    QByteArray file_raw_data;           // the whole file as loaded
    QString origin_file_name;           // base name of the loaded path, e.g. c0m012.dat
    QList<QByteArray> section_raw_data; // NUMBER_SECTION buffers; after a write, the rebuilt ones
    HeaderData header_data;             // nb_section, section_pos (0 first, so entry i starts section i), file_size

    // ---- Decoded records (editors change them in place; the writer rebuilds from them) ----
    // The count and offsets of section 3 as read (offsets only where the section holds them); shown
    // only: the writer copies section 3 byte for byte.
    ModelAnimationData model_animation_data;
    // nb_anim_seq and seq_anim_offset as read; seq_animation_data: the entries {id, data} in storage
    // order (ascending offset, empty sequences where they were met). The writer sets each entry's
    // offset. The ids must stay exactly 0 .. n-1, each once.
    SeqAnimationData seq_animation_data;
    InfoStat info_stat_data;
    BattleScript battle_script_data;

    // ---- Loading ----
    // Reads the whole file and decodes the header; sections are not decoded yet. A file that cannot be
    // read raises FileNotFoundError / FileAccessError and leaves the object unchanged.
    void load_file_data(const QString& file, const GameData& game_data);
    // The same from bytes already in memory.
    void load_bytes(const QByteArray& data, const QString& file_name);
    // Splits the sections and decodes sequences, the info record and the battle script. A file that
    // cannot be split or decoded logs "Garbage file <name>" and raises GarbageFileError; the object is
    // then empty and not loaded.
    void analyse_loaded_data(const GameData& game_data);
    // Decodes the battle script again from the bytes as loaded (texts, offsets, the six AI lists),
    // against the current info record. Does nothing when the header lists fewer than 9 positions.
    void analyze_battle_script_section(const GameData& game_data);
    // True once analyse_loaded_data succeeded (and no later load or analysis failed).
    bool is_loaded() const { return m_loaded; }
    // What the analysis had to repair so that a save will write it differently from the file as
    // loaded (an unknown op code byte of 64 or more skipped, a forward jump past the end of its block,
    // a battle text cut at MAX_MONSTER_SIZE_TXT_IN_BATTLE bytes, a name ending in a code without its
    // parameter byte), one line each; empty for a file that saves back as it was read.
    QStringList repair_notes() const { return m_name_repair_notes + m_repair_notes; }
    // "this file will be saved in a repaired form: " and the notes; empty when there are none.
    QString repaired_form_message() const;

    // ---- Writing ----
    // Normalises the AI lists (update_stop) and returns the whole rebuilt file. ValueError for a value
    // that does not fit, QuillaneError when nothing is loaded; the records are then unchanged apart
    // from the stop normalisation.
    QByteArray build_file_bytes(const GameData& game_data);
    // build_file_bytes, then replaces dat_path atomically.
    void write_data_to_file(const GameData& game_data, const QString& dat_path);

    // ---- AI lists ----
    // Normalises the end of each of the five code blocks in place: one final stop, then stops until
    // the block ends at least two bytes past its furthest forward jump target and its length is a
    // non-zero multiple of 4.
    void update_stop(const GameData& game_data);
    // The same normalisation on one list, changed in place and returned.
    CommandList& update_stop_on_list(const GameData& game_data, CommandList& list_to_update);
    // Insert before a position, append, remove at a position, in ai_data[code_section_id]. Negative
    // positions count from the end; an insertion position is clamped to the list, a removal position
    // outside it raises IndexError (as does a section id outside ai_data).
    void insert_command(int code_section_id, const CommandAnalyser& command, int index_insertion = 0);
    void append_command(int code_section_id, const CommandAnalyser& command);
    void remove_command(int code_section_id, int index_removal = 0);

    // Live views of this monster's battle texts and info record, for commands built over it.
    BattleTextSource battle_text_source() const;
    InfoStatSource info_stat_source() const;
    // A command bound to this monster (its texts and record).
    CommandAnalyser make_command(const GameData& game_data, int op_id, const QList<int>& op_code, int line_index = 0,
                                 CurrentIfType current_if_type = CurrentIfType::NONE) const;

    // Ordered insertion used by the sequence decoder: 0 is appended; a non-zero value goes just before
    // the first non-zero element that is not smaller (zeros keep their places), or at the end.
    static QList<int>& insert_sorted_with_zeros(QList<int>& lst, int value);
    // The position insert_sorted_with_zeros would insert value at.
    static qsizetype sorted_with_zeros_position(const QList<int>& lst, int value);

private:
    void reset_records();
    void unload();
    template <typename Step>
    void decode_or_unload(Step&& step);
    void decode_header();
    void split_sections();
    void analyse_model_animation_section();
    void analyse_sequence_section();
    void analyse_info_stat_section(const GameData& game_data);
    void analyse_battle_script(const GameData& game_data);
    [[noreturn]] void raise_garbage(const QString& detail) const;

    QByteArray build_sequence_section() const;
    QByteArray build_info_stat_section() const;
    QByteArray build_battle_script_section() const;

    const GameData* m_game_data;
    bool m_loaded = false;
    QStringList m_repair_notes;      // of the battle script, decoded again on its own
    QStringList m_name_repair_notes; // of the info record
};
