// kelvorn-cli translate on several monster files at once, and on the field/world archives (with a
// stand-in archive tool, and with the built-in one).
#include "archivetoolstandin.h"
#include "atomicfile.h"
#include "battle/battlekind.h"
#include "battle/battlemanager.h"
#include "clirunner.h"
#include "fsfixture.h"
#include "gamedata.h"
#include "killedwrite.h"
#include "monsterfixture.h"
#include "testsupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::MonsterFixture;

// Runs translate commands on several monster .dat files at once and on the field and world
// archives, through an outside archive tool placed in the working folder and through the built-in
// code. monster() builds monster files whose texts carry the monster's name, so dumps can be
// checked by content, and put() writes every input under the shared temporary folder. run_in
// starts kelvorn-cli in a chosen working folder for the archive tests; the others use run_cli.
// GameData is loaded once in initTestCase and used both by the in-process BattleKind and
// BattleManager and to encode expected texts.
class TranslateKindsCommandsTest : public QObject {
    Q_OBJECT

private:
    GameData m_game_data;
    QTemporaryDir m_dir;

    // Creates missing parent folders, then stops the whole run with qFatal if the write fails,
    // since every later step needs the file; returns the full path.
    QString put(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        if (!testsupport::write_file(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Replaces the sample's battle texts with 'name 0' up to 'name texts-1', encoded with the
    // game's table: monster("Funguar", 3) gives Funguar 0, Funguar 1 and Funguar 2.
    QByteArray monster(const QString& name, int texts)
    {
        MonsterFixture fixture = MonsterFixture::sample(m_game_data.translate_str_to_hex(name));
        fixture.battle_texts.clear();
        for (int t = 0; t < texts; ++t)
            fixture.battle_texts.append(m_game_data.translate_str_to_hex(QStringLiteral("%1 %2").arg(name).arg(t)));
        return fixture.build();
    }

    // kelvorn-cli started in `folder` (where the archive tool is looked for), with the staged data.
    CliResult run_in(const QString& folder, const QStringList& args)
    {
        QProcess process;
        process.setWorkingDirectory(folder);
        // The binary and its Quillane and Resources folders are taken from the test's current
        // directory, so they are found whatever working folder is chosen.
        const QString stage = QDir::currentPath();
        process.start(QDir(stage).filePath("kelvorn-cli"),
                      QStringList{"--quillane_path", QDir(stage).filePath("Quillane"), "--resource_path",
                                  QDir(stage).filePath("Resources")} +
                          args);
        process.waitForFinished(60000);
        // A crash is reported as status -1 rather than as an exit code.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_game_data.load_ai_reference_data();
        m_game_data.load_stat_data();
    }

    // An import over many monster files killed between two renames: the next run says so and completes it.
    void an_import_killed_midway_is_completed_by_the_next_run()
    {
        // Three monster files in k/ with 2, 3 and 1 battle texts.
        const QStringList paths{put("k/c0m001.dat", monster("Bite Bug", 2)), put("k/c0m002.dat", monster("Funguar", 3)),
                                put("k/c0m003.dat", monster("Geezard", 1))};
        BattleKind kind(m_game_data);
        kind.open({paths, QString()});
        // Rows change text 1 of monsters 0 and 2; the import only updates the opened files in
        // memory, and save below writes them.
        kind.import_csv(put("k/edited.csv", "h|h|h|h\r\nx|0|1|Bites!\r\nx|2|1|Scratch!\r\n"));
        // killed_after_renames(1, ...) cuts the save off after its first rename, so the next
        // command must notice the unfinished save and complete it before reading.
        QVERIFY(testsupport::killed_after_renames(1, [&] {
            kind.save(QString());
        }));

        const CliResult dump = run_cli(QStringList{"translate", "dump"} + paths);
        QCOMPARE(dump.status, 0);
        // The count is 1 of 3 because the save covers all three opened files, and the message
        // names the one already renamed.
        QVERIFY2(dump.err.startsWith("The last import was interrupted after 1 of 3 files (c0m001.dat); it has been "
                                     "completed.\n"),
                 qPrintable(dump.err));
        const QJsonDocument json = QJsonDocument::fromJson(dump.out.toUtf8());
        QCOMPARE(json["sections"][0]["texts"][1].toString(), QStringLiteral("Bites!"));
        QCOMPARE(json["sections"][2]["texts"][1].toString(), QStringLiteral("Scratch!"));
        // Only the three .dat files and edited.csv may remain in k/.
        QCOMPARE(QDir(m_dir.filePath("k")).entryList(QDir::Files).size(), 4); // no journal, no temporaries
    }

    // dump / export-csv / import-csv on several monster files, the garbage one skipped with a line.
    void monster_files()
    {
        MonsterFixture broken = MonsterFixture::sample(m_game_data.translate_str_to_hex("Broken"));
        // nb_section = 10 makes this file unreadable; the command names it on stderr and goes on
        // with the other two, so the dump has two sections and index 1 is Funguar.
        broken.nb_section = 10;
        const QString first = put("m/c0m001.dat", monster("Bite Bug", 2));
        const QString garbage = put("m/c0m002.dat", broken.build());
        const QString third = put("m/c0m003.dat", monster("Funguar", 12));

        const CliResult dump = run_cli({"translate", "dump", first, garbage, third});
        QCOMPARE(dump.status, 0);
        QVERIFY2(dump.err.contains("c0m002.dat"), qPrintable(dump.err));
        const QJsonDocument json = QJsonDocument::fromJson(dump.out.toUtf8());
        QCOMPARE(json["kind"].toString(), QStringLiteral("monster"));
        QCOMPARE(json["sections"].toArray().size(), 2);
        QCOMPARE(json["sections"][1]["name"].toString(), QStringLiteral("Funguar"));
        // Twelve battle texts give 13 entries, and sub id 3 holds 'Funguar 2', so battle text n
        // sits at sub id n + 1.
        QCOMPARE(json["sections"][1]["texts"].toArray().size(), 13);

        const QString csv = m_dir.filePath("m/out.csv");
        QCOMPARE(run_cli({"translate", "export-csv", first, garbage, third, csv}).status, 0);
        QVERIFY(testsupport::read_file(csv).contains("Funguar|1|3|Funguar 2\r\n"));

        const QString edited = put("m/edited.csv", "h|h|h|h\r\nx|1|3|Spores!\r\n");
        // Widget id 1 means the second readable file, c0m003.dat, not c0m002.dat; the save message
        // lists only the readable files, and a fresh BattleManager reads the new text from disk.
        const CliResult import = run_cli({"translate", "import-csv", first, garbage, third, edited});
        QCOMPARE(import.status, 0);
        QVERIFY2(import.err.contains("Data saved to files c0m001.dat, c0m003.dat"), qPrintable(import.err));
        BattleManager reread(m_game_data);
        QVERIFY(reread.add_file(third));
        QCOMPARE(reread.get_section_list()[0].texts[3]->get_str(), QStringLiteral("Spores!"));

        // A row naming a monster that is not there refuses the whole file.
        const QString bad = put("m/bad.csv", "h|h|h|h\r\nx|0|1|Changed\r\nx|5|0|Nobody\r\n");
        const QByteArray before = testsupport::read_file(first);
        // Index 5 matches neither of the two files given, so the import fails with status 1 and
        // the valid row for monster 0 is not written either.
        QCOMPARE(run_cli({"translate", "import-csv", first, third, bad}).status, 1);
        QCOMPARE(testsupport::read_file(first), before);
    }

    // The archive kinds run the tool with the right arguments; a failing tool fails the command.
    void archive_kinds()
    {
        const QString work = m_dir.filePath("a");
        // The tool sits under Quillane/fs/OstrikCli in the working folder, the place from which
        // run_in starts the CLI.
        const QString tool = QDir(work).filePath("Quillane/fs/OstrikCli");
        SKIP_WITHOUT_ARCHIVE_TOOL_STAND_IN();
        QVERIFY(testsupport::write_archive_tool_stand_in(tool));
        // An archive is named by its .fs path; its .fi and .fl must sit beside it, and the end of
        // the test removes the .fl to show this.
        const QString fs = put("a/game/field.fs", "x");
        put("a/game/field.fi", "x");
        put("a/game/field.fl", "x");
        const QString csv = m_dir.filePath("a/texts.csv");

        CliResult result = run_in(work, {"translate", "export-csv", fs, csv});
        QCOMPARE(result.status, 0);
        // export-csv passes export-texts with --force, then the .fs and CSV paths; the import
        // below passes import-texts without --force.
        QCOMPARE(testsupport::archive_tool_stand_in_arguments(tool), (QStringList{"export-texts", "--force", fs, csv}));

        // Writing 3 to exit_code makes the tool exit with that status; the command must then fail
        // with status 1, quote the status, and not print its success line.
        put("a/Quillane/fs/OstrikCli/exit_code", "3");
        result = run_in(work, {"translate", "import-csv", fs, csv});
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.contains("exit status 3"), qPrintable(result.err));
        QVERIFY(!result.err.contains("Csv uploaded"));
        QCOMPARE(testsupport::archive_tool_stand_in_arguments(tool), (QStringList{"import-texts", fs, csv}));

        put("a/Quillane/fs/OstrikCli/exit_code", "0");
        const QString dest = m_dir.filePath("a/dest");
        result = run_in(work, {"translate", "collect", fs, dest});
        QCOMPARE(result.status, 0);
        // collect must leave the .msd under dest at its path inside the field archive.
        QVERIFY(QFileInfo(QDir(dest).filePath("field/mapdata/bc/bccent12/bccent12.msd")).isFile());

        // Without its .fl the archive is refused before the tool runs.
        QFile::remove(m_dir.filePath("a/game/field.fl"));
        // args.txt is removed so that its absence afterwards shows the tool never ran.
        QFile::remove(QDir(tool).filePath("args.txt"));
        result = run_in(work, {"translate", "export-csv", fs, csv});
        QCOMPARE(result.status, 1);
        QVERIFY(result.err.contains("field.fl"));
        QVERIFY(!QFileInfo::exists(QDir(tool).filePath("args.txt")));
    }

    // Without the outside program the built-in tool does the same work: world texts to a CSV and back,
    // and the world loader folder.
    void archive_kinds_builtin()
    {
        const QString work = m_dir.filePath("b");
        const QString fs = m_dir.filePath("b/game/world.fs");
        QVERIFY(QDir().mkpath(QFileInfo(fs).path()));
        // A small world.fs built by write_fs_fixture with one encoded text under key 13; nothing
        // is placed under b/Quillane, so the built-in code handles every command here.
        QVERIFY(testsupport::write_fs_fixture(
            fs, testsupport::fs_fixture_world_archive({{13, {m_game_data.translate_str_to_hex("Found a draw point")}}})));
        const QString csv = m_dir.filePath("b/world.csv");
        CliResult result = run_in(work, {"translate", "export-csv", fs, csv});
        QCOMPARE(result.status, 0);
        QByteArray texts = testsupport::read_file(csv);
        QVERIFY2(texts.contains("Found a draw point"), texts.constData());

        // Only the text is replaced, so every other row stays as exported.
        put("b/edited.csv", texts.replace("Found a draw point", "Point de puisage"));
        result = run_in(work, {"translate", "import-csv", fs, m_dir.filePath("b/edited.csv")});
        QCOMPARE(result.status, 0);
        QVERIFY2(result.err.contains("Csv uploaded"), qPrintable(result.err));

        const QString dest = m_dir.filePath("b/dest");
        result = run_in(work, {"translate", "collect", fs, dest});
        QCOMPARE(result.status, 0);
        // The message names just the last part of the folder; the new text must then appear
        // encoded in world/dat/wmsetus.obj.
        QVERIFY2(result.err.contains("wmsetxx.obj file saved to folder dest"), qPrintable(result.err));
        const QByteArray wmset = testsupport::read_file(QDir(dest).filePath("world/dat/wmsetus.obj"));
        QVERIFY(wmset.contains(m_game_data.translate_str_to_hex("Point de puisage")));
    }
};

QTEST_GUILESS_MAIN(TranslateKindsCommandsTest)
#include "translatekindscommands_test.moc"
