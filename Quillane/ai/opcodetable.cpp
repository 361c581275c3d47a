/*
 * Builds an AIOpcodeTable from the JSON maps of a GameData: op codes, variables, if-subjects,
 * small vocabularies, the reference lists of magic, items, monsters and the like, and target lists
 * assembled from these. Every lookup index maps a key to the position of the first entry with that
 * key, so a later duplicate stays in its list but is never found by key. for_game_data keeps a
 * small cache keyed by the GameData address and checked against a snapshot of its maps, so a table
 * is rebuilt only when a map changed. The constructor's step order matters because the target
 * lists read vocabularies that earlier steps fill.
 */
#include "opcodetable.h"

#include "gamedata.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

#include <QJsonArray>
#include <QJsonValue>
#include <array>

namespace {

const QString AI_FILE = QStringLiteral("ai_info.json");

// A missing member, or one that is not an array, yields an empty array, so an absent list reads as
// empty instead of raising.
QJsonArray array_member(const QJsonObject& object, const QString& key)
{
    return object.value(key).toArray();
}

// An absent key or a value that is not a JSON number raises LookupError naming the key and the
// file.
int int_member(const QJsonObject& entry, const QString& key, const QString& where)
{
    const QJsonValue value = entry.value(key);
    if (!value.isDouble())
        throw LookupError(QStringLiteral("Missing integer member '%1' in an entry of %2").arg(key, where));
    return value.toInt();
}

// A number is accepted and written as its integer text, so 12 gives "12". Any other type, or a
// missing key, gives an empty string rather than an error.
QString text_member(const QJsonObject& entry, const QString& key)
{
    const QJsonValue value = entry.value(key);
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toInteger());
    return QString();
}

// JSON may give either one text or an array of texts: a single string becomes a one-item list, and
// a value of any other type gives an empty list.
QStringList string_list(const QJsonValue& value)
{
    QStringList out;
    if (value.isString()) {
        out.append(value.toString());
        return out;
    }
    for (const QJsonValue& item : value.toArray())
        out.append(item.toString());
    return out;
}

// Items are read with toInt, so an item that is not a whole number becomes 0.
QList<int> int_list(const QJsonValue& value)
{
    QList<int> out;
    for (const QJsonValue& item : value.toArray())
        out.append(item.toInt());
    return out;
}

// {id_key, name_key} entries of one array, in array order (a missing id counts as the position).
AIVocabulary vocabulary(const QJsonArray& entries, const QString& id_key, const QString& name_key)
{
    AIVocabulary out;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = entries[i].toObject();
        const QJsonValue id = entry.value(id_key);
        // An id that is absent or not a number falls back to the array position, so a third entry
        // without an id gets 2. Names go through text_member, so a numeric name becomes its digit
        // text.
        out.append(id.isDouble() ? id.toInt() : static_cast<int>(i), text_member(entry, name_key));
    }
    return out;
}

// The store's maps that the table reads; a table stays valid while they are unchanged.
struct Snapshot {
    // The nine maps, in the same order in of() and matches(). Slot 8 holds the card map, or an
    // empty object when there is none.
    std::array<QJsonObject, 9> maps;
    // Keeps an absent card map apart from an empty one, since slot 8 is an empty object in both
    // cases.
    bool has_card = false;

    static Snapshot of(const GameData& data)
    {
        Snapshot s;
        s.maps = {data.ai_data_json, data.magic_data_json, data.item_data_json, data.gforce_data_json,
                  data.status_data_json, data.special_action_data_json, data.enemy_abilities_data_json,
                  data.monster_data_json, data.card_data_json.value_or(QJsonObject())};
        s.has_card = data.card_data_json.has_value();
        return s;
    }
    // Equal maps share their data in the usual case, which makes the comparison a pointer test.
    bool matches(const GameData& data) const
    {
        // The card map is compared only when both sides have one. The comparison is by content, so
        // a map re-read unchanged still matches.
        return has_card == data.card_data_json.has_value() && maps[0] == data.ai_data_json && maps[1] == data.magic_data_json && maps[2] == data.item_data_json && maps[3] == data.gforce_data_json && maps[4] == data.status_data_json && maps[5] == data.special_action_data_json && maps[6] == data.enemy_abilities_data_json && maps[7] == data.monster_data_json && (!has_card || maps[8] == *data.card_data_json);
    }
};

struct CacheEntry {
    // Used only as an identity key and never dereferenced here. A different GameData at the same
    // address is caught by the snapshot comparison instead.
    const GameData* owner = nullptr;
    Snapshot snapshot;
    std::shared_ptr<const AIOpcodeTable> table;
};

// A few stores live at once (one per editor); the oldest entries make room for new ones.
constexpr int MAX_CACHED_TABLES = 8;

QList<CacheEntry>& table_cache()
{
    // One list for the whole program, created on the first call.
    static QList<CacheEntry> cache;
    return cache;
}

} // namespace

void AIVocabulary::append(int id, const QString& name)
{
    // count() before the append is the index the new entry gets.
    const int position = count();
    m_ids.append(id);
    m_names.append(name);
    // Only the first position of an id or name is indexed. After (3, "Fire") then (3, "Ice"), id 3
    // finds "Fire", yet "Ice" is still found by its name at position 1.
    if (!m_by_id.contains(id))
        m_by_id.insert(id, position);
    if (!m_by_name.contains(name))
        m_by_name.insert(name, position);
    m_choices.append(ParamChoice{id, name});
}

// Returns the choices with shift added to each id and the names kept, so shift 16 turns (0, "x")
// into (16, "x"). The vocabulary itself is unchanged.
ParamChoiceList AIVocabulary::shifted_choices(int shift) const
{
    ParamChoiceList out;
    out.reserve(m_choices.size());
    for (const ParamChoice& choice : m_choices)
        out.append(ParamChoice{choice.id + shift, choice.data});
    return out;
}

AIOpcodeTable::AIOpcodeTable(const GameData& game_data)
{
    const QJsonObject& ai = game_data.ai_data_json;
    // Only op_code_info is required. Every other list missing from the file reads as empty.
    if (!ai.value(QStringLiteral("op_code_info")).isArray())
        throw LookupError(QStringLiteral("Missing member 'op_code_info' in %1").arg(AI_FILE));
    read_ops(ai);
    list_comparator = string_list(ai.value(QStringLiteral("list_comparator")));
    list_comparator_braskAI = string_list(ai.value(QStringLiteral("list_comparator_braskAI")));

    read_variables(ai);
    read_small_vocabularies(ai);
    read_if_vocabulary(ai);
    // Must precede build_target_lists, which copies the monster vocabulary into the target lists;
    // list_target_char comes from read_small_vocabularies.
    read_reference_lists(game_data);
    build_target_lists(ai);
}

void AIOpcodeTable::read_ops(const QJsonObject& ai)
{
    const QJsonArray ops = array_member(ai, QStringLiteral("op_code_info"));
    m_ops.reserve(ops.size());
    for (const QJsonValue& value : ops) {
        const QJsonObject entry = value.toObject();
        AIOpEntry op;
        // op_code and size are required in every entry; a missing one raises, and no table is
        // built.
        op.op_code = int_member(entry, QStringLiteral("op_code"), AI_FILE);
        op.short_text = text_member(entry, QStringLiteral("short_text"));
        op.func_name = text_member(entry, QStringLiteral("func_name"));
        op.size = int_member(entry, QStringLiteral("size"), AI_FILE);
        op.complexity = text_member(entry, QStringLiteral("complexity"));
        op.param_type = string_list(entry.value(QStringLiteral("param_type")));
        op.param_index = int_list(entry.value(QStringLiteral("param_index")));
        op.param_list = int_list(entry.value(QStringLiteral("param_list")));
        op.text = string_list(entry.value(QStringLiteral("text")));
        const int position = static_cast<int>(m_ops.size());
        // The first entry with a given op code or func_name is the one both lookups return.
        if (!m_op_by_code.contains(op.op_code))
            m_op_by_code.insert(op.op_code, position);
        if (!m_op_by_func.contains(op.func_name))
            m_op_by_func.insert(op.func_name, position);
        m_ops.append(op);
    }
}

void AIOpcodeTable::read_variables(const QJsonObject& ai)
{
    for (const QJsonValue& value : array_member(ai, QStringLiteral("list_var"))) {
        const QJsonObject entry = value.toObject();
        AIVariable var{int_member(entry, QStringLiteral("op_code"), AI_FILE),
                       text_member(entry, QStringLiteral("var_name")), text_member(entry, QStringLiteral("var_type"))};
        const int position = static_cast<int>(m_vars.size());
        if (!m_var_by_op.contains(var.op_code))
            m_var_by_op.insert(var.op_code, position);
        if (!m_var_by_name.contains(var.var_name))
            m_var_by_name.insert(var.var_name, position);
        m_vars.append(var);
    }
}

void AIOpcodeTable::read_small_vocabularies(const QJsonObject& ai)
{
    const QString param_id = QStringLiteral("param_id");
    const QString text = QStringLiteral("text");
    const QString id = QStringLiteral("id");
    const QString name = QStringLiteral("name");
    activate_type = vocabulary(array_member(ai, QStringLiteral("activate_type")), id, name);
    local_var_param = vocabulary(array_member(ai, QStringLiteral("local_var_param")), param_id, text);
    scene_out_slot_id = vocabulary(array_member(ai, QStringLiteral("scene_out_slot_id")), param_id, text);
    slot_id_enable = vocabulary(array_member(ai, QStringLiteral("slot_id_enable")), param_id, text);
    assign_slot_id = vocabulary(array_member(ai, QStringLiteral("assign_slot_id")), param_id, text);
    aptitude_list = vocabulary(array_member(ai, QStringLiteral("aptitude_list")), QStringLiteral("aptitude_id"), text);
    list_target_char = string_list(ai.value(QStringLiteral("list_target_char")));

    // Covers all 256 byte values, so every byte has a name: the local_var_param name when an entry
    // has that id, else the decimal number, so an unlisted 7 shows as "7".
    for (int value = 0; value < 256; ++value) {
        const int position = local_var_param.position_of_id(value);
        local_var_param_values.append(value, position >= 0 ? local_var_param.name_at(position) : QString::number(value));
    }
}

void AIOpcodeTable::read_if_vocabulary(const QJsonObject& ai)
{
    const QString param_id = QStringLiteral("param_id");
    const QString id = QStringLiteral("id");
    for (const QJsonValue& value : array_member(ai, QStringLiteral("if_subject"))) {
        const QJsonObject entry = value.toObject();
        AIIfSubject subject;
        subject.subject_id = int_member(entry, QStringLiteral("subject_id"), AI_FILE);
        subject.short_text = text_member(entry, QStringLiteral("short_text"));
        subject.left_text = text_member(entry, QStringLiteral("left_text"));
        subject.right_text = text_member(entry, QStringLiteral("right_text"));
        subject.complexity = text_member(entry, QStringLiteral("complexity"));
        subject.param_left_type = text_member(entry, QStringLiteral("param_left_type"));
        subject.param_right_type = text_member(entry, QStringLiteral("param_right_type"));
        subject.param_list = int_list(entry.value(QStringLiteral("param_list")));
        const int position = static_cast<int>(m_subjects.size());
        // Subjects stay in file order; a repeated subject_id keeps pointing at its first subject.
        if (!m_subject_by_id.contains(subject.subject_id))
            m_subject_by_id.insert(subject.subject_id, position);
        m_subjects.append(subject);
    }
    for (const QJsonValue& value : array_member(ai, QStringLiteral("subject_left_10"))) {
        const QJsonObject entry = value.toObject();
        // param_id is required; text may be one string or an array of strings.
        LastAttackAspect aspect{int_member(entry, param_id, AI_FILE), string_list(entry.value(QStringLiteral("text")))};
        m_left_10.append(aspect);
    }
    attack_type = vocabulary(array_member(ai, QStringLiteral("attack_type")), id, QStringLiteral("type"));
    command_type = vocabulary(array_member(ai, QStringLiteral("command_type")), id, QStringLiteral("data"));
    gender_type = vocabulary(array_member(ai, QStringLiteral("gender_type")), id, QStringLiteral("type"));
    special_byte_check = vocabulary(array_member(ai, QStringLiteral("special_byte_check")), id, QStringLiteral("data"));
    battle_var_option = vocabulary(array_member(ai, QStringLiteral("battle_var_option")), id, QStringLiteral("data"));
    global_var_option = vocabulary(array_member(ai, QStringLiteral("global_var_option")), id, QStringLiteral("data"));
}

void AIOpcodeTable::read_reference_lists(const GameData& game_data)
{
    const QString id = QStringLiteral("id");
    const QString name = QStringLiteral("name");
    magic = vocabulary(array_member(game_data.magic_data_json, QStringLiteral("magic")), id, name);
    magic_type = vocabulary(array_member(game_data.magic_data_json, QStringLiteral("magic_type")), id, name);
    items = vocabulary(array_member(game_data.item_data_json, QStringLiteral("items")), id, name);
    gforce = vocabulary(array_member(game_data.gforce_data_json, QStringLiteral("gforce")), id, name);
    status_ai = vocabulary(array_member(game_data.status_data_json, QStringLiteral("status_ai")), id, name);
    special_action = vocabulary(array_member(game_data.special_action_data_json, QStringLiteral("special_action")), id, name);
    abilities = vocabulary(array_member(game_data.enemy_abilities_data_json, QStringLiteral("abilities")), id, name);
    // Without a card map, card_info keeps whatever value it held before this call.
    if (game_data.card_data_json)
        card_info = vocabulary(array_member(*game_data.card_data_json, QStringLiteral("card_info")), id, name);

    const QJsonArray monsters = array_member(game_data.monster_data_json, QStringLiteral("monster"));
    for (qsizetype i = 0; i < monsters.size(); ++i) {
        const QJsonObject entry = monsters[i].toObject();
        const QJsonValue monster_id = entry.value(id);
        // A missing entity_id reads as 0.
        const int entity = entry.value(QStringLiteral("entity_id")).toInt();
        const QString monster_name = text_member(entry, name);
        // Each entry appends exactly one name and one entity id, so monster and monster_entity_id
        // stay parallel by position. The index i kept in m_monster_by_entity is therefore also a
        // position in monster.
        monster.append(monster_id.isDouble() ? monster_id.toInt() : static_cast<int>(i), monster_name);
        monster_entity_id.append(entity);
        if (!m_monster_by_entity.contains(entity))
            m_monster_by_entity.insert(entity, static_cast<int>(i));
    }
}

void AIOpcodeTable::build_target_lists(const QJsonObject& ai)
{
    AIVocabulary common;
    // Target characters take their list index as id. Monsters take ids from 16 by position, so the
    // third monster gets id 18.
    for (qsizetype i = 0; i < list_target_char.size(); ++i)
        common.append(static_cast<int>(i), list_target_char[i]);
    for (int i = 0; i < monster.count(); ++i)
        common.append(i + 16, monster.name_at(i));

    auto add_own = [&](AIVocabulary& list, const QString& key) {
        for (const QJsonValue& value : array_member(ai, key)) {
            const QJsonObject entry = value.toObject();
            QString text = text_member(entry, QStringLiteral("text"));
            const QString type = text_member(entry, QStringLiteral("param_type"));
            // For monster_name entries the first "{}" becomes "self", so "{} HP" reads "self HP".
            // Another non-empty type is logged, and the entry is kept with its text unchanged.
            if (type == QLatin1String("monster_name")) {
                const qsizetype placeholder = text.indexOf(QLatin1String("{}"));
                if (placeholder >= 0)
                    text.replace(placeholder, 2, QStringLiteral("self"));
            } else if (!type.isEmpty()) {
                quillane_log(QStringLiteral("Unexpected param type for target: ") + type);
            }
            // param_id is required, so an entry without it raises and stops the construction.
            list.append(int_member(entry, QStringLiteral("param_id"), AI_FILE), text);
        }
    };
    // The three shared lists start as copies of common and then get their own entries.
    // target_advanced_specific_own and target_slot hold only their own entries.
    target_basic = common;
    add_own(target_basic, QStringLiteral("target_basic"));
    target_advanced_specific = common;
    add_own(target_advanced_specific, QStringLiteral("target_advanced_specific"));
    add_own(target_advanced_specific_own, QStringLiteral("target_advanced_specific"));
    target_advanced_generic = common;
    add_own(target_advanced_generic, QStringLiteral("target_advanced_generic"));
    add_own(target_slot, QStringLiteral("target_slot"));
}

std::shared_ptr<const AIOpcodeTable> AIOpcodeTable::for_game_data(const GameData& game_data)
{
    QList<CacheEntry>& cache = table_cache();
    // Looks for this GameData's entry. A hit returns the cached table without moving it, so
    // entries age by when they were built, not by when they were last used.
    for (qsizetype i = 0; i < cache.size(); ++i) {
        CacheEntry& entry = cache[i];
        if (entry.owner != &game_data)
            continue;
        if (entry.snapshot.matches(game_data))
            return entry.table; // maps that were only re-read compare equal by content

        // A stale entry is dropped before the rebuild. If the constructor then raises, the cache
        // holds no table for this GameData.
        cache.removeAt(i);
        break;
    }
    CacheEntry entry{&game_data, Snapshot::of(game_data), std::make_shared<const AIOpcodeTable>(game_data)};
    // New tables go to the front, and trimming from the back removes the oldest ones.
    cache.prepend(entry);
    while (cache.size() > MAX_CACHED_TABLES)
        cache.removeLast();
    return cache.first().table;
}

const AIOpEntry* AIOpcodeTable::find_op(int op_code) const
{
    const int position = m_op_by_code.value(op_code, -1);
    // Returns nullptr for an unknown code. Otherwise it points into the table, so it is usable
    // while the table's shared_ptr is held.
    return position < 0 ? nullptr : &m_ops[position];
}

const AIOpEntry* AIOpcodeTable::find_func_name(const QString& func_name) const
{
    const int position = m_op_by_func.value(func_name, -1);
    return position < 0 ? nullptr : &m_ops[position];
}

QString AIOpcodeTable::var_name(int op_code) const
{
    const std::optional<QString> name = find_var_name(op_code);
    // An op code with no variable gets a made-up name, so 42 gives "var42".
    return name ? *name : QStringLiteral("var") + QString::number(op_code);
}

std::optional<QString> AIOpcodeTable::find_var_name(int op_code) const
{
    const int position = m_var_by_op.value(op_code, -1);
    if (position < 0)
        return std::nullopt;
    return m_vars[position].var_name;
}

std::optional<int> AIOpcodeTable::find_var_op_code(const QString& var_name) const
{
    const int position = m_var_by_name.value(var_name, -1);
    if (position < 0)
        return std::nullopt;
    return m_vars[position].op_code;
}

const AIIfSubject* AIOpcodeTable::find_subject(int subject_id) const
{
    const int position = m_subject_by_id.value(subject_id, -1);
    return position < 0 ? nullptr : &m_subjects[position];
}

const AIOpcodeTable::LastAttackAspect* AIOpcodeTable::find_subject_left_10(int param_id) const
{
    // A linear search in file order; the first aspect with that param_id wins.
    for (const LastAttackAspect& aspect : m_left_10)
        if (aspect.param_id == param_id)
            return &aspect;
    return nullptr;
}

std::optional<int> AIOpcodeTable::find_subject_left_10_text(const QString& text) const
{
    // Returns the param_id of the first aspect whose text list holds text as an exact,
    // case-sensitive match; none gives nullopt.
    for (const LastAttackAspect& aspect : m_left_10)
        if (aspect.text.contains(text))
            return aspect.param_id;
    return std::nullopt;
}
