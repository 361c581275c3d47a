#pragma once
// field.fs and world.fs in the translator. Opening reads every text through the built-in archive
// tool (one view per .msd, one per wmset text section) for the window to edit; saving edited texts
// puts them into the archive through the same import as a CSV (the triple replaced as a whole, the
// previous files kept as .bak). With nothing edited, saving builds the loader's folder as before
// (only the text-bearing files, in a "field" or "world" folder for FFNx's direct folder). The CSV
// buttons run the archive tool's text export and import (the outside program when installed).
//
// An archive whose texts the built-in tool cannot read (an outside program's format, LZ4 entries)
// still opens without views: a warning says why, and the CSV buttons work as before.
#include "fstextmanager.h"
#include "fstextviews.h"
#include "translatorkind.h"

#include <memory>

class FsKind : public TranslatorKind {
public:
    void open(const TranslatorOpenRequest& request) override;
    QList<TranslatorView> views() override { return m_texts.views(); }
    QStringList warnings() const override;
    // A folder only while no text is edited: then saving builds the loader folder; otherwise saving
    // writes the edits into the archive.
    std::optional<TranslatorSaveFolder> save_folder() const override;
    // With a folder: the loader folder (refused while texts are edited, as it is built from the
    // archive on disk). Without: the edited texts into the archive, all checked before anything is written.
    TranslatorSaveReport save(const QString& folder) override;
    // The texts written are counted from the CSV when it reads as the built-in tool's; otherwise
    // (an outside tool's own columns) the count is not known. With edited texts the CSV is written
    // from the views (built-in tool) or refused (an outside tool exports the archive as saved). The
    // archive tool's CSV has its own columns: a Reference or Comment column is refused (ValueError),
    // nothing is written.
    TranslatorCsvExportReport export_csv(const QString& csv_path, const TranslatorCsvExportOptions& options = {}) override;
    // Refused while texts are edited (the import writes the archive itself); afterwards the views
    // show the archive's new texts.
    TranslatorCsvImportReport import_csv(const QString& csv_path) override;
    bool import_saves() const override { return true; }
    bool runs_long() const override { return true; }
    bool long_run_can_stop() const override { return m_manager->tool().stops_cleanly(); }

    FsTextManager& manager() { return *m_manager; }
    int edited_count() const { return m_texts.edited_count(); }

protected:
    FsKind(GameData& game_data, std::unique_ptr<FsTextManager> manager, const QString& save_caption,
           const QString& save_lead);

private:
    // Reads the archive's texts; `stoppable` false keeps a cancel from cutting the read short.
    QVector<FsTextRow> read_texts(bool stoppable) const;
    // After a CSV import: the views take the archive's texts, or are marked stale when they cannot.
    void reread_after_import();

    std::unique_ptr<FsTextManager> m_manager;
    FsTextViews m_texts;
    QString m_save_caption;
    QString m_save_lead;
    QString m_unreadable; // why the texts are not shown; empty when they are
    QString m_stale;      // why the views no longer match the archive (after an import); empty when they do
};

class FieldFsKind : public FsKind {
public:
    static constexpr FileType FILE_TYPE = FileType::FIELD_FS;
    static constexpr const char* KIND_NAME = "field";
    static bool matches(const QString& file_name);
    explicit FieldFsKind(GameData& game_data);
    FileType file_type() const override { return FILE_TYPE; }
    QString kind_name() const override { return QString::fromLatin1(KIND_NAME); }
};

class WorldFsKind : public FsKind {
public:
    static constexpr FileType FILE_TYPE = FileType::WORLD_FS;
    static constexpr const char* KIND_NAME = "world";
    static bool matches(const QString& file_name);
    explicit WorldFsKind(GameData& game_data);
    FileType file_type() const override { return FILE_TYPE; }
    QString kind_name() const override { return QString::fromLatin1(KIND_NAME); }
};
