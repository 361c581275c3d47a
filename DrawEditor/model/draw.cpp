/*
 * Turns one draw point byte into a magic index and two flags and back, and looks up display names
 * in the JSON data held by GameData. The constructor splits the byte and encode packs the fields
 * again. get_location goes from the draw id through draw.json's field_myst_ref to field.json's
 * name.
 */
#include "draw.h"

#include "gamedata.h"
#include "quillanelog.h"

#include <QJsonArray>

namespace {

// Linear search for the first entry whose id matches; an entry without an integer id reads as -1.
std::optional<QJsonObject> entry_with_id(const QJsonArray& entries, int id)
{
    for (const QJsonValue& entry : entries)
        if (entry.toObject().value(QLatin1String("id")).toInt(-1) == id)
            return entry.toObject();
    return std::nullopt;
}

} // namespace

Draw::Draw(const GameData& game_data, int id, std::optional<uint8_t> data) : m_game_data(&game_data), m_id(id)
{
    // Without a byte the draw point keeps magic 0 and both flags off.
    if (data) {
        high_yield = (*data & HIGH_YIELD_FLAG) != 0;
        refill = (*data & REFILL_FLAG) != 0;
        // Byte 197 (128 + 64 + 5) gives high yield, refill and magic 5.
        magic_index = *data & MAGIC_MASK;
    }
}

QString Draw::get_location() const
{
    const auto draw = entry_with_id(m_game_data->draw_data_json.value(QLatin1String("draw")).toArray(), m_id);
    if (!draw || !draw->value(QLatin1String("field_myst_ref")).isDouble()) {
        quillane_log(QStringLiteral("field_myst_ref not found for id: %1").arg(m_id));
        return QString();
    }
    const int field_id = draw->value(QLatin1String("field_myst_ref")).toInt();
    const auto field = entry_with_id(m_game_data->field_data_json.value(QLatin1String("field")).toArray(), field_id);
    if (!field) {
        quillane_log(QStringLiteral("Location not found for id: %1").arg(field_id));
        return QString();
    }
    return field->value(QLatin1String("name")).toString();
}

QString Draw::magic_name(const GameData& game_data, int index)
{
    const QJsonArray magic = game_data.magic_data_json.value(QLatin1String("magic")).toArray();
    if (index >= 0 && index < magic.size())
        return magic[index].toObject().value(QLatin1String("name")).toString();
    return QStringLiteral("%1:UNKNOWN").arg(index);
}

QString Draw::get_magic_name() const
{
    return magic_name(*m_game_data, magic_index);
}

uint8_t Draw::encode() const
{
    // The mask keeps a magic_index above 63 out of the flag bits; magic 5 with high yield only
    // encodes as 133.
    return static_cast<uint8_t>((magic_index & MAGIC_MASK) | (high_yield ? HIGH_YIELD_FLAG : 0) | (refill ? REFILL_FLAG : 0));
}
