/*
 * Checks GameInstall against installs that write_install_fixture lays out in temporary folders for
 * the 2000, 2013 and Remaster releases. Each slot builds an InstallFixture, writes it, then
 * constructs a GameInstall on the folder; the constructor does the scan, so files(), find() and
 * problems() are ready at once. Missing indexes, duplicate paths and entries past a container's
 * end show up as problems, while a folder without data or a cancel makes the constructor throw.
 * Lookups use paths made of archive, list-language folder and inner path. read() returns the
 * fixture's bytes, and mod_path and its relatives map each file into a mod folder.
 */
#include "gameinstall.h"
#include "installfixture.h"
#include "progressobserver.h"
#include "quillaneerrors.h"
#include "testsupport.h"
#include "zzzarchive.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;

// Lets GameRelease serve as a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(GameRelease)

namespace {

// A progress observer that ignores progress and answers cancelled from the first question, so
// GameInstall gives up at its first check.
class CancelAtOnce : public ProgressObserver {
public:
    void set_maximum(int) override {}
    void set_value(int, const QString&) override {}
    bool cancelled() const override { return true; }
};

// All other fixture fields keep InstallFixture's defaults, and English is the single language
// unless a list is given.
InstallFixture fixture_of(GameRelease release, const QStringList& languages = {QStringLiteral("en")})
{
    InstallFixture fixture;
    fixture.release = release;
    fixture.languages = languages;
    return fixture;
}

// The message file sits in the nested bccent12.fs inside the field archive, yet the lookup path
// names that nested archive as the folder bccent12.
QString field_msd(const InstallFixture& fixture, const QString& language)
{
    const QString lang = install_fixture_list_language(fixture, language);
    return install_fixture_archive(fixture, QStringLiteral("field"), language) +
           QStringLiteral("/%1/FIELD/mapdata/bc/bccent12/bccent12.msd").arg(lang);
}

// Joins archive, list-language folder and inner path, the shape of
// Data/lang-en/main.fs/eng/kernel.bin in a 2013 English install.
QString in_archive(const InstallFixture& fixture, const QString& archive, const QString& language, const QString& rest)
{
    return install_fixture_archive(fixture, archive, language) + QLatin1Char('/') +
           install_fixture_list_language(fixture, language) + QLatin1Char('/') + rest;
}

} // namespace

// Each slot writes its own fixture into its own temporary folder, so no slot sees another's
// changes.
class GameInstallTest : public QObject {
    Q_OBJECT

private slots:
    // Expected archive counts are 6 for the one-language 2000 install, 12 for the two-language
    // 2013 one, and 3 + 2 * 3 = 9 for the two-language Remaster. Only the Remaster lists
    // containers.
    void recognises_each_release_data()
    {
        QTest::addColumn<GameRelease>("release");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<int>("archives");
        QTest::addColumn<QStringList>("containers");
        QTest::newRow("2000") << GameRelease::CD_2000 << QStringList{QStringLiteral("fr")} << 6 << QStringList();
        QTest::newRow("2013") << GameRelease::STEAM_2013 << QStringList{QStringLiteral("en"), QStringLiteral("fr")} << 12 << QStringList();
        QTest::newRow("Remaster") << GameRelease::REMASTER_2019 << QStringList{QStringLiteral("de"), QStringLiteral("en")} << 3 + 2 * 3
                                  << QStringList{QStringLiteral("main.zzz"), QStringLiteral("other.zzz")};
    }
    void recognises_each_release()
    {
        QFETCH(GameRelease, release);
        QFETCH(QStringList, languages);
        QFETCH(int, archives);
        QFETCH(QStringList, containers);
        QTemporaryDir dir;
        const InstallFixture fixture = fixture_of(release, languages);
        QVERIFY(write_install_fixture(dir.path(), fixture));
        const GameInstall install(dir.path());
        QCOMPARE(install.release(), release);
        // Compared as lists, so the order counts too.
        QCOMPARE(install.languages(), languages);
        QCOMPARE(install.archives().size(), archives);
        QCOMPARE(install.containers(), containers);
        QVERIFY2(install.problems().isEmpty(), qPrintable(install.problems().join('\n')));
        // The folder is reported absolute, and the default mod folder is direct inside it.
        QCOMPARE(install.folder(), QDir(dir.path()).absolutePath());
        QCOMPARE(install.default_mod_folder(), QDir(dir.path()).filePath(QStringLiteral("direct")));
        // The Data folder itself names the same install.
        if (release != GameRelease::REMASTER_2019)
            QCOMPARE(GameInstall(QDir(dir.path()).filePath(QStringLiteral("Data"))).files().size(), install.files().size());
    }

    // Every kind the editors open is listed with its size and kind and reads to the fixture's bytes,
    // LZSS, LZ4, raw and nested entries alike.
    void lists_and_reads_each_kind_data()
    {
        QTest::addColumn<GameRelease>("release");
        QTest::newRow("2000") << GameRelease::CD_2000;
        QTest::newRow("2013") << GameRelease::STEAM_2013;
        QTest::newRow("Remaster") << GameRelease::REMASTER_2019;
    }
    void lists_and_reads_each_kind()
    {
        QFETCH(GameRelease, release);
        QTemporaryDir dir;
        const QString en = QStringLiteral("en");
        InstallFixture fixture = fixture_of(release);
        // bccent12 gets two texts and bdifrit1 gets one, so the field archive holds two nested
        // archives.
        fixture.fields = {{QStringLiteral("bccent12"), {"Hello", "Bye"}}, {QStringLiteral("bdifrit1"), {"Ifrit"}}};
        QVERIFY(write_install_fixture(dir.path(), fixture));
        const GameInstall install(dir.path());
        QVERIFY2(install.problems().isEmpty(), qPrintable(install.problems().join('\n')));

        // Each tuple holds the lookup path, the expected kind and the exact bytes read back.
        // b0wave.dat, 24 bytes of 0x05, is expected as OTHER.
        const QVector<std::tuple<QString, GameFileKind, QByteArray>> expected{
            {in_archive(fixture, QStringLiteral("main"), en, QStringLiteral("kernel.bin")), GameFileKind::KERNEL, fixture.kernel},
            {in_archive(fixture, QStringLiteral("main"), en, QStringLiteral("namedic.bin")), GameFileKind::NAMEDIC, fixture.namedic},
            {in_archive(fixture, QStringLiteral("menu"), en, QStringLiteral("menu/mngrp.bin")), GameFileKind::MENU_ARCHIVE, fixture.mngrp},
            {in_archive(fixture, QStringLiteral("menu"), en, QStringLiteral("menu/mngrphd.bin")), GameFileKind::MENU_HEADER, fixture.mngrphd},
            {in_archive(fixture, QStringLiteral("menu"), en, QStringLiteral("menu/shop.bin")), GameFileKind::SHOP, fixture.shop},
            {in_archive(fixture, QStringLiteral("battle"), en, QStringLiteral("battle/c0m144.dat")), GameFileKind::MONSTER, fixture.monsters[144]},
            {field_msd(fixture, en), GameFileKind::FIELD_TEXTS, fs_fixture_msd({"Hello", "Bye"})},
            {in_archive(fixture, QStringLiteral("world"), en, QStringLiteral("world/dat/wmsetus.obj")), GameFileKind::WORLD_TEXTS,
             fs_fixture_wmset(fixture.world_texts)},
            {in_archive(fixture, QStringLiteral("battle"), en, QStringLiteral("battle/b0wave.dat")), GameFileKind::OTHER, QByteArray(24, '\x05')},
        };
        // The size comes from the listing, so comparing it with the bytes read also checks that
        // the index and the decoded data agree.
        for (const auto& [path, kind, content] : expected) {
            const GameFile* file = install.find(path);
            QVERIFY2(file, qPrintable(path));
            QCOMPARE(file->kind, kind);
            QCOMPARE(file->size, content.size());
            QCOMPARE(install.read(path), content);
            // Lookup ignores case and takes either slash: the upper-cased backslash path yields
            // the same GameFile pointer.
            QCOMPARE(install.find(path.toUpper().replace('/', '\\')), file); // any case, any slash
        }
        const GameFile* msd = install.find(field_msd(fixture, en));
        // The nested path is recorded with backslashes and ends in the nested archive's own name.
        QVERIFY(msd->nested.endsWith(QStringLiteral("\\FIELD\\mapdata\\bc\\bccent12.fs")));
        QCOMPARE(msd->archive, install_fixture_archive(fixture, QStringLiteral("field"), en));
        // The Remaster leaves the field file's language empty, while the other releases give en.
        QCOMPARE(msd->language, release == GameRelease::REMASTER_2019 ? QString() : en);
        const GameFile* mngrp = install.find(std::get<0>(expected[2]));
        // The menu archive is paired with its header file.
        QCOMPARE(install.menu_header_of(*mngrp), install.find(std::get<0>(expected[3])));

        // The nested archives' own three files are not listed, their files are; the maplist too.
        for (const GameFile& file : install.files()) {
            QVERIFY2(!file.path.endsWith(QLatin1String("bccent12.fs")) && !file.path.endsWith(QLatin1String("bccent12.fl")), qPrintable(file.path));
            // Every listed file reads to exactly its listed size, in every release.
            QCOMPARE(install.read(file).size(), file.size);
        }
        QVERIFY(install.find(in_archive(fixture, QStringLiteral("field"), en, QStringLiteral("FIELD/mapdata/maplist"))));

        // The 2000 release ships FF8.exe and the others ff8_en.exe. Since lookup ignores case, the
        // spelling need not match the disk.
        const GameFile* exe = install.find(release == GameRelease::CD_2000 ? QStringLiteral("FF8.exe") : QStringLiteral("ff8_en.exe"));
        if (release == GameRelease::REMASTER_2019) {
            // The Remaster lists no executable. Files in both containers read: the PNG starts with
            // its signature, and title.ogg is listed at 64 bytes.
            QVERIFY(!install.find(QStringLiteral("FFVIII.exe")));
            QCOMPARE(install.read(QStringLiteral("other.zzz/data/textures/menu/a.png")).left(4), QByteArray("\x89PNG", 4));
            QCOMPARE(install.find(QStringLiteral("main.zzz/data/music/title.ogg"))->size, 64);
        } else {
            QVERIFY(exe);
            QCOMPARE(exe->kind, GameFileKind::EXECUTABLE);
            QCOMPARE(exe->language, en);
            QCOMPARE(install.read(*exe), fixture.exe);
            QVERIFY(!install.find(QStringLiteral("FF8_Launcher.exe")));
        }
    }

    void maps_files_to_the_mod_folder()
    {
        QTemporaryDir dir;
        const InstallFixture fixture = fixture_of(GameRelease::STEAM_2013);
        QVERIFY(write_install_fixture(dir.path(), fixture));
        const GameInstall install(dir.path());
        const QDir game(dir.path());
        const GameFile* kernel = install.find(QStringLiteral("Data/lang-en/main.fs/eng/kernel.bin"));
        QVERIFY(kernel);
        // By default a file maps to direct plus its path after the list-language folder. A true
        // flag keeps that folder, eng here, and a non-empty folder takes the place of direct.
        QCOMPARE(install.mod_path(*kernel), game.filePath(QStringLiteral("direct/kernel.bin")));
        QCOMPARE(install.mod_path(*kernel, {QString(), true}), game.filePath(QStringLiteral("direct/eng/kernel.bin")));
        QCOMPARE(install.mod_path(*kernel, {QStringLiteral("/tmp/mymod"), false}), QStringLiteral("/tmp/mymod/kernel.bin"));
        // The language folder's copy comes first in load order, then the plain one.
        QCOMPARE(install.mod_paths_in_load_order(*kernel),
                 (QStringList{game.filePath(QStringLiteral("direct/eng/kernel.bin")), game.filePath(QStringLiteral("direct/kernel.bin"))}));
        const GameFile* msd = install.find(field_msd(fixture, QStringLiteral("en")));
        QCOMPARE(install.mod_path(*msd), game.filePath(QStringLiteral("direct/FIELD/mapdata/bc/bccent12/bccent12.msd")));

        const GameFile* exe = install.find(QStringLiteral("FF8_EN.exe"));
        // An executable has no single mod path and throws ValueError. Its texts map to separate
        // .msd files under direct/exe, with battle scans at index 0 and card names at index 1.
        QVERIFY_THROWS_EXCEPTION(ValueError, install.mod_path(*exe));
        QCOMPARE(install.exe_text_paths(*exe).value(1), game.filePath(QStringLiteral("direct/exe/card_names.msd")));
        QCOMPARE(install.exe_text_paths(*exe, {QString(), true}).value(0), game.filePath(QStringLiteral("direct/eng/exe/battle_scans.msd")));
        // The English patch folder is hext/ff8/en_nv inside the install.
        QCOMPARE(install.patch_folder(exe->language), game.filePath(QStringLiteral("hext/ff8/en_nv")));

        // Index files and the executable count as part of the install; a mapped mod file does not.
        QVERIFY(install.is_install_file(game.filePath(QStringLiteral("Data/lang-en/main.fi"))));
        QVERIFY(install.is_install_file(game.filePath(QStringLiteral("FF8_EN.exe"))));
        QVERIFY(!install.is_install_file(install.mod_path(*kernel)));
    }

    void maps_remaster_files_by_their_container()
    {
        QTemporaryDir dir;
        const InstallFixture fixture = fixture_of(GameRelease::REMASTER_2019, {QStringLiteral("fr")});
        QVERIFY(write_install_fixture(dir.path(), fixture));
        const GameInstall install(dir.path());
        const QDir game(dir.path());
        // In the Remaster the container name starts every path.
        const GameFile* kernel = install.find(QStringLiteral("main.zzz/data/lang-fr/main.fs/x/kernel.bin"));
        QVERIFY(kernel);
        QCOMPARE(kernel->language, QStringLiteral("fr"));
        QCOMPARE(kernel->container, QStringLiteral("main.zzz"));
        // Remaster mod paths keep the data folder and the language folder lang-fr, and there is
        // only one place to load from, against two in the 2013 release.
        QCOMPARE(install.mod_path(*kernel), game.filePath(QStringLiteral("direct/data/lang-fr/kernel.bin")));
        QCOMPARE(install.mod_paths_in_load_order(*kernel).size(), 1);
        QCOMPARE(install.mod_path(*install.find(field_msd(fixture, QStringLiteral("fr")))),
                 game.filePath(QStringLiteral("direct/data/FIELD/mapdata/bc/bccent12/bccent12.msd")));
        // A file outside any .fs archive maps by its path inside the container.
        QCOMPARE(install.mod_path(*install.find(QStringLiteral("main.zzz/data/music/title.ogg"))),
                 game.filePath(QStringLiteral("direct/data/music/title.ogg")));
        // The Remaster has no patch folder, so the result is an empty string.
        QCOMPARE(install.patch_folder(QStringLiteral("fr")), QString());
        QVERIFY(install.is_install_file(game.filePath(QStringLiteral("main.zzz"))));
    }

    // Everything runs on an install without write permission; as root ignores the modes, the
    // install's bytes and times are compared afterwards too.
    void never_writes_the_install()
    {
        // The same check runs for all three releases, each in its own folder.
        for (GameRelease release : {GameRelease::CD_2000, GameRelease::STEAM_2013, GameRelease::REMASTER_2019}) {
            QTemporaryDir dir;
            QVERIFY(write_install_fixture(dir.path(), fixture_of(release)));
            const auto before = folder_snapshot(dir.path());
            QTest::qWait(20); // a write now would show in the times
            // Made read-only before the scan, so any write attempt fails for users other than
            // root.
            set_tree_writable(dir.path(), false);
            {
                const GameInstall install(dir.path());
                for (const GameFile& file : install.files()) {
                    QCOMPARE(install.read(file).size(), file.size);
                    // Executables are skipped because mod_path throws for them.
                    if (file.kind != GameFileKind::EXECUTABLE)
                        (void)install.mod_path(file);
                }
            }
            // Made writable again so that the temporary folder can be removed at the end of each
            // pass.
            set_tree_writable(dir.path(), true);
            QCOMPARE(folder_snapshot(dir.path()), before);
        }
    }

    void refuses_a_folder_without_game_data()
    {
        QTemporaryDir dir;
        // A Data folder holding a language folder and a text file but no archive is not an
        // install. A folder that does not exist gets the same error and message.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Data/lang-en")));
        QVERIFY(write_file(QDir(dir.path()).filePath(QStringLiteral("Data/readme.txt")), "x"));
        for (const QString& folder : {dir.path(), dir.filePath(QStringLiteral("missing"))}) {
            try {
                GameInstall install(folder);
                QFAIL("no error");
            } catch (const FileNotFoundError& error) {
                QCOMPARE(error.message(), QStringLiteral("no FF8 data found in %1, expected Data/…fs or main.zzz").arg(folder));
            }
        }
    }

    void reports_an_archive_without_its_index_and_lists_the_others()
    {
        QTemporaryDir dir;
        QVERIFY(write_install_fixture(dir.path(), fixture_of(GameRelease::STEAM_2013)));
        // With menu.fi and world.fl gone, each of those archives gives one problem and its files
        // are left out, while the other archives are still listed.
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("Data/lang-en/menu.fi"))));
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("Data/lang-en/world.fl"))));
        const GameInstall install(dir.path());
        QCOMPARE(install.problems().size(), 2);
        QVERIFY2(install.problems().join('\n').contains(
                     QStringLiteral("Data/lang-en/menu.fs: its index 'menu.fi' is missing (an archive needs its .fs, .fi and .fl side by side)")),
                 qPrintable(install.problems().join('\n')));
        QVERIFY(install.problems().join('\n').contains(QStringLiteral("Data/lang-en/world.fs: its path list 'world.fl' is missing")));
        QVERIFY(install.find(QStringLiteral("Data/lang-en/main.fs/eng/kernel.bin")));
        QVERIFY(!install.find(QStringLiteral("Data/lang-en/menu.fs/eng/menu/shop.bin")));
    }

    void leaves_out_paths_found_twice()
    {
        QTemporaryDir dir;
        QVERIFY(write_install_fixture(dir.path(), fixture_of(GameRelease::CD_2000)));
        // Of the three entries, the first two differ only in case, so their paths collide.
        const QString root = QStringLiteral("C:\\ff8\\Data\\eng\\");
        QVERIFY(write_fs_fixture(dir.filePath(QStringLiteral("Data/main.fs")),
                                 fs_fixture_archive({{root + QStringLiteral("kernel.bin"), "one", 1},
                                                     {root + QStringLiteral("KERNEL.BIN"), "two", 0},
                                                     {root + QStringLiteral("namedic.bin"), "names", 0}})));
        const GameInstall install(dir.path());
        // The collision gives one problem naming both places it was found, and the colliding path
        // is then left out of the listing.
        QCOMPARE(install.problems().size(), 1);
        QVERIFY2(install.problems().first().contains(QStringLiteral("'Data/main.fs/eng/kernel.bin' is found 2 times (in Data/main.fs, Data/main.fs)")),
                 qPrintable(install.problems().first()));
        QVERIFY(!install.find(QStringLiteral("Data/main.fs/eng/kernel.bin")));
        QCOMPARE(install.read(QStringLiteral("Data/main.fs/eng/namedic.bin")), QByteArray("names"));
        // read() by path throws LookupError for the colliding path in any case, and also for a
        // path that was never there.
        try {
            install.read(QStringLiteral("data/main.fs/eng/Kernel.bin"));
            QFAIL("no error");
        } catch (const LookupError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("is found 2 times")), qPrintable(error.message()));
        }
        QVERIFY_THROWS_EXCEPTION(LookupError, install.read(QStringLiteral("Data/main.fs/eng/nothing.bin")));
    }

    void reports_bad_container_entries_and_bad_lz4_blocks()
    {
        QTemporaryDir dir;
        InstallFixture fixture = fixture_of(GameRelease::REMASTER_2019);
        QVERIFY(write_install_fixture(dir.path(), fixture));
        // other.zzz: its one entry runs one byte past the end.
        QByteArray other = read_file(dir.filePath(QStringLiteral("other.zzz")));
        // Chopping one byte leaves the entry's end past the file's end.
        other.chop(1);
        QVERIFY(write_file(dir.filePath(QStringLiteral("other.zzz")), other));
        // main.zzz: the kernel's LZ4 block is replaced by one that decodes to fewer bytes.
        QByteArray main = read_file(dir.filePath(QStringLiteral("main.zzz")));
        const QByteArray good_entry = fs_fixture_lz4_entry(fixture.kernel);
        // Both blocks come from the fixture's LZ4 helper; the short one encodes the kernel without
        // its last 4 bytes.
        QByteArray short_entry = fs_fixture_lz4_entry(fixture.kernel.left(fixture.kernel.size() - 4));
        QCOMPARE(short_entry.size(), good_entry.size()); // same room, so the archive still opens
        short_entry.replace(8, 4, good_entry.mid(8, 4)); // and its header claims the index's size
        // The good block must occur exactly once, so the replace touches only the kernel.
        QCOMPARE(main.count(good_entry), 1);
        main.replace(good_entry, short_entry);
        QVERIFY(write_file(dir.filePath(QStringLiteral("main.zzz")), main));

        const GameInstall install(dir.path());
        // The entry past the end is reported during the scan and left out of the listing.
        QVERIFY2(install.problems().join('\n').contains(QStringLiteral("other.zzz: entry 'data\\textures\\menu\\a.png': 32 bytes from")),
                 qPrintable(install.problems().join('\n')));
        QVERIFY(!install.find(QStringLiteral("other.zzz/data/textures/menu/a.png")));
        const QString kernel = QStringLiteral("main.zzz/data/lang-en/main.fs/x/kernel.bin");
        // The short block is found only on read: the kernel is still listed, and reading it throws
        // ArchiveError naming the 60 bytes decoded against the 64 its index records.
        QVERIFY(install.find(kernel));
        try {
            install.read(kernel);
            QFAIL("no error");
        } catch (const ArchiveError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("main.zzz/data/lang-en/main.fs: entry 'C:\\ff8\\Data\\x\\kernel.bin': the LZ4 block decodes to 60 bytes, not the 64")),
                     qPrintable(error.message()));
        }
        // Other entries of the same archive still read.
        QCOMPARE(install.read(QStringLiteral("main.zzz/data/lang-en/main.fs/x/namedic.bin")), fixture.namedic);
    }

    void stops_when_cancelled()
    {
        QTemporaryDir dir;
        QVERIFY(write_install_fixture(dir.path(), fixture_of(GameRelease::STEAM_2013)));
        CancelAtOnce cancel;
        // The constructor itself throws, so the caller never receives a half-scanned install.
        QVERIFY_THROWS_EXCEPTION(CancelledError, GameInstall(dir.path(), &cancel));
    }

    void names_kinds()
    {
        // C0M199.DAT behind backslash folders is a monster file, while c0m12.dat, with two digits,
        // is OTHER.
        QCOMPARE(game_file_kind(QStringLiteral("C:\\ff8\\Data\\eng\\battle\\C0M199.DAT")), GameFileKind::MONSTER);
        QCOMPARE(game_file_kind(QStringLiteral("c0m12.dat")), GameFileKind::OTHER);
        // wmset.obj without a language suffix is OTHER, while wmsetfr.obj holds world texts.
        QCOMPARE(game_file_kind(QStringLiteral("world/dat/wmset.obj")), GameFileKind::OTHER);
        QCOMPARE(game_file_kind(QStringLiteral("world/dat/wmsetfr.obj")), GameFileKind::WORLD_TEXTS);
        // Every listed name parses to a kind that prints back as the same name.
        for (const QString& name : game_file_kind_names()) {
            GameFileKind kind{};
            QVERIFY(game_file_kind_from_name(name, &kind));
            QCOMPARE(game_file_kind_name(kind), name);
        }
        GameFileKind kind{};
        // An unknown name returns false.
        QVERIFY(!game_file_kind_from_name(QStringLiteral("texture"), &kind));
    }
};

// Runs all private slots without a GUI application.
QTEST_GUILESS_MAIN(GameInstallTest)
#include "gameinstall_test.moc"
