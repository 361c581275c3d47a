#pragma once
// Folder clean-up after an archive has been unpacked: keep the files the game-side loader reads and
// lift them out of the archive's own folder levels. None of these stops on a single file or folder:
// each failure is logged and returned, and the walk goes on.
#include <QString>
#include <QStringList>

// Deletes every file below `folder_path` whose name (letter case ignored) ends neither in ".msd" nor
// in ".jsm". A missing folder logs "The folder '<folder>' does not exist." and is returned as a failure.
QStringList delete_non_msd_files(const QString& folder_path);

// Deletes every file below `folder_path` whose name (letter case ignored) is not "wmset" + two letters
// + ".obj" (wmsetus.obj), then removes the sub-folders left empty, deepest first.
QStringList delete_non_wmsetxx_obj_files(const QString& folder_path);

// Moves every folder found three levels below `base_folder` (base/a/b/<folder>) into
// `target_field_folder` (created when missing) under its own name, then deletes `base_folder` with
// whatever is left in it.
QStringList move_contents_and_delete_parents(const QString& base_folder, const QString& target_field_folder);

// Moves everything below `from` into the folder `to`, joining folders that exist on both sides and
// replacing files of the same path. Unlike the clean-up above it stops at the first failure
// (FileAccessError naming the file): it is the last step of a job that the caller reports.
void move_folder_contents(const QString& from, const QString& to);
