#pragma once
// The archive tool built into Kelvorn: the four operations done by Quillane's own archive model,
// on any platform, without an outside program.
#include "archivetool.h"
#include "fstexttable.h"

#include <QVector>

class GameData;
class FsArchive;

class BuiltinArchiveTool : public ArchiveTool {
public:
    // The store supplies the text codec for the CSV operations.
    explicit BuiltinArchiveTool(const GameData& game_data) : m_game_data(game_data) {}

    // Previous archive files are kept as "<name>.bak" when an archive is replaced (default on).
    void set_backup(bool backup) { m_backup = backup; }
    // The archive whose entry order, paths and compression `pack` follows (empty: none).
    void set_pack_like(const QString& like_fs_path) { m_like_fs_path = like_fs_path; }

    void unpack(const QString& fs_path, const QString& folder_dest_path, bool recursive = true,
                ProgressObserver* progress = nullptr) override;
    void pack(const QString& fs_path, const QString& folder_dest_path, ProgressObserver* progress = nullptr) override;
    void export_csv(const QString& fs_path, const QString& csv_path, ProgressObserver* progress = nullptr) override;
    void import_csv(const QString& fs_path, const QString& csv_path, ProgressObserver* progress = nullptr) override;
    // The two halves of the CSV operations without the CSV: every text of the archive as rows, and
    // the rows put into the archive (checked all first; the triple replaced only when a file changed,
    // with backups as set above). The translator's own views read and save through these, so they
    // write exactly what a CSV import would. import_rows answers last_changed_files().
    QVector<FsTextRow> read_texts(const QString& fs_path, ProgressObserver* progress = nullptr) const;
    int import_rows(const QString& fs_path, const QVector<FsTextRow>& rows, ProgressObserver* progress = nullptr);
    // Nothing is written before a run's last step.
    bool stops_cleanly() const override { return true; }
    // How many files of the archive the last import rewrote (0: the archive was left alone).
    int last_changed_files() const { return m_last_changed_files; }

    // The archive at `fs_path` with its .fi and .fl, opened (FileNotFoundError, ArchiveError).
    static FsArchive open(const QString& fs_path);

private:
    const GameData& m_game_data;
    bool m_backup = true;
    QString m_like_fs_path;
    int m_last_changed_files = 0;
};
