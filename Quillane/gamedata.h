#pragma once
// The per-editor store of game knowledge loaded from the Quillane resource folder, with the
// game text codec and the shared monster layout table.
#include "aidata.h"
#include "cardsheet.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <optional>
#include <string_view>

enum class LangType { ENGLISH = 0,
                      SPANISH = 1,
                      FRENCH = 2,
                      ITALIAN = 3,
                      GERMAN = 4 };
enum class MsdType { CARD_NAME = 0,
                     SCAN_TEXT = 1,
                     CARD_TEXT = 2,
                     DRAW_POINT = 3 };
enum class RemasterCardType { CARD_NAME = 0,
                              CARD_NAME2 = 1 };
enum class FileType {
    NONE = 0,
    KERNEL = 1,
    NAMEDIC = 2,
    TKMNMES = 3,
    MNGRP = 4,
    EXE = 5,
    DAT = 6,
    REMASTER_DAT = 7,
    FIELD_FS = 8,
    WORLD_FS = 9,
    MSD = 10
};
enum class SectionType {
    DATA = 1,
    FF8_TEXT = 2,
    KERNEL_HEADER = 3,
    TKMNMES = 4,
    MNGRP_STRING = 5,
    MNGRP_MAP_COMPLEX_STRING = 6,
    MNGRP_TEXTBOX = 7,
    MNGRP_M00BIN = 8,
    MNGRP_M00MSG = 9,
    OFFSET_AND_TEXT = 10,
    SIZE_AND_OFFSET_AND_TEXT = 11
};

// Card tiles of the image sheets; index = position in the card.json arrays. The sheets are shared
// by every store and decoded on the first picture asked for (cardsheet.h).
struct CardImages {
    CardTiles card_type_img;          // "img" of card_type, 128 x 128 from text_0.png
    CardTiles card_info_img;          // "img" of card_info, 64 x 64 from cards_00.png
    CardTiles card_info_img_remaster; // "img_remaster", 256 x 256
    CardTiles card_info_img_sundrel;  // "img_sundrel", 256 x 256
};

class GameData {
public:
    explicit GameData(const QString& game_data_submodule_path = QStringLiteral("Quillane"));

    // Folders
    QString resource_folder;
    QString resource_folder_json;
    QString resource_folder_image;

    // Loaded maps; each loader replaces its map wholesale. Converted hex strings become JSON
    // numbers; converted section kinds become the integer value of SectionType.
    QJsonObject ai_data_json;
    QJsonObject gforce_data_json;
    QJsonObject stat_data_json;
    QJsonObject status_data_json;
    QJsonObject devour_data_json;
    QJsonObject field_data_json;
    QJsonObject enemy_abilities_data_json;
    QJsonObject magic_data_json;
    QJsonObject special_action_data_json;
    QJsonObject monster_data_json;
    QJsonObject sysfnt_data_json;
    QJsonObject item_data_json;
    QJsonObject draw_data_json;
    QJsonObject exe_data_json;
    QJsonObject anim_sequence_data_json;
    QJsonObject mngrp_data_json;
    QJsonObject kernel_data_json;
    std::optional<QJsonObject> card_data_json; // absent until load_card_data has run
    CardImages card_images;

    // Glyph table: entry n is the text of byte n.
    QStringList translate_hex_to_str_table;

    // The shared monster layout table (one instance for the whole program).
    static const class AIData& ai_data() { return AIData::instance(); }

    void load_ai_data();
    void load_gforce_data();
    void load_stat_data();
    void load_status_data();
    void load_devour_data();
    void load_field_data();
    void load_enemy_abilities_data();
    void load_magic_data();
    void load_special_action_data();
    void load_monster_data();
    void load_sysfnt_data();
    void load_item_data();
    void load_draw_data();
    void load_exe_data();
    void load_anim_sequence_data();
    void load_mngrp_data();
    void load_kernel_data();
    void load_card_data();
    void load_all();
    // The tables AI commands are decoded and rendered with: the opcode table and the reference lists
    // (magic, items, GFs, statuses, special actions, enemy abilities, monsters).
    void load_ai_reference_data();

    static QString find_delimiter_from_csv_file(const QString& csv_file);

    // Game text codec.
    QString translate_hex_to_str(const QByteArray& hex_list, bool zero_as_slash_n = false,
                                 bool first_hex_literal = false, int cursor_location_size = 2) const;
    // Throws ValueError for a character without glyph or a placeholder whose digits don't parse
    // or whose value exceeds a byte. No terminator is appended.
    QByteArray translate_str_to_hex(const QString& string) const;

    // Reads one JSON object file (FileNotFoundError, FileAccessError, JsonParseError with position).
    static QJsonObject read_json_object(const QString& path);
    // "1A" and "0x1A" both give 26; anything else is a ValueError.
    static qint64 parse_hex_string(const QString& text);

private:
    void build_glyph_table();
    void build_codec_lookup();
    void encode_placeholder(std::u16string_view name, QByteArray& out) const;

    // Codec tables, rebuilt whenever the glyph table or the name lists change.
    struct CodecTables;
    std::shared_ptr<const CodecTables> m_codec;
    QStringList m_characters, m_icons, m_colors, m_gforces, m_locations;
};
