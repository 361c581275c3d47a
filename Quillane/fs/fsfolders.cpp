/*
 * Cleans an unpacked archive's folder. One shared walker deletes every file that a keep-test
 * rejects, empty folders are pruned, and folders from three levels down are lifted into a target
 * folder. The clean-up functions log each failure, collect it and carry on, while
 * move_folder_contents throws on its first failure.
 */
#include "fsfolders.h"

#include "quillaneerrors.h"
#include "quillanelog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

namespace {

// Records a failure both in the log and in the list handed back to the caller.
void fail(QStringList& failures, const QString& line)
{
    quillane_log(line);
    failures.append(line);
}

// The keep-test sees only the lower-cased file name, never the path, so the checks ignore case.
// Hidden and system files are walked too. Every match is collected before anything is deleted, so
// the iterator never walks a folder while files vanish from it.
QStringList delete_files_unless(const QString& folder_path, const std::function<bool(const QString&)>& keep)
{
    QStringList failures;
    if (!QFileInfo(folder_path).isDir()) {
        fail(failures, QStringLiteral("The folder '") + folder_path + QStringLiteral("' does not exist."));
        return failures;
    }
    QDirIterator it(folder_path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    QStringList doomed;
    while (it.hasNext()) {
        const QString path = it.next();
        if (!keep(it.fileName().toLower()))
            doomed.append(path);
    }
    for (const QString& path : doomed) {
        QFile file(path);
        if (!file.remove())
            fail(failures, QStringLiteral("Error deleting file ") + path + QStringLiteral(": ") + file.errorString());
    }
    return failures;
}

} // namespace

QStringList delete_non_msd_files(const QString& folder_path)
{
    return delete_files_unless(folder_path, [](const QString& name) {
        return name.endsWith(QLatin1String(".msd")) || name.endsWith(QLatin1String(".jsm"));
    });
}

QStringList delete_non_wmsetxx_obj_files(const QString& folder_path)
{
    // The match is against the lower-cased name: "WMSETUS.OBJ" matches, while "wmsetusa.obj" and
    // "wmset1a.obj" do not.
    static const QRegularExpression wmset(QStringLiteral("^wmset[a-z]{2}\\.obj$"));
    QStringList failures =
        delete_files_unless(folder_path, [](const QString& name) { return wmset.match(name).hasMatch(); });
    // A missing folder was already reported by delete_files_unless; returning here keeps it from
    // being reported twice.
    if (!QFileInfo(folder_path).isDir())
        return failures;

    // Deepest folders first, so a folder whose sub-folders were all empty is empty in turn.
    QStringList folders;
    QDirIterator it(folder_path, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.append(it.next());
    // Sorting by '/' count puts deeper paths first (QDirIterator gives paths with '/'), so "t/a/b"
    // is checked before "t/a". The order among folders of equal depth does not matter, because
    // siblings cannot empty each other.
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
        return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/'));
    });
    for (const QString& folder : folders) {
        QDir dir(folder);
        // Hidden and system entries count as content, so a folder that still holds only a hidden
        // file is kept.
        if (!dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            continue;
        quillane_log(QStringLiteral("Removing empty directory: ") + folder);
        if (!QDir().rmdir(folder))
            fail(failures, QStringLiteral("Error: cannot remove the empty folder ") + folder);
    }
    return failures;
}

QStringList move_contents_and_delete_parents(const QString& base_folder, const QString& target_field_folder)
{
    QStringList failures;
    if (!QFileInfo(base_folder).isDir()) {
        fail(failures, QStringLiteral("The base folder '") + base_folder + QStringLiteral("' does not exist."));
        return failures;
    }
    if (!QDir().mkpath(target_field_folder)) {
        fail(failures, QStringLiteral("Error moving ") + base_folder + QStringLiteral(": cannot create the folder ") +
                           target_field_folder);
        return failures;
    }

    // Lists only immediate sub-folders, hidden ones included, sorted by name; files at these
    // levels are skipped.
    const auto sub_folders = [](const QString& folder) {
        QStringList paths;
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
            paths.append(dir.filePath(name));
        return paths;
    };
    // Only folders at exactly base/first/second/<folder> move. Files and folders at shallower
    // levels stay behind and are deleted with base_folder at the end.
    for (const QString& first : sub_folders(base_folder)) {
        for (const QString& second : sub_folders(first)) {
            for (const QString& source : sub_folders(second)) {
                const QString destination = QDir(target_field_folder).filePath(QFileInfo(source).fileName());
                // A name clash leaves the source under base_folder, so it is deleted with the
                // rest. The clash is only recorded as a failure.
                if (QFileInfo::exists(destination)) {
                    fail(failures, QStringLiteral("Error moving ") + source + QStringLiteral(": ") + destination +
                                       QStringLiteral(" already exists"));
                    continue;
                }
                if (!QDir().rename(source, destination))
                    fail(failures, QStringLiteral("Error moving ") + source + QStringLiteral(": cannot move it to ") +
                                       destination);
            }
        }
    }
    // This runs even after failed moves, so anything not moved is gone once the function returns.
    if (!QDir(base_folder).removeRecursively())
        fail(failures, QStringLiteral("Error deleting folder ") + base_folder + QStringLiteral(": some of its files could not be deleted"));
    return failures;
}

void move_folder_contents(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        throw FileAccessError(QStringLiteral("Cannot create the folder '%1'").arg(to));
    const QFileInfoList items = QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& item : items) {
        const QString target = QDir(to).filePath(item.fileName());
        const QFileInfo target_info(target);
        // Two folders with the same name are merged by recursion; the emptied source folder stays
        // behind in `from`.
        if (item.isDir() && target_info.isDir()) {
            move_folder_contents(item.filePath(), target);
            continue;
        }
        // A file replacing a folder, or a folder replacing a file, first removes the target. The
        // result of that removal is not checked: if it fails, the rename fails and throws.
        if (target_info.isDir())
            QDir(target).removeRecursively();
        else if (target_info.exists())
            QFile::remove(target);
        if (!QDir().rename(item.filePath(), target))
            throw FileAccessError(QStringLiteral("Cannot move '%1' to '%2'").arg(item.filePath(), target));
    }
}
