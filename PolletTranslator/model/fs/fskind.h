#pragma once
// field.fs and world.fs in the translator: no texts of their own in the window; the CSV buttons run
// the archive tool's text export and import, and saving builds the loader's folder.
#include "fstextmanager.h"
#include "translatorkind.h"

#include <memory>

class FsKind : public TranslatorKind {
public:
    void open(const TranslatorOpenRequest& request) override;
    QList<TranslatorView> views() override { return {}; }
    std::optional<TranslatorSaveFolder> save_folder() const override;
    TranslatorSaveReport save(const QString& folder) override;
    // The texts written are counted from the CSV when it reads as the built-in tool's; otherwise
    // (an outside tool's own columns) the count is not known. The archive tool's CSV has its own
    // columns: a Reference or Comment column is refused (ValueError), nothing is written.
    TranslatorCsvExportReport export_csv(const QString& csv_path, const TranslatorCsvExportOptions& options = {}) override;
    TranslatorCsvImportReport import_csv(const QString& csv_path) override;
    bool import_saves() const override { return true; }
    bool runs_long() const override { return true; }
    bool long_run_can_stop() const override { return m_manager->tool().stops_cleanly(); }

    FsTextManager& manager() { return *m_manager; }

protected:
    FsKind(GameData& game_data, std::unique_ptr<FsTextManager> manager, const QString& save_caption,
           const QString& save_lead);

private:
    std::unique_ptr<FsTextManager> m_manager;
    QString m_save_caption;
    QString m_save_lead;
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
