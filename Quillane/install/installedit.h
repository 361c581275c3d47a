#pragma once
// One file of a game install (with the files that are saved with it: a menu archive's header) made
// ready for an editor, which only opens and writes loose files. Where the mod folder already holds
// a copy, the editor opens that copy in place, so edits go on where they stopped. Otherwise the
// game's bytes are staged in a private folder, and after each save the staged files are carried
// whole to their places in the mod folder. Nothing here ever writes into the install.
#include "gameinstall.h"

#include <QString>
#include <QStringList>
#include <QVector>

struct InstallEditFile {
    QString game_path;   // its install path ("Data/lang-en/main.fs/eng/kernel.bin")
    QString mod_path;    // where its edits go (absolute); empty for the executable, whose edits are its texts
    QString open_path;   // what the editor opens: the mod copy itself, or a staged copy
    bool in_mod = false; // the mod folder holds a copy (open_path is it, or was staged from it)
};

class InstallEdit {
public:
    // Sets up `file` of `install`: a menu header is set up with its menu archive, a menu archive
    // with its header (the archive first). Reads the files' bytes (the mod copies' when
    // `prefer_mod_copy` and every file of the set has one, else the game's) and stages them below
    // `stage_folder` where needed. Throws LookupError/ArchiveError/FileAccessError when a file cannot be read.
    static InstallEdit prepare(const GameInstall& install, const GameFile& file, const ModOptions& options,
                               const QString& stage_folder, bool prefer_mod_copy = true);

    const QVector<InstallEditFile>& files() const { return m_files; }
    QStringList open_paths() const;
    GameFileKind kind() const { return m_kind; }
    // The mod folder the edits go to (absolute).
    const QString& mod_folder() const { return m_mod_folder; }
    // True when the first file shown is a mod copy (after a first save of a staged file too).
    bool from_mod() const { return !m_files.isEmpty() && m_files.first().in_mod; }
    // True when the editor works on staged copies: each save must be carried to the mod folder.
    bool staged() const;
    // For the executable: the folder its loose texts go to; empty otherwise.
    const QString& save_folder() const { return m_save_folder; }

    // After the editor wrote the open files: the staged files, whole, to their mod paths (one
    // journaled set when there are several), creating the folders. Refuses (ValueError) a target
    // that is one of the install's own files; FileAccessError when writing fails (nothing written).
    void publish(const GameInstall& install);
    // Removes every mod copy of the set and the folders that this leaves empty (up to the mod
    // folder). Returns the removed files; FileAccessError naming what was removed when one cannot be.
    QStringList remove_mod_copies();

private:
    QVector<InstallEditFile> m_files;
    GameFileKind m_kind = GameFileKind::OTHER;
    QString m_mod_folder;
    QString m_save_folder;
};
