/*
 * Runs the archive operations in-process. open reads a .fs together with its .fi and .fl into an
 * FsArchive. unpack writes the whole tree into a hidden staging folder beside the destination and
 * moves it into place only at the end. pack collects every file below a folder and builds a new
 * triple, following the layout of another archive when set_pack_like named one. The CSV operations
 * go through FsTextTable, and import_rows writes the triple back only when some text file changed.
 * m_last_changed_files is reset at the start of each import, so an import that fails reports 0.
 */
#include "builtinarchivetool.h"

#include "atomicfile.h"
#include "fsarchive.h"
#include "fsarchivefile.h"
#include "fsfolders.h"
#include "fstexttable.h"
#include "fstree.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>

namespace {

// The first folder of `path` (itself or a parent) that does not exist yet, or empty.
QString first_missing_folder(const QString& path)
{
    QString missing;
    // Walks upward while the folder is missing, keeping the highest missing one: for a/b/c where
    // only a exists, the result is a/b.
    for (QString folder = QDir::cleanPath(path); !folder.isEmpty() && !QFileInfo::exists(folder);) {
        missing = folder;
        const QString parent = QFileInfo(folder).path();
        // At a root the parent is the folder itself, which ends the walk.
        if (parent == folder)
            break;
        folder = parent;
    }
    return missing;
}

} // namespace

FsArchive BuiltinArchiveTool::open(const QString& fs_path)
{
    return FsArchive(read_fs_triple(fs_path), QFileInfo(fs_path).fileName());
}

void BuiltinArchiveTool::unpack(const QString& fs_path, const QString& folder_dest_path, bool recursive,
                                ProgressObserver* progress)
{
    const FsArchive archive = open(fs_path);
    const QString dest = QDir::cleanPath(QFileInfo(folder_dest_path).absoluteFilePath());
    const QFileInfo dest_info(dest);
    if (dest_info.exists() && !dest_info.isDir())
        throw FileAccessError(QStringLiteral("'%1' is a file, not a folder to unpack into").arg(folder_dest_path));

    // Everything goes to a folder beside the destination first and moves in only when the whole
    // archive was read, so a bad entry or a cancel leaves nothing behind.
    const QString parent = dest_info.path();
    // This is recorded before mkpath creates anything, so the catch below removes only the folders
    // this call made.
    const QString created = first_missing_folder(parent);
    if (!QDir().mkpath(parent))
        throw FileAccessError(QStringLiteral("Cannot create the folder '%1'").arg(parent));
    try {
        // The leading dot and the XXXXXX pattern give a unique hidden name in the same parent as
        // the destination. QTemporaryDir deletes the folder when it leaves scope, including when
        // an exception is thrown.
        QTemporaryDir staging(QDir(parent).filePath(QStringLiteral(".") + dest_info.fileName() + QStringLiteral("-unpack-XXXXXX")));
        if (!staging.isValid())
            throw FileAccessError(QStringLiteral("Cannot create a folder in '%1': %2").arg(parent, staging.errorString()));
        fstree::unpack(
            archive, recursive,
            [&](const QString& tree_path, const QByteArray& content) {
                const QString path = staging.filePath(tree_path);
                if (!QDir().mkpath(QFileInfo(path).path()))
                    throw FileAccessError(QStringLiteral("Cannot create the folder of '%1'").arg(path));
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                    throw FileAccessError(QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
            },
            progress);
        // A missing or empty destination is replaced whole by one rename. The empty folder is
        // removed first so the rename can take its name.
        if (!dest_info.exists() || QDir(dest).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            QDir(dest).removeRecursively();
            if (!QDir().rename(staging.path(), dest))
                throw FileAccessError(QStringLiteral("Cannot move the unpacked files to '%1'").arg(dest));
        } else {
            // A destination that already holds files gets the unpacked files merged into it.
            move_folder_contents(staging.path(), dest);
        }
    } catch (...) {
        // Only folders created by this call are removed, and nothing that was there before.
        if (!created.isEmpty())
            QDir(created).removeRecursively();
        throw;
    }
}

void BuiltinArchiveTool::pack(const QString& fs_path, const QString& folder_dest_path, ProgressObserver* progress)
{
    const QFileInfo folder(folder_dest_path);
    if (!folder.isDir())
        throw FileNotFoundError(QStringLiteral("No such folder: '%1'").arg(folder_dest_path));
    fstree::TreeFiles files;
    const QDir root(folder.absoluteFilePath());
    // Every regular file below the folder, hidden ones included, is keyed by its path relative to
    // the folder.
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(root.relativeFilePath(path), read_whole_file(path));
    }
    // The layout archive is opened only when one is set. Otherwise pack gets null.
    std::optional<FsArchive> like;
    if (!m_like_fs_path.isEmpty())
        like.emplace(open(m_like_fs_path));
    const FsTriple triple = fstree::pack(files, like ? &*like : nullptr, progress);
    const QString archive_folder = QFileInfo(fs_path).absolutePath();
    // The archive's folder is created before the triple is written into it.
    if (!QDir().mkpath(archive_folder))
        throw FileAccessError(QStringLiteral("Cannot create the folder '%1'").arg(archive_folder));
    write_fs_triple(fs_path, triple, m_backup);
}

QVector<FsTextRow> BuiltinArchiveTool::read_texts(const QString& fs_path, ProgressObserver* progress) const
{
    return FsTextTable(m_game_data).export_texts(open(fs_path), progress);
}

void BuiltinArchiveTool::export_csv(const QString& fs_path, const QString& csv_path, ProgressObserver* progress)
{
    write_file_atomically(csv_path, FsTextTable::to_csv(read_texts(fs_path, progress)));
}

void BuiltinArchiveTool::import_csv(const QString& fs_path, const QString& csv_path, ProgressObserver* progress)
{
    // The reset happens before the CSV is read, so a CSV that cannot be read also leaves the count
    // at 0.
    m_last_changed_files = 0;
    import_rows(fs_path, FsTextTable::from_csv(read_whole_file(csv_path)), progress);
}

int BuiltinArchiveTool::import_rows(const QString& fs_path, const QVector<FsTextRow>& rows, ProgressObserver* progress)
{
    m_last_changed_files = 0;
    const FsArchive archive = open(fs_path);
    int changed = 0;
    const FsTriple triple = FsTextTable(m_game_data).import_texts(archive, rows, progress, &changed);
    // When no file changed, nothing is written, so no backup is made either.
    if (changed > 0)
        write_fs_triple(fs_path, triple, m_backup);
    // The count is stored only after the write succeeded.
    m_last_changed_files = changed;
    quillane_log(QStringLiteral("%1: %2 text file(s) changed").arg(QFileInfo(fs_path).fileName()).arg(changed));
    return changed;
}
