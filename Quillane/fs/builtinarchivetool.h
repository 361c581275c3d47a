#pragma once
// The archive tool built into Kelvorn: the four operations done by Quillane's own archive model,
// on any platform, without an outside program.
#include "archivetool.h"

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
