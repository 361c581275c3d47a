#pragma once
// Lays out synthetic FS/FI/FL archives from a description: entries back to back in index order,
// LZSS entries as literal-only streams (flag 0xFF before each 8 bytes), so the tests check the
// library's reader and writer against a layout written out independently here.
#include "fsarchive.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

namespace testsupport {

struct FsFixtureEntry {
    QString path; // the .fl line
    QByteArray content;
    quint32 compression = 1; // 0 raw, 1 LZSS, 2 LZ4 (made by liblz4's own compressor)
};

FsTriple fs_fixture_archive(const QVector<FsFixtureEntry>& entries);
// The literal-only LZSS stream of `data` (without the length prefix).
QByteArray fs_fixture_literal_lzss(const QByteArray& data);
// A stored LZ4 entry as the Remaster lays it out: u32 N, "4ZL_", u32 size, then the N - 8 bytes of
// the block liblz4 makes of `data`.
QByteArray fs_fixture_lz4_entry(const QByteArray& data);
// A .msd: offsets, then each text followed by 0x00.
QByteArray fs_fixture_msd(const QVector<QByteArray>& texts);
// A wmsetXX.obj: the 48 offsets, then the sections. Text sections (13, 31) get their offset list,
// the zero entry and the 0x00-ended strings of `texts`; every other section k holds 8 bytes of k.
QByteArray fs_fixture_wmset(const QMap<int, QVector<QByteArray>>& texts);

struct FieldFixture {
    QString name;              // such as "bccent12"; its folder is the first two letters
    QVector<QByteArray> texts; // game-encoded, without terminators
};
// field.fs: the map list archive FIELD\mapdata (fs/fi/fl), then per field a nested archive
// FIELD\mapdata\<gg>\<name> holding <name>.inf (raw), <name>.msd and <name>.jsm (LZSS).
// Nested .fs/.fi entries are LZSS, their .fl raw; `compressed` replaces every LZSS kind (2: LZ4).
FsTriple fs_fixture_field_archive(const QVector<FieldFixture>& fields, const QString& lang = QStringLiteral("eng"),
                                  quint32 compressed = 1);
// The path of a field's .msd in the fixture above.
QString fs_fixture_msd_path(const QString& field, const QString& lang = QStringLiteral("eng"));
// world.fs: world\dat\wmx.obj (LZSS), world\dat\wmsetus.obj (LZSS) and world\dat\texl.obj (raw).
FsTriple fs_fixture_world_archive(const QMap<int, QVector<QByteArray>>& texts, const QString& lang = QStringLiteral("eng"),
                                  quint32 compressed = 1);

// Writes `<base>.fs`, `<base>.fi`, `<base>.fl`; returns false when a file cannot be written.
bool write_fs_fixture(const QString& fs_path, const FsTriple& triple);

} // namespace testsupport
