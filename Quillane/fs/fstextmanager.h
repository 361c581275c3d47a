#pragma once
// The translator's field.fs and world.fs kinds: the archive's texts go out to a CSV and back in
// through an archive tool, and "saving" builds the folder the game-side loader reads (only the
// text-bearing files, in a "field" or "world" folder).
//
// The tool is the external program when it is installed and can start here, else the built-in one.
#include "archivetool.h"

#include <QString>
#include <QStringList>
#include <memory>

class GameData;
class ProgressObserver;

// Where the managers look for the external program, relative to the working folder.
inline const QString ARCHIVE_TOOL_FOLDER = QStringLiteral("Quillane/fs/OstrikCli");

// The external program in `tool_folder` when it can run here, else the built-in tool.
std::unique_ptr<ArchiveTool> choose_archive_tool(const GameData& game_data, const QString& tool_folder = ARCHIVE_TOOL_FOLDER);
// "external" or "built-in", for the log and the command line.
QString archive_tool_name(const ArchiveTool& tool);

class FsTextManager {
public:
    FsTextManager(const FsTextManager&) = delete;
    FsTextManager& operator=(const FsTextManager&) = delete;
    virtual ~FsTextManager();

    // Remembers the archive. Its .fi and .fl must lie beside it (FileNotFoundError naming the missing
    // one otherwise): nothing is read yet.
    void load_file(const QString& file_to_load);
    const QString& file_path() const { return m_file_path; }

    // Exports the archive's texts to `csv_path` (nothing when empty).
    void save_csv(const QString& csv_path, ProgressObserver* progress = nullptr);
    // Imports the texts of `csv_to_load` into the archive (nothing when empty).
    void load_csv(const QString& csv_to_load, ProgressObserver* progress = nullptr);
    // Builds "<dest>/<folder_name()>" with the loader's files. The work happens in a temporary folder
    // inside `dest_folder_path`; the result is moved into place only when every step succeeded, so a
    // failure leaves the destination as it was. Files already in the target folder are replaced by
    // the new ones of the same path; others are kept.
    void save_file(const QString& dest_folder_path, ProgressObserver* progress = nullptr);

    // The folder made by save_file: "field" or "world".
    virtual QString folder_name() const = 0;

    ArchiveTool& tool() const { return *m_tool; }
    // Replaces the tool (tests, or a caller that wants a particular one).
    void set_tool(std::unique_ptr<ArchiveTool> tool) { m_tool = std::move(tool); }

protected:
    FsTextManager(const GameData& game_data, const QString& tool_folder);
    // Keeps only the loader's files below the unpacked folder; returns the failures.
    virtual QStringList keep_loader_files(const QString& folder) const = 0;

private:
    void require_file() const;
    void build_loader_folder(const QString& dest_folder_path, ProgressObserver* progress);

    QString m_file_path;
    std::unique_ptr<ArchiveTool> m_tool;
};

class FieldFsManager : public FsTextManager {
public:
    explicit FieldFsManager(const GameData& game_data, const QString& tool_folder = ARCHIVE_TOOL_FOLDER)
        : FsTextManager(game_data, tool_folder)
    {
    }
    QString folder_name() const override { return QStringLiteral("field"); }

protected:
    QStringList keep_loader_files(const QString& folder) const override;
};

class WorldFsManager : public FsTextManager {
public:
    explicit WorldFsManager(const GameData& game_data, const QString& tool_folder = ARCHIVE_TOOL_FOLDER)
        : FsTextManager(game_data, tool_folder)
    {
    }
    QString folder_name() const override { return QStringLiteral("world"); }

protected:
    QStringList keep_loader_files(const QString& folder) const override;
};
