#pragma once
// Whole-file reads and atomic whole-file writes: when a write fails, the file on disk stays as it was.
//
// Every replace goes through a temporary beside its target, named "<target>.kelvorn-XXXXXX.tmp" so
// that it is plainly ours; it gets the replaced file's permissions and is flushed to the disk before
// it is renamed over the target. Leftovers of ours from an earlier, killed save of the same target
// are removed when that target is saved again.
//
// Files that belong together (an archive triple, a menu archive and its header, a batch of monster
// files) are written in full first; then a journal "<first target>.kelvorn-journal" records each
// target, its temporary and its old and new size and SHA-256; then the temporaries are renamed; then
// the journal is removed. A journal found later means the renames were interrupted:
// recover_interrupted_writes() completes the set, or puts it back, before the files are opened.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

QByteArray read_whole_file(const QString& path);                         // FileNotFoundError / FileAccessError
void write_file_atomically(const QString& path, const QByteArray& data); // FileAccessError

struct AtomicWriteOptions {
    // What the user ran, for the message after an interruption: "save" names the files ("The last
    // save of mngrp.bin and mngrphd.bin ..."), "import" speaks of a batch ("The last import ...").
    QString job = QStringLiteral("save");
    // Keep each replaced file as "<target>.bak". The backups are part of the same journal, so the
    // .bak files are never a mix of two saves.
    bool keep_backups = false;
};

// Files that belong together: every file is written out in full beside its target before any of
// them replaces its target, so a failure while writing leaves all of them as they were. A rename
// that fails after others succeeded leaves the journal: the next open completes the set.
void write_files_atomically(const QList<QPair<QString, QByteArray>>& files,
                            const AtomicWriteOptions& options = {}); // FileAccessError

// Looks in the folders of `paths` (files about to be opened or written) for journals naming any of
// them and repairs each such set: forward from the temporaries, or back to the previous files where
// the temporaries are gone and copies of the previous files are left. Returns one message per
// journal found, for the user ("The last save of ... was interrupted after 1 of 2 files (...); it
// has been completed."); empty when there was nothing to repair. Never throws: a set that cannot
// be repaired is left as it is and its message says so.
QStringList recover_interrupted_writes(const QStringList& paths);

// For tests: called once the journal of a write is on the disk (0) and after each of its renames
// with the number of renames done; a hook that throws stops the write right there, as a kill
// would (nothing is cleaned up).
void set_atomic_write_rename_hook(std::function<void(int renamed)> hook);
