#pragma once
// Shared helpers for the test suites (which run in the staged build folder).
#include <QByteArray>
#include <QString>

namespace testsupport {

// The source tree (for committed fixtures), from KELVORN_SOURCE_DIR.
QString source_dir();
// A committed fixture file below tests/fixtures.
QString fixture_path(const QString& name);
// Bytes from a compact hex string ("0a 1b2c" -> 0x0a 0x1b 0x2c); blanks are ignored.
QByteArray hex(const char* text);
// Whole-file helpers for test set-up: empty bytes / false when the file cannot be used.
QByteArray read_file(const QString& path);
bool write_file(const QString& path, const QByteArray& bytes);

} // namespace testsupport
