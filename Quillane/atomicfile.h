#pragma once
// Whole-file reads and atomic whole-file writes: when a write fails, the file on disk stays as it was.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

QByteArray read_whole_file(const QString& path);                   // FileNotFoundError / FileAccessError
void write_file_atomically(const QString& path, const QByteArray& data); // FileAccessError
// Files that belong together: every file is written out in full beside its target before any of
// them replaces its target, so a failure while writing leaves all of them as they were.
void write_files_atomically(const QList<QPair<QString, QByteArray>>& files); // FileAccessError
