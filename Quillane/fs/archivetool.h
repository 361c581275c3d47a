#pragma once
// The four operations on a field.fs / world.fs archive that the translator relies on. One
// implementation drives the external archive program, another is built in (BuiltinArchiveTool);
// callers hold an ArchiveTool and do not care which.
//
// Every operation blocks until done, reports progress to the observer when one is given (it may
// stop the run between steps: CancelledError) and throws a QuillaneError on failure, leaving the
// archive and the destination as they were.
#include <QString>

class ProgressObserver;

class ArchiveTool {
public:
    virtual ~ArchiveTool() = default;

    // Unpacks the archive's files into a folder tree below `folder_dest_path` (created with its
    // parents when missing). With `recursive`, archives inside the archive get folders of their own.
    virtual void unpack(const QString& fs_path, const QString& folder_dest_path, bool recursive = true,
                        ProgressObserver* progress = nullptr) = 0;
    // Packs the tree below `folder_dest_path` into the archive at `fs_path` (with its .fi and .fl).
    virtual void pack(const QString& fs_path, const QString& folder_dest_path, ProgressObserver* progress = nullptr) = 0;
    // Writes every text of the archive to `csv_path` (replaced when present).
    virtual void export_csv(const QString& fs_path, const QString& csv_path, ProgressObserver* progress = nullptr) = 0;
    // Puts the texts of `csv_path` into the archive at `fs_path`.
    virtual void import_csv(const QString& fs_path, const QString& csv_path, ProgressObserver* progress = nullptr) = 0;
    // Whether stopping a run through the observer leaves everything as it was. An outside program
    // killed halfway may have written part of an archive, so callers offer no stop button for it.
    virtual bool stops_cleanly() const { return false; }
};
