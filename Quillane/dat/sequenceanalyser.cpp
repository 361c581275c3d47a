/*
 * Turns one animation sequence byte string into readable text, one line per command, using the
 * tables in the game data's anim_sequence JSON. The constructor runs decode at once, which appends
 * every line to m_text. decode reads one op code, finds its op_code_info entry and reads its
 * parameters, reading more for list and sound ops. It then hands them to describe_simple or
 * describe_complex, which fill the entry's "{}" text. The helpers in the anonymous namespace do
 * the table lookups and the brace filling.
 */
#include "sequenceanalyser.h"

#include "gamedata.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>
#include <optional>

namespace {

// Bytes from 0x80 up are table commands; every lower byte plays the model animation of that
// number.
constexpr int FIRST_OP_CODE = 0x80;
// Ends the parameter list of a list op.
constexpr int LIST_END = 0xFF;
// Volume ids looked up in sound_channel_flag; describe_sound picks one from the flag bits.
constexpr int VOLUME_FIXED = 0x4;
constexpr int VOLUME_TARGET = 0x1;
constexpr int VOLUME_ATTACKER = 0xFFFF;
// Value-change parameters at or above this share the table entry with this id.
constexpr int SPECIAL_PARAM_SCRATCH = 0x80;
// Splits a 0xB8 sound id, e.g. 120045 gives category 12 and id 45.
constexpr int SOUND_CATEGORY_DIVISOR = 10000;
constexpr int SOUND_CATEGORY_SPECIAL = 69;

// Ops whose parameters run on until a LIST_END byte.
bool is_list_op(int op_code)
{
    return op_code == 0x99 || op_code == 0xB1 || op_code == 0x9F;
}

// Sound ops: the first parameter is a sound id, the second a flag byte.
bool is_sound_op(int op_code)
{
    return op_code == 0xB8 || op_code == 0xB5 || op_code == 0xB6 || op_code == 0x98 || op_code == 0x97;
}

bool is_value_change_op(int op_code)
{
    switch (op_code) {
    case 0xC3:
    case 0xC7:
    case 0xCB:
    case 0xCF:
    case 0xD3:
    case 0xD7:
    case 0xDB:
    case 0xDF:
    case 0xE3:
    case 0xE5:
        return true;
    default:
        return false;
    }
}

// Two upper-case hex digits, e.g. 10 gives "0A"; values above 0xFF give more digits.
QString hex2(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// The entry of a table whose `key` (a number once loaded) equals value.
std::optional<QJsonObject> find_entry(const QJsonObject& tables, const QString& list, const QString& key, qint64 value)
{
    // JSON numbers load as doubles and are cut to whole numbers before comparing. The first match
    // wins. A missing list reads as an empty array and gives nullopt.
    for (const QJsonValue& item : tables.value(list).toArray()) {
        const QJsonObject entry = item.toObject();
        const QJsonValue id = entry.value(key);
        if (id.isDouble() && static_cast<qint64>(id.toDouble()) == value)
            return entry;
    }
    return std::nullopt;
}

// Throws LookupError naming the list, the key and the value in hex.
QJsonObject required_entry(const QJsonObject& tables, const QString& list, const QString& key, qint64 value)
{
    std::optional<QJsonObject> entry = find_entry(tables, list, key, value);
    if (!entry)
        throw LookupError(QStringLiteral("anim_sequence_info.json: %1 has no entry with %2 0x%3")
                              .arg(list, key)
                              .arg(value, 0, 16));
    return *entry;
}

// The table texts use Python-style "{}" fields, filled in order; "{{" and "}}" stand for braces.
// A field without a value stays as "{}" so that a table mismatch shows instead of vanishing.
QString fill(const QString& text, const QStringList& values)
{
    QString out;
    qsizetype next = 0;
    // Trace: fill("a {} b {{x}}", {"1"}) gives "a 1 b {x}".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar following = i + 1 < text.size() ? text[i + 1] : QChar();
        if (c == QLatin1Char('{') && following == QLatin1Char('}')) {
            // next advances even past the last value, so every later field stays "{}".
            out += next < values.size() ? values[next] : QStringLiteral("{}");
            ++next;
            ++i;
        } else if ((c == QLatin1Char('{') || c == QLatin1Char('}')) && following == c) {
            out += c;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// An entry without text gives an empty string.
QString entry_text(const QJsonObject& entry)
{
    return entry.value(QStringLiteral("text")).toString();
}

} // namespace

SequenceAnalyser::SequenceAnalyser(const GameData& game_data, const ModelAnimationData& model_anim_data,
                                   const QByteArray& sequence)
    : m_game_data(game_data), m_model_anim_data(model_anim_data), m_sequence(sequence)
{
    // The whole text is built here, so a LookupError from the tables escapes the constructor.
    decode();
}

void SequenceAnalyser::decode()
{
    const QJsonObject& tables = m_game_data.anim_sequence_data_json;
    const QString op_list = QStringLiteral("op_code_info");
    const QString op_key = QStringLiteral("op_code");
    const qsizetype end = m_sequence.size();
    qsizetype pos = 0;
    while (pos < end) {
        const int op_code = static_cast<uint8_t>(m_sequence[pos]);
        ++pos;
        QString line = hex2(op_code);

        // One table entry, with op_code 0, describes them all. E.g. byte 0x05 gives "05: " and
        // that entry's text filled with "05".
        if (op_code < FIRST_OP_CODE) {
            // Every byte below 0x80 plays that model animation; one table entry describes them all.
            const QJsonObject entry = required_entry(tables, op_list, op_key, 0);
            m_text += line + QStringLiteral(": ") + fill(entry_text(entry), {hex2(op_code)}) + QLatin1Char('\n');
            continue;
        }
        // No parameters are consumed for an unknown op code, so its parameter bytes are read as op
        // codes next.
        const std::optional<QJsonObject> found = find_entry(tables, op_list, op_key, op_code);
        if (!found) {
            m_text += line + QStringLiteral(": Unknown\n");
            continue;
        }
        const QJsonObject& entry = *found;

        // The parameter count can grow while reading: lists run to their 0xFF, sound commands take a
        // channel mask when their flags say so.
        const int size = entry.value(QStringLiteral("size")).toInt();
        int count = size == -1 ? 1 : size;
        QList<int> params;
        bool truncated = false;
        for (int i = 0; i < count; ++i) {
            // The bytes ran out before the parameters did: the line is marked truncated and given
            // no description.
            if (pos >= end) {
                truncated = true;
                break;
            }
            const int param = static_cast<uint8_t>(m_sequence[pos]);
            ++pos;
            params.append(param);
            line += QLatin1Char(' ') + hex2(param);
            // A non-0xFF parameter asks for one more byte and 0xFF stops the loop. E.g. 99 03 04
            // FF reads 03, 04, FF.
            if (is_list_op(op_code))
                count = param == LIST_END ? i + 1 : i + 2;
            else if (is_sound_op(op_code)) {
                // At least two parameters (id, flags); flag bit 0x2 adds a third, the channel
                // mask.
                if (i == 0 && count < 2)
                    count = 2;
                else if (i == 1 && (param & 0x2))
                    count = 3;
            }
        }
        line += QStringLiteral(": ");
        if (truncated)
            line += QStringLiteral("(truncated)");
        else if (entry.value(QStringLiteral("complexity")).toString() == QLatin1String("simple"))
            line += describe_simple(entry, params);
        else
            line += describe_complex(op_code, entry, params);
        m_text += line + QLatin1Char('\n');
    }
}

QString SequenceAnalyser::describe_simple(const QJsonObject& entry, const QList<int>& params) const
{
    const QJsonArray types = entry.value(QStringLiteral("param_type")).toArray();
    const QJsonArray indexes = entry.value(QStringLiteral("param_index")).toArray();
    QStringList descriptions;
    for (qsizetype i = 0; i < types.size(); ++i) {
        const QString type = types[i].toString();
        const int index = i < indexes.size() ? indexes[i].toInt() : -1;
        const bool wide = type == QLatin1String("int16");
        // A table entry that points past the parameters it declares must not read past them either.
        if (index < 0 || index + (wide ? 1 : 0) >= params.size()) {
            descriptions.append(QStringLiteral("missing parameter"));
            continue;
        }
        const int value = params[index];
        if (type == QLatin1String("anim_id") || type == QLatin1String("ubyte")) {
            descriptions.append(QString::number(value));
        } else if (type == QLatin1String("sbyte")) {
            // Reinterpreted as signed, e.g. 0xFE gives -2.
            descriptions.append(QString::number(static_cast<int8_t>(value)));
        } else if (wide) {
            // Little-endian, low byte first: 0x34 then 0xFF give 0xFF34, which is -204.
            descriptions.append(QString::number(static_cast<int16_t>(value | (params[index + 1] << 8))));
        } else if (type == QLatin1String("effect_id") || type == QLatin1String("fade_effect_id")) {
            const std::optional<QJsonObject> named =
                find_entry(m_game_data.anim_sequence_data_json, type, QStringLiteral("param_id"), value);
            if (named) {
                descriptions.append(entry_text(*named));
            } else {
                // An id without a name is logged and shown as its number.
                quillane_log(QStringLiteral("Param %1 for %2 unexpected").arg(value).arg(type));
                descriptions.append(QString::number(value));
            }
        } else {
            descriptions.append(QStringLiteral("Unknown type parameter"));
        }
    }
    return fill(entry_text(entry), descriptions);
}

QString SequenceAnalyser::describe_complex(int op_code, const QJsonObject& entry, const QList<int>& params) const
{
    if (is_sound_op(op_code))
        return describe_sound(op_code, entry, params);
    if (is_value_change_op(op_code))
        return describe_value_change(op_code, entry, params);
    // 0x99 and 0xB1 (and any other complex entry) have no description.
    return QString();
}

QString SequenceAnalyser::describe_sound(int op_code, const QJsonObject& entry, const QList<int>& params) const
{
    const QJsonObject& tables = m_game_data.anim_sequence_data_json;
    const QString volume_list = QStringLiteral("sound_channel_flag");
    const QString id_key = QStringLiteral("param_id");
    const int sound_id = params.value(0);
    const int flags = params.value(1);
    // Bit 0x4 wins over bit 0x1; with neither set the attacker volume is used. E.g. flags 0x05
    // give VOLUME_FIXED.
    const int volume_id = (flags & 0x4) ? VOLUME_FIXED : (flags & 0x1) ? VOLUME_TARGET
                                                                       : VOLUME_ATTACKER;
    const QString volume = entry_text(required_entry(tables, volume_list, id_key, volume_id));
    // The mask is read only when bit 0x2 is set, which is when decode read a third byte.
    // params.value gives 0 for a missing index.
    const QString channel_mask = QString::number((flags & 0x2) ? params.value(2) : 0);

    if (op_code == 0xB8) {
        // Whole-number division: the category is the ten-thousands of the id, the id the rest.
        const int category = sound_id / SOUND_CATEGORY_DIVISOR;
        int id = sound_id % SOUND_CATEGORY_DIVISOR;
        // Outside the special category, the sound_channel_flag entry whose param_id equals the
        // category adds its value to the id.
        if (category != SOUND_CATEGORY_SPECIAL) {
            const std::optional<QJsonObject> shift = find_entry(tables, volume_list, id_key, category);
            if (shift)
                id += shift->value(QStringLiteral("value")).toInt();
        } else {
            // 690000 maps to 2060; any other id in category 69 is shifted down, e.g. 690001 gives
            // 1961.
            id = sound_id == 690000 ? 2060 : sound_id - 688040;
        }
        return fill(entry_text(entry), {QString::number(category), QString::number(id), channel_mask, volume});
    }
    if (op_code == 0xB5 || op_code == 0xB6) {
        // Ids from 7 up are shown as a warning text in place of the number.
        const QString id = sound_id >= 7 ? QStringLiteral("sound id >= 7 is unexpected") : QString::number(sound_id);
        return fill(entry_text(entry), {id, channel_mask, volume});
    }
    // 0x98 and 0x97 fill only the channel mask and the volume.
    return fill(entry_text(entry), {channel_mask, volume});
}

QString SequenceAnalyser::describe_value_change(int op_code, const QJsonObject& entry, const QList<int>& params) const
{
    const QJsonObject& tables = m_game_data.anim_sequence_data_json;
    // 0xE5 has its own parameter table; the other value-change ops share one.
    const QString list = op_code == 0xE5 ? QStringLiteral("e5_special_params")
                                         : QStringLiteral("special_change_current_value_params");
    const QString id_key = QStringLiteral("param_id");
    const int param = params.value(0);
    QString operand;
    // Parameters below 0x80 name a special operand; one missing from the table is logged and shown
    // as "[]".
    if (param < SPECIAL_PARAM_SCRATCH) {
        const std::optional<QJsonObject> special = find_entry(tables, list, id_key, param);
        if (special) {
            operand = entry_text(*special);
        } else {
            quillane_log(QStringLiteral("No param_id in special_change_current_value_params for %1").arg(param));
            operand = QStringLiteral("[]");
        }
    } else {
        // Parameters from 0x80 up fill the entry with id 0x80 with their decimal value, e.g. 0x85
        // gives "133".
        operand = fill(entry_text(required_entry(tables, list, id_key, SPECIAL_PARAM_SCRATCH)), {QString::number(param)});
    }
    return fill(entry_text(entry), {operand});
}
