#pragma once
// The AI opcode table (ai_info.json) and the reference lists that AI parameters name, turned once
// into lookups. A monster file holds thousands of commands; each of them decodes and compiles
// through these lookups instead of scanning the JSON arrays again.
//
// One table is built per GameData content and shared by every command of that store
// (AIOpcodeTable::for_game_data); reloading a resource in the store gives a fresh table on the
// next call.
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class GameData;

// One {id, name} entry of a vocabulary: a value a parameter byte may hold and its name.
struct ParamChoice {
    int id = 0;
    QString data;
    bool operator==(const ParamChoice&) const = default;
};
using ParamChoiceList = QList<ParamChoice>;

// One entry of op_code_info.
struct AIOpEntry {
    int op_code = 0;
    QString short_text;
    QString func_name;
    int size = 0;
    QString complexity;     // "simple" or "complex"
    QStringList param_type; // in text order
    QList<int> param_index; // byte position of each param_type
    QList<int> param_list;  // extra values (element 0: shift of int_shift)
    QStringList text;       // one format text; two for the jump command
    bool is_complex() const { return complexity == QLatin1String("complex"); }
};

// One entry of if_subject.
struct AIIfSubject {
    int subject_id = 0;
    QString short_text;
    QString left_text;
    QString right_text;
    QString complexity;
    QString param_left_type;
    QString param_right_type;
    QList<int> param_list;
    int param(int i) const { return i < param_list.size() ? param_list[i] : 0; }
};

// One variable of list_var.
struct AIVariable {
    int op_code = 0;
    QString var_name;
    QString var_type; // "local", "battle" or "global"
};

// A vocabulary of {id, name} entries in array order, with its first-match lookups.
class AIVocabulary {
public:
    AIVocabulary() = default;
    void append(int id, const QString& name);

    int count() const { return static_cast<int>(m_ids.size()); }
    bool isEmpty() const { return m_ids.isEmpty(); }
    int id_at(int position) const { return m_ids[position]; }
    const QString& name_at(int position) const { return m_names[position]; }
    bool has_position(int position) const { return position >= 0 && position < count(); }
    // Position of the first entry with that id / name, or -1.
    int position_of_id(int id) const { return m_by_id.value(id, -1); }
    int position_of_name(const QString& name) const { return m_by_name.value(name, -1); }
    bool has_id(int id) const { return m_by_id.contains(id); }
    // Every entry as {id, name}, in array order.
    const ParamChoiceList& choices() const { return m_choices; }
    // Every entry as {id + shift, name}.
    ParamChoiceList shifted_choices(int shift) const;

private:
    QList<int> m_ids;
    QStringList m_names;
    QHash<int, int> m_by_id;
    QHash<QString, int> m_by_name;
    ParamChoiceList m_choices;
};

class AIOpcodeTable {
public:
    // Builds the lookups from the store's loaded maps (an unloaded list is an empty vocabulary).
    // LookupError when ai_info.json lacks op_code_info or an entry lacks a required member.
    explicit AIOpcodeTable(const GameData& game_data);

    // The table of a store, built on first use and kept while the store's maps are unchanged.
    static std::shared_ptr<const AIOpcodeTable> for_game_data(const GameData& game_data);

    // ---- op codes ----
    const QList<AIOpEntry>& op_entries() const { return m_ops; }
    // First entry with that op code, or nullptr.
    const AIOpEntry* find_op(int op_code) const;
    // First entry with that function name, or nullptr.
    const AIOpEntry* find_func_name(const QString& func_name) const;

    // ---- comparators (same length; position = comparator byte) ----
    QStringList list_comparator, list_comparator_braskAI;

    // ---- variables ----
    const QList<AIVariable>& variables() const { return m_vars; }
    // var_name of the first entry with that op code, or "var" + the op code.
    QString var_name(int op_code) const;
    // var_name of the first entry with that op code, if any.
    std::optional<QString> find_var_name(int op_code) const;
    // op_code of the first entry with that name (any type), if any.
    std::optional<int> find_var_op_code(const QString& var_name) const;

    // ---- small vocabularies of ai_info.json ----
    AIVocabulary activate_type;     // {id, name}
    AIVocabulary local_var_param;   // {param_id, text}
    AIVocabulary scene_out_slot_id; // {param_id, text}
    AIVocabulary slot_id_enable;    // {param_id, text}
    AIVocabulary assign_slot_id;    // {param_id, text}
    AIVocabulary aptitude_list;     // {aptitude_id, text}
    QStringList list_target_char;
    // Built target lists (characters, monsters, then the type's own array).
    AIVocabulary target_basic, target_advanced_specific, target_advanced_generic, target_slot;
    // The own entries of target_advanced_specific alone (texts filled like in the list).
    AIVocabulary target_advanced_specific_own;
    // The 256 values of a local_var_param byte: the entry's text, else the number.
    AIVocabulary local_var_param_values;

    // ---- if-condition vocabulary ----
    const AIIfSubject* find_subject(int subject_id) const;
    const QList<AIIfSubject>& subjects() const { return m_subjects; }
    struct LastAttackAspect {
        int param_id = 0;
        QStringList text;
    };
    const LastAttackAspect* find_subject_left_10(int param_id) const;
    // param_id of the first aspect whose texts include the text, if any.
    std::optional<int> find_subject_left_10_text(const QString& text) const;
    const QList<LastAttackAspect>& subject_left_10() const { return m_left_10; }
    AIVocabulary attack_type;        // {id, type}
    AIVocabulary command_type;       // {id, data}
    AIVocabulary gender_type;        // {id, type}
    AIVocabulary special_byte_check; // {id, data}
    AIVocabulary battle_var_option;  // {id, data}
    AIVocabulary global_var_option;  // {id, data}

    // ---- reference lists of the store ----
    AIVocabulary magic, magic_type, items, gforce, status_ai, special_action, abilities, card_info;
    // monster.json: names by position, entity ids by position, name -> id.
    AIVocabulary monster;         // {id, name}
    QList<int> monster_entity_id; // by position
    // Position of the first monster whose entity_id is that value, or -1.
    int monster_position_of_entity_id(int entity_id) const { return m_monster_by_entity.value(entity_id, -1); }

private:
    void read_ops(const QJsonObject& ai);
    void read_variables(const QJsonObject& ai);
    void read_small_vocabularies(const QJsonObject& ai);
    void read_if_vocabulary(const QJsonObject& ai);
    void read_reference_lists(const GameData& game_data);
    void build_target_lists(const QJsonObject& ai);

    QList<AIOpEntry> m_ops;
    QHash<int, int> m_op_by_code;
    QHash<QString, int> m_op_by_func;

    QList<AIVariable> m_vars;
    QHash<int, int> m_var_by_op;
    QHash<QString, int> m_var_by_name;

    QList<AIIfSubject> m_subjects;
    QHash<int, int> m_subject_by_id;
    QList<LastAttackAspect> m_left_10;

    QHash<int, int> m_monster_by_entity;
};
