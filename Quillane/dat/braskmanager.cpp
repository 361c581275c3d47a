/*
 * Holds the game data, loaded in full before the first MonsterAnalyser is built against it, and
 * one MonsterAnalyser for the open monster file. m_loaded gates saving, AI re-analysis and
 * ai_data. Until a file opens, the analyser made by the constructor is never written, and ai_data
 * returns an empty list.
 */
#include "braskmanager.h"

#include "monsteranalyser.h"
#include "quillaneerrors.h"

BraskManager::BraskManager(const QString& game_data_folder) : game_data(game_data_folder)
{
    game_data.load_all();
    m_enemy = std::make_unique<MonsterAnalyser>(game_data);
}

BraskManager::~BraskManager() = default;

void BraskManager::init_from_file(const QString& path)
{
    auto monster = std::make_unique<MonsterAnalyser>(game_data);
    monster->load_file_data(path, game_data);
    monster->analyse_loaded_data(game_data);
    m_enemy = std::move(monster);
    m_loaded = true;
}

void BraskManager::save_file(const QString& path)
{
    if (!m_loaded)
        throw LookupError(QStringLiteral("No monster file is open, nothing to save"));
    m_enemy->write_data_to_file(game_data, path);
}

void BraskManager::update_from_xlsx()
{
    if (m_loaded)
        m_enemy->analyze_battle_script_section(game_data);
}

BraskManager::AISections& BraskManager::ai_data()
{
    if (!m_loaded)
        return m_no_sections;
    return m_enemy->battle_script_data.ai_data;
}
