/*
 * Loads the game description files (JSON resources and the font glyph table) into GameData and
 * converts between game-encoded text bytes and editable strings. Most loaders read one JSON file
 * into a member, and some first turn hexadecimal strings into numbers and kind words into
 * SectionType values. The constructor reads the system-font lists and the glyph table; both feed
 * build_codec_lookup, which precomputes CodecTables. translate_hex_to_str, translate_str_to_hex
 * and encode_placeholder only read those tables, and reloading the font lists after construction
 * rebuilds them.
 */
#include "gamedata.h"

#include "atomicfile.h"
#include "quillaneerrors.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

QString join_path(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

// A missing key throws LookupError naming `where`, so a broken resource file is reported by name
// rather than read as null.
QJsonValue member(const QJsonObject& object, const QString& key, const QString& where)
{
    auto it = object.constFind(key);
    if (it == object.constEnd())
        throw LookupError(QStringLiteral("Missing member '%1' in %2").arg(key, where));
    return it.value();
}

QJsonArray member_array(const QJsonObject& object, const QString& key, const QString& where)
{
    const QJsonValue value = member(object, key, where);
    if (!value.isArray())
        throw LookupError(QStringLiteral("Member '%1' of %2 is not an array").arg(key, where));
    return value.toArray();
}

QJsonObject member_object(const QJsonObject& object, const QString& key, const QString& where)
{
    const QJsonValue value = member(object, key, where);
    if (!value.isObject())
        throw LookupError(QStringLiteral("Member '%1' of %2 is not an object").arg(key, where));
    return value.toObject();
}

// "if set": only a non-empty string is converted; empty strings and nulls stay as they are.
QJsonValue convert_hex_if_set(const QJsonValue& value)
{
    // For example, "0x1A" becomes the JSON number 26. Numbers already stored as numbers, empty
    // strings and nulls stay as written.
    if (value.isString() && !value.toString().isEmpty())
        return QJsonValue(static_cast<double>(GameData::parse_hex_string(value.toString())));
    return value;
}

QJsonValue convert_hex_always(const QJsonValue& value, const QString& where)
{
    // Unlike the if-set form, any value that is not a string, null included, is refused.
    if (!value.isString())
        throw ValueError(QStringLiteral("%1 must hold a hexadecimal string").arg(where));
    return QJsonValue(static_cast<double>(GameData::parse_hex_string(value.toString())));
}

// Converts `key` of every entry of the array member `array_key` (if set).
void convert_entries_if_set(QJsonObject& root, const QString& array_key, const QString& key, const QString& where)
{
    QJsonArray entries = member_array(root, array_key, where);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Non-object entries keep their place, so the array's indexes do not shift.
        if (!entries[i].isObject())
            continue; // nothing to convert; keep it as written
        QJsonObject entry = entries[i].toObject();
        if (entry.contains(key))
            entry[key] = convert_hex_if_set(entry[key]);
        // The edited copy is written back, since toObject() gave a separate object.
        entries[i] = entry;
    }
    root[array_key] = entries;
}

QJsonValue section_kind(const QJsonValue& value, const QHash<QString, SectionType>& kinds)
{
    // A string naming no known kind, and any value that is not a string, is kept as written.
    if (value.isString()) {
        auto it = kinds.constFind(value.toString());
        if (it != kinds.constEnd())
            return QJsonValue(static_cast<int>(it.value()));
    }
    return value;
}

// The tiles of one sheet for every entry of a card.json array; the entries' cells are checked now,
// the sheet is decoded when a picture is first asked for.
CardTiles sheet_tiles(std::shared_ptr<CardSheet> sheet, const QJsonArray& entries, int tile, const QString& where)
{
    QVector<QPoint> cells;
    cells.reserve(entries.size());
    // Every entry must have img_x and img_y. toInt() gives 0 for a value that is not a number.
    for (const QJsonValue& entry : entries) {
        const QJsonObject object = entry.toObject();
        cells.append(QPoint(member(object, QStringLiteral("img_x"), where).toInt(),
                            member(object, QStringLiteral("img_y"), where).toInt()));
    }
    return CardTiles(std::move(sheet), std::move(cells), QSize(tile, tile));
}

QString hex2(int value)
{
    // Always two lowercase digits taken from the low byte. For example, 10 gives "0a" and 300
    // gives "2c".
    static const char digits[] = "0123456789abcdef";
    QString out(2, QChar());
    out[0] = QLatin1Char(digits[(value >> 4) & 0xF]);
    out[1] = QLatin1Char(digits[value & 0xF]);
    return out;
}

QString dec3(int value)
{
    // Pads to three digits, so 7 gives "007"; a wider number keeps all its digits.
    return QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0'));
}

} // namespace

GameData::GameData(const QString& game_data_submodule_path)
{
    // The folders must be set before the loaders below, which build every path from them.
    resource_folder = join_path(game_data_submodule_path, QStringLiteral("Resources"));
    resource_folder_json = join_path(resource_folder, QStringLiteral("json"));
    resource_folder_image = join_path(resource_folder, QStringLiteral("image"));
    // The font lists are read before the glyph table. At that point the table is still empty, so
    // build_codec_lookup runs once, from build_glyph_table, with all lists present.
    load_sysfnt_data();
    build_glyph_table();
}

QJsonObject GameData::read_json_object(const QString& path)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(read_whole_file(path), &error);
    // A parse error reports its byte offset both in the message and as the exception's own value.
    if (error.error != QJsonParseError::NoError)
        throw JsonParseError(QStringLiteral("Invalid JSON in '%1' at position %2: %3")
                                 .arg(path)
                                 .arg(error.offset)
                                 .arg(error.errorString()),
                             error.offset);
    // A top-level array or scalar is refused, since every loader reads named members.
    if (!doc.isObject())
        throw JsonParseError(QStringLiteral("Invalid JSON in '%1': the top level is not an object").arg(path), 0);
    return doc.object();
}

qint64 GameData::parse_hex_string(const QString& text)
{
    // Accepts surrounding spaces and an optional 0x or 0X prefix. For example, " 0x1F " gives 31.
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1String("0x")) || digits.startsWith(QLatin1String("0X")))
        digits = digits.mid(2);
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok, 16);
    // QString's number parsing accepts a leading sign, so signs are refused here. A string that is
    // empty once the prefix is removed, such as "0x" alone, is refused too.
    if (!ok || digits.isEmpty() || digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+')))
        throw ValueError(QStringLiteral("'%1' is not a hexadecimal number").arg(text));
    return value;
}

// NOLINTBEGIN(bugprone-macro-parentheses): the arguments name a member function and a member
#define KELVORN_SIMPLE_LOADER(loader, field, file) \
    void GameData::loader() { field = read_json_object(join_path(resource_folder_json, QStringLiteral(file))); }
// NOLINTEND(bugprone-macro-parentheses)

KELVORN_SIMPLE_LOADER(load_ai_data, ai_data_json, "ai_info.json")
KELVORN_SIMPLE_LOADER(load_gforce_data, gforce_data_json, "gforce.json")
KELVORN_SIMPLE_LOADER(load_stat_data, stat_data_json, "stat.json")
KELVORN_SIMPLE_LOADER(load_status_data, status_data_json, "status.json")
KELVORN_SIMPLE_LOADER(load_devour_data, devour_data_json, "devour.json")
KELVORN_SIMPLE_LOADER(load_field_data, field_data_json, "field.json")
KELVORN_SIMPLE_LOADER(load_enemy_abilities_data, enemy_abilities_data_json, "enemy_abilities.json")
KELVORN_SIMPLE_LOADER(load_magic_data, magic_data_json, "magic.json")
KELVORN_SIMPLE_LOADER(load_special_action_data, special_action_data_json, "special_action.json")
KELVORN_SIMPLE_LOADER(load_monster_data, monster_data_json, "monster.json")
KELVORN_SIMPLE_LOADER(load_item_data, item_data_json, "item.json")
KELVORN_SIMPLE_LOADER(load_draw_data, draw_data_json, "draw.json")
#undef KELVORN_SIMPLE_LOADER

void GameData::load_sysfnt_data()
{
    QJsonObject data = read_json_object(join_path(resource_folder_json, QStringLiteral("sysfnt_data.json")));
    const QString where = QStringLiteral("sysfnt_data.json");
    auto list = [&](const char* key) {
        QStringList out;
        // An item that is not a string becomes an empty name.
        for (const QJsonValue& v : member_array(data, QString::fromLatin1(key), where))
            out << v.toString();
        return out;
    };
    // All five lists are read before any member is set, so a missing list throws and leaves the
    // previous data in place.
    QStringList characters = list("Characters"), icons = list("Icons"), colors = list("Colors"),
                gforces = list("GuardianForce"), locations = list("Locations");
    sysfnt_data_json = data;
    m_characters = characters;
    m_icons = icons;
    m_colors = colors;
    m_gforces = gforces;
    m_locations = locations;
    // At construction the glyph table is read next and builds the tables once for both files.
    if (!translate_hex_to_str_table.isEmpty())
        build_codec_lookup();
}

void GameData::load_exe_data()
{
    const QString where = QStringLiteral("exe.json");
    QJsonObject data = read_json_object(join_path(resource_folder_json, where));
    QJsonObject lang = member_object(data, QStringLiteral("lang"), where);
    // Language values are converted only when set, while every value of the four offset groups
    // below must be a hex string.
    for (auto it = lang.begin(); it != lang.end(); ++it)
        it.value() = convert_hex_if_set(it.value());
    data[QStringLiteral("lang")] = lang;
    for (const char* group : {"card_data_offset", "scan_data_offset", "draw_text_offset", "draw_data_offset"}) {
        const QString key = QString::fromLatin1(group);
        QJsonObject values = member_object(data, key, where);
        for (auto it = values.begin(); it != values.end(); ++it)
            it.value() = convert_hex_always(it.value(), where + QStringLiteral(" ") + key + QStringLiteral(".") + it.key());
        data[key] = values;
    }
    exe_data_json = data;
}

void GameData::load_anim_sequence_data()
{
    const QString where = QStringLiteral("anim_sequence_info.json");
    QJsonObject data = read_json_object(join_path(resource_folder_json, where));
    // Each named list must exist, or LookupError is thrown; op_code and param_id are converted in
    // each entry that has them.
    convert_entries_if_set(data, QStringLiteral("op_code_info"), QStringLiteral("op_code"), where);
    for (const char* list : {"special_change_current_value_params", "e5_special_params", "effect_id",
                             "fade_effect_id", "sound_channel_flag", "sound_id_from_category"})
        convert_entries_if_set(data, QString::fromLatin1(list), QStringLiteral("param_id"), where);
    anim_sequence_data_json = data;
}

namespace {

// A section list (kernel and menu archive descriptions): the hex members of every entry are converted
// if set, and its kind member becomes a SectionType where the text names one.
QJsonObject load_section_list(const QString& path, const QString& where, std::initializer_list<const char*> hex_keys,
                              const char* kind_key, const QHash<QString, SectionType>& kinds)
{
    // The helper lies outside the class, so it reads through the static
    // GameData::read_json_object.
    QJsonObject data = GameData::read_json_object(path);
    QJsonArray sections = member_array(data, QStringLiteral("sections"), where);
    for (qsizetype i = 0; i < sections.size(); ++i) {
        if (!sections[i].isObject())
            continue; // nothing to convert; keep it as written
        QJsonObject entry = sections[i].toObject();
        for (const char* key : hex_keys)
            if (entry.contains(QLatin1String(key)))
                entry[QLatin1String(key)] = convert_hex_if_set(entry[QLatin1String(key)]);
        if (entry.contains(QLatin1String(kind_key)))
            entry[QLatin1String(kind_key)] = section_kind(entry[QLatin1String(kind_key)], kinds);
        sections[i] = entry;
    }
    data[QStringLiteral("sections")] = sections;
    return data;
}

} // namespace

void GameData::load_mngrp_data()
{
    // Maps each kind word of the file to its SectionType once; an unknown word stays a string.
    static const QHash<QString, SectionType> kinds{
        {QStringLiteral("tkmnmes"), SectionType::TKMNMES},
        {QStringLiteral("mngrp_string"), SectionType::MNGRP_STRING},
        {QStringLiteral("data"), SectionType::DATA},
        {QStringLiteral("text"), SectionType::FF8_TEXT},
        {QStringLiteral("mngrp_complex_string"), SectionType::MNGRP_TEXTBOX},
        {QStringLiteral("mngrp_map_complex_string"), SectionType::MNGRP_MAP_COMPLEX_STRING},
        {QStringLiteral("m00bin"), SectionType::MNGRP_M00BIN},
        {QStringLiteral("m00msg"), SectionType::MNGRP_M00MSG},
    };
    const QString where = QStringLiteral("mngrp_bin_data.json");
    mngrp_data_json = load_section_list(join_path(resource_folder_json, where), where, {"section_offset", "size"},
                                        "data_type", kinds);
}

void GameData::load_kernel_data()
{
    static const QHash<QString, SectionType> kinds{
        {QStringLiteral("data"), SectionType::DATA},
        {QStringLiteral("text"), SectionType::FF8_TEXT},
    };
    const QString where = QStringLiteral("kernel_bin_data.json");
    // Kernel sections know only the data and text kinds, and three offset members of each entry
    // are converted.
    kernel_data_json = load_section_list(
        join_path(resource_folder_json, where), where,
        {"section_offset", "section_offset_text_linked", "section_offset_data_linked"}, "type", kinds);
}

void GameData::load_card_data()
{
    const QString where = QStringLiteral("card.json");
    QJsonObject data = read_json_object(join_path(resource_folder_json, where));
    const QJsonArray types = member_array(data, QStringLiteral("card_type"), where);
    const QJsonArray infos = member_array(data, QStringLiteral("card_info"), where);
    const auto sheet = [this](const char* name) {
        return CardSheet::open(join_path(resource_folder_image, QLatin1String(name)));
    };
    auto text_sheet = sheet("text_0.png");
    auto card_sheet = sheet("cards_00.png");
    auto remaster_sheet = sheet("cards_00_remaster.png");
    auto sundrel_sheet = sheet("cards_00_sundrel.png");

    const QString type_where = where + QStringLiteral(" card_type");
    const QString info_where = where + QStringLiteral(" card_info");
    CardImages images;
    // Tiles are 128 pixels for the type labels, 64 for the first card sheet and 256 for the two
    // larger sheets. card_info's cells serve all three card sheets.
    images.card_type_img = sheet_tiles(std::move(text_sheet), types, 128, type_where);
    images.card_info_img = sheet_tiles(std::move(card_sheet), infos, 64, info_where);
    images.card_info_img_remaster = sheet_tiles(std::move(remaster_sheet), infos, 256, info_where);
    images.card_info_img_sundrel = sheet_tiles(std::move(sundrel_sheet), infos, 256, info_where);
    // The members are set only after every sheet is opened and every cell is read, so a failure
    // leaves the previous card data.
    card_data_json = data;
    card_images = std::move(images);
}

void GameData::load_all()
{
    load_monster_data();
    // Called again here after construction; because the glyph table is already loaded, it rebuilds
    // the codec tables from the refreshed lists.
    load_sysfnt_data();
    load_item_data();
    load_devour_data();
    load_gforce_data();
    load_stat_data();
    load_status_data();
    load_kernel_data();
    load_card_data();
    load_mngrp_data();
    load_exe_data();
    load_ai_data();
    load_magic_data();
    load_enemy_abilities_data();
    load_special_action_data();
    load_anim_sequence_data();
    load_field_data();
    load_draw_data();
}

void GameData::load_ai_reference_data()
{
    load_ai_data();
    load_magic_data();
    load_item_data();
    load_gforce_data();
    load_status_data();
    load_special_action_data();
    load_enemy_abilities_data();
    load_monster_data();
}

QString GameData::find_delimiter_from_csv_file(const QString& csv_file)
{
    const QByteArray bytes = read_whole_file(csv_file);
    // The three characters are ASCII, so counting bytes counts characters.
    const qsizetype commas = bytes.count(','), semicolons = bytes.count(';'), bars = bytes.count('|');
    // Ties go to the bar, then to the semicolon. A file with none of the three characters gives
    // "|".
    if (bars >= semicolons && bars >= commas)
        return QStringLiteral("|");
    if (semicolons >= bars && semicolons >= commas)
        return QStringLiteral(";");
    return QStringLiteral(",");
}

// ---------------------------------------------------------------------------------------------
// Text codec

void GameData::build_glyph_table()
{
    const QString path = join_path(resource_folder, QStringLiteral("sysfnt.txt"));
    QString text = QString::fromUtf8(read_whole_file(path));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A quoted comma would be split as a separator, so it is masked as ;;; for the split and
    // restored afterwards.
    text.replace(QLatin1String(",\",\","), QLatin1String(",\";;;\","));
    // Line breaks are normalised, then dropped, so the file's lines join into one comma-separated
    // list in which entry k stands for byte k.
    text.remove(QLatin1Char('\n'));
    QStringList table = text.split(QLatin1Char(','));
    for (QString& piece : table) {
        piece.replace(QLatin1String(";;;"), QLatin1String(","));
        // Only an entry holding exactly one pair of quotes loses them, so a quoted "a" becomes a;
        // any other quote stays part of the glyph.
        if (piece.count(QLatin1Char('"')) == 2)
            piece.remove(QLatin1Char('"'));
    }
    translate_hex_to_str_table = table;
    build_codec_lookup();
}

namespace {

// The transparent hash and equality let fixed.find take a u16string_view without building a
// std::u16string for each lookup.
struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view view) const { return std::hash<std::u16string_view>{}(view); }
};

struct ViewEqual {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const { return a == b; }
};

std::u16string_view view_of(const QString& text)
{
    // The view points into the QString's own UTF-16 buffer, so it is valid only while that string
    // lives unchanged.
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

QString to_qstring(std::u16string_view view)
{
    return QString(reinterpret_cast<const QChar*>(view.data()), static_cast<qsizetype>(view.size()));
}

int hex_digit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

int parse_hex_pair(std::u16string_view name, size_t pos)
{
    // A missing digit counts as invalid, so a short name throws instead of being read past its
    // end. For example, "x0" at position 1 fails.
    const int high = pos < name.size() ? hex_digit(name[pos]) : -1;
    const int low = pos + 1 < name.size() ? hex_digit(name[pos + 1]) : -1;
    if (high < 0 || low < 0)
        throw ValueError(QStringLiteral("Invalid hexadecimal digits in placeholder {%1}").arg(to_qstring(name)));
    return high * 16 + low;
}

// The decimal number right after `word` in `name`: everything after the word must be digits, so
// that {Wait1a} is refused rather than silently becoming {Wait001}.
int parse_number_after(std::u16string_view name, std::u16string_view word)
{
    // Callers only pass a name that contains `word`, so the search finds it.
    const std::u16string_view digits = name.substr(name.find(word) + word.size());
    int value = 0;
    for (const char16_t c : digits) {
        if (c < u'0' || c > u'9')
            throw ValueError(QStringLiteral("Invalid number in placeholder {%1}").arg(to_qstring(name)));
        // The clamp keeps a long run of digits from overflowing. For example, {Wait99999} stops at
        // 65536, which append_byte then refuses.
        value = std::min(value * 10 + (c - u'0'), 0x10000); // anything past a byte is refused by the caller
    }
    // An empty tail, as in {Wait}, has no digits and is refused as well.
    if (digits.empty())
        throw ValueError(QStringLiteral("Invalid number in placeholder {%1}").arg(to_qstring(name)));
    return value;
}

void append_byte(QByteArray& out, int value, std::u16string_view name)
{
    if (value < 0 || value > 255)
        throw ValueError(QStringLiteral("Placeholder {%1} gives the value %2, which does not fit in a byte")
                             .arg(to_qstring(name))
                             .arg(value));
    out.append(static_cast<char>(value));
}

bool contains(std::u16string_view text, std::u16string_view word)
{
    return text.find(word) != std::u16string_view::npos;
}

constexpr std::u16string_view CURSOR_WORD = u"Cursor_location_id:0x";

} // namespace

// Everything the codec looks up per byte or per character, precomputed once per glyph table.
struct GameData::CodecTables {
    std::array<QString, 256> single;                     // byte 0x01, 0x02 or >= 0x20 alone
    std::array<QString, 256> raw1;                       // {xHH}
    // Indexed as [code][parameter]; only codes 0x03 to 0x1F are filled in.
    std::array<std::array<QString, 256>, 32> with_param; // control code + parameter (cursor: 2-byte form)
    // Indexed directly by a UTF-16 unit, so finding any character's glyph is one lookup.
    std::array<int16_t, 65536> char_code;                // glyph of one character, -1 when none
    // Names that encode to fixed bytes: list names first, then braced glyph entries.
    std::unordered_map<std::u16string, QByteArray, ViewHash, ViewEqual> fixed;
};

void GameData::build_codec_lookup()
{
    // The tables are built into a new object and stored in m_codec at the end, which is where the
    // codec switches to them.
    auto tables = std::make_shared<CodecTables>();
    const QStringList& table = translate_hex_to_str_table;
    auto braced = [](const QString& name) { return QLatin1Char('{') + name + QLatin1Char('}'); };
    // A list shorter than its code range gives "{}" for the names it lacks.
    auto name_at = [&](const QStringList& names, int k) { return braced(k < names.size() ? names[k] : QString()); };
    // Control codes whose parameter picks a name from a list: code, first parameter, names the decoder shows.
    struct NameCode {
        int code;
        int first;
        int count;
        const QStringList* names;
    };
    // For example, code 0x06 with parameter 0x23 shows the fourth color name, since 0x23 - 0x20 =
    // 3.
    const NameCode name_codes[] = {
        {0x05, 0x20, 62, &m_icons}, {0x06, 0x20, 16, &m_colors}, {0x0C, 0x60, 16, &m_gforces}, {0x0E, 0x20, 8, &m_locations}};

    for (int v = 0; v < 256; ++v) {
        tables->raw1[v] = QStringLiteral("{x") + hex2(v) + QLatin1Char('}');
        // A byte with no glyph entry, or an empty one, shows in its raw {xHH} form, so decoding
        // never loses it.
        tables->single[v] = (v < table.size() && !table[v].isEmpty()) ? table[v] : tables->raw1[v];
    }
    for (int v = 0x03; v < 0x20; ++v) {
        for (int pp = 0; pp < 256; ++pp) {
            // Every code and parameter starts in the raw two-byte form, such as {x0b05}; the cases
            // below replace it where a name applies.
            QString text = QStringLiteral("{x") + hex2(v) + hex2(pp) + QLatin1Char('}');
            switch (v) {
            case 0x03:
                if (pp >= 0x30 && pp <= 0x3A)
                    text = name_at(m_characters, pp - 0x30);
                else if (pp == 0x40 || pp == 0x50 || pp == 0x60)
                    text = name_at(m_characters, 11 + (pp - 0x40) / 0x10);
                break;
            case 0x04:
                // For example, parameter 0x25 shows {Var05}, 0x33 shows {Var003} and 0x41 shows
                // {Varb01}.
                if (pp >= 0x20 && pp <= 0x27)
                    text = QStringLiteral("{Var") + hex2(pp - 0x20) + QLatin1Char('}');
                else if (pp >= 0x30 && pp <= 0x37)
                    text = QStringLiteral("{Var0") + hex2(pp - 0x30) + QLatin1Char('}');
                else if (pp >= 0x40 && pp <= 0x47)
                    text = QStringLiteral("{Varb") + hex2(pp - 0x40) + QLatin1Char('}');
                break;
            case 0x09:
                // The parameter less 0x20 is shown in decimal, so 09 2A decodes to {Wait010}.
                if (pp >= 0x20)
                    text = QStringLiteral("{Wait") + dec3(pp - 0x20) + QLatin1Char('}');
                break;
            case 0x0B:
                // This table holds the one-parameter cursor form; the two-parameter form is built
                // while decoding.
                text = QStringLiteral("{Cursor_location_id:0x") + hex2(pp) + QLatin1Char('}');
                break;
            case 0x1C:
                if (pp >= 0x20)
                    text = QStringLiteral("{Jp") + dec3(pp - 0x20) + QLatin1Char('}');
                break;
            default:
                for (const NameCode& list : name_codes)
                    if (v == list.code && pp >= list.first && pp < list.first + list.count)
                        text = name_at(*list.names, pp - list.first);
                break;
            }
            tables->with_param[v][pp] = text;
        }
    }

    tables->char_code.fill(-1);
    // When two bytes share a one-character glyph, the first keeps it, so encoding picks the lower
    // byte.
    for (int k = 0; k < table.size() && k < 256; ++k)
        if (table[k].size() == 1 && tables->char_code[table[k][0].unicode()] < 0)
            tables->char_code[table[k][0].unicode()] = static_cast<int16_t>(k);
    // Typographic forms that translators paste, encoded as the table's own mark when the table has no
    // glyph for them. A character with a glyph keeps it, so decoding and encoding stay inverse.
    static constexpr std::pair<char16_t, std::u16string_view> ALIASES[] = {
        {u'\u2019', u"'\u2018"},
        {u'\u2018', u"'\u2019"},
        {u'\'', u"\u2019\u2018"},
        {u'\u201C', u"\""},
        {u'\u201D', u"\""},
    };
    // Each alias takes the first of its targets that has a glyph. For example, a right single
    // quote falls back to the plain apostrophe, then to the left single quote.
    for (const auto& [alias, targets] : ALIASES) {
        for (const char16_t target : targets)
            if (tables->char_code[alias] < 0)
                tables->char_code[alias] = tables->char_code[target];
    }

    auto add_fixed = [&](const QString& name, const QByteArray& bytes) {
        // try_emplace keeps the first entry for a name, so list names win over braced glyph
        // entries added later, and earlier indexes win over later ones.
        tables->fixed.try_emplace(std::u16string(view_of(name)), bytes);
    };
    for (int k = 0; k < m_characters.size(); ++k) {
        QByteArray bytes;
        // Characters 0 to 10 use parameters 0x30 to 0x3A, and 11 to 13 use 0x40, 0x50 and 0x60,
        // matching the decoding table above.
        if (k < 11)
            bytes = QByteArray("\x03") + static_cast<char>(0x30 + k);
        else if (k <= 13)
            bytes = QByteArray("\x03") + static_cast<char>(0x40 + 0x10 * (k - 11));
        add_fixed(m_characters[k], bytes);
    }
    for (const NameCode& list : name_codes)
        for (int k = 0; k < list.names->size() && list.first + k < 256; ++k)
            add_fixed((*list.names)[k], QByteArray(1, static_cast<char>(list.code)) + static_cast<char>(list.first + k));
    // Braced glyph entries come after the placeholder words, so a word-bearing entry is left to those rules.
    for (int k = 0; k < table.size() && k < 256; ++k) {
        const QString& entry = table[k];
        if (entry.size() < 2 || !entry.startsWith(QLatin1Char('{')) || !entry.endsWith(QLatin1Char('}')))
            continue;
        const QString name = entry.mid(1, entry.size() - 2);
        const std::u16string_view view = view_of(name);
        // Entries naming cursor, variable, wait or jp words are skipped, so those names are parsed
        // by encode_placeholder instead.
        if (contains(view, CURSOR_WORD) || contains(view, u"Var") || contains(view, u"Wait") || contains(view, u"Jp"))
            continue;
        add_fixed(name, QByteArray(1, static_cast<char>(k)));
    }
    m_codec = std::move(tables);
}

QString GameData::translate_hex_to_str(const QByteArray& hex_list, bool zero_as_slash_n, bool first_hex_literal,
                                       int cursor_location_size) const
{
    const CodecTables& t = *m_codec;
    const auto* bytes = reinterpret_cast<const uint8_t*>(hex_list.constData());
    const qsizetype n = hex_list.size();
    static const QString line_break = QStringLiteral("\n");

    // Two passes over the same walk: the first measures, the second copies into the final string.
    auto walk = [&](auto&& put) {
        qsizetype i = 0;
        // With first_hex_literal set, the first byte is always shown raw, whatever its value.
        if (first_hex_literal && n > 0) {
            put(t.raw1[bytes[0]]);
            i = 1;
        }
        while (i < n) {
            const uint8_t v = bytes[i];
            // 0x01, 0x02 and bytes from 0x20 up stand alone; 0x03 to 0x1F each take a parameter
            // byte.
            if (v >= 0x20 || v == 0x01 || v == 0x02) {
                put(t.single[v]);
                ++i;
            } else if (v == 0x00) {
                // A 0x00 shows as a line break only when asked; otherwise it is dropped.
                if (zero_as_slash_n)
                    put(line_break);
                ++i;
            } else if (i + 1 >= n) {
                put(t.raw1[v]); // a code whose parameter is missing
                break;
            } else if (v == 0x0B && cursor_location_size == 3) {
                const uint8_t pp = bytes[i + 1];
                if (i + 2 >= n) {
                    // The second parameter byte is missing: keep what is there as a raw code.
                    put(QStringLiteral("{x0b") + hex2(pp) + QLatin1Char('}'));
                    break;
                }
                put(QStringLiteral("{Cursor_location_id:0x") + hex2(pp) + hex2(bytes[i + 2]) + QLatin1Char('}'));
                i += 3;
            } else {
                put(t.with_param[v][bytes[i + 1]]);
                i += 2;
            }
        }
    };
    // Measuring first lets the string be allocated once at its final size. Both passes run the
    // same walk, so the copied length equals the measured one.
    qsizetype length = 0;
    walk([&](const QString& piece) { length += piece.size(); });
    QString out(length, Qt::Uninitialized);
    QChar* cursor = out.data();
    walk([&](const QString& piece) {
        std::copy(piece.constData(), piece.constData() + piece.size(), cursor);
        cursor += piece.size();
    });
    return out;
}

QByteArray GameData::translate_str_to_hex(const QString& string) const
{
    const CodecTables& t = *m_codec;
    QByteArray out;
    out.reserve(string.size());
    const std::u16string_view text = view_of(string);
    const size_t n = text.size();
    constexpr std::u16string_view new_page = u"{NewPage}";
    size_t c = 0;
    while (c < n) {
        const char16_t ch = text[c];
        if (ch == u'\\') {
            // The font has no backslash: the only backslash pair is the line break. Any other would
            // silently turn into a line break and lose the character after it.
            if (c + 1 < n && text[c + 1] == u'n') {
                out.append('\x02');
                c += 2;
                continue;
            }
            if (c + 1 >= n)
                throw ValueError(QStringLiteral("The text ends in a backslash: the game's font has no backslash, and "
                                                "a backslash is only written as \"\\n\" (a line break)"));
            throw ValueError(QStringLiteral("\"\\%1\" is not a code: the game's font has no backslash, and a backslash "
                                            "is only written as \"\\n\" (a line break)")
                                 .arg(QChar(text[c + 1])));
        }
        if (ch == u'\n') {
            // A newline directly followed by {NewPage} becomes 0x01, the page break; a plain
            // newline becomes 0x02, like the two characters \n.
            if (text.substr(c + 1, new_page.size()) == new_page) {
                out.append('\x01');
                c += 1 + new_page.size();
            } else {
                out.append('\x02');
                c += 1;
            }
            continue;
        }
        if (ch == u'{') {
            const size_t close = text.find(u'}', c + 1);
            // A '{' with no later '}' falls through to the character lookup below.
            if (close != std::u16string_view::npos) {
                const std::u16string_view name = text.substr(c + 1, close - c - 1);
                // Fixed names (character, icon, color, guardian force and location names, and
                // braced glyph entries) are tried before the placeholder rules.
                auto it = t.fixed.find(name);
                if (it != t.fixed.end())
                    out.append(it->second);
                else
                    encode_placeholder(name, out);
                c = close + 1;
                continue;
            }
        }
        // char_code has an entry for every UTF-16 unit, so any character can index it.
        const int code = t.char_code[ch];
        if (code < 0)
            // Named with its code point too: a no-break space or a curly quote looks like its plain twin.
            throw ValueError(QStringLiteral("the game's font has no character '%1' (U+%2)")
                                 .arg(QChar(ch))
                                 .arg(QStringLiteral("%1").arg(static_cast<int>(ch), 4, 16, QLatin1Char('0')).toUpper()));
        out.append(static_cast<char>(code));
        c += 1;
    }
    return out;
}

// Placeholders that are not fixed names: cursor, variable, wait and jp words, then raw codes.
void GameData::encode_placeholder(std::u16string_view name, QByteArray& out) const
{
    if (contains(name, CURSOR_WORD)) {
        out.append('\x0B');
        // The hex digits start at index 21, right after the 21-character word. A 25-character name
        // carries a second pair at 23, as in Cursor_location_id:0x1234.
        append_byte(out, parse_hex_pair(name, 21), name);
        if (name.size() == 25)
            append_byte(out, parse_hex_pair(name, 23), name);
        return;
    }
    if (contains(name, u"Var")) {
        // For example, {Var05} gives 04 25, {Var003} gives 04 33 and {Varb01} gives 04 41.
        if (name.size() == 5 && name.substr(0, 3) == u"Var") {
            out.append('\x04');
            append_byte(out, 0x20 + parse_hex_pair(name, 3), name);
        } else if (name.size() == 6 && name.substr(0, 4) == u"Var0") {
            out.append('\x04');
            append_byte(out, 0x30 + parse_hex_pair(name, 4), name);
        } else if (name.size() == 6 && name.substr(0, 4) == u"Varb") {
            out.append('\x04');
            append_byte(out, 0x40 + parse_hex_pair(name, 4), name);
        } else {
            throw ValueError(QStringLiteral("Unknown variable placeholder {%1}").arg(to_qstring(name)));
        }
        return;
    }
    if (contains(name, u"Wait")) {
        out.append('\x09');
        // {Wait010} gives 09 2A. A number above 223 is refused, since 0x20 plus that number no
        // longer fits a byte.
        append_byte(out, 0x20 + parse_number_after(name, u"Wait"), name);
        return;
    }
    if (contains(name, u"Jp")) {
        out.append('\x1C');
        append_byte(out, 0x20 + parse_number_after(name, u"Jp"), name);
        return;
    }
    // A raw 00 is the terminator: the game would end the text there, and reading it back drops it.
    // Only a control code's parameter may be 00.
    if (contains(name, u"x") && (name.size() == 5 || name.size() == 3)) {
        const int first = parse_hex_pair(name, 1);
        // {x00} is refused, and so is a two-byte form that starts with 00 or has 00 after a
        // stand-alone byte (below 0x03 or from 0x20 up). {x0900} is accepted as code 09 with
        // parameter 00.
        const bool zero_alone = first == 0 || (name.size() == 5 && parse_hex_pair(name, 3) == 0 && (first < 0x03 || first >= 0x20));
        if (zero_alone)
            throw ValueError(QStringLiteral("{%1}: a text cannot hold the byte 00, which ends it").arg(to_qstring(name)));
    }
    if (contains(name, u"x") && name.size() == 5) {
        // For example, {x0b05} gives the bytes 0B 05, and {x0a} below gives the single byte 0A.
        append_byte(out, parse_hex_pair(name, 1), name);
        append_byte(out, parse_hex_pair(name, 3), name);
        return;
    }
    if (contains(name, u"x") && name.size() == 3) {
        append_byte(out, parse_hex_pair(name, 1), name);
        return;
    }
    // Anything else would be dropped without a trace (a mistyped name, a brace left open before the
    // next code): refused, so that no typed text is lost.
    throw ValueError(QStringLiteral("{%1} is not a code the game knows, and the font has no brace: braces only hold "
                                    "codes such as {Squall}, {Var05} or {x0a}")
                         .arg(to_qstring(name)));
}
