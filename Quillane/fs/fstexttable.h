#pragma once
// The texts of an archive tree as rows (file, index, text) and back: every .msd message file and
// the two text sections of every wmsetXX.obj, in nested archives too, through the game text codec.
// The CSV is UTF-8 with "|" between fields, "§" as quote where needed and a header row.
#include "fsarchive.h"

#include <QString>
#include <QVector>

class GameData;
class ProgressObserver;

struct FsTextRow {
    QString file; // the path inside its archive; "<path>#<section>" for a wmsetXX.obj section
    int index = 0;
    QString text;
    bool operator==(const FsTextRow&) const = default;
};

class FsTextTable {
public:
    explicit FsTextTable(const GameData& game_data) : m_game_data(game_data) {}

    // Every text, archive by archive in index order. Throws ArchiveError for a file that cannot be
    // read, CancelledError when the observer asks to stop.
    QVector<FsTextRow> export_texts(const FsArchive& archive, ProgressObserver* progress = nullptr) const;

    // The archive with the rows' texts. Every row is checked (its file, its index, its text's
    // encoding) before anything is built; only files whose texts changed are rebuilt, and every
    // other entry keeps its stored bytes. `changed_files` receives the number of files rewritten.
    FsTriple import_texts(const FsArchive& archive, const QVector<FsTextRow>& rows,
                          ProgressObserver* progress = nullptr, int* changed_files = nullptr) const;

    static QByteArray to_csv(const QVector<FsTextRow>& rows);
    // Throws ValueError naming the row for a missing header, a wrong column count or a bad index.
    static QVector<FsTextRow> from_csv(const QByteArray& bytes);

    static const QString CSV_DELIMITER;
    static const QString CSV_QUOTE;
    static const QStringList CSV_HEADER;

private:
    const GameData& m_game_data;
};
