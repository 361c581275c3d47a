#pragma once
// Monster statistics workbook: DatToXlsx writes one sheet per monster file (plus a reference
// sheet of id texts), XlsxToDat reads such sheets back into monster models. Every cell position
// below is part of the workbook format: both sides must agree on them.
#include "xlsxreader.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <utility>

class GameData;
class MonsterAnalyser;
struct lxw_workbook;
struct lxw_format;

// One reference list of the store (magic, items, cards ...) as id texts: "<id>:<name>".
class ReferenceList {
public:
    ReferenceList() = default;
    ReferenceList(const QString& name, const QVector<std::pair<int, QString>>& entries);

    const QString& name() const { return m_name; }
    int size() const { return static_cast<int>(m_entries.size()); }
    static inline const QString UNKNOWN_NAME = QStringLiteral("UNKNOWN");

    bool contains(int id) const { return m_index.contains(id); }
    // The id text of the entry whose id is `id` ("255:UNKNOWN" when the list lacks it).
    QString id_text(int id) const;
    // The name of the entry whose id is `id`; UNKNOWN_NAME, after a diagnostic line, when there is none.
    QString name_of(int id) const;
    // The id texts in list order.
    QStringList id_texts() const;

    // Reads list `key` of a loaded JSON map of the store (entries with "id" and "name").
    static ReferenceList from_json(const QString& name, const QJsonObject& object, const QString& key);

private:
    QString m_name;
    QVector<std::pair<int, QString>> m_entries;
    QHash<int, int> m_index; // id -> first position
};

// The reference lists the workbook uses, read once from a store.
struct WorkbookReferences {
    ReferenceList abilities_type;
    ReferenceList abilities;
    ReferenceList magic;
    ReferenceList items;
    ReferenceList card_info;
    ReferenceList devour;
    ReferenceList special_action;
    ReferenceList magic_type;
    ReferenceList status;
    QStringList stat_names; // the "stat" list of stat.json, in order

    // ValueError naming the missing list when the store has not loaded it.
    static WorkbookReferences from_game_data(const GameData& game_data);
};

// Id texts: "<id>:<name>" is read back as the number before the first colon; a text that is a bare
// number is that number. Returns false for anything else (empty text, no number before the colon).
bool parse_id_text(const QString& text, int* id);

class DatToXlsx {
public:
    // Layout constants (0-based columns and rows, as the writer counts).
    static constexpr int COL_MONSTER_INFO = 0;
    static constexpr int COL_STAT = 3;
    static constexpr int COL_DEF = 14;
    static constexpr int COL_ITEM = 17;
    static constexpr int COL_MISC = 25;
    static constexpr int COL_ABILITIES = 28;
    static constexpr int ROW_IA = 20; // used as the 1-based row of the first AI section title
    static constexpr int ROW_FILE_DATA = 43;
    static constexpr int ROW_MAG = 1;
    static constexpr int ROW_MUG = 5;
    static constexpr int ROW_DROP = 9;
    static constexpr int ROW_MONSTER_NAME = 1;
    static constexpr int ROW_MONSTER_LVL = 2;
    static constexpr int ROW_MONSTER_NB_ANIMATION = 3;
    static constexpr int ROW_MONSTER_COMBAT_TEXT = 4;
    static constexpr int ROW_BYTE_FLAG = 8;
    static constexpr int ROW_RENZOKUKEN = 41;
    static constexpr int ROW_LEGEND = 39;
    static constexpr int COL_SHEET_LOW_LVL = 1;
    static constexpr int COL_SHEET_MED_LVL = 3;
    static constexpr int COL_SHEET_HIGH_LVL = 5;
    static constexpr int DEFAULT_MONSTER_LVL = 10;
    static constexpr int COL_GRAPH_PER_LVL = 4;
    static constexpr int ROW_GRAPH_PER_LVL = 33;
    static constexpr int NB_MAX_ABILITIES = 16;
    static inline const QString STAT_GRAPH_CELL_PLACEMENT = QStringLiteral("N34");
    static constexpr int STAT_GRAPH_WIDTH = 800;
    static constexpr int STAT_GRAPH_HEIGHT = 500;
    static constexpr int ROW_DROP_CARD = 15;
    static constexpr int COL_DROP_CARD = 17;
    static constexpr int ROW_DEVOUR = 19;
    static constexpr int COL_DEVOUR = 17;
    static constexpr int MAX_COMBAT_TXT = 34;
    static constexpr int MAX_SHEET_TITLE_SIZE = 31;
    static inline const QString REF_DATA_SHEET_TITLE = QStringLiteral("ref_data");
    static constexpr int REF_DATA_COL_ABILITIES_TYPE = 0;
    static constexpr int REF_DATA_COL_ABILITIES = 1;
    static constexpr int REF_DATA_COL_MAGIC = 2;
    static constexpr int REF_DATA_COL_ITEMS = 3;
    static constexpr int REF_DATA_COL_CARD = 4;
    static constexpr int REF_DATA_COL_DEVOUR = 5;
    static constexpr int REF_DATA_COL_SPECIAL_ACTION = 6;
    static inline const QString INVALID_CHAR_TITLE_EXCEL_LIST = QStringLiteral("[]:*?/\\");
    static constexpr int AI_COLUMN_COUNT = 21; // AC to AW
    static constexpr int DEPTH_PALETTE_SIZE = 9;

    DatToXlsx();
    ~DatToXlsx(); // an unclosed workbook is discarded
    DatToXlsx(const DatToXlsx&) = delete;
    DatToXlsx& operator=(const DatToXlsx&) = delete;

    // Starts a new workbook for `path` and defines the cell formats. The workbook is built in a
    // temporary file beside `path` and only replaces `path` when close_file succeeds.
    void create_file(const QString& path);
    // Adds the sheet of one monster; `file_name` is the monster file's base name. Monster files 0,
    // 127 and above 143 get no sheet. A stored id that a reference list lacks is written as
    // "<id>:UNKNOWN", which reads back as the same id. IndexError ("Unknown error on file ...") when
    // the sheet cannot be written otherwise; the workbook is then unusable and should be discarded.
    void export_to_xlsx(const MonsterAnalyser& monster_analyser, const QString& file_name, const GameData& game_data,
                        bool analyse_ai = true);
    void create_ref_data(const GameData& game_data);
    // Writes the workbook to disk and forgets the sheet names used so far.
    void close_file();
    // Drops the workbook being built; the target path is left as it was.
    void discard();
    bool is_open() const { return m_workbook != nullptr; }
    // Names of the sheets written so far, in order.
    const QStringList& sheet_names() const { return m_sheet_names; }

    // The file index of a monster file name: its first run of three digits, -1 when it has none.
    static int file_index(const QString& file_name);
    static bool is_skipped_index(int index) { return index == 0 || index == 127 || index > 143; }
    // The sheet name for a monster (made unique among `used`, cut, cleaned of invalid characters).
    static QString sheet_name_for(int index, const QString& monster_name, const QStringList& used);

private:
    struct Formats;
    void write_monster_sheet(const MonsterAnalyser& monster, const QString& file_name, const QString& sheet_name,
                             const WorkbookReferences& refs, bool analyse_ai);

    lxw_workbook* m_workbook = nullptr;
    std::unique_ptr<Formats> m_formats;
    QString m_path;
    QString m_temp_path;
    QStringList m_sheet_names;
};

class XlsxToDat {
public:
    XlsxToDat();
    ~XlsxToDat();

    // Opens the workbook (read only); its sheets can then be walked in workbook order.
    void load_file(const QString& path);
    void close_file();
    XlsxReader& workbook() { return m_reader; }

    // Reads one sheet over its source monster file, loaded from folder `output_path`. Returns
    // nothing when `limit_file_index` is 0 or more and differs from the sheet's file index.
    std::unique_ptr<MonsterAnalyser> import_from_xlsx(const XlsxSheet& sheet, const GameData& game_data,
                                                      const QString& output_path, int limit_file_index = -1);

    // Readers: each fills fields of the model from the sheet. A cell that does not hold what its
    // field needs raises ValueError naming the sheet and the cell.
    static void read_monster_name(const GameData& game_data, const XlsxSheet& sheet, MonsterAnalyser& monster);
    static void read_stat(const GameData& game_data, const XlsxSheet& sheet, MonsterAnalyser& monster);
    static void read_def(const GameData& game_data, const XlsxSheet& sheet, MonsterAnalyser& monster);
    static void read_item(const GameData& game_data, const XlsxSheet& sheet, MonsterAnalyser& monster);
    static void read_misc(const GameData& game_data, const XlsxSheet& sheet, MonsterAnalyser& monster);
    static void read_ability(const GameData& game_data, const XlsxSheet& sheet, MonsterAnalyser& monster);
    static void read_text(const GameData& game_data, const XlsxSheet& sheet, MonsterAnalyser& monster);
    static void read_card(const GameData& game_data, const XlsxSheet& sheet, MonsterAnalyser& monster);
    static void read_devour(const GameData& game_data, const XlsxSheet& sheet, MonsterAnalyser& monster);
    static void read_byte_flag(const GameData& game_data, const XlsxSheet& sheet, MonsterAnalyser& monster);
    static void read_renzokuken(const GameData& game_data, const XlsxSheet& sheet, MonsterAnalyser& monster);
    static QString read_original_file(const XlsxSheet& sheet);

private:
    XlsxReader m_reader;
};
