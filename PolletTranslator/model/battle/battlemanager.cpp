/*
 * Keeps the monster files read for the translator and writes them back as one set. add_file reads
 * and analyses one file, then records a section whose text pointers point into the analyser it
 * keeps. save_all_file rebuilds every file in memory, then writes them all together.
 * m_ennemy_list, m_sections and m_file_list grow together, so index i in each refers to the same
 * monster, and reset clears all three.
 */
#include "battlemanager.h"

#include "atomicfile.h"
#include "daterrors.h"
#include "gamedata.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

void BattleManager::reset()
{
    m_sections.clear();
    m_ennemy_list.clear();
    m_file_list.clear();
}

bool BattleManager::add_file(const QString& com_file)
{
    // The analyser is held by unique_ptr so its address stays fixed when the vector grows: the
    // section's FF8Text pointers point into it.
    auto monster = std::make_unique<MonsterAnalyser>(m_game_data);
    monster->load_file_data(com_file, m_game_data);
    // Only GarbageFileError is caught here. An exception from load_file_data, or any other one
    // from the analysis, reaches the caller.
    try {
        monster->analyse_loaded_data(m_game_data);
    } catch (const GarbageFileError&) {
        // Nothing has been appended yet, so the three lists stay aligned.
        return false;
    }

    BattleTextSection section;
    // The id is the count before this append: the first monster gets 0, the second 1.
    section.id = static_cast<int>(m_ennemy_list.size());
    section.name = monster->info_stat_data.monster_name.get_str();
    section.texts.append(&monster->info_stat_data.monster_name);
    for (FF8Text& text : monster->battle_script_data.battle_text)
        section.texts.append(&text);

    m_ennemy_list.push_back(std::move(monster));
    m_sections.append(section);
    m_file_list.append(com_file);
    return true;
}

void BattleManager::save_all_file(const QString& job)
{
    QList<QByteArray> files;
    // Every file is built before any is written, so a build error leaves every file on disk as it
    // was.
    for (std::size_t i = 0; i < m_ennemy_list.size(); ++i) {
        try {
            files.append(m_ennemy_list[i]->build_file_bytes(m_game_data));
        } catch (const QuillaneError& error) {
            // Name the file: the writer's field messages do not.
            const QString& name = m_ennemy_list[i]->origin_file_name;
            // A message that already names the file is rethrown unchanged. Any other message is
            // prefixed, as in "c0m001.dat: <message>".
            if (error.message().contains(name))
                throw;
            throw ValueError(QStringLiteral("%1: %2").arg(name, error.message()));
        }
    }
    // One save: a kill midway leaves a journal, and the next open completes the batch.
    QList<QPair<QString, QByteArray>> targets;
    for (qsizetype i = 0; i < files.size(); ++i) {
        quillane_log(QStringLiteral("Writing to file enemy ") + m_ennemy_list[i]->info_stat_data.monster_name.get_str());
        // files[i] and m_file_list[i] belong to the same monster, because all the lists share one
        // order.
        targets.append({m_file_list[i], files[i]});
    }
    AtomicWriteOptions options;
    options.job = job;
    write_files_atomically(targets, options);
}
