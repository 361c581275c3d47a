/*
 * Turns one record of the executable's card table into a Card: the first six bytes become the side
 * values, the type and the power, and the card's entry in card_info is found by id once, when the
 * card is built. That entry's position then picks the card's picture in each art set. The type
 * name is looked up in card_type whenever the type is set. Mod and size only choose the name key
 * and tile sheet that later reads use, and record() writes the values back in the same byte order.
 */
#include "card.h"

#include "gamedata.h"

#include <QJsonArray>

#include <optional>

namespace {

QJsonArray card_list(const GameData& game_data, const char* member)
{
    // When the card data is not loaded, or the member is not an array, the list is empty, so every
    // lookup finds nothing and falls back to the "<value>:UNKNOWN" names.
    return game_data.card_data_json ? game_data.card_data_json->value(QLatin1String(member)).toArray() : QJsonArray();
}

} // namespace

Card::Card(const GameData& game_data, int id, const QByteArray& data, int mod, int size)
    : m_game_data(&game_data), m_id(id)
{
    // Bytes past the end of a short record read as 0, so a four-byte record gives type 0 and power
    // 0. The unsigned cast makes byte 0xFF read as 255, not -1.
    auto byte = [&](int i) { return i < data.size() ? static_cast<uint8_t>(data[i]) : 0; };
    top_value = byte(0);
    down_value = byte(1);
    left_value = byte(2);
    right_value = byte(3);
    set_elemental(byte(4));
    power_value = byte(5);
    const QJsonArray infos = card_list(game_data, "card_info");
    // The first entry whose id matches wins. An entry without an id reads as -1, so it never
    // matches a card. A card with no entry keeps m_info_index at -1, which get_name turns into
    // "<id>:UNKNOWN".
    for (qsizetype i = 0; i < infos.size(); ++i) {
        if (infos[i].toObject().value(QLatin1String("id")).toInt(-1) == id) {
            m_card_info = infos[i].toObject();
            m_info_index = i;
            break;
        }
    }
    change_card_mod(mod, size);
}

namespace {

std::optional<QJsonObject> find_type(const GameData& game_data, int type_id)
{
    for (const QJsonValue& entry : card_list(game_data, "card_type"))
        if (entry.toObject().value(QLatin1String("id")).toInt(-1) == type_id)
            return entry.toObject();
    return std::nullopt;
}

} // namespace

QString Card::type_name(const GameData& game_data, int type_id)
{
    const std::optional<QJsonObject> entry = find_type(game_data, type_id);
    // For example, type 3 with no card_type entry is named "3:UNKNOWN".
    return entry ? entry->value(QLatin1String("name")).toString() : QStringLiteral("%1:UNKNOWN").arg(type_id);
}

bool Card::is_known_type(const GameData& game_data, int type_id)
{
    return find_type(game_data, type_id).has_value();
}

void Card::set_elemental(int type_id)
{
    m_type = type_id;
    m_type_name = type_name(*m_game_data, type_id);
}

void Card::change_card_mod(int mod, int size)
{
    m_mod = mod;
    m_size = size;
}

QString Card::get_name() const
{
    if (m_info_index < 0)
        return QStringLiteral("%1:UNKNOWN").arg(m_id);
    // Mod 2 reads the "name_sundrel" key and every other mod reads "name". A missing key gives an
    // empty string.
    return m_card_info.value(m_mod == 2 ? QLatin1String("name_sundrel") : QLatin1String("name")).toString();
}

QImage Card::get_image() const
{
    const CardImages& images = m_game_data->card_images;
    // Mods 1 and 2 pick their own sheet; any other mod value falls back to the original sheet.
    const CardTiles& tiles = m_mod == 1   ? images.card_info_img_remaster
                             : m_mod == 2 ? images.card_info_img_sundrel
                                          : images.card_info_img;
    const QImage tile = tiles.value(m_info_index);
    if (tile.isNull())
        return QImage();
    // The tile is stretched to a size x size square, so a non-square tile loses its proportions.
    return tile.scaled(m_size, m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QByteArray Card::record() const
{
    // Bytes 6 and 7 stay 0. Each value keeps only its low byte, so 256 is written as 0 and -1 as
    // 0xFF.
    QByteArray out(CARD_DATA_SIZE, '\0');
    const int values[] = {top_value, down_value, left_value, right_value, m_type, power_value};
    for (int i = 0; i < 6; ++i)
        out[i] = static_cast<char>(values[i] & 0xFF);
    return out;
}
