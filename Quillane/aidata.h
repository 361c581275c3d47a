#pragma once
// The constant layout table of the monster battle file (c0mNNN.dat), one instance for the whole
// program: where every header word and every field of the info and stat record lies, the templates
// of the records the reader fills, the names of the flag bits, and a few shared orders and limits.
// Nothing here reads or writes a file; the monster reader and writer walk these descriptors.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>

// Where one field lies in its enclosing structure and how it is called.
struct FieldDescriptor {
    int offset = 0;      // from the start of the enclosing structure (file, section or sub-section)
    int size = 0;        // bytes; 0 for a field of variable length
    QString byteorder;   // "little" or "big", used when the field is read as one integer
    QString name;        // key of the decoded value
    QString pretty_name; // label shown to the user

    bool operator==(const FieldDescriptor&) const = default;
};

// One ability slot of the record: 4 bytes (type, animation, id as 16-bit little-endian).
struct AbilityEntry {
    int type = 0;
    int animation = 0;
    int id = 0;
    bool operator==(const AbilityEntry&) const = default;
};

// One draw, mug or drop slot: a pair of bytes.
struct DrawEntry {
    int ID = 0;
    int value = 0;
    bool operator==(const DrawEntry&) const = default;
};

// The eight named bits of a flag byte, bit 0 (least significant) first. The names are the keys and
// the labels; values are 0 or 1.
struct ByteFlags {
    QList<std::pair<QString, int>> bits;

    bool isEmpty() const { return bits.isEmpty(); }
    // LookupError when the name is not one of the bits.
    int value(const QString& name) const;
    void set_value(const QString& name, int value);
    bool operator==(const ByteFlags&) const = default;
};

// Template of the decoded file header.
struct HeaderData {
    qint64 nb_section = 0;
    QList<qint64> section_pos;
    qint64 file_size = 0;
};

// Template of the model animation table (section 3); its keys differ from the descriptor names.
struct ModelAnimationData {
    qint64 nb_animation = 0;
    QList<qint64> animation_offset;
};

// One animation sequence: its index in the offset table, its byte code and, once written, its offset.
struct SeqAnimEntry {
    int id = 0;
    QByteArray data;
    int offset = 0;
    bool operator==(const SeqAnimEntry&) const = default;
};

// Template of the animation sequence section (section 5).
struct SeqAnimationData {
    int nb_anim_seq = 0;
    QList<int> seq_anim_offset;
    QList<SeqAnimEntry> seq_animation_data;
};

// Template of the info and stat record (section 7). Members are declared in file order, which is the
// order of AIData::SECTION_INFO_STAT_DICT_KEYS. The name's type is a parameter because the decoded
// name is a game text object that lives above this library; QString is the plain default.
template <class NameText = QString>
struct InfoStatRecord {
    NameText monster_name{};
    QList<int> hp;
    QList<int> str;
    QList<int> vit;
    QList<int> mag;
    QList<int> spr;
    QList<int> spd;
    QList<int> eva;
    QList<AbilityEntry> abilities_low;
    QList<AbilityEntry> abilities_med;
    QList<AbilityEntry> abilities_high;
    int med_lvl = 0;
    int high_lvl = 0;
    ByteFlags byte_flag_0;
    ByteFlags byte_flag_1;
    QList<int> card;
    QList<int> devour;
    ByteFlags byte_flag_2;
    ByteFlags byte_flag_3;
    int extra_xp = 0;
    int xp = 0;
    QList<DrawEntry> low_lvl_mag;
    QList<DrawEntry> med_lvl_mag;
    QList<DrawEntry> high_lvl_mag;
    QList<DrawEntry> low_lvl_mug;
    QList<DrawEntry> med_lvl_mug;
    QList<DrawEntry> high_lvl_mug;
    QList<DrawEntry> low_lvl_drop;
    QList<DrawEntry> med_lvl_drop;
    QList<DrawEntry> high_lvl_drop;
    double mug_rate = 0;
    double drop_rate = 0;
    int padding = 0;
    int ap = 0;
    QList<int> renzokuken;
    QList<int> elem_def;
    QList<int> status_def;
};
using InfoStatData = InfoStatRecord<>;

// Template of the battle script section (section 8). Texts and commands are types of the layers above
// this library, hence the parameters; the defaults only make the template itself instantiable.
template <class BattleText = QString, class CommandList = QList<QByteArray>>
struct BattleScriptRecord {
    qint64 battle_nb_sub = 0;
    qint64 offset_ai_sub = 0;
    qint64 offset_text_offset = 0;
    qint64 offset_text_sub = 0;
    // The AI offset table, under the descriptor names.
    qint64 offset_init_code = 0;
    qint64 offset_ennemy_turn = 0;
    qint64 offset_counterattack = 0;
    qint64 offset_death = 0;
    qint64 offset_before_dying_or_hit = 0;
    QList<int> text_offset;
    QList<BattleText> battle_text;
    QList<CommandList> ai_data;
};
using BattleScriptData = BattleScriptRecord<>;

class AIData {
public:
    static const AIData& instance();

    AIData(const AIData&) = delete;
    AIData& operator=(const AIData&) = delete;

    // ---- File header (offsets from the file start, little-endian 32-bit) ----
    const FieldDescriptor SECTION_HEADER_NB_SECTION{0, 4, "little", "nb_section", "Number section"};
    const FieldDescriptor SECTION_HEADER_SECTION_POSITION{4, 4, "little", "section_pos", "Section position"};
    // 48 is the position of the size word with 11 sections; the reader computes 4 + 4 * nb_section.
    const FieldDescriptor SECTION_HEADER_FILE_SIZE{48, 4, "little", "file_size", "File size"};
    const HeaderData SECTION_HEADER_DICT{};

    // ---- Section 3, model animation table ----
    const FieldDescriptor SECTION_MODEL_ANIM_NB_MODEL{0, 4, "little", "nb_anim", "Number model animation"};
    const FieldDescriptor SECTION_MODEL_ANIM_OFFSET{4, 4, "little", "anim_offset", "Animation offset"};
    const ModelAnimationData SECTION_MODEL_ANIM_DICT{};

    // ---- Section 5, animation sequences (16-bit) ----
    const FieldDescriptor SECTION_MODEL_SEQ_ANIM_NB_SEQ{0, 2, "little", "nb_anim_seq", "Number model animation"};
    const FieldDescriptor SECTION_MODEL_SEQ_ANIM_OFFSET{2, 2, "little", "seq_anim_offset",
                                                        "Sequence animation offset"};
    const SeqAnimationData SECTION_MODEL_SEQ_ANIM_DICT{};

    // ---- Section 7, info and stat record (380 bytes) ----
    static constexpr int SECTION_INFO_STAT_SIZE = 380;
    const FieldDescriptor MONSTER_NAME_DATA{0, 24, "big", "monster_name", "Monster name"};
    const FieldDescriptor HP_DATA{24, 4, "big", "hp", "HP"};
    const FieldDescriptor STR_DATA{28, 4, "big", "str", "STR"};
    const FieldDescriptor VIT_DATA{32, 4, "big", "vit", "VIT"};
    const FieldDescriptor MAG_DATA{36, 4, "big", "mag", "MAG"};
    const FieldDescriptor SPR_DATA{40, 4, "big", "spr", "SPR"};
    const FieldDescriptor SPD_DATA{44, 4, "big", "spd", "SPD"};
    const FieldDescriptor EVA_DATA{48, 4, "big", "eva", "EVA"};
    const FieldDescriptor ABILITIES_LOW_DATA{52, 64, "little", "abilities_low", "Abilities Low Level"};
    const FieldDescriptor ABILITIES_MED_DATA{116, 64, "little", "abilities_med", "Abilities Medium Level"};
    const FieldDescriptor ABILITIES_HIGH_DATA{180, 64, "little", "abilities_high", "Abilities High Level"};
    const FieldDescriptor MED_LVL_DATA{244, 1, "big", "med_lvl", "Medium level"};
    const FieldDescriptor HIGH_LVL_DATA{245, 1, "big", "high_lvl", "High Level"};
    const FieldDescriptor BYTE_FLAG_0_DATA{246, 1, "little", "byte_flag_0", "Byte Flag 0"};
    const FieldDescriptor BYTE_FLAG_1_DATA{247, 1, "little", "byte_flag_1", "Byte Flag 1"};
    const FieldDescriptor CARD_DATA{248, 3, "big", "card", "Card data"};
    const FieldDescriptor DEVOUR_DATA{251, 3, "big", "devour", "Devour"};
    const FieldDescriptor BYTE_FLAG_2_DATA{254, 1, "little", "byte_flag_2", "Byte Flag 2"};
    const FieldDescriptor BYTE_FLAG_3_DATA{255, 1, "little", "byte_flag_3", "Byte Flag 3"};
    const FieldDescriptor EXTRA_XP_DATA{256, 2, "little", "extra_xp", "Extra XP"};
    const FieldDescriptor XP_DATA{258, 2, "little", "xp", "XP"};
    const FieldDescriptor LOW_LVL_MAG_DATA{260, 8, "big", "low_lvl_mag", "Low level Mag draw"};
    const FieldDescriptor MED_LVL_MAG_DATA{268, 8, "big", "med_lvl_mag", "Medium level Mag draw"};
    const FieldDescriptor HIGH_LVL_MAG_DATA{276, 8, "big", "high_lvl_mag", "High level Mag draw"};
    const FieldDescriptor LOW_LVL_MUG_DATA{284, 8, "big", "low_lvl_mug", "Low level Mug draw"};
    const FieldDescriptor MED_LVL_MUG_DATA{292, 8, "big", "med_lvl_mug", "Medium level Mug draw"};
    const FieldDescriptor HIGH_LVL_MUG_DATA{300, 8, "big", "high_lvl_mug", "High level Mug draw"};
    const FieldDescriptor LOW_LVL_DROP_DATA{308, 8, "big", "low_lvl_drop", "Low level drop draw"};
    const FieldDescriptor MED_LVL_DROP_DATA{316, 8, "big", "med_lvl_drop", "Medium level drop draw"};
    const FieldDescriptor HIGH_LVL_DROP_DATA{324, 8, "big", "high_lvl_drop", "High level drop draw"};
    const FieldDescriptor MUG_RATE_DATA{332, 1, "big", "mug_rate", "Mug rate %"};
    const FieldDescriptor DROP_RATE_DATA{333, 1, "big", "drop_rate", "Drop rate %"};
    const FieldDescriptor PADDING_DATA{334, 1, "big", "padding", "Empty padding"};
    const FieldDescriptor AP_DATA{335, 1, "big", "ap", "AP"};
    const FieldDescriptor RENZOKUKEN_DATA{336, 16, "little", "renzokuken", "Renzokuken"};
    const FieldDescriptor ELEM_DEF_DATA{352, 8, "big", "elem_def", "Elemental def"};
    const FieldDescriptor STATUS_DEF_DATA{360, 20, "big", "status_def", "Status def"};

    // File order; the writer emits the record in this order.
    const QList<FieldDescriptor> SECTION_INFO_STAT_LIST_DATA{
        MONSTER_NAME_DATA, HP_DATA, STR_DATA, VIT_DATA, MAG_DATA, SPR_DATA, SPD_DATA, EVA_DATA,
        ABILITIES_LOW_DATA, ABILITIES_MED_DATA, ABILITIES_HIGH_DATA, MED_LVL_DATA, HIGH_LVL_DATA,
        BYTE_FLAG_0_DATA, BYTE_FLAG_1_DATA, CARD_DATA, DEVOUR_DATA, BYTE_FLAG_2_DATA, BYTE_FLAG_3_DATA,
        EXTRA_XP_DATA, XP_DATA, LOW_LVL_MAG_DATA, MED_LVL_MAG_DATA, HIGH_LVL_MAG_DATA, LOW_LVL_MUG_DATA,
        MED_LVL_MUG_DATA, HIGH_LVL_MUG_DATA, LOW_LVL_DROP_DATA, MED_LVL_DROP_DATA, HIGH_LVL_DROP_DATA,
        MUG_RATE_DATA, DROP_RATE_DATA, PADDING_DATA, AP_DATA, RENZOKUKEN_DATA, ELEM_DEF_DATA,
        STATUS_DEF_DATA};
    // The 37 keys of the record template, in file order (the walk order of the writer).
    const QStringList SECTION_INFO_STAT_DICT_KEYS = names_of(SECTION_INFO_STAT_LIST_DATA);
    const InfoStatData SECTION_INFO_STAT_DICT{};
    // Descriptor of a record field by its key; LookupError for an unknown key.
    const FieldDescriptor& info_stat_descriptor(const QString& name) const;

    // Flag bit names, bit 0 first. Spellings are kept as the game tools know them.
    const QStringList SECTION_INFO_STAT_BYTE_FLAG_0_LIST_VALUE{
        "byte0_zz1", "byte0_zz2", "byte0_zz3", "byte0_unused4", "byte0_unused5", "byte0_unused6",
        "byte0_unused7", "byte0_unused8"};
    const QStringList SECTION_INFO_STAT_BYTE_FLAG_1_LIST_VALUE{
        "Zombie", "Fly", "byte1_zz1", "Immune NVPlus_Moins", "Hidden HP", "Auto-Reflect", "Auto-Shell",
        "Auto-Protect"};
    const QStringList SECTION_INFO_STAT_BYTE_FLAG_2_LIST_VALUE{
        "IncreaseSurpriseRNG", "DecreaseSurpriseRNG", "SurpriseAttackImmunity", "IncreaseChanceEscape",
        "DecreaseChanceEscape", "byte2_unused_6", "Diablos-missed", "Always obtains card"};
    const QStringList SECTION_INFO_STAT_BYTE_FLAG_3_LIST_VALUE{
        "byte3_zz1", "byte3_zz2", "byte3_zz3", "byte3_zz4", "byte3_unused_5", "byte3_unused_6",
        "byte3_unused_7", "byte3_unused_8"};
    // The bit names of one of the four flag fields ("byte_flag_0" .. "byte_flag_3"); LookupError otherwise.
    const QStringList& byte_flag_names(const QString& flag_field) const;

    // ---- Section 8, battle script ----
    const FieldDescriptor SECTION_BATTLE_SCRIPT_HEADER_NB_SUB{0, 4, "little", "battle_nb_sub", "Number sub-section"};
    const FieldDescriptor SECTION_BATTLE_SCRIPT_HEADER_OFFSET_AI_SUB{4, 4, "little", "offset_ai_sub",
                                                                     "Offset AI sub-section"};
    const FieldDescriptor SECTION_BATTLE_SCRIPT_HEADER_OFFSET_TEXT_OFFSET_SUB{8, 4, "little", "offset_text_offset",
                                                                              "Offset to text offset"};
    const FieldDescriptor SECTION_BATTLE_SCRIPT_HEADER_OFFSET_TEXT_SUB{12, 4, "little", "offset_text_sub",
                                                                       "Offset to text sub-section"};
    const QList<FieldDescriptor> SECTION_BATTLE_SCRIPT_BATTLE_SCRIPT_HEADER_LIST_DATA{
        SECTION_BATTLE_SCRIPT_HEADER_NB_SUB, SECTION_BATTLE_SCRIPT_HEADER_OFFSET_AI_SUB,
        SECTION_BATTLE_SCRIPT_HEADER_OFFSET_TEXT_OFFSET_SUB, SECTION_BATTLE_SCRIPT_HEADER_OFFSET_TEXT_SUB};

    // The AI offsets count from the start of the AI sub-section itself. The public format notes leave
    // that base unconfirmed (AI sub-section or section 8); the AI sub-section reading is the one used.
    const FieldDescriptor SECTION_BATTLE_SCRIPT_AI_OFFSET_INIT_CODE{0, 4, "little", "offset_init_code",
                                                                    "Offset init code"};
    const FieldDescriptor SECTION_BATTLE_SCRIPT_AI_OFFSET_ENNEMY_TURN{4, 4, "little", "offset_ennemy_turn",
                                                                      "Offset ennemy turn"};
    const FieldDescriptor SECTION_BATTLE_SCRIPT_AI_OFFSET_COUNTERATTACK{8, 4, "little", "offset_counterattack",
                                                                        "Offset counterattack"};
    const FieldDescriptor SECTION_BATTLE_SCRIPT_AI_OFFSET_DEATH{12, 4, "little", "offset_death", "Offset death"};
    const FieldDescriptor SECTION_BATTLE_SCRIPT_AI_OFFSET_BEFORE_DYING_OR_HIT{
        16, 4, "little", "offset_before_dying_or_hit", "Offset before dying or getting hit"};
    const QList<FieldDescriptor> SECTION_BATTLE_SCRIPT_AI_OFFSET_LIST_DATA{
        SECTION_BATTLE_SCRIPT_AI_OFFSET_INIT_CODE, SECTION_BATTLE_SCRIPT_AI_OFFSET_ENNEMY_TURN,
        SECTION_BATTLE_SCRIPT_AI_OFFSET_COUNTERATTACK, SECTION_BATTLE_SCRIPT_AI_OFFSET_DEATH,
        SECTION_BATTLE_SCRIPT_AI_OFFSET_BEFORE_DYING_OR_HIT};

    // Located by the header words offset_text_offset / offset_text_sub, hence offset 0 here.
    const FieldDescriptor SECTION_BATTLE_SCRIPT_TEXT_OFFSET{0, 2, "little", "text_offset", "List of text offset"};
    const FieldDescriptor SECTION_BATTLE_SCRIPT_BATTLE_TEXT{0, 0, "little", "battle_text", "Battle text"};
    const BattleScriptData SECTION_BATTLE_SCRIPT_DICT{};

    // ---- Orders, name lists, limits, colour ----
    const QStringList BYTE_FLAG_LIST{"byte_flag_0", "byte_flag_1", "byte_flag_2", "byte_flag_3"};
    const QStringList CARD_OBTAIN_ORDER{"DROP", "MOD", "RARE_MOD"};
    const QStringList MISC_ORDER{"med_lvl", "high_lvl", "extra_xp", "xp", "mug_rate", "drop_rate", "ap"};
    const QStringList ABILITIES_HIGHNESS_ORDER{"abilities_low", "abilities_med", "abilities_high"};
    const QStringList AI_CODE_NAME_LIST{"Initialization fight", "Enemy turn", "Counter-Attack", "Death",
                                        "Before dying or taking a hit", "End"};
    const QStringList AI_SECTION_LIST{"Init code", "Enemy turn", "Counter-attack", "Death",
                                      "Before dying or taking a hit"};
    const QStringList CHARACTER_LIST{"Squall", "Zell", "Irvine", "Quistis", "Rinoa", "Selphie", "Seifer",
                                     "Edea", "Laguna", "Kiros", "Ward", "Angelo", "Griever", "Boko"};
    const QStringList COLOR_LIST{"Darkgrey", "Grey", "Yellow", "Red", "Green", "Blue", "Purple", "White",
                                 "DarkgreyBlink", "GreyBlink", "YellowBlink", "RedBlink", "GreenBlink",
                                 "BlueBlink", "PurpleBlink", "WhiteBlink"};
    const QStringList LOCATION_LIST{"Galbadia", "Esthar", "Balamb", "Dollet", "Timber", "Trabia", "Centra",
                                    "Horizon"};

    // Accepted ranges in the workbook (its data validation enforces them, not the writer).
    static constexpr int ELEM_DEF_MIN_VAL = -100;
    static constexpr int ELEM_DEF_MAX_VAL = 400;
    static constexpr int STATUS_DEF_MIN_VAL = 0;
    static constexpr int STATUS_DEF_MAX_VAL = 155;
    static constexpr int STAT_MIN_VAL = 0;
    static constexpr int STAT_MAX_VAL = 255;

    const QString COLOR{"#0055ff"};

    // ---- Byte rules of the record ----
    // Decoders never fail. Encoders refuse, with a ValueError naming `field`, any value whose byte
    // would fall outside 0..255 (or the 16-bit range), instead of wrapping it.

    // The byte's bits, least significant first, paired with `names` (eight of them).
    static ByteFlags decode_flag_byte(uint8_t byte, const QStringList& names);
    // Bit i is the i-th value; values must be 0 or 1 and there must be at most eight.
    static uint8_t encode_flag_byte(const ByteFlags& flags, const QString& field);

    // Elemental defence: 900 - 10 * b; back: floor((900 - v) / 10).
    static int decode_elem_def(uint8_t byte);
    static uint8_t encode_elem_def(int value, const QString& field = QStringLiteral("elem_def"));
    // Status defence: b - 100; back: v + 100.
    static int decode_status_def(uint8_t byte);
    static uint8_t encode_status_def(int value, const QString& field = QStringLiteral("status_def"));
    // Mug and drop rates: b * 100 / 255 as a percentage; back: v * 255 / 100 rounded half to even.
    static double decode_rate(uint8_t byte);
    static uint8_t encode_rate(double percentage, const QString& field);

    // A plain byte (stats, card, devour, ability type/animation, draw pairs, levels, AP, padding).
    static uint8_t encode_byte(qint64 value, const QString& field);
    // A 16-bit value (XP, extra XP, ability ids, renzokuken).
    static uint16_t encode_u16(qint64 value, const QString& field);

private:
    AIData() = default;
    static QStringList names_of(const QList<FieldDescriptor>& descriptors);
};
