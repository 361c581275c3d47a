/*
 * Holds what the commands of one decoding share: the opcode table and three lazily built caches.
 * These are the battle texts, their {index, text} choices, and the ability-line choices. Each
 * cache is filled from its source function on the first request and reused after that.
 * Ability-line choices have one row per table row, up to the last row that any of the low, med and
 * high tables names, each row naming all three abilities, and then a final "None" choice.
 */
#include "decodingcontext.h"

#include "params.h"
#include "quillanelog.h"

#include <algorithm>
#include <utility>

using aiparams::ABILITY_LINE_NONE;

namespace {

QString name_or_unknown(const AIVocabulary& vocabulary, int position, const QString& unknown)
{
    return vocabulary.has_position(position) ? vocabulary.name_at(position) : aiparams::unknown_text(unknown, position);
}

// What an ability slot of the monster's tables names.
QString ability_name(const AIOpcodeTable& table, const AbilityEntry& entry)
{
    // The entry's type picks the vocabulary its id is looked up in; types 8 and 236 both name
    // abilities. An unlisted type gives a fixed text instead of a name.
    switch (entry.type) {
    case 0:
        return QStringLiteral("None");
    case 2:
        return name_or_unknown(table.magic, entry.id, QStringLiteral("UNKNOWN MAGIC"));
    case 4:
        return name_or_unknown(table.items, entry.id, QStringLiteral("UNKNOWN ITEM"));
    case 8:
    case 236:
        return name_or_unknown(table.abilities, entry.id, QStringLiteral("UNKNOWN ABILITIES"));
    default:
        return QStringLiteral("Unexpected type ability");
    }
}

// The last row of a table that names an ability, or -1.
int last_used_row(const QList<AbilityEntry>& rows)
{
    // Scans from the end for a nonzero id, so an empty table or one with only zero ids gives -1.
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        if (rows[i].id != 0)
            return static_cast<int>(i);
    return -1;
}

AbilityLineChoices build_ability_line_choices(const AIOpcodeTable& t, const MonsterAbilityLists& lists)
{
    AbilityLineChoices out;
    const std::pair<const QList<AbilityEntry>*, QString> levels[] = {
        {&lists.abilities_low, QStringLiteral("low")},
        {&lists.abilities_med, QStringLiteral("med")},
        {&lists.abilities_high, QStringLiteral("high")}};
    // last_row starts at 0, so even when all three tables are empty, row 0 is listed, with "None"
    // for each level.
    for (const auto& [rows, level] : levels) {
        const int last = last_used_row(*rows);
        if (last < 0)
            out.unused_levels.append(level);
        out.last_row = std::max(out.last_row, last);
    }
    auto row_name = [&](const QList<AbilityEntry>& rows, int row) {
        // A table shorter than the others names nothing on that row.
        return row < rows.size() ? ability_name(t, rows[row]) : QStringLiteral("None");
    };
    // Rows 0 to last_row plus the closing "None" choice.
    out.choices.reserve(out.last_row + 2);
    for (int row = 0; row <= out.last_row; ++row)
        out.choices.append(ParamChoice{row, QStringLiteral("Low - ") + row_name(lists.abilities_low, row) + QStringLiteral(" | Med - ") + row_name(lists.abilities_med, row) + QStringLiteral(" | High - ") + row_name(lists.abilities_high, row)});
    out.choices.append(ParamChoice{ABILITY_LINE_NONE, QStringLiteral("None")});
    return out;
}

} // namespace

CommandDecodingContext::CommandDecodingContext(const GameData& game_data, BattleTextSource battle_text,
                                               InfoStatSource info_stat_data)
    : CommandDecodingContext(game_data, AIOpcodeTable::for_game_data(game_data), std::move(battle_text),
                             std::move(info_stat_data))
{
}

CommandDecodingContext::CommandDecodingContext(const GameData& game_data, std::shared_ptr<const AIOpcodeTable> table,
                                               BattleTextSource battle_text, InfoStatSource info_stat_data)
    : m_game_data(&game_data), m_table(std::move(table)), m_battle_text(std::move(battle_text)),
      m_info_stat_data(std::move(info_stat_data))
{
}

// The source is called only on the first request; every later call returns the cached list, even
// if the monster data has changed since. An empty source function gives an empty list.
const QStringList& CommandDecodingContext::battle_texts()
{
    if (!m_battle_texts)
        m_battle_texts = m_battle_text ? m_battle_text() : QStringList();
    return *m_battle_texts;
}

const ParamChoiceList& CommandDecodingContext::battle_text_choices()
{
    if (!m_battle_text_choices) {
        const QStringList& texts = battle_texts();
        ParamChoiceList choices;
        choices.reserve(texts.size());
        for (qsizetype i = 0; i < texts.size(); ++i)
            choices.append(ParamChoice{static_cast<int>(i), texts[i]});
        m_battle_text_choices = std::move(choices);
    }
    return *m_battle_text_choices;
}

// The log lines are written on every call, including calls served from the cache.
const AbilityLineChoices& CommandDecodingContext::ability_line_choices()
{
    const AbilityLineChoices& rows = ability_rows();
    for (const QString& level : rows.unused_levels)
        quillane_log(QStringLiteral("No ability %1 found").arg(level));
    return rows;
}

// If building the choices throws, the optional stays empty, so the next call tries again.
const AbilityLineChoices& CommandDecodingContext::ability_rows()
{
    // Nothing is kept when a row cannot be named: every command then fails the same way.
    if (!m_ability_line_choices)
        m_ability_line_choices =
            build_ability_line_choices(*m_table, m_info_stat_data ? m_info_stat_data() : MonsterAbilityLists{});
    return *m_ability_line_choices;
}
