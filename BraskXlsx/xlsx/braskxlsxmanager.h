#pragma once
// The spreadsheet tool's batch runs over monster files: export to one workbook, write-back from a
// workbook, and reading workbook sheets into monster models in memory (for the AI editor).
#include "gamedata.h"
#include "xlsxmanager.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class MonsterAnalyser;
class ProgressObserver;

class BraskXlsxManager {
public:
    // Builds its own store from the Quillane folder and loads every resource list.
    explicit BraskXlsxManager(const QString& game_data_folder = QStringLiteral("Quillane"));
    ~BraskXlsxManager();

    GameData& game_data() { return m_game_data; }

    void create_file(const QString& xlsx_file);
    void load_file(const QString& xlsx_file);

    // Export run over a workbook started with create_file. Files 0, 127 and above 143 are skipped.
    // Any failure ends the run with nothing written. Returns false when the observer cancelled it
    // (nothing written either).
    bool dat_to_xlsx(const QStringList& file_list, bool analyse_ai = false,
                     const std::function<void(MonsterAnalyser&)>& callback_func = {},
                     ProgressObserver* progress = nullptr);
    // Monster files built in memory: target path and the whole file, in sheet order.
    using MonsterFiles = QList<QPair<QString, QByteArray>>;

    // First half of a write-back over a workbook opened with load_file: reads and checks every sheet
    // and builds the monster file of each one in memory, for the selected file of the same number.
    // Nothing is written; any failure stops it. nullopt when the observer cancelled it.
    std::optional<MonsterFiles> build_monster_files(const QStringList& file_list, int local_limit,
                                                    ProgressObserver* progress = nullptr);
    // Second half: replaces all the files together (write_files_atomically).
    static void write_monster_files(const MonsterFiles& files);
    // Both halves: a failure while reading or building writes no file at all. Returns false when
    // cancelled (nothing written either).
    bool xlsx_to_dat(const QStringList& file_list, int local_limit, ProgressObserver* progress = nullptr);
    // Reads the sheets of a workbook opened with load_file into fresh models (no monster file is
    // loaded): name, stats and defences, and with load_all_data every other field the sheet holds.
    // Keyed by source file name.
    std::map<QString, std::unique_ptr<MonsterAnalyser>> get_monster_data_from_xlsx(bool load_all_data = false,
                                                                                   bool load_only_first = false,
                                                                                   int load_monster_id = -1);

    // "c0m012.dat" -> 12: the base name without "c0m" and ".dat", read as a number; -1 otherwise.
    static int monster_number(const QString& path);
    // The first run of digits of a sheet title, -1 when it has none.
    static int sheet_number(const QString& title);

private:
    GameData m_game_data;
    DatToXlsx m_dat_to_xlsx;
    XlsxToDat m_xlsx_to_dat;
};
