#pragma once
// The monster battle files (c0mNNN.dat) as the translator sees them: per monster, its name followed
// by its battle texts. The texts shown are the monster reader's own text objects, so an edit goes
// straight into the record the writer saves.
#include "monsteranalyser.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class GameData;

// The texts of one monster: text 0 is its name, texts 1 .. k its battle texts in file order.
struct BattleTextSection {
    int id = 0;   // position among the monsters read
    QString name; // the monster's name as read
    QList<FF8Text*> texts;
};

class BattleManager {
public:
    explicit BattleManager(const GameData& game_data) : m_game_data(game_data) {}
    BattleManager(const BattleManager&) = delete;
    BattleManager& operator=(const BattleManager&) = delete;

    void reset();
    // Reads one monster file and appends it. A file the reader finds to be garbage is skipped (the
    // reader logs "Garbage file <name>"): nothing changes and false is returned. A file that cannot be
    // read at all throws (FileNotFoundError / FileAccessError).
    bool add_file(const QString& com_file);

    // One section per monster read, in the order of adding.
    const QList<BattleTextSection>& get_section_list() const { return m_sections; }
    const QStringList& file_list() const { return m_file_list; }
    int monster_count() const { return static_cast<int>(m_ennemy_list.size()); }
    MonsterAnalyser& monster(int index) { return *m_ennemy_list.at(index); }

    // Writes every monster back to its own file. Every file is built in memory first, so a text that
    // does not fit (a name longer than its field) stops the save before any file is touched; each
    // file is then replaced atomically, all of them as one journaled set (atomicfile.h).
    // `job` names the write in the message shown when it was interrupted ("save" or "import").
    void save_all_file(const QString& job = QStringLiteral("save"));

private:
    const GameData& m_game_data;
    std::vector<std::unique_ptr<MonsterAnalyser>> m_ennemy_list;
    QList<BattleTextSection> m_sections;
    QStringList m_file_list;
};
