#pragma once
// The model holder of the monster editors (AI, sequences): their game data store and the monster
// file being edited.
#include "command.h"
#include "gamedata.h"

#include <QList>
#include <QString>
#include <memory>

class MonsterAnalyser;

class BraskManager {
public:
    using AISections = QList<QList<CommandAnalyser>>;

    explicit BraskManager(const QString& game_data_folder = QStringLiteral("Quillane"));
    ~BraskManager();
    BraskManager(const BraskManager&) = delete;
    BraskManager& operator=(const BraskManager&) = delete;

    // Loads and decodes the file into a fresh monster, which replaces the current one only when
    // everything succeeded: a file that fails part-way leaves the previous monster untouched.
    void init_from_file(const QString& path);
    // Writes the whole monster (stop commands tidied first). LookupError when no file is open.
    void save_file(const QString& path);
    // Re-reads the AI sections from the bytes as loaded, against the current info and stat record.
    void update_from_xlsx();

    bool has_monster() const { return m_loaded; }
    MonsterAnalyser& enemy() { return *m_enemy; }
    const MonsterAnalyser& enemy() const { return *m_enemy; }
    // The monster's AI sections (five sections and a last, empty one); empty before a file is open.
    AISections& ai_data();

    GameData game_data;

private:
    std::unique_ptr<MonsterAnalyser> m_enemy;
    bool m_loaded = false;
    AISections m_no_sections;
};
