/*
 * Reads, exports and takes back the card value table. Table positions come from exe.json's
 * card_data_offset group plus a shift for each language. load_exe slices the executable into one
 * 8-byte record per card. patch() writes the cards twice into a HexPatch: once at the menu table,
 * then again after moving the base onto the card game's table. apply_patch and apply_json read
 * values back. Both edit paths work on a copy of the card vector and swap it in only at the end,
 * so a thrown ValueError leaves the loaded cards as they were.
 */
#include "cardmanager.h"

#include "atomicfile.h"
#include "gamedata.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

#include <QJsonObject>

#include <algorithm>
#include <limits>
#include <map>

namespace {

QJsonObject card_offsets(const GameData& game_data)
{
    // A missing group, or one that is not an object, is a LookupError rather than a silent
    // position 0.
    const QJsonValue group = game_data.exe_data_json.value(QLatin1String("card_data_offset"));
    if (!group.isObject())
        throw LookupError(QStringLiteral("Missing member 'card_data_offset' in exe.json"));
    return group.toObject();
}

qint64 offset_value(const GameData& game_data, const QString& key)
{
    const QJsonValue value = card_offsets(game_data).value(key);
    if (!value.isDouble())
        throw LookupError(QStringLiteral("Missing member 'card_data_offset.%1' in exe.json").arg(key));
    // Offsets are JSON numbers, read as double and truncated to an integer.
    return static_cast<qint64>(value.toDouble());
}

} // namespace

CardManager::CardManager(const GameData& game_data) : m_game_data(&game_data) {}

qint64 CardManager::lang_offset(const GameData& game_data, const QString& lang)
{
    // "en" is the base. Other languages are a shift added to the English positions by menu_offset
    // and game_data_offset.
    if (lang == QLatin1String("en"))
        return 0;
    const QJsonValue value = card_offsets(game_data).value(lang + QStringLiteral("_offset"));
    if (!value.isDouble()) {
        // Unlike the base offsets, which throw, a missing language shift is only logged and falls
        // back to the English positions.
        quillane_log(QStringLiteral("Error, no offset found for lang %1").arg(lang));
        return 0;
    }
    return static_cast<qint64>(value.toDouble());
}

QStringList CardManager::available_languages(const GameData& game_data)
{
    QStringList out;
    const QJsonObject offsets = card_offsets(game_data);
    // The list keeps LANG_LIST's order, and card_offsets throws when the group itself is missing.
    for (const QString& lang : LANG_LIST)
        if (lang == QLatin1String("en") || offsets.value(lang + QStringLiteral("_offset")).isDouble())
            out << lang;
    return out;
}

bool CardManager::is_language_confirmed(const GameData& game_data, const QString& lang)
{
    return game_data.exe_data_json.value(QLatin1String("confirmed_languages")).toArray().contains(QJsonValue(lang));
}

int CardManager::card_count() const
{
    if (!m_game_data->card_data_json)
        throw LookupError(QStringLiteral("The card data is not loaded"));
    // For example, 111 card_info entries give 110 cards. An empty list gives 0, not -1.
    return std::max<int>(0, static_cast<int>(m_game_data->card_data_json->value(QLatin1String("card_info")).toArray().size()) - 1);
}

qint64 CardManager::menu_offset(const QString& lang) const
{
    return offset_value(*m_game_data, QStringLiteral("eng_menu")) + lang_offset(*m_game_data, lang);
}

qint64 CardManager::game_data_offset(const QString& lang) const
{
    return offset_value(*m_game_data, QStringLiteral("eng_game_data")) + lang_offset(*m_game_data, lang);
}

void CardManager::load_exe(const QByteArray& exe, const QString& lang, int mod, int size)
{
    const qint64 start = menu_offset(lang);
    const int count = card_count();
    // For example, a start of 0x1000 with 110 cards gives an end of 0x1000 + 880 = 0x1370. The
    // bounds check runs before any Card is built, so a file that is too short throws and leaves
    // m_cards untouched.
    const qint64 end = start + qint64(count) * Card::CARD_DATA_SIZE;
    if (start < 0 || end > exe.size())
        throw ValueError(QStringLiteral("The file is too short for the card table: it holds %1 bytes, the table of %2 "
                                        "cards lies at 0x%3-0x%4")
                             .arg(exe.size())
                             .arg(count)
                             .arg(hex_upper(start), hex_upper(end)));
    std::vector<Card> cards;
    cards.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        cards.emplace_back(*m_game_data, i, exe.mid(start + qint64(i) * Card::CARD_DATA_SIZE, Card::CARD_DATA_SIZE), mod, size);
    m_cards = std::move(cards);
    m_loaded = true;
}

void CardManager::load_file(const QString& path, const QString& lang, int mod, int size)
{
    load_exe(read_whole_file(path), lang, mod, size);
}

// Only the art set and picture size change; the values stay as they are.
void CardManager::change_card_mod(int mod, int size)
{
    for (Card& card : m_cards)
        card.change_card_mod(mod, size);
}

HexPatch CardManager::patch(const QString& lang) const
{
    // Both offsets are read first, so a missing offset throws before any line of the patch is
    // built.
    const qint64 menu = menu_offset(lang), game = game_data_offset(lang);
    HexPatch patch;
    // The lambda writes every card at the same menu-based addresses each time it is called. Only
    // the base set before each call decides which of the two tables those addresses reach.
    auto card_lines = [&] {
        for (size_t i = 0; i < m_cards.size(); ++i) {
            const Card& card = m_cards[i];
            patch.comment(QStringLiteral("Address To Do Le Ri Ty Po for monster %1 with id %2").arg(card.get_name()).arg(card.get_id()));
            patch.write(menu + qint64(i) * Card::CARD_DATA_SIZE, card.record());
            patch.empty_line();
        }
    };
    patch.comment(QStringLiteral("Base writing (not sure why necessary)"));
    patch.raw_line(QStringLiteral("600000:1000"));
    patch.empty_line();
    patch.comment(QStringLiteral("Offset to dynamic data"));
    patch.base(GENERAL_OFFSET);
    patch.empty_line();
    patch.comment(QStringLiteral("Data represent the following values:"));
    patch.comment(QStringLiteral("Top value, Down value, Left value, Right value, Type value, Power value (followed by 2 zeros bytes)"));
    patch.comment(QStringLiteral("The type values have the following meaning:"));
    patch.comment(QStringLiteral("0:None, 1:Fire, 2:Ice, 4:Thunder, 8:Earth, 16:Bio, 32:Wind, 64:Water, 128:Holy"));
    patch.comment(QStringLiteral("The power value: When you lose a game card, the pnj will choose the card with the highest power value"));
    patch.empty_line();
    patch.comment(QStringLiteral("Start of menu card data is at 0x") + hex_upper(menu));
    patch.empty_line();
    card_lines();
    patch.empty_line();
    patch.empty_line();
    patch.comment(QStringLiteral("Start of mini game card data is at 0x") + hex_upper(game));
    patch.empty_line();
    // For example, with the menu table at 0x1000 and the game table at 0x5000, the base moves by
    // 0x4000, so card i's write at menu + i*8 lands at 0x5000 + i*8.
    patch.comment(QStringLiteral("To have the same code, we just move the pointer of 0x%1-0x%2=0x%3")
                      .arg(hex_upper(game), hex_upper(menu), hex_upper(game - menu)));
    patch.base(GENERAL_OFFSET + (game - menu));
    patch.empty_line();
    card_lines();
    return patch;
}

namespace {

QString line_list(QList<int> lines)
{
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    QStringList texts;
    for (qsizetype i = 0; i < lines.size() && i < 10; ++i)
        texts << QString::number(lines[i]);
    if (lines.size() > 10)
        texts << QStringLiteral("...");
    return (lines.size() == 1 ? QStringLiteral("line ") : QStringLiteral("lines ")) + texts.join(QStringLiteral(", "));
}

} // namespace

CardManager::PatchReport CardManager::apply_patch(const QList<HexPatchWrite>& writes, const QString& lang)
{
    if (!m_loaded)
        throw ValueError(QStringLiteral("Open the game executable first: the patch is read over its card table."));
    const qint64 count = static_cast<qint64>(m_cards.size());
    const qint64 table_size = count * Card::CARD_DATA_SIZE;
    // The table positions are shifted by GENERAL_OFFSET to match the base that patch() writes
    // under, so a patch saved here reads back onto the same records.
    const qint64 menu = GENERAL_OFFSET + menu_offset(lang);
    const qint64 game = GENERAL_OFFSET + game_data_offset(lang);
    struct Byte {
        uint8_t value;
        int line;
    };
    std::map<qint64, Byte> menu_bytes, game_bytes;
    QList<int> outside_lines;
    qint64 outside = 0;
    // Each byte is placed on its own, so a write that crosses a table edge is split: its bytes
    // inside a table are taken and the rest counted outside. When two writes hit the same byte,
    // the later one wins, because map assignment overwrites.
    for (const HexPatchWrite& write : writes)
        for (qsizetype k = 0; k < write.bytes.size(); ++k) {
            const qint64 address = write.address + k;
            const Byte byte{static_cast<uint8_t>(write.bytes[k]), write.line};
            if (address >= menu && address < menu + table_size)
                menu_bytes[address - menu] = byte;
            else if (address >= game && address < game + table_size)
                game_bytes[address - game] = byte;
            else {
                ++outside;
                outside_lines << write.line;
            }
        }

    // The menu table's values; the card game's copy only where the patch leaves the menu table alone.
    std::map<qint64, Byte> taken = menu_bytes;
    QList<int> differing_lines, padding_lines;
    // Where both tables carry a byte, the menu table's value stays. A different value in the card
    // game's copy is only named in the notes.
    for (const auto& [offset, byte] : game_bytes) {
        const auto menu_byte = menu_bytes.find(offset);
        if (menu_byte == menu_bytes.end())
            taken.insert({offset, byte});
        else if (menu_byte->second.value != byte.value)
            differing_lines << byte.line;
    }
    std::vector<Card> cards = m_cards;
    std::vector<bool> changed(cards.size(), false);
    for (const auto& [offset, byte] : taken) {
        // For example, offset 19 is card 19 / 8 = 2 and field 19 % 8 = 3, which is the right
        // value.
        const size_t index = static_cast<size_t>(offset / Card::CARD_DATA_SIZE);
        Card& card = cards[index];
        const int field = static_cast<int>(offset % Card::CARD_DATA_SIZE);
        const int value = byte.value;
        int* side[] = {&card.top_value, &card.down_value, &card.left_value, &card.right_value};
        if (field < 4) {
            // A side value above 10 is refused only when it changes the card, so a value the
            // executable already holds above 10 reads back unchanged. The throw comes before
            // m_cards is replaced, so nothing changes.
            if (value > 10 && value != *side[field])
                throw ValueError(QStringLiteral("line %1: card %2 (id %3) gets the side value %4; the values go from 0 to 10")
                                     .arg(byte.line)
                                     .arg(card.get_name())
                                     .arg(card.get_id())
                                     .arg(value));
            // Changes are counted per card, so three edits to one card count once.
            changed[index] = changed[index] || *side[field] != value;
            *side[field] = value;
        } else if (field == 4) {
            // Any byte is kept, an unknown one shown as "<value>:UNKNOWN", as when the executable holds it.
            changed[index] = changed[index] || card.get_type_int() != value;
            card.set_elemental(value);
        } else if (field == 5) {
            changed[index] = changed[index] || card.power_value != value;
            card.power_value = value;
        } else if (value != 0) {
            padding_lines << byte.line;
        }
    }

    PatchReport report;
    for (bool card_changed : changed)
        report.cards_changed += card_changed ? 1 : 0;
    if (outside > 0)
        report.notes << QStringLiteral("%1 byte(s) outside the card tables (%2) were not read: this editor writes only "
                                       "the card tables, so a patch saved from here leaves them out.")
                            .arg(outside)
                            .arg(line_list(outside_lines));
    if (!padding_lines.isEmpty())
        report.notes << QStringLiteral("The last two bytes of a card record are always written as 0; the other values "
                                       "of %1 were not read.")
                            .arg(line_list(padding_lines));
    if (!differing_lines.isEmpty())
        report.notes << QStringLiteral("The card game's table differs from the menu table at %1; the menu table's "
                                       "values are shown, and a patch saved from here writes them to both.")
                            .arg(line_list(differing_lines));
    // The edited copy replaces the cards only once every byte has been taken.
    m_cards = std::move(cards);
    return report;
}

void CardManager::save_hext(const QString& path, const QString& lang) const
{
    // The whole patch is built before save is called, so an offset LookupError throws before the
    // file is touched.
    patch(lang).save(path);
}

// The names follow the current mod, so the same table exports different names for mod 2.
QJsonArray CardManager::to_json() const
{
    QJsonArray out;
    for (const Card& card : m_cards)
        out.append(QJsonObject{{QStringLiteral("id"), card.get_id()},
                               {QStringLiteral("name"), card.get_name()},
                               {QStringLiteral("top"), card.top_value},
                               {QStringLiteral("down"), card.down_value},
                               {QStringLiteral("left"), card.left_value},
                               {QStringLiteral("right"), card.right_value},
                               {QStringLiteral("type"), card.get_type_int()},
                               {QStringLiteral("power"), card.power_value}});
    return out;
}

void CardManager::apply_json(const QJsonArray& values)
{
    std::vector<Card> cards = m_cards;
    for (qsizetype n = 0; n < values.size(); ++n) {
        const QString where = QStringLiteral("entry %1").arg(n);
        if (!values[n].isObject())
            throw ValueError(where + QStringLiteral(" is not an object"));
        const QJsonObject entry = values[n].toObject();
        // A missing key keeps the current value. A non-number or a fraction such as 2.5 is
        // refused. The range is checked only when the value changes: top 12 passes when the card
        // already holds 12, but 11 is refused.
        auto integer = [&](const char* key, int current, int low, int high) {
            const QJsonValue value = entry.value(QLatin1String(key));
            if (value.isUndefined())
                return current;
            const double number = value.toDouble(-1);
            if (!value.isDouble() || number != static_cast<int>(number))
                throw ValueError(QStringLiteral("%1: \"%2\" must be an integer").arg(where, QLatin1String(key)));
            // A value the executable already holds is kept even outside the editor's range.
            if (number != current && (number < low || number > high))
                throw ValueError(QStringLiteral("%1: \"%2\" is %3, outside %4-%5").arg(where, QLatin1String(key)).arg(number).arg(low).arg(high));
            return static_cast<int>(number);
        };
        if (!entry.contains(QLatin1String("id")))
            throw ValueError(where + QStringLiteral(" has no \"id\""));
        // The starting value of -1 means any id is checked as a change. An id outside the card
        // range is refused just below. The number 2.0 is accepted as id 2, but the string "2" is
        // refused.
        const int id = integer("id", -1, 0, std::numeric_limits<int>::max());
        if (id < 0 || id >= static_cast<int>(cards.size()))
            throw ValueError(QStringLiteral("%1: no card with id %2").arg(where).arg(id));
        Card& card = cards[static_cast<size_t>(id)];
        card.top_value = integer("top", card.top_value, 0, 10);
        card.down_value = integer("down", card.down_value, 0, 10);
        card.left_value = integer("left", card.left_value, 0, 10);
        card.right_value = integer("right", card.right_value, 0, 10);
        card.power_value = integer("power", card.power_value, 0, 255);
        // The type must be a known card_type only when it changes, so an unknown byte that the
        // card already holds is kept.
        const int type = integer("type", card.get_type_int(), 0, 255);
        if (type != card.get_type_int() && !Card::is_known_type(*m_game_data, type))
            throw ValueError(QStringLiteral("%1: \"type\" %2 is no card_type").arg(where).arg(type));
        card.set_elemental(type);
    }
    // Entries are applied in order to the same copy, so a later entry with the same id overrides
    // an earlier one.
    m_cards = std::move(cards);
}
