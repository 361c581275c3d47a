#pragma once
// The draw point table of a game executable: read at its position, exchanged as CSV and exported
// as a patch text that writes the table into the running game's memory. The executable is never
// written.
#include "draw.h"
#include "hexpatch.h"

#include <QStringList>
#include <vector>

class GameData;

class DrawManager {
public:
    static constexpr qint64 GENERAL_OFFSET = 0x400000;
    static constexpr int NB_DRAW = 256;
    static inline const QStringList VERSION_LIST{QStringLiteral("OG (2013)")};
    static inline const QStringList CSV_HEADER{QStringLiteral("Draw ID"), QStringLiteral("Magic ID"),
                                               QStringLiteral("High Yield"), QStringLiteral("Refill")};

    // The store must have its field, executable, magic and draw data loaded.
    explicit DrawManager(const GameData& game_data);

    qint64 start_offset() const; // og_eng_start
    int table_size() const;      // draw_data_offset's size

    std::vector<Draw>& draws() { return m_draws; }
    const std::vector<Draw>& draws() const { return m_draws; }

    // Replaces the list with the table of `exe`; a file too short for it is a ValueError and
    // leaves the list as it was.
    void load_exe(const QByteArray& exe);
    void load_file(const QString& path);

    HexPatch patch() const;

    struct PatchReport {
        int draws_changed = 0;
        QStringList notes; // bytes the table could not take, and why
    };
    // Takes the draw point bytes a patch text (as save_hext writes it, or any patch touching the
    // table) writes, each to the draw point of its place; a draw point the list lacks is added.
    // Bytes outside the table are left out and named in the notes. Needs a loaded list (ValueError).
    PatchReport apply_patch(const QList<HexPatchWrite>& writes);
    void save_hext(const QString& path) const; // atomic

    QString csv_text() const;
    void export_csv(const QString& path) const; // atomic
    // The draw points of a CSV file, every row checked first: four integer cells, id 1-256, magic
    // index 0-63, flags 0 or 1, no id twice. CsvEncodingError when the file is not UTF-8, ValueError
    // naming the row otherwise. The list is not touched.
    std::vector<Draw> read_csv(const QString& path) const;
    void import_csv(const QString& path) { m_draws = read_csv(path); }

private:
    const GameData* m_game_data;
    std::vector<Draw> m_draws;
};
