#pragma once
// Whole-file reads and atomic whole-file writes: when a write fails, the file on disk stays as it was.
#include <QByteArray>
#include <QString>

QByteArray read_whole_file(const QString& path);                   // FileNotFoundError / FileAccessError
void write_file_atomically(const QString& path, const QByteArray& data); // FileAccessError
