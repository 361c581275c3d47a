#pragma once
// Shared steps of the commands that work on monster battle files (groups "dat" and "ai").
#include "clicommand.h"

#include "gamedata.h"
#include "monsteranalyser.h"
#include "quillanelog.h"

#include <QString>

// The reference lists that decoding and rendering AI commands name, with the card names (shown in
// AI code once loaded) and the devour and stat lists; not the archive descriptions.
inline GameData& monster_game_data(CliContext& context)
{
    GameData& game_data = context.game_data();
    if (game_data.ai_data_json.isEmpty()) {
        game_data.load_devour_data();
        game_data.load_stat_data();
        game_data.load_card_data();
        game_data.load_ai_reference_data();
    }
    return game_data;
}

// Loads and decodes one monster file, saying on standard error when a save would write it in a
// repaired form.
inline void load_monster(MonsterAnalyser& monster, GameData& game_data, const QString& path)
{
    monster.load_file_data(path, game_data);
    monster.analyse_loaded_data(game_data);
    const QString repaired = monster.repaired_form_message();
    if (!repaired.isEmpty())
        cli_err(monster.origin_file_name + QStringLiteral(": ") + repaired + QLatin1Char('\n'));
}

// An AI section number 0 .. 4 given on the command line.
inline int parse_ai_section(const QString& text)
{
    bool ok = false;
    const int section = text.toInt(&ok);
    if (!ok || section < 0 || section >= MonsterAnalyser::NB_AI_SECTION)
        throw CliUsageError(QStringLiteral("SECTION must be a number from 0 to %1 (%2), not \"%3\"")
                                .arg(MonsterAnalyser::NB_AI_SECTION - 1)
                                .arg(AIData::instance().AI_SECTION_LIST.join(QStringLiteral(", ")), text));
    return section;
}
