/*
 * Drives one archive tool for the loaded archive: CSV export and import, and unpacking into the
 * folder the game-side loader reads. load_file must succeed first, and require_file enforces this.
 * save_file unpacks into a temporary folder inside the destination and applies the subclass's
 * keep_loader_files. It then lifts the kept folders out and only at the end moves the result into
 * the destination.
 */
#include "fstextmanager.h"

#include "builtinarchivetool.h"
#include "fsfolders.h"
#include "ostrikclimanager.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

std::unique_ptr<ArchiveTool> choose_archive_tool(const GameData& game_data, const QString& tool_folder)
{
    // The external tool is used whenever it can run. is_installed only decides whether falling
    // back is worth a log line.
    auto external = std::make_unique<OstrikCliManager>(tool_folder);
    if (external->can_run())
        return external;
    if (external->is_installed())
        quillane_log(QStringLiteral("The archive tool %1 cannot start here (Wine is missing): the built-in one is used")
                         .arg(external->executable_path()));
    return std::make_unique<BuiltinArchiveTool>(game_data);
}

QString archive_tool_name(const ArchiveTool& tool)
{
    // The name follows the tool's dynamic type; any tool that is not OstrikCliManager counts as
    // "built-in".
    return dynamic_cast<const OstrikCliManager*>(&tool) ? QStringLiteral("external") : QStringLiteral("built-in");
}

FsTextManager::FsTextManager(const GameData& game_data, const QString& tool_folder)
    : m_tool(choose_archive_tool(game_data, tool_folder))
{
}

FsTextManager::~FsTextManager() = default;

void FsTextManager::load_file(const QString& file_to_load)
{
    const QFileInfo fs(file_to_load);
    if (!fs.isFile())
        throw FileNotFoundError(QStringLiteral("The archive '%1' does not exist").arg(file_to_load));
    // The companion names are built with lower-case "fi" and "fl", whatever the letter case of the
    // .fs.
    for (const QString& suffix : {QStringLiteral("fi"), QStringLiteral("fl")}) {
        const QString companion = fs.dir().filePath(fs.completeBaseName() + QLatin1Char('.') + suffix);
        if (!QFileInfo(companion).isFile())
            throw FileNotFoundError(QStringLiteral("'%1' needs '%2' beside it (the archive is three files: .fs, .fi "
                                                   "and .fl with the same name, in the same folder)")
                                        .arg(fs.fileName(), QFileInfo(companion).fileName()));
    }
    // The path is stored only after all three files are found, so a failed load keeps the archive
    // loaded before.
    m_file_path = file_to_load;
}

void FsTextManager::require_file() const
{
    if (m_file_path.isEmpty())
        throw QuillaneError(QStringLiteral("No archive is loaded"));
}

void FsTextManager::save_csv(const QString& csv_path, ProgressObserver* progress)
{
    // An empty path returns before the loaded check, so it is a no-op even with no archive loaded.
    if (csv_path.isEmpty())
        return;
    require_file();
    m_tool->export_csv(m_file_path, csv_path, progress);
}

void FsTextManager::load_csv(const QString& csv_to_load, ProgressObserver* progress)
{
    if (csv_to_load.isEmpty())
        return;
    require_file();
    m_tool->import_csv(m_file_path, csv_to_load, progress);
}

namespace {

// A few of the failures in a message; all of them are in the log.
QString failures_message(const QString& lead, const QStringList& failures)
{
    // With 8 failures the message shows the first 5, then "... and 3 more (see the log)".
    constexpr int shown = 5;
    QString text = lead + QLatin1Char('\n') + failures.mid(0, shown).join(QLatin1Char('\n'));
    if (failures.size() > shown)
        text += QStringLiteral("\n... and %1 more (see the log)").arg(failures.size() - shown);
    return text;
}

} // namespace

void FsTextManager::save_file(const QString& dest_folder_path, ProgressObserver* progress)
{
    require_file();
    // Existence is recorded before mkpath, so a failure removes only a folder this call created.
    const bool dest_existed = QFileInfo(dest_folder_path).isDir();
    if (!QDir().mkpath(dest_folder_path))
        throw FileAccessError(QStringLiteral("Cannot create the folder '%1'").arg(dest_folder_path));
    try {
        build_loader_folder(dest_folder_path, progress);
    } catch (...) {
        if (!dest_existed)
            QDir().rmdir(dest_folder_path); // only when still empty
        throw;
    }
}

void FsTextManager::build_loader_folder(const QString& dest_folder_path, ProgressObserver* progress)
{
    // The work folder sits inside the destination, so the final rename stays on one file system.
    // QTemporaryDir deletes it and all leftovers on return or throw.
    QTemporaryDir work(QDir(dest_folder_path).filePath(QStringLiteral(".kelvorn-unpack-XXXXXX")));
    if (!work.isValid())
        throw FileAccessError(QStringLiteral("Cannot write in the folder '%1': %2").arg(dest_folder_path, work.errorString()));

    const QString temp = work.filePath(QStringLiteral("temp"));
    const QString built = work.filePath(folder_name());
    m_tool->unpack(m_file_path, temp, true, progress);
    QStringList failures = keep_loader_files(temp);
    // Failures from both steps are combined, and any failure stops the build before the
    // destination is touched.
    failures += move_contents_and_delete_parents(temp, built);
    if (!failures.isEmpty())
        throw FileAccessError(failures_message(
            QStringLiteral("Building the %1 folder failed; '%2' was left as it was:").arg(folder_name(), dest_folder_path),
            failures));
    if (!QFileInfo(built).isDir() || QDir(built).isEmpty())
        throw ArchiveError(QStringLiteral("The unpacked archive holds no %1 text files: nothing was saved to '%2'")
                               .arg(folder_name(), dest_folder_path));

    // Only now does the destination change: the new folder moves in, or its files join an existing one.
    const QString target = QDir(dest_folder_path).filePath(folder_name());
    // A missing target gets the whole built folder in one rename; an existing one gets the files
    // merged in.
    if (!QFileInfo::exists(target)) {
        if (!QDir().rename(built, target))
            throw FileAccessError(QStringLiteral("Cannot move the new folder to '%1'").arg(target));
        return;
    }
    if (!QFileInfo(target).isDir())
        throw FileAccessError(QStringLiteral("'%1' exists and is not a folder: nothing was saved").arg(target));
    // Files with the same path are replaced, and the first failure throws after earlier files have
    // already moved.
    move_folder_contents(built, target);
}

// Field archives keep only .msd and .jsm files.
QStringList FieldFsManager::keep_loader_files(const QString& folder) const
{
    return delete_non_msd_files(folder);
}

QStringList WorldFsManager::keep_loader_files(const QString& folder) const
{
    return delete_non_wmsetxx_obj_files(folder);
}
