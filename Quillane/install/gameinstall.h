#pragma once
// A game install read in place, never written: the release, its languages, its archives (loose
// .fs/.fi/.fl triples, or inside the Remaster's .zzz containers) and every file inside them,
// nested field archives included, each with its size and kind; any of them read on demand; and
// where an edit of each goes in the mod folder.
//
// Every file of the install is opened read-only (one function in the .cpp does all opening), and
// archives are mapped read-only, so a stray write would fault instead of damaging the game.
// After construction the object is only read: read() may run on several threads at once.
#include "gamerelease.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class ProgressObserver;

enum class GameFileKind {
    KERNEL,       // kernel.bin
    NAMEDIC,      // namedic.bin
    MENU_ARCHIVE, // mngrp.bin (with its header mngrphd.bin)
    MENU_HEADER,  // mngrphd.bin
    MONSTER,      // c0mNNN.dat
    SHOP,         // shop.bin
    FIELD_TEXTS,  // a field's <name>.msd
    WORLD_TEXTS,  // wmsetXX.obj
    EXECUTABLE,   // FF8.exe, FF8_XX.exe
    OTHER,
};

// "kernel", "namedic", "menu", "menu-header", "monster", "shop", "field-texts", "world-texts", "exe", "other".
QString game_file_kind_name(GameFileKind kind);
// The kind of a name above; false when `name` is none of them.
bool game_file_kind_from_name(const QString& name, GameFileKind* kind);
const QStringList& game_file_kind_names();
// The kind of a file by its name alone, wherever it lies (an archive list line or a file name).
GameFileKind game_file_kind(const QString& path);

// One top-level archive of the install.
struct GameArchive {
    QString path;      // its .fs as an install path: "Data/lang-en/field.fs", "main.zzz/data/field.fs"
    QString language;  // two-letter code; empty when shared by every language (the Remaster's field.fs)
    QString container; // "main.zzz" for an archive inside a container, else empty
};

struct GameFile {
    // Install path, unique in the install, as `find` and `read` take it: the archive's install path,
    // then the entry's list line without the game's root "C:\ff8\Data\" and with forward slashes
    // ("Data/lang-en/main.fs/eng/kernel.bin"); a container's own entry below the container
    // ("other.zzz/data/music/x.ogg"); a loose file by its name in the game folder ("FF8_EN.exe").
    QString path;
    QString archive;      // install path of the top-level archive it lies in; empty for loose files and container entries
    QString archive_path; // its list line as stored ("C:\ff8\Data\eng\kernel.bin"), a container entry's name, or the file name
    QString nested;       // list line of the nested archive (.fs) holding it, empty when it lies in the top-level archive
    QString container;    // "main.zzz" when it lies in a container (directly or through an archive)
    QString language;     // two-letter code; empty when shared by every language
    qint64 size = 0;
    GameFileKind kind = GameFileKind::OTHER;
};

// Where an edit goes.
struct ModOptions {
    QString mod_folder;         // empty: "direct" in the game folder
    bool language_only = false; // keep the language folder: a mod for that language only
};

class GameInstall {
public:
    // Recognises the release in `folder` (the game folder, or its Data folder) and lists every
    // archive. Throws FileNotFoundError "no FF8 data found in <folder>, expected Data/…fs or
    // main.zzz" when it holds no game data; CancelledError when `progress` cancels. An archive
    // that cannot be listed (a missing .fi or .fl, a damaged index, a nested archive that does not
    // open) and paths found twice do not stop the listing: each becomes one line of problems(),
    // and the files they concern are left out.
    explicit GameInstall(const QString& folder, ProgressObserver* progress = nullptr);
    ~GameInstall();
    GameInstall(GameInstall&&) noexcept;
    GameInstall& operator=(GameInstall&&) noexcept;

    const QString& folder() const; // absolute game folder
    GameRelease release() const;
    QStringList languages() const; // two-letter codes, sorted
    const QVector<GameArchive>& archives() const;
    const QStringList& containers() const;  // "main.zzz", "other.zzz" (the Remaster)
    const QVector<GameFile>& files() const; // archive order, then index order inside each
    const QStringList& problems() const;

    // The file at an install path (letter case and the kind of slash ignored), or nullptr.
    const GameFile* find(const QString& path) const;
    // The same, or LookupError naming why it is not listed (not there, or found twice).
    const GameFile& require(const QString& path) const;
    // Its content. Throws LookupError for a path that is not listed (naming why for a path found
    // twice), ArchiveError for an entry that does not decode, FileAccessError when reading fails.
    QByteArray read(const QString& path) const;
    QByteArray read(const GameFile& file) const;
    // The header mngrphd.bin beside a menu archive mngrp.bin (same folder), or nullptr.
    const GameFile* menu_header_of(const GameFile& menu_archive) const;
    // True when `path` is one of the install's own files (an archive, a container, an executable):
    // a target a save must refuse.
    bool is_install_file(const QString& path) const;

    // "<game folder>/direct".
    QString default_mod_folder() const;
    // The absolute path an edit of `file` goes to (see modfolder.h for the rule). Throws ValueError
    // for the executable (its edits go to exe_text_paths and patch_folder) and ArchiveError for a
    // path the rule cannot map.
    QString mod_path(const GameFile& file, const ModOptions& options = {}) const;
    // The loader's places of an edit of `file` in the order it tries them ("<lang>/<rest>" before
    // "<rest>"); a reader prefers the first that exists. The Remaster's mirrored path is the only one.
    QStringList mod_paths_in_load_order(const GameFile& file, const QString& mod_folder = QString()) const;
    // The executable's loose text files (absolute), for the language of `exe` (an EXECUTABLE file).
    // Empty for the Remaster, whose executable texts are not read from loose files.
    QStringList exe_text_paths(const GameFile& exe, const ModOptions& options = {}) const;
    // The executable patch folder (absolute) for a language ("en"), or empty (the Remaster).
    QString patch_folder(const QString& language) const;
    // The language folder of a language as the archives' lists spell it ("eng").
    QString language_folder(const QString& language) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
