#pragma once
// The thin file step around FsArchive: the three files of an archive read from and written to disk.
#include "fsarchive.h"

#include <QString>

struct FsTriplePaths {
    QString fs, fi, fl;
};

// The .fi and .fl beside an .fs: same name, the extension in the .fs's letter case ("FS" -> "FI"),
// or any letter case when only such a file exists.
FsTriplePaths fs_triple_paths(const QString& fs_path);

// Throws FileNotFoundError naming the missing file (an archive needs all three).
FsTriple read_fs_triple(const QString& fs_path);

// Replaces the three files only once all three new files are written whole: they go to temporary
// names beside the targets and are then renamed over them under one journal (atomicfile.h). With
// `backup` the previous files are kept as "<name>.bak", refreshed under the same journal. When
// anything fails before the renames, nothing changed; an interrupted rename is repaired when the
// archive is opened again (recover_interrupted_writes).
void write_fs_triple(const QString& fs_path, const FsTriple& triple, bool backup);
