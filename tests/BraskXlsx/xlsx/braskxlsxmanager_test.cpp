// The spreadsheet tool's batch runs: export, write-back and the in-memory import.
#include "braskxlsxmanager.h"

#include "atomicfile.h"
#include "killedwrite.h"
#include "monsteranalyser.h"
#include "progressobserver.h"
#include "xlsxreader.h"
#include "xlsxtestutil.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace xlsxtest;

namespace {

// Progress observer that records what a run reports: the maximum it announces and one label per
// set_value call, in order. The step value itself is dropped. It can also ask the run to stop
// partway through.
struct RecordingProgress : ProgressObserver {
    int maximum = -1;
    QStringList labels;
    int cancel_after = -1; // cancel once this many steps have started
    void set_maximum(int value) override { maximum = value; }
    void set_value(int, const QString& label) override { labels << label; }
    // Counts labels rather than finished steps. With cancel_after at 1, it reports cancelled as
    // soon as the first label has arrived. With the default -1 it never does.
    bool cancelled() const override { return cancel_after >= 0 && labels.size() >= cancel_after; }
};

} // namespace

class BraskXlsxManagerTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs these slots in declaration order, initTestCase first. A test slot with a
    // matching _data slot runs once per row of that data slot.
    void initTestCase();
    void export_run();
    void export_run_of_skipped_files_writes_only_the_reference_sheet();
    void failed_or_cancelled_export_writes_nothing();
    void write_back_run();
    void write_back_with_limit();
    void failed_write_back_writes_no_file_data();
    void failed_write_back_writes_no_file();
    void two_sheets_for_one_file();
    void interrupted_write_back_is_named_an_import();
    void write_back_refuses_names_that_are_no_monster_number();
    void in_memory_import_data();
    void in_memory_import();
    void monster_and_sheet_numbers();

private:
    // A folder with monster files c0m011, c0m012, c0m040 and their exported workbook.
    QDir exported_folder(const QString& name);

    // One manager, built on the first call and shared by every test in this class. Each test
    // points it at its own workbook with create_file or load_file before it starts a run.
    BraskXlsxManager& manager()
    {
        static BraskXlsxManager instance(QStringLiteral("Quillane"));
        return instance;
    }
    // Joins each name to the folder and keeps the order given. The order matters, since an export
    // writes its sheets in the order of the paths.
    QStringList paths(const QDir& dir, const QStringList& names)
    {
        QStringList out;
        for (const QString& name : names)
            out << dir.filePath(name);
        return out;
    }

    // Root of every folder the tests create. Each test uses its own subfolder name, so no test
    // reads another's files. QTemporaryDir removes the tree when the test object is destroyed.
    QTemporaryDir m_dir;
};

void BraskXlsxManagerTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Builds the shared manager once, before any test.
    manager();
}

// Builds a fresh folder under the given name, which callers keep distinct so that each write-back
// test starts from its own files. The workbook's sheets come out as 11, 12 and 40, then ref_data,
// as write_back_run's progress labels show.
QDir BraskXlsxManagerTest::exported_folder(const QString& name)
{
    QDir dir(m_dir.filePath(name));
    dir.mkpath(QStringLiteral("."));
    write_file(dir, QStringLiteral("c0m011.dat"), monster(QStringLiteral("Fungar"), 11).build());
    write_file(dir, QStringLiteral("c0m012.dat"), monster(QStringLiteral("Gayla"), 12).build());
    write_file(dir, QStringLiteral("c0m040.dat"), monster(QStringLiteral("T-Rexaur"), 40).build());
    manager().create_file(dir.filePath(QStringLiteral("stats.xlsx")));
    // Exports all three files into stats.xlsx. Callers then overwrite the .dat files, so a
    // write-back must restore them from this workbook.
    manager().dat_to_xlsx(paths(dir, {"c0m011.dat", "c0m012.dat", "c0m040.dat"}), true);
    return dir;
}

void BraskXlsxManagerTest::export_run()
{
    QDir dir(m_dir.filePath(QStringLiteral("export")));
    dir.mkpath(QStringLiteral("."));
    write_file(dir, QStringLiteral("c0m012.dat"), monster(QStringLiteral("Gayla"), 12).build());
    write_file(dir, QStringLiteral("c0m011.dat"), monster(QStringLiteral("Fungar"), 11).build());
    QStringList seen;
    RecordingProgress progress;
    manager().create_file(dir.filePath(QStringLiteral("out.xlsx")));
    // The callback sees each analysed monster in the order of the paths (12 before 11), not in
    // number order. The observer gets one step per file.
    QVERIFY(manager().dat_to_xlsx(
        paths(dir, {"c0m012.dat", "c0m011.dat"}), false,
        [&](MonsterAnalyser& monster) { seen << monster.origin_file_name; }, &progress));
    QCOMPARE(seen, (QStringList{"c0m012.dat", "c0m011.dat"}));
    QCOMPARE(progress.maximum, 2);
    // Two file labels for the two steps, then an empty label from the last set_value once the run
    // has ended.
    QCOMPARE(progress.labels, (QStringList{"c0m012.dat", "c0m011.dat", ""}));
    XlsxReader reader;
    reader.open(dir.filePath(QStringLiteral("out.xlsx")));
    // Sheets follow the order of the paths, with the reference sheet last.
    QCOMPARE(reader.sheet_titles(), (QStringList{"12 - Gayla", "11 - Fungar", "ref_data"}));
}

void BraskXlsxManagerTest::export_run_of_skipped_files_writes_only_the_reference_sheet()
{
    QDir dir(m_dir.filePath(QStringLiteral("zero")));
    dir.mkpath(QStringLiteral("."));
    // The file's number is 0, and the export writes no sheet for it.
    // skipped_indices_and_duplicate_names shows the same for c0m000.
    write_file(dir, QStringLiteral("c0m000.dat"), monster(QStringLiteral("Zero")).build());
    manager().create_file(dir.filePath(QStringLiteral("out.xlsx")));
    QVERIFY(manager().dat_to_xlsx(paths(dir, {"c0m000.dat"})));
    XlsxReader reader;
    reader.open(dir.filePath(QStringLiteral("out.xlsx")));
    // With its one file skipped, the run still succeeds, and the workbook holds only the reference
    // sheet.
    QCOMPARE(reader.sheet_titles(), QStringList{"ref_data"});
}

void BraskXlsxManagerTest::failed_or_cancelled_export_writes_nothing()
{
    QDir dir(m_dir.filePath(QStringLiteral("failed")));
    dir.mkpath(QStringLiteral("."));
    write_file(dir, QStringLiteral("c0m011.dat"), monster(QStringLiteral("Fungar"), 11).build());
    write_file(dir, QStringLiteral("c0m012.dat"), QByteArray("not a monster file"));
    // The target workbook exists beforehand. Each of the three runs below must leave its bytes as
    // they were.
    write_file(dir, QStringLiteral("kept.xlsx"), QByteArray("previous"));

    manager().create_file(dir.filePath(QStringLiteral("kept.xlsx")));
    // The second file cannot be decoded, so the run throws GarbageFileError after reading the
    // first file, and nothing replaces kept.xlsx.
    QVERIFY_THROWS_EXCEPTION(GarbageFileError, manager().dat_to_xlsx(paths(dir, {"c0m011.dat", "c0m012.dat"})));
    QCOMPARE(read_file(dir.filePath(QStringLiteral("kept.xlsx"))), QByteArray("previous"));

    manager().create_file(dir.filePath(QStringLiteral("kept.xlsx")));
    // c0m099.dat does not exist, so the run throws FileNotFoundError. create_file runs again
    // before each attempt to set the target afresh.
    QVERIFY_THROWS_EXCEPTION(FileNotFoundError, manager().dat_to_xlsx(paths(dir, {"c0m011.dat", "c0m099.dat"})));
    QCOMPARE(read_file(dir.filePath(QStringLiteral("kept.xlsx"))), QByteArray("previous"));

    RecordingProgress progress;
    progress.cancel_after = 1;
    manager().create_file(dir.filePath(QStringLiteral("kept.xlsx")));
    // With cancel_after at 1, the run is cancelled after its first step begins, and dat_to_xlsx
    // returns false rather than throwing.
    QVERIFY(!manager().dat_to_xlsx(paths(dir, {"c0m011.dat", "c0m011.dat"}), false, {}, &progress));
    QCOMPARE(read_file(dir.filePath(QStringLiteral("kept.xlsx"))), QByteArray("previous"));
    // Three files remain: the two .dat files and kept.xlsx. The failed and cancelled runs left no
    // extra file in the folder.
    QCOMPARE(dir.entryList(QDir::Files).size(), 3);
}

void BraskXlsxManagerTest::write_back_run()
{
    const QDir dir = exported_folder(QStringLiteral("write_back"));
    // The files change on disk after the export; writing back restores the workbook's values. The
    // sheet of monster 40 has no selected file and is passed over.
    write_file(dir, QStringLiteral("c0m011.dat"), monster(QStringLiteral("Changed"), 99).build());
    write_file(dir, QStringLiteral("c0m012.dat"), monster(QStringLiteral("Changed too"), 98).build());
    RecordingProgress progress;
    manager().load_file(dir.filePath(QStringLiteral("stats.xlsx")));
    // -1 sets no number limit. The selected paths come in reverse order, yet the writes and labels
    // follow the workbook's sheets.
    QVERIFY(manager().xlsx_to_dat(paths(dir, {"c0m012.dat", "c0m011.dat"}), -1, &progress));
    QCOMPARE(read_file(dir.filePath(QStringLiteral("c0m011.dat"))), monster(QStringLiteral("Fungar"), 11).build());
    QCOMPARE(read_file(dir.filePath(QStringLiteral("c0m012.dat"))), monster(QStringLiteral("Gayla"), 12).build());
    // Four steps, one per sheet of the workbook. This includes ref_data, and sheet 40 although it
    // has no selected file. The fifth, empty label ends the run.
    QCOMPARE(progress.maximum, 4);
    QCOMPARE(progress.labels, (QStringList{"11 - Fungar", "12 - Gayla", "40 - T-Rexaur", "ref_data", ""}));
}

void BraskXlsxManagerTest::write_back_with_limit()
{
    const QDir dir = exported_folder(QStringLiteral("limit"));
    const QByteArray changed = monster(QStringLiteral("Changed"), 99).build();
    write_file(dir, QStringLiteral("c0m011.dat"), changed);
    write_file(dir, QStringLiteral("c0m012.dat"), changed);
    manager().load_file(dir.filePath(QStringLiteral("stats.xlsx")));
    // With the limit 12, only the sheet of monster 12 is written back. c0m011.dat keeps its
    // changed bytes although it was selected.
    QVERIFY(manager().xlsx_to_dat(paths(dir, {"c0m011.dat", "c0m012.dat"}), 12));
    QCOMPARE(read_file(dir.filePath(QStringLiteral("c0m011.dat"))), changed);
    QCOMPARE(read_file(dir.filePath(QStringLiteral("c0m012.dat"))), monster(QStringLiteral("Gayla"), 12).build());
}

void BraskXlsxManagerTest::failed_write_back_writes_no_file_data()
{
    // Rows for failed_write_back_writes_no_file. fault picks how the third monster is broken.
    // message is a part the error text must contain: the file name for the two file faults, and
    // the sheet and cell for the bad cell.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("third monster file cannot be decoded") << "garbage"
                                                          << "c0m040.dat";
    QTest::newRow("third monster file is missing") << "missing"
                                                   << "c0m040.dat";
    QTest::newRow("cell of the third sheet") << "cell"
                                             << "sheet \"40 - T-Rexaur\", cell F2: expected a whole number";
}

// The sheets are all read and the files all built before the first is written: a fault at the
// third monster leaves the first two files as they were.
void BraskXlsxManagerTest::failed_write_back_writes_no_file()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    // Uses a folder per fault, so the three rows never share files.
    const QDir dir = exported_folder(QStringLiteral("failing_") + fault);
    const QByteArray eleven = monster(QStringLiteral("Changed"), 99).build();
    const QByteArray twelve = monster(QStringLiteral("Changed too"), 98).build();
    write_file(dir, QStringLiteral("c0m011.dat"), eleven);
    write_file(dir, QStringLiteral("c0m012.dat"), twelve);
    const QString workbook = dir.filePath(QStringLiteral("stats.xlsx"));
    QByteArray forty = monster(QStringLiteral("T-Rexaur"), 40).build();
    if (fault == QLatin1String("garbage")) {
        testsupport::MonsterFixture garbage = monster(QStringLiteral("T-Rexaur"), 40);
        // A section count of 10 gives a file the decoder refuses, which is the garbage case.
        garbage.nb_section = 10;
        forty = garbage.build();
        write_file(dir, QStringLiteral("c0m040.dat"), forty);
    } else if (fault == QLatin1String("missing")) {
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("c0m040.dat"))));
    } else {
        // The third sheet part holds "40 - T-Rexaur". The pattern captures the stored value of F2,
        // which is replaced by 2.5 and written back into the zip, so reading that sheet fails with
        // "expected a whole number".
        QString xml = QString::fromUtf8(zip_part(workbook, QStringLiteral("xl/worksheets/sheet3.xml")));
        static const QRegularExpression f2_value(QStringLiteral("<c r=\"F2\"[^>]*><v>([^<]*)</v>"));
        const QRegularExpressionMatch match = f2_value.match(xml);
        QVERIFY(match.hasMatch());
        xml.replace(match.capturedStart(1), match.capturedLength(1), QStringLiteral("2.5"));
        QVERIFY(replace_zip_part(workbook, QStringLiteral("xl/worksheets/sheet3.xml"), xml.toUtf8()));
    }
    const QStringList selected = paths(dir, {"c0m011.dat", "c0m012.dat", "c0m040.dat"});
    manager().load_file(workbook);
    // Each fault throws its own error type, so the base QuillaneError is caught and only its
    // message is checked.
    try {
        manager().xlsx_to_dat(selected, -1);
        QFAIL("the write-back went through");
    } catch (const QuillaneError& error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
    // Both earlier files keep the bytes they had before the run, even though their sheets were
    // read without fault.
    QCOMPARE(read_file(dir.filePath(QStringLiteral("c0m011.dat"))), eleven);
    QCOMPARE(read_file(dir.filePath(QStringLiteral("c0m012.dat"))), twelve);
    if (fault != QLatin1String("missing"))
        QCOMPARE(read_file(dir.filePath(QStringLiteral("c0m040.dat"))), forty);
    // The folder holds the three .dat files and stats.xlsx, or one fewer when c0m040.dat was
    // removed, so no leftover file remains.
    QCOMPARE(QDir(dir).entryList(QDir::Files).size(), fault == QLatin1String("missing") ? 3 : 4);

    // The same workbook, built in memory only, for the files that are good.
    manager().load_file(workbook);
    // build_monster_files returns the (path, bytes) pairs a write-back would write, without
    // writing them. Sheet 40 is not selected here, so its broken cell in the cell row does not
    // stop the build. The pairs come in sheet order, so c0m011 is first although it was passed
    // second.
    const auto files = manager().build_monster_files(paths(dir, {"c0m012.dat", "c0m011.dat"}), -1);
    QVERIFY(files);
    QCOMPARE(files->size(), 2);
    QCOMPARE(files->at(0).first, dir.filePath(QStringLiteral("c0m011.dat"))); // in sheet order
    QCOMPARE(files->at(1).second, monster(QStringLiteral("Gayla"), 12).build());
    // The build wrote nothing: c0m011.dat still holds the changed bytes.
    QCOMPARE(read_file(dir.filePath(QStringLiteral("c0m011.dat"))), eleven);
}

void BraskXlsxManagerTest::two_sheets_for_one_file()
{
    // Two files of one number in two folders give a sheet and its " dub"; writing back to one of
    // them takes the later sheet, as a sheet by sheet run did.
    QDir dir(m_dir.filePath(QStringLiteral("dub")));
    // mkpath of "other" creates both dub and dub/other.
    dir.mkpath(QStringLiteral("other"));
    write_file(dir, QStringLiteral("c0m012.dat"), monster(QStringLiteral("Gayla"), 12).build());
    write_file(QDir(dir.filePath(QStringLiteral("other"))), QStringLiteral("c0m012.dat"),
               monster(QStringLiteral("Gayla"), 5).build());
    manager().create_file(dir.filePath(QStringLiteral("stats.xlsx")));
    // The same file name gives the same sheet name in both folders, so the second sheet gets the "
    // dub" suffix.
    QVERIFY(manager().dat_to_xlsx({dir.filePath(QStringLiteral("c0m012.dat")), dir.filePath(QStringLiteral("other/c0m012.dat"))}));
    write_file(dir, QStringLiteral("c0m012.dat"), monster(QStringLiteral("Changed"), 99).build());
    manager().load_file(dir.filePath(QStringLiteral("stats.xlsx")));
    const auto files = manager().build_monster_files({dir.filePath(QStringLiteral("c0m012.dat"))}, -1);
    QVERIFY(files);
    QCOMPARE(files->size(), 1);
    // There is only one pair, and it holds the other folder's monster, which went to the later,
    // dub sheet.
    QCOMPARE(files->at(0).second, monster(QStringLiteral("Gayla"), 5).build());
}

// A write-back killed between its renames is reported by the next run as an import, with the files
// already written, and completed.
void BraskXlsxManagerTest::interrupted_write_back_is_named_an_import()
{
    QDir dir(m_dir.filePath(QStringLiteral("killed")));
    dir.mkpath(QStringLiteral("."));
    const QStringList names{"c0m011.dat", "c0m012.dat", "c0m013.dat"};
    // List of (path, bytes) pairs for write_monster_files. Each file has an old version on disk
    // and a different new one in the list.
    BraskXlsxManager::MonsterFiles files;
    for (int i = 0; i < names.size(); ++i) {
        write_file(dir, names[i], monster(QStringLiteral("Old"), i).build());
        files.append({dir.filePath(names[i]), monster(QStringLiteral("New"), 20 + i).build()});
    }
    // The helper runs the write and stops it once two renames are done. It must report that the
    // stop happened.
    QVERIFY(testsupport::killed_after_renames(2, [&] {
        manager().write_monster_files(files);
    }));
    // The third file was never renamed in, so it still holds its old bytes.
    QCOMPARE(read_file(files[2].first), monster(QStringLiteral("Old"), 2).build());

    // Recovery is given only the third path, still finds the interrupted run, and returns one
    // message naming the two files done out of three.
    const QStringList messages = recover_interrupted_writes({files[2].first});
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(QLatin1String("The last import was interrupted after 2 of 3 files (c0m011.dat, c0m012.dat)")),
             qPrintable(messages[0]));
    // After recovery, every file of the list holds its new bytes.
    for (const auto& [path, bytes] : files)
        QCOMPARE(read_file(path), bytes);
}

void BraskXlsxManagerTest::write_back_refuses_names_that_are_no_monster_number()
{
    const QDir dir = exported_folder(QStringLiteral("names"));
    const QByteArray changed = monster(QStringLiteral("Changed"), 99).build();
    write_file(dir, QStringLiteral("c0m011.dat"), changed);
    // This name has no monster number, like c0m012_old.dat in monster_and_sheet_numbers.
    write_file(dir, QStringLiteral("c0m012_backup.dat"), changed);
    manager().load_file(dir.filePath(QStringLiteral("stats.xlsx")));
    // The run refuses with ValueError before any write. c0m011.dat, a valid name, keeps its
    // changed bytes.
    QVERIFY_THROWS_EXCEPTION(ValueError, manager().xlsx_to_dat(paths(dir, {"c0m011.dat", "c0m012_backup.dat"}), -1));
    QCOMPARE(read_file(dir.filePath(QStringLiteral("c0m011.dat"))), changed);
}

void BraskXlsxManagerTest::in_memory_import_data()
{
    // load_all_data asks for every field and load_only_first stops after the first sheet.
    // monster_id limits the result to one monster number, or -1 for all. expected lists the file
    // names returned.
    QTest::addColumn<bool>("load_all_data");
    QTest::addColumn<bool>("load_only_first");
    QTest::addColumn<int>("monster_id");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("all sheets") << false << false << -1 << QStringList{"c0m011.dat", "c0m012.dat", "c0m040.dat"};
    QTest::newRow("only the first") << false << true << -1 << QStringList{"c0m011.dat"};
    QTest::newRow("one monster, every field") << true << false << 12 << QStringList{"c0m012.dat"};
    // Monster 13 has no sheet, so the result is empty.
    QTest::newRow("monster without a sheet") << true << false << 13 << QStringList{};
}

void BraskXlsxManagerTest::in_memory_import()
{
    QFETCH(bool, load_all_data);
    QFETCH(bool, load_only_first);
    QFETCH(int, monster_id);
    QFETCH(QStringList, expected);
    // Static, so the folder is exported once and shared by all four rows.
    static const QDir dir = exported_folder(QStringLiteral("memory"));
    manager().load_file(dir.filePath(QStringLiteral("stats.xlsx")));
    // The result is iterated as (name, model) pairs, the names being the original file names.
    const auto monsters = manager().get_monster_data_from_xlsx(load_all_data, load_only_first, monster_id);
    QStringList names;
    for (const auto& [name, model] : monsters)
        names << name;
    QCOMPARE(names, expected);
    if (monsters.empty())
        return;
    const MonsterAnalyser& model = *monsters.begin()->second;
    // Models read from the workbook are not marked as loaded.
    QVERIFY(!model.is_loaded());
    QCOMPARE(model.info_stat_data.elem_def.size(), 8);
    QCOMPARE(model.info_stat_data.hp.size(), 4);
    // Cards, Renzokuken and battle texts are read only with load_all_data. Defences and HP are
    // read in both cases.
    QCOMPARE(model.info_stat_data.card.size(), load_all_data ? 3 : 0);
    QCOMPARE(model.info_stat_data.renzokuken.size(), load_all_data ? 8 : 0);
    QCOMPARE(model.battle_script_data.battle_text.size(), load_all_data ? 3 : 0);
    // The call above closed the workbook, so a second call returns nothing.
    QVERIFY(!manager().get_monster_data_from_xlsx().size()); // the workbook was closed
}

void BraskXlsxManagerTest::monster_and_sheet_numbers()
{
    // monster_number takes the number from a file name of the exact form c0mNNN.dat, with any
    // folder before it. Any other name gives -1, including one with a suffix after the number.
    QCOMPARE(BraskXlsxManager::monster_number(QStringLiteral("/a/b/c0m012.dat")), 12);
    QCOMPARE(BraskXlsxManager::monster_number(QStringLiteral("c0m143.dat")), 143);
    QCOMPARE(BraskXlsxManager::monster_number(QStringLiteral("c0m012_old.dat")), -1);
    QCOMPARE(BraskXlsxManager::monster_number(QStringLiteral("monster.dat")), -1);
    // sheet_number reads the number before " - " and ignores a trailing " dub". It gives -1 when
    // there is no number.
    QCOMPARE(BraskXlsxManager::sheet_number(QStringLiteral("12 - Gayla")), 12);
    QCOMPARE(BraskXlsxManager::sheet_number(QStringLiteral("143 - Omega 2 dub")), 143);
    QCOMPARE(BraskXlsxManager::sheet_number(QStringLiteral("Notes")), -1);
}

QTEST_GUILESS_MAIN(BraskXlsxManagerTest)
#include "braskxlsxmanager_test.moc"
