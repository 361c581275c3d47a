/*
 * Prepares one game file, with its menu partner, for an editor that only works on loose files,
 * then carries the editor's saves to the mod folder or removes them again. prepare chooses the set
 * (menu archive first), looks up each file's copy in the loader's order, and either points the
 * editor at those copies or stages the bytes below the stage folder. publish and remove_mod_copies
 * work on the InstallEditFile list that prepare builds, so prepare must come first.
 */
#include "installedit.h"

#include "atomicfile.h"
#include "quillaneerrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString file_name_of(const GameFile& file)
{
    // The staged copy is named after this, so a menu archive and its header ("mngrp.bin",
    // "mngrphd.bin") get distinct names in the stage folder.
    return file.path.section(QLatin1Char('/'), -1);
}

// The menu archive whose header is `header`, or nullptr.
const GameFile* menu_archive_of(const GameInstall& install, const GameFile& header)
{
    // The trailing slash is kept, so "a/b/mngrphd.bin" gives "a/b/" and the prefix test cannot
    // match a sibling folder such as "a/bc/".
    const QString folder = header.path.left(header.path.lastIndexOf(QLatin1Char('/')) + 1);
    // The prefix test only narrows the scan. menu_header_of decides by address, so `header` must
    // be an element of install.files(), not a copy of one.
    for (const GameFile& file : install.files())
        if (file.kind == GameFileKind::MENU_ARCHIVE && file.path.startsWith(folder, Qt::CaseInsensitive) && install.menu_header_of(file) == &header)
            return &file;
    return nullptr;
}

// The first of the loader's places that holds a file, or empty.
QString existing_mod_copy(const GameInstall& install, const GameFile& file, const QString& mod_folder)
{
    for (const QString& path : install.mod_paths_in_load_order(file, mod_folder))
        if (QFileInfo(path).isFile())
            return path;
    return QString();
}

void make_parent(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds for a folder that already exists, so only a failed creation throws.
    if (!QDir().mkpath(folder))
        throw FileAccessError(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
}

} // namespace

InstallEdit InstallEdit::prepare(const GameInstall& install, const GameFile& chosen, const ModOptions& options,
                                 const QString& stage_folder, bool prefer_mod_copy)
{
    InstallEdit edit;
    // The path is cleaned so that the prefix test in remove_mod_copies compares like with like.
    edit.m_mod_folder = QDir::cleanPath(options.mod_folder.isEmpty() ? install.default_mod_folder()
                                                                     : QDir(options.mod_folder).absolutePath());
    // The archive goes first whichever file was chosen, so m_kind and from_mod() follow the
    // archive. A header without an archive stays alone.
    QVector<const GameFile*> set{&chosen};
    if (chosen.kind == GameFileKind::MENU_HEADER) {
        if (const GameFile* archive = menu_archive_of(install, chosen))
            set = {archive, &chosen};
    } else if (chosen.kind == GameFileKind::MENU_ARCHIVE) {
        if (const GameFile* header = install.menu_header_of(chosen))
            set.append(header);
    }
    edit.m_kind = set.first()->kind;

    // The executable is always staged from the game's bytes with an empty mod_path, so staged()
    // and publish pass it over. Its edits go to save_folder, which stays empty when there are no
    // text paths.
    if (edit.m_kind == GameFileKind::EXECUTABLE) {
        const QStringList texts = install.exe_text_paths(chosen, options);
        edit.m_save_folder = texts.isEmpty() ? QString() : QFileInfo(texts.first()).absolutePath();
        const QString staged = QDir(stage_folder).filePath(file_name_of(chosen));
        make_parent(staged);
        write_file_atomically(staged, install.read(chosen));
        edit.m_files.append({chosen.path, QString(), staged, false});
        return edit;
    }

    QStringList copies;
    // This stays true only if every file of the set has a copy. A copied mngrp.bin with no copied
    // mngrphd.bin makes it false.
    bool all_in_mod = true;
    for (const GameFile* file : set) {
        copies.append(existing_mod_copy(install, *file, edit.m_mod_folder));
        all_in_mod = all_in_mod && !copies.last().isEmpty();
    }
    // A set the mod folder holds whole is opened in place; one it holds in part is staged from
    // what it holds, so that the set is saved together again.
    const bool in_place = prefer_mod_copy && all_in_mod;
    for (int i = 0; i < set.size(); ++i) {
        const GameFile& file = *set[i];
        const bool use_copy = prefer_mod_copy && !copies[i].isEmpty();
        InstallEditFile entry;
        entry.game_path = file.path;
        // A file that has a copy keeps that copy as its target, which is the place the loader
        // reads first. Without a copy, mod_path's rule chooses, and it may throw.
        entry.mod_path = use_copy ? copies[i] : install.mod_path(file, options);
        entry.in_mod = use_copy;
        if (in_place) {
            entry.open_path = copies[i];
        } else {
            entry.open_path = QDir(stage_folder).filePath(file_name_of(file));
            make_parent(entry.open_path);
            // For a partial set, the copied file is staged from its copy and the other from the
            // game. The next publish then writes both again.
            write_file_atomically(entry.open_path, use_copy ? read_whole_file(copies[i]) : install.read(file));
        }
        edit.m_files.append(entry);
    }
    return edit;
}

QStringList InstallEdit::open_paths() const
{
    QStringList paths;
    for (const InstallEditFile& file : m_files)
        paths.append(file.open_path);
    return paths;
}

bool InstallEdit::staged() const
{
    for (const InstallEditFile& file : m_files)
        if (!file.mod_path.isEmpty() && file.open_path != file.mod_path)
            return true;
    return false;
}

void InstallEdit::publish(const GameInstall& install)
{
    QList<QPair<QString, QByteArray>> writes;
    for (const InstallEditFile& file : m_files) {
        // Passes over the executable and files that were opened in place, which the editor has
        // already written.
        if (file.mod_path.isEmpty() || file.open_path == file.mod_path)
            continue;
        // Every target is checked and read before anything is written, so this refusal leaves the
        // mod folder untouched.
        if (install.is_install_file(file.mod_path))
            throw ValueError(QStringLiteral("%1 is one of the game's own files: choose another mod folder")
                                 .arg(QDir::toNativeSeparators(file.mod_path)));
        writes.append({file.mod_path, read_whole_file(file.open_path)});
    }
    if (writes.isEmpty())
        return;
    for (const auto& write : writes)
        make_parent(write.first);
    // Several files go as one set, so an archive and its header are written together.
    if (writes.size() == 1)
        write_file_atomically(writes.first().first, writes.first().second);
    else
        write_files_atomically(writes);
    // open_path still names the staged copy, so later saves are published again.
    for (InstallEditFile& file : m_files)
        if (!file.mod_path.isEmpty())
            file.in_mod = true;
}

QStringList InstallEdit::remove_mod_copies()
{
    QStringList removed;
    const QString root = QDir::cleanPath(m_mod_folder);
    for (InstallEditFile& file : m_files) {
        if (file.mod_path.isEmpty() || !QFileInfo(file.mod_path).isFile())
            continue;
        if (!QFile::remove(file.mod_path)) {
            QString message = QStringLiteral("Cannot remove %1").arg(QDir::toNativeSeparators(file.mod_path));
            // Files removed earlier are not restored, so the message names them.
            if (!removed.isEmpty())
                message += QStringLiteral(" (removed: %1)").arg(QDir::toNativeSeparators(removed.join(QStringLiteral(", "))));
            throw FileAccessError(message);
        }
        removed.append(file.mod_path);
        file.in_mod = false;
        // The folders the copy needed, as long as nothing else is in them.
        QDir folder = QFileInfo(file.mod_path).absoluteDir();
        // Climbs from the copy's folder, removing each empty folder strictly below the mod folder.
        // Hidden and system entries count as contents. Because of the appended "/", the mod folder
        // itself never matches.
        while (QDir::cleanPath(folder.absolutePath()).startsWith(root + QLatin1Char('/')) && folder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            const QString name = folder.dirName();
            // cdUp steps to the parent before rmdir removes the emptied child. A failure stops the
            // climb for this file only.
            if (!folder.cdUp() || !folder.rmdir(name))
                break;
        }
    }
    return removed;
}
