#pragma once
// Where an edited game file goes so that the game's loader picks it up instead of the archive
// entry: the loader's loose-file folder ("direct" mode), the executable's loose texts and the
// executable patch folder. Every path here is relative (to the mod folder or the game folder),
// with forward slashes, in the letter case of the archive's own list.
#include "gamerelease.h"

#include <QString>
#include <QStringList>

namespace modfolder {

// The loader's loose-file folder, next to the game's executable.
inline const QString DEFAULT_FOLDER = QStringLiteral("direct");

// The path below the mod folder of an archive entry listed as `archive_path` (such as
// "C:\ff8\Data\eng\FIELD\mapdata\bc\bccent12\bccent12.msd"): everything up to and including the
// "data" folder is dropped, and so is the language folder after it unless `keep_language` (a mod
// for that language only): "FIELD/mapdata/bc/bccent12/bccent12.msd" or "eng/FIELD/...".
// UNCONFIRMED: that the loader strips exactly up to the data folder (the 2000 and 2013 lists
// start with "C:\ff8\Data\", the loader's own example with "c:/data/"). Throws ArchiveError for a
// path without a data folder or one that would leave the mod folder.
QString relative_path(const QString& archive_path, bool keep_language = false);

// The language folder right after the data folder of `archive_path` ("eng", "x"), or empty when
// the part there is no known language folder.
QString language_folder(const QString& archive_path);
// Folder names taken as a language folder after "data". UNCONFIRMED: "jpn"/"jp" (no Japanese
// list was seen) and "x" (the Remaster's multi-language folder).
const QStringList& language_folders();

// The Remaster: the loader's folder names for it are not documented, so a mod folder mirrors the
// container's own paths. UNCONFIRMED. `container_folder` is the folder of the archive inside the
// container ("data/lang-en"); the entry's own path follows with its data and language folders
// dropped: "data/lang-en/kernel.bin". With an empty `archive_path`, `container_folder` is a loose
// entry's whole path and is returned as it is (after the same safety checks).
QString remaster_relative_path(const QString& container_folder, const QString& archive_path);

// The executable's text tables that the loader reads from loose .msd files.
const QStringList& exe_text_names();
// "exe/<name>", or "<language folder>/exe/<name>" for one language only. UNCONFIRMED which spelling
// of the language the loader expects there; callers pass the archives' own ("eng").
QString exe_text_relative_path(const QString& name, const QString& language_folder = QString());

// The executable patch folder (.hext files) below the game folder for a release and language
// ("en"): "hext/ff8/en_nv" for the 2013 release, "hext/ff8/en" for the 2000 one; empty for the
// Remaster, which has none. UNCONFIRMED naming (one lineage; whether a 2000 English copy is
// "en" or "en_eidos" cannot be told from its files).
QString patch_folder(GameRelease release, const QString& language);

// Two-letter language code of a language folder or code ("eng" -> "en", "lang-fr" -> "fr"); empty
// for the Remaster's shared "x"; other names come back in lower case.
QString language_code(const QString& folder_or_code);
// The list folder name of a code ("en" -> "eng"), for codes whose folder was not seen in a list.
QString default_language_folder(const QString& code);

} // namespace modfolder
