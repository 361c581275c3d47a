#pragma once
// The spreadsheet tool's batch runs over monster files: export to one workbook, write-back from a
// workbook, and reading workbook sheets into monster models in memory (for the AI editor).
#include "gamedata.h"
#include "xlsxmanager.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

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
    // Write-back run over a workbook opened with load_file: each sheet's monster is written over the
    // selected file of the same number, atomically. A failure ends the run; files written before it
    // stay written, the failing sheet's file stays as it was. Returns false when cancelled.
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
