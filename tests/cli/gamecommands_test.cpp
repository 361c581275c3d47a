// kelvorn-cli: the game group on synthetic installs of each release.
#include "clirunner.h"
#include "fsfixture.h"
#include "installfixture.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace testsupport;

// Runs the game command group through run_cli against two installs that initTestCase writes once
// and every test shares. QtTest runs the slots in declaration order, so the last test checks that
// all the commands before it left the m_steam install exactly as written.
class GameCommandsTest : public QObject {
    Q_OBJECT

private:
    // Root for every install and output file in this test; by default QTemporaryDir deletes it and
    // everything under it when the test object is destroyed.
    QTemporaryDir m_dir;
    // Settings of the default install, kept so that tests can compare output sizes and extracted
    // bytes with its kernel, exe and monsters, and so the last test can write an identical copy
    // for comparison.
    InstallFixture m_steam;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString steam() const { return path(QStringLiteral("steam")); }

private slots:
    void initTestCase()
    {
        // Two languages give info a per-language archive and patch folder to list, and let the
        // "de" refusal name both languages the install has.
        m_steam.languages = {QStringLiteral("en"), QStringLiteral("fr")};
        QVERIFY(write_install_fixture(steam(), m_steam));
        // The second install differs only in its release, which gives the container layout
        // (main.zzz, other.zzz) that info, list, extract and mod-path are checked against.
        InstallFixture remaster;
        remaster.release = GameRelease::REMASTER_2019;
        QVERIFY(write_install_fixture(path(QStringLiteral("remaster")), remaster));
    }

    void shows_the_install()
    {
        const CliResult info = run_cli({QStringLiteral("game"), QStringLiteral("info"), steam()});
        QCOMPARE(info.status, 0);
        // The release line must be the first line of info output; QVERIFY2 prints the whole output
        // if it is not.
        QVERIFY2(info.out.startsWith(QStringLiteral("release: 2013 Steam\n")), qPrintable(info.out));
        QVERIFY(info.out.contains(QStringLiteral("languages: en fr\n")));
        QVERIFY(info.out.contains(QStringLiteral("  Data/lang-fr/field.fs (fr)\n")));
        // The CLI prints native separators, so its output is converted to Qt's form before
        // comparing with QDir-built paths. The mod folder is reported as "direct" inside the
        // install even though it does not exist; the last test checks that it is never created.
        QVERIFY(QDir::fromNativeSeparators(info.out).contains(QStringLiteral("mod folder: %1\n").arg(QDir(steam()).filePath(QStringLiteral("direct")))));
        // Each language gets its own patch folder; for fr it is hext/ff8/fr_nv under the install.
        QVERIFY(QDir::fromNativeSeparators(info.out).contains(QStringLiteral("patch folder (fr): %1\n").arg(QDir(steam()).filePath(QStringLiteral("hext/ff8/fr_nv")))));
        // An intact install prints no problems section at all.
        QVERIFY(!info.out.contains(QStringLiteral("problems")));

        const CliResult remaster = run_cli({QStringLiteral("game"), QStringLiteral("info"), path(QStringLiteral("remaster"))});
        QCOMPARE(remaster.status, 0);
        // In the remaster layout, archives inside main.zzz are tagged "(all languages)" instead of
        // a language code, and the mod folder note says it mirrors the container paths.
        QVERIFY2(remaster.out.contains(QStringLiteral("release: 2019 Remaster\n")) && remaster.out.contains(QStringLiteral("\ncontainers: main.zzz other.zzz\n")), qPrintable(remaster.out));
        QVERIFY(remaster.out.contains(QStringLiteral("  main.zzz/data/field.fs (all languages)\n")));
        QVERIFY(remaster.out.contains(QStringLiteral("mirrors the containers' own paths")));
    }

    void refuses_a_folder_without_game_data()
    {
        // The folder exists but holds neither a Data/…fs archive nor main.zzz. Both info and list
        // must fail with status 1, print the same error naming the folder, and write nothing to
        // stdout.
        QVERIFY(QDir().mkpath(path(QStringLiteral("empty"))));
        for (const QString& command : {QStringLiteral("info"), QStringLiteral("list")}) {
            const CliResult result = run_cli({QStringLiteral("game"), command, path(QStringLiteral("empty"))});
            QCOMPARE(result.status, 1);
            QCOMPARE(result.err, QStringLiteral("error: no FF8 data found in %1, expected Data/…fs or main.zzz\n").arg(path(QStringLiteral("empty"))));
            QVERIFY(result.out.isEmpty());
        }
    }

    void lists_files_by_kind_and_language()
    {
        const CliResult all = run_cli({QStringLiteral("game"), QStringLiteral("list"), steam()});
        QCOMPARE(all.status, 0);
        // Each list line is the path, a tab, the size in bytes, a tab and the kind. The path
        // continues through the archive into its inner path, here Data/lang-en/main.fs then
        // eng/kernel.bin. Sizes come from the fixture bytes, so they follow any change to the
        // fixture.
        QVERIFY2(all.out.contains(QStringLiteral("Data/lang-en/main.fs/eng/kernel.bin\t%1\tkernel\n").arg(m_steam.kernel.size())), qPrintable(all.out));
        // The expected size is that of fs_fixture_msd({"Hello", "Bye"}), so this passes only if
        // the fr field texts in the fixture are built from exactly those two strings.
        QVERIFY(all.out.contains(QStringLiteral("Data/lang-fr/field.fs/fre/FIELD/mapdata/bc/bccent12/bccent12.msd\t%1\tfield-texts\n")
                                     .arg(fs_fixture_msd({"Hello", "Bye"}).size())));
        // The executable is listed at the install's top level with kind exe, outside any archive.
        QVERIFY(all.out.contains(QStringLiteral("FF8_FR.exe\t%1\texe\n").arg(m_steam.exe.size())));

        // Both filters apply together. --lang takes "fre", the folder name inside the archive,
        // while the remaster case below passes "en". The exact compare means no other file may
        // appear, and c0m000 must come before c0m144.
        const CliResult monsters = run_cli({QStringLiteral("game"), QStringLiteral("list"), QStringLiteral("--kind"), QStringLiteral("monster"),
                                            QStringLiteral("--lang"), QStringLiteral("fre"), steam()});
        QCOMPARE(monsters.status, 0);
        QCOMPARE(monsters.out, QStringLiteral("Data/lang-fr/battle.fs/fre/battle/c0m000.dat\t120\tmonster\n"
                                              "Data/lang-fr/battle.fs/fre/battle/c0m144.dat\t80\tmonster\n"));

        // The Remaster's shared archives belong to every language.
        const CliResult shared = run_cli({QStringLiteral("game"), QStringLiteral("list"), QStringLiteral("--kind"), QStringLiteral("field-texts"),
                                          QStringLiteral("--lang"), QStringLiteral("en"), path(QStringLiteral("remaster"))});
        QCOMPARE(shared.status, 0);
        // Only the number of lines is checked: two field-texts files from the shared containers
        // count as English.
        QCOMPARE(shared.out.count(QLatin1Char('\n')), 2);

        // An unknown kind is a usage error (status 2) whose message starts listing the valid
        // kinds. An unknown language is status 1 instead, and the message names the languages the
        // install does have.
        const CliResult bad_kind = run_cli({QStringLiteral("game"), QStringLiteral("list"), QStringLiteral("--kind"), QStringLiteral("texture"), steam()});
        QCOMPARE(bad_kind.status, 2);
        QVERIFY2(bad_kind.err.contains(QStringLiteral("unknown kind 'texture' (kinds: kernel, namedic, menu")), qPrintable(bad_kind.err));
        const CliResult bad_lang = run_cli({QStringLiteral("game"), QStringLiteral("list"), QStringLiteral("--lang"), QStringLiteral("de"), steam()});
        QCOMPARE(bad_lang.status, 1);
        QVERIFY2(bad_lang.err.contains(QStringLiteral("No language 'de'")) && bad_lang.err.contains(QStringLiteral("(its languages: en fr)")),
                 qPrintable(bad_lang.err));
    }

    void lists_what_it_can_and_fails_on_problems()
    {
        const QString broken = path(QStringLiteral("broken"));
        // A default InstallFixture, English only, with battle.fl deleted so that battle.fs has no
        // path list.
        QVERIFY(write_install_fixture(broken, InstallFixture()));
        QVERIFY(QFile::remove(QDir(broken).filePath(QStringLiteral("Data/lang-en/battle.fl"))));
        const CliResult result = run_cli({QStringLiteral("game"), QStringLiteral("list"), broken});
        // list still prints what it could read, such as the kernel from main.fs, but exits 1. The
        // battle files are left out, each unreadable archive gets a warning, and stderr ends with
        // a summary line.
        QCOMPARE(result.status, 1);
        QVERIFY(result.out.contains(QStringLiteral("Data/lang-en/main.fs/eng/kernel.bin\t")));
        QVERIFY(!result.out.contains(QStringLiteral("c0m000")));
        QVERIFY2(result.err.contains(QStringLiteral("warning: Data/lang-en/battle.fs: its path list 'battle.fl' is missing")), qPrintable(result.err));
        QVERIFY(result.err.endsWith(QStringLiteral("the files they name are not listed\n")));
    }

    void extracts_a_file_and_writes_nothing_on_failure()
    {
        const QString out = path(QStringLiteral("out/c0m144.dat"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("out"))));
        // The requested path uses backslashes, lowercase "data" and uppercase "C0M144", yet it is
        // found and reported under its canonical name, so the lookup ignores both case and
        // separator style.
        const CliResult extracted = run_cli({QStringLiteral("game"), QStringLiteral("extract"), steam(),
                                             QStringLiteral("data\\lang-en\\battle.fs\\eng\\battle\\C0M144.dat"), out});
        QCOMPARE(extracted.status, 0);
        // monsters[144] is the 80-byte entry reported both here and in the monster listing above.
        QCOMPARE(read_file(out), m_steam.monsters[144]);
        QVERIFY2(extracted.out.contains(QStringLiteral("Extracted Data/lang-en/battle.fs/eng/battle/c0m144.dat (80 bytes)")), qPrintable(extracted.out));

        // For the remaster the inner path starts at the container main.zzz. The extracted bytes
        // equal a default fixture's kernel because this install was written with default contents.
        const CliResult remaster = run_cli({QStringLiteral("game"), QStringLiteral("extract"), path(QStringLiteral("remaster")),
                                            QStringLiteral("main.zzz/data/lang-en/main.fs/x/kernel.bin"), path(QStringLiteral("out/kernel.bin"))});
        QCOMPARE(remaster.status, 0);
        QCOMPARE(read_file(path(QStringLiteral("out/kernel.bin"))), InstallFixture().kernel);

        // A missing inner file gives status 1 and an error quoting the path as given, and the
        // output file is never created.
        const CliResult missing = run_cli({QStringLiteral("game"), QStringLiteral("extract"), steam(), QStringLiteral("Data/lang-en/main.fs/eng/none.bin"),
                                           path(QStringLiteral("out/none.bin"))});
        QCOMPARE(missing.status, 1);
        QVERIFY2(missing.err.startsWith(QStringLiteral("error: No file 'Data/lang-en/main.fs/eng/none.bin'")), qPrintable(missing.err));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("out/none.bin"))));

        // The destination is the very archive being read. The tool refuses to write to any of the
        // game's own files, and the archive bytes are compared before and after to prove it.
        const QString own = QDir(steam()).filePath(QStringLiteral("Data/lang-en/main.fs"));
        const QByteArray before = read_file(own);
        const CliResult over = run_cli({QStringLiteral("game"), QStringLiteral("extract"), steam(), QStringLiteral("Data/lang-en/main.fs/eng/kernel.bin"), own});
        QCOMPARE(over.status, 1);
        QVERIFY2(over.err.contains(QStringLiteral("is one of the game's own files, which are never written")), qPrintable(over.err));
        QCOMPARE(read_file(own), before);
    }

    void prints_where_edits_go()
    {
        // Paths are printed in the system's own form; compared here in Qt's.
        const QDir game(steam());
        // Prepends "game mod-path" to the given arguments.
        auto mod_path = [&](const QStringList& extra) {
            return run_cli(QStringList{QStringLiteral("game"), QStringLiteral("mod-path")} + extra);
        };
        // By default the target sits under install/direct with the archive and language folders
        // dropped: Data/lang-fr/menu.fs/fre/menu/shop.bin becomes direct/menu/shop.bin.
        CliResult result = mod_path({steam(), QStringLiteral("Data/lang-fr/menu.fs/fre/menu/shop.bin")});
        QCOMPARE(result.status, 0);
        QCOMPARE(QDir::fromNativeSeparators(result.out), game.filePath(QStringLiteral("direct/menu/shop.bin")) + QLatin1Char('\n'));
        // With --language-only and --mod, the language folder "fre" is kept and the root becomes
        // mymod. The command only prints the path; it must not create the folder.
        result = mod_path({QStringLiteral("--language-only"), QStringLiteral("--mod"), path(QStringLiteral("mymod")), steam(),
                           QStringLiteral("Data/lang-fr/menu.fs/fre/menu/shop.bin")});
        QCOMPARE(QDir::fromNativeSeparators(result.out), path(QStringLiteral("mymod/fre/menu/shop.bin")) + QLatin1Char('\n'));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("mymod"))));
        // An executable maps to several targets, printed one per line in this order: four msd
        // files under direct/exe, then the en_nv patch folder with a trailing slash.
        result = mod_path({steam(), QStringLiteral("FF8_EN.exe")});
        QCOMPARE(result.status, 0);
        QCOMPARE(QDir::fromNativeSeparators(result.out), QStringList({game.filePath(QStringLiteral("direct/exe/battle_scans.msd")),
                                                                      game.filePath(QStringLiteral("direct/exe/card_names.msd")),
                                                                      game.filePath(QStringLiteral("direct/exe/card_texts.msd")),
                                                                      game.filePath(QStringLiteral("direct/exe/draw_point.msd")),
                                                                      game.filePath(QStringLiteral("hext/ff8/en_nv/"))})
                                                                 .join(QLatin1Char('\n')) +
                                                             QLatin1Char('\n'));
        // For the remaster the container path after main.zzz, data/world/dat, is kept under
        // direct, as the info note about mirroring says.
        result = mod_path({path(QStringLiteral("remaster")), QStringLiteral("main.zzz/data/world.fs/x/world/dat/wmsetus.obj")});
        QCOMPARE(QDir::fromNativeSeparators(result.out), QDir(path(QStringLiteral("remaster"))).filePath(QStringLiteral("direct/data/world/dat/wmsetus.obj")) + QLatin1Char('\n'));
        // A path that names no game file exits 1.
        QCOMPARE(mod_path({steam(), QStringLiteral("nothing")}).status, 1);
    }

    void leaves_the_install_untouched()
    {
        // Every command above ran on the same install: it still is what the fixture wrote.
        const QString fresh = path(QStringLiteral("fresh"));
        // A second install is written from the same m_steam settings, and each of its files is
        // compared with the file at the same relative path in steam().
        QVERIFY(write_install_fixture(fresh, m_steam));
        QDirIterator it(fresh, QDir::Files, QDirIterator::Subdirectories);
        int compared = 0;
        while (it.hasNext()) {
            const QString file = it.next();
            QCOMPARE(read_file(QDir(steam()).filePath(QDir(fresh).relativeFilePath(file))), read_file(file));
            ++compared;
        }
        // The count of more than 30 guards against a directory walk that finds almost nothing and
        // so passes without checking anything.
        QVERIFY(compared > 30);
        // info and mod-path printed paths under direct, but none of the commands above created it.
        QVERIFY(!QFileInfo::exists(QDir(steam()).filePath(QStringLiteral("direct"))));
    }
};

QTEST_GUILESS_MAIN(GameCommandsTest)
#include "gamecommands_test.moc"
