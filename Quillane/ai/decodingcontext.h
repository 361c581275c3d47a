#pragma once
// The monster data that AI commands name (battle texts, ability tables) and what the commands of
// one decoding run share: the op code table, looked up once, and the texts and ability lines
// built from the monster data at the first command that needs them.
#include "aidata.h"
#include "opcodetable.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class GameData;

// The monster's three ability tables, as ability lines name them.
struct MonsterAbilityLists {
    QList<AbilityEntry> abilities_low;
    QList<AbilityEntry> abilities_med;
    QList<AbilityEntry> abilities_high;
};

// Live views of the monster data a command shows: called at every decoding, so that edits of the
// monster's texts and ability tables show in the commands. Empty functions mean "no texts" and
// "empty ability tables".
using BattleTextSource = std::function<QStringList()>;
using InfoStatSource = std::function<MonsterAbilityLists()>;

// The rows an ability-line byte names: one per line of the monster's ability tables, up to the
// last line any table uses, then "None" (253).
struct AbilityLineChoices {
    int last_row = 0;
    QStringList unused_levels; // levels ("low", "med", "high") whose table names no ability
    ParamChoiceList choices;
};

// The monster data behind the sources must not change while the context is in use; a command
// decoded again later (compute_op_data, set_op_code ...) reads its sources afresh.
class CommandDecodingContext {
public:
    explicit CommandDecodingContext(const GameData& game_data, BattleTextSource battle_text = {},
                                    InfoStatSource info_stat_data = {});
    // The same with a table looked up already.
    CommandDecodingContext(const GameData& game_data, std::shared_ptr<const AIOpcodeTable> table,
                           BattleTextSource battle_text, InfoStatSource info_stat_data);

    const GameData& game_data() const { return *m_game_data; }
    const std::shared_ptr<const AIOpcodeTable>& table() const { return m_table; }
    const BattleTextSource& battle_text() const { return m_battle_text; }
    const InfoStatSource& info_stat_data() const { return m_info_stat_data; }

    const QStringList& battle_texts();
    // {index, text} of every battle text.
    const ParamChoiceList& battle_text_choices();
    // Logs the levels without abilities at every call, as a command decoding them alone does.
    const AbilityLineChoices& ability_line_choices();
    // The same without a word in the log (for the row editors' lists).
    const AbilityLineChoices& ability_rows();

private:
    const GameData* m_game_data;
    std::shared_ptr<const AIOpcodeTable> m_table;
    BattleTextSource m_battle_text;
    InfoStatSource m_info_stat_data;
    std::optional<QStringList> m_battle_texts;
    std::optional<ParamChoiceList> m_battle_text_choices;
    std::optional<AbilityLineChoices> m_ability_line_choices;
};
