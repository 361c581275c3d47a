/*
 * Writes synthetic game installs for each release, plus helpers that inspect a written tree.
 * archives_for builds one set of archives (main, menu, battle, field, world and magic) from an
 * InstallFixture for one language, with that language's list folder in their inner paths.
 * write_install_fixture places them by release: loose Data files for 2000, one Data/lang-xx set
 * per language for 2013, and for the Remaster entries of a main.zzz made by zzz_fixture, with
 * shared archives stored once. install_fixture_archive gives the path each archive ends up at, and
 * folder_snapshot and set_tree_writable work on any folder afterwards.
 */
#include "installfixture.h"

#include "bytesio.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

namespace {

// Both the Remaster writer and install_fixture_archive test membership here, so the written layout
// and the expected paths agree.
bool shared_archive(const QString& archive)
{
    // The Remaster keeps one copy of these for every language.
    return archive == QLatin1String("field") || archive == QLatin1String("magic") || archive == QLatin1String("world");
}

QMap<QString, FsTriple> archives_for(const InstallFixture& fixture, const QString& language)
{
    // Remaster entries are LZ4 (2), the others LZSS (1). namedic.bin, mngrphd.bin and b0wave.dat
    // stay raw either way.
    const bool remaster = fixture.release == GameRelease::REMASTER_2019;
    const quint32 compressed = remaster ? 2 : 1;
    const QString lang = install_fixture_list_language(fixture, language);
    const QString root = QStringLiteral("C:\\ff8\\Data\\") + lang + QLatin1Char('\\');
    QMap<QString, FsTriple> out;
    out.insert(QStringLiteral("main"), fs_fixture_archive({{root + QStringLiteral("kernel.bin"), fixture.kernel, compressed},
                                                           {root + QStringLiteral("namedic.bin"), fixture.namedic, 0}}));
    out.insert(QStringLiteral("menu"), fs_fixture_archive({{root + QStringLiteral("menu\\mngrp.bin"), fixture.mngrp, compressed},
                                                           {root + QStringLiteral("menu\\mngrphd.bin"), fixture.mngrphd, 0},
                                                           {root + QStringLiteral("menu\\shop.bin"), fixture.shop, compressed}}));
    QVector<FsFixtureEntry> monsters;
    for (auto it = fixture.monsters.cbegin(); it != fixture.monsters.cend(); ++it)
        monsters.append({root + QStringLiteral("battle\\c0m%1.dat").arg(it.key(), 3, 10, QLatin1Char('0')), it.value(), compressed});
    // A raw placeholder battle file follows the monsters.
    monsters.append({root + QStringLiteral("battle\\b0wave.dat"), QByteArray(24, '\x05'), 0});
    out.insert(QStringLiteral("battle"), fs_fixture_archive(monsters));
    out.insert(QStringLiteral("field"), fs_fixture_field_archive(fixture.fields, lang, compressed));
    out.insert(QStringLiteral("world"), fs_fixture_world_archive(fixture.world_texts, lang, compressed));
    out.insert(QStringLiteral("magic"), fs_fixture_archive({{root + QStringLiteral("magic\\mag000.tim"), QByteArray(40, '\x06'), compressed}}));
    return out;
}

bool write_triple(const QString& fs_path, const FsTriple& triple)
{
    // Creates the .fs file's folder first so that write_fs_fixture can put its three files there.
    return QDir().mkpath(QFileInfo(fs_path).absolutePath()) && write_fs_fixture(fs_path, triple);
}

} // namespace

QString install_fixture_list_language(const InstallFixture& fixture, const QString& language)
{
    // The Remaster uses the single list folder "x" for every language.
    if (fixture.release == GameRelease::REMASTER_2019)
        return QStringLiteral("x");
    static const QMap<QString, QString> folders{{QStringLiteral("en"), QStringLiteral("eng")}, {QStringLiteral("fr"), QStringLiteral("fre")}, {QStringLiteral("de"), QStringLiteral("ger")}, {QStringLiteral("it"), QStringLiteral("ita")}, {QStringLiteral("es"), QStringLiteral("spa")}};
    // Codes not in the map are returned unchanged, so "jp" gives "jp".
    return folders.value(language, language);
}

QString install_fixture_archive(const InstallFixture& fixture, const QString& archive, const QString& language)
{
    switch (fixture.release) {
    // The 2000 release has a single Data folder and ignores `language`.
    case GameRelease::CD_2000: return QStringLiteral("Data/%1.fs").arg(archive);
    case GameRelease::STEAM_2013: return QStringLiteral("Data/lang-%1/%2.fs").arg(language, archive);
    case GameRelease::REMASTER_2019:
        return shared_archive(archive) ? QStringLiteral("main.zzz/data/%1.fs").arg(archive)
                                       : QStringLiteral("main.zzz/data/lang-%1/%2.fs").arg(language, archive);
    }
    // Reached only for a release value that matches none of the cases.
    return QString();
}

QByteArray zzz_fixture(const QVector<QPair<QString, QByteArray>>& entries)
{
    // The table holds a 4-byte count, then per entry a 4-byte name length, the Latin-1 name, an
    // 8-byte offset and a 4-byte size. Their sum is where the data begins: one entry named "a"
    // puts its data at 4 + 4 + 1 + 8 + 4 = 21.
    qsizetype table = 4;
    for (const auto& [name, bytes] : entries)
        table += 4 + name.toLatin1().size() + 8 + 4;
    QByteArray out;
    bytesio::append_le(out, static_cast<quint64>(entries.size()), 4);
    // Offsets count from the start of the container, and the entries' bytes follow in table order.
    quint64 offset = static_cast<quint64>(table);
    QByteArray data;
    for (const auto& [name, bytes] : entries) {
        const QByteArray latin = name.toLatin1();
        bytesio::append_le(out, static_cast<quint64>(latin.size()), 4);
        out.append(latin);
        bytesio::append_le(out, offset, 8);
        bytesio::append_le(out, static_cast<quint64>(bytes.size()), 4);
        offset += static_cast<quint64>(bytes.size());
        data.append(bytes);
    }
    return out + data;
}

bool write_install_fixture(const QString& folder, const InstallFixture& fixture)
{
    const QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        return false;
    switch (fixture.release) {
    case GameRelease::CD_2000: {
        // Only the first language is written, or "en" when none is listed. The map keys give
        // Data/main.fs, Data/menu.fs and so on.
        const QMap<QString, FsTriple> archives = archives_for(fixture, fixture.languages.value(0, QStringLiteral("en")));
        for (auto it = archives.cbegin(); it != archives.cend(); ++it)
            if (!write_triple(dir.filePath(QStringLiteral("Data/%1.fs").arg(it.key())), it.value()))
                return false;
        return write_file(dir.filePath(QStringLiteral("FF8.exe")), fixture.exe);
    }
    case GameRelease::STEAM_2013:
        for (const QString& language : fixture.languages) {
            const QMap<QString, FsTriple> archives = archives_for(fixture, language);
            for (auto it = archives.cbegin(); it != archives.cend(); ++it)
                if (!write_triple(dir.filePath(QStringLiteral("Data/lang-%1/%2.fs").arg(language, it.key())), it.value()))
                    return false;
            // Each language gets its own executable named with the upper-case code (FF8_EN.exe for
            // "en"), all with the launcher's bytes.
            if (!write_file(dir.filePath(QStringLiteral("FF8_%1.exe").arg(language.toUpper())), fixture.exe))
                return false;
        }
        return write_file(dir.filePath(QStringLiteral("FF8_Launcher.exe")), fixture.exe);
    case GameRelease::REMASTER_2019: {
        QVector<QPair<QString, QByteArray>> entries;
        // Each archive goes in as three separate entries, .fi, .fl then .fs, with backslash paths.
        auto add = [&](const QString& base, const FsTriple& triple) {
            entries.append({base + QStringLiteral(".fi"), triple.fi});
            entries.append({base + QStringLiteral(".fl"), triple.fl});
            entries.append({base + QStringLiteral(".fs"), triple.fs});
        };
        for (const QString& language : fixture.languages) {
            const QMap<QString, FsTriple> archives = archives_for(fixture, language);
            for (auto it = archives.cbegin(); it != archives.cend(); ++it) {
                // Shared archives are taken from the first language only. archives_for depends
                // only on the fixture and the list folder, which is "x" for every Remaster
                // language, so other languages would produce the same bytes.
                if (shared_archive(it.key())) {
                    if (language == fixture.languages.first())
                        add(QStringLiteral("data\\") + it.key(), it.value());
                } else {
                    add(QStringLiteral("data\\lang-%1\\%2").arg(language, it.key()), it.value());
                }
            }
        }
        // main.zzz also gets a placeholder music file, and other.zzz holds one placeholder
        // texture, so the install has entries that are not archives.
        entries.append({QStringLiteral("data\\music\\title.ogg"), QByteArray("OggS") + QByteArray(60, '\x09')});
        const QVector<QPair<QString, QByteArray>> other{{QStringLiteral("data\\textures\\menu\\a.png"), QByteArray("\x89PNG", 4) + QByteArray(28, '\x0A')}};
        return write_file(dir.filePath(QStringLiteral("main.zzz")), zzz_fixture(entries)) &&
               write_file(dir.filePath(QStringLiteral("other.zzz")), zzz_fixture(other)) &&
               write_file(dir.filePath(QStringLiteral("FFVIII.exe")), fixture.exe);
    }
    }
    // Reached only for a release value outside the cases.
    return false;
}

} // namespace testsupport

namespace testsupport {

QMap<QString, QPair<QByteArray, QDateTime>> folder_snapshot(const QString& folder, const QString& skip)
{
    QMap<QString, QPair<QByteArray, QDateTime>> out;
    // Hidden files are included, and every sub-folder is walked.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        // Keys are paths relative to `folder`, using '/' separators. With skip "mods", a path
        // "mods/a.txt" is left out but a file named "mods" is kept.
        if (!skip.isEmpty() && relative.startsWith(skip + QLatin1Char('/')))
            continue;
        QFile file(path);
        // A file that cannot be opened is still recorded, with empty bytes, so its presence counts
        // in a comparison.
        out.insert(relative, {file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), QFileInfo(path).lastModified()});
    }
    return out;
}

void set_tree_writable(const QString& folder, bool writable)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    // The folder itself is included along with every entry below it.
    QStringList paths{folder};
    while (it.hasNext())
        paths << it.next();
    for (const QString& path : paths) {
        const QFile::Permissions permissions = QFile::permissions(path);
        const QFile::Permissions write = QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
        // Giving write access back sets only the owner and user write bits, while taking it away
        // clears all four write bits. Other permission bits are kept.
        QFile::setPermissions(path, writable ? permissions | QFile::WriteOwner | QFile::WriteUser : permissions & ~write);
    }
}

} // namespace testsupport
