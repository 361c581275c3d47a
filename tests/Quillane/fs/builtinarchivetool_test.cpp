/*
 * Drives BuiltinArchiveTool end to end on .fs/.fi/.fl triples written to temporary folders. It
 * covers unpacking (nested or flat), packing (with or without a model archive), CSV export and
 * import, and the refusal of entry paths that leave the target folder. Each test checks the files
 * left on disk afterwards: what is written, what is backed up and what is never created on error
 * or cancel. RecordingProgress captures the progress steps and can ask for a cancel after a set
 * number of them. recover_interrupted_writes is exercised on an import whose renames were cut
 * short.
 */
#include "builtinarchivetool.h"
#include "atomicfile.h"
#include "fsarchive.h"
#include "fsfixture.h"
#include "fstexttable.h"
#include "gamedata.h"
#include "killedwrite.h"
#include "progressobserver.h"
#include "quillaneerrors.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;

namespace {

// One GameData is built on first use and shared by every tool and fixture in the file.
const GameData& store()
{
    static const GameData data;
    return data;
}

FsTriple fields()
{
    // A field archive with two fields: bccent12 holds "Hello" and an empty text, bdifrit1 holds
    // "Ifrit". Both are encoded through the game's text table.
    return fs_fixture_field_archive({{QStringLiteral("bccent12"), {store().translate_str_to_hex(QStringLiteral("Hello")), {}}},
                                     {QStringLiteral("bdifrit1"), {store().translate_str_to_hex(QStringLiteral("Ifrit"))}}});
}

FsTriple read_triple(const QString& fs_path)
{
    // Drops the trailing 3 characters (".fs") to reach the sibling .fi and .fl, so the path must
    // end in ".fs".
    const QString base = fs_path.left(fs_path.size() - 3);
    return {read_file(fs_path), read_file(base + QStringLiteral(".fi")), read_file(base + QStringLiteral(".fl"))};
}

QStringList files_below(const QString& folder)
{
    QStringList out;
    // Hidden files are listed too, so stray dot files left behind would show up in the
    // comparisons.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(folder).relativeFilePath(it.next()));
    out.sort();
    return out;
}

// Records the steps; asks to stop once `cancel_at` steps were reported.
struct RecordingProgress : ProgressObserver {
    int maximum = -1;
    QVector<int> values;
    int cancel_at = -1;
    void set_maximum(int value) override { maximum = value; }
    void set_value(int value, const QString&) override { values.append(value); }
    // With cancel_at at -1 it never cancels; with 4 it cancels once four values have been
    // recorded.
    bool cancelled() const override { return cancel_at >= 0 && values.size() >= cancel_at; }
};

} // namespace

class BuiltinArchiveToolTest : public QObject {
    Q_OBJECT

private slots:
    void unpacks_nested_archives_into_folders_of_their_own()
    {
        QTemporaryDir dir;
        const QString fs = dir.filePath(QStringLiteral("field.fs"));
        QVERIFY(write_fs_fixture(fs, fields()));
        BuiltinArchiveTool tool(store());
        RecordingProgress progress;
        // The true argument unpacks each nested field archive into a folder of its own beside its
        // .fl.
        tool.unpack(fs, dir.filePath(QStringLiteral("out/temp")), true, &progress);
        const QStringList expected{
            QStringLiteral("eng/FIELD/mapdata.fl"),
            QStringLiteral("eng/FIELD/mapdata/bc/bccent12.fl"),
            QStringLiteral("eng/FIELD/mapdata/bc/bccent12/bccent12.inf"),
            QStringLiteral("eng/FIELD/mapdata/bc/bccent12/bccent12.jsm"),
            QStringLiteral("eng/FIELD/mapdata/bc/bccent12/bccent12.msd"),
            QStringLiteral("eng/FIELD/mapdata/bd/bdifrit1.fl"),
            QStringLiteral("eng/FIELD/mapdata/bd/bdifrit1/bdifrit1.inf"),
            QStringLiteral("eng/FIELD/mapdata/bd/bdifrit1/bdifrit1.jsm"),
            QStringLiteral("eng/FIELD/mapdata/bd/bdifrit1/bdifrit1.msd"),
            QStringLiteral("eng/FIELD/mapdata/maplist"),
        };
        QCOMPARE(files_below(dir.filePath(QStringLiteral("out/temp"))), expected);
        QCOMPARE(read_file(dir.filePath(QStringLiteral("out/temp/eng/FIELD/mapdata/maplist"))), QByteArray("bccent12\nbdifrit1\n"));
        // Nine steps are reported, and the flat unpack below gives nine files, one fewer than the
        // nested tree, which also holds the maplist of field names in order.
        QCOMPARE(progress.maximum, 9);
        QCOMPARE(progress.values.last(), 9);

        // No observer is given here, and the flat layout yields nine files.
        tool.unpack(fs, dir.filePath(QStringLiteral("flat")), false);
        QCOMPARE(files_below(dir.filePath(QStringLiteral("flat"))).size(), 9);
    }

    void unpack_then_pack_gives_the_archive_back()
    {
        QTemporaryDir dir;
        const QString fs = dir.filePath(QStringLiteral("field.fs"));
        const FsTriple original = fields();
        QVERIFY(write_fs_fixture(fs, original));
        BuiltinArchiveTool tool(store());
        tool.unpack(fs, dir.filePath(QStringLiteral("tree")));

        // With the original as model, packing the unchanged tree rebuilds the triple byte for
        // byte.
        tool.set_pack_like(fs);
        tool.pack(dir.filePath(QStringLiteral("like/field.fs")), dir.filePath(QStringLiteral("tree")));
        QCOMPARE(read_triple(dir.filePath(QStringLiteral("like/field.fs"))), original);

        // Without a previous archive every entry is stored anew; its files are still the same.
        tool.set_pack_like(QString());
        tool.pack(dir.filePath(QStringLiteral("new/field.fs")), dir.filePath(QStringLiteral("tree")));
        tool.unpack(dir.filePath(QStringLiteral("new/field.fs")), dir.filePath(QStringLiteral("tree2")));
        const QStringList files = files_below(dir.filePath(QStringLiteral("tree")));
        QCOMPARE(files_below(dir.filePath(QStringLiteral("tree2"))), files);
        for (const QString& file : files)
            QCOMPARE(read_file(dir.filePath(QStringLiteral("tree2/") + file)), read_file(dir.filePath(QStringLiteral("tree/") + file)));

        // An edited file with --like: only its own entries change.
        QVERIFY(write_file(dir.filePath(QStringLiteral("tree/eng/FIELD/mapdata/bd/bdifrit1/bdifrit1.jsm")), "new script"));
        tool.set_pack_like(fs);
        tool.pack(dir.filePath(QStringLiteral("like/field.fs")), dir.filePath(QStringLiteral("tree")));
        const FsArchive before(original, QStringLiteral("field.fs"));
        const FsArchive after(read_triple(dir.filePath(QStringLiteral("like/field.fs"))), QStringLiteral("field.fs"));
        // Only file contents changed, so the path list is the same, and entries outside bdifrit1
        // keep their stored bytes.
        QCOMPARE(after.triple().fl, original.fl);
        for (int i = 0; i < before.entries().size(); ++i)
            if (!before.entries()[i].path.contains(QStringLiteral("bdifrit1")))
                QCOMPARE(after.stored_bytes(i), before.stored_bytes(i));
        // Packing over the existing like/field.fs first leaves its previous version as a .bak.
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("like/field.fs.bak"))));
    }

    void unpack_refuses_paths_that_leave_the_folder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("parent folder") << QStringLiteral("C:\\ff8\\Data\\eng\\..\\..\\..\\evil.txt");
        QTest::newRow("relative parent") << QStringLiteral("..\\evil.txt");
        QTest::newRow("absolute") << QStringLiteral("/tmp/evil.txt");
        QTest::newRow("network") << QStringLiteral("\\\\server\\share\\evil.txt");
        QTest::newRow("second drive") << QStringLiteral("C:\\ff8\\D:\\evil.txt");
        // Differs from the good entry's folder only in case, so on a case-sensitive disk it would
        // land in a second folder.
        QTest::newRow("same path in other case") << QStringLiteral("C:\\ff8\\Data\\ENG\\a.bin");
        // This path is the folder that holds a.bin, so the entry would have to be a file and a
        // folder at once.
        QTest::newRow("file where a folder goes") << QStringLiteral("C:\\ff8\\Data\\eng");
    }
    void unpack_refuses_paths_that_leave_the_folder()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        const QString fs = dir.filePath(QStringLiteral("bad.fs"));
        // The good entry comes first, so the refusal must come before anything is written for the
        // good entry either.
        QVERIFY(write_fs_fixture(fs, fs_fixture_archive({{QStringLiteral("C:\\ff8\\Data\\eng\\a.bin"), "fine", 0}, {path, "evil", 1}})));
        try {
            BuiltinArchiveTool(store()).unpack(fs, dir.filePath(QStringLiteral("deep/out")));
            QFAIL("no error");
        } catch (const ArchiveError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("bad.fs: entry '")), qPrintable(error.message()));
        }
        // Only the archive's triple is left; the output folder 'deep' is never created.
        QCOMPARE(files_below(dir.path()), (QStringList{QStringLiteral("bad.fi"), QStringLiteral("bad.fl"), QStringLiteral("bad.fs")}));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("deep"))));
    }

    void a_cancelled_unpack_leaves_nothing()
    {
        QTemporaryDir dir;
        const QString fs = dir.filePath(QStringLiteral("field.fs"));
        QVERIFY(write_fs_fixture(fs, fields()));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out"))));
        QVERIFY(write_file(dir.filePath(QStringLiteral("out/mine.txt")), "keep"));
        RecordingProgress progress;
        // The cancel is requested once four of the nine steps have been recorded.
        progress.cancel_at = 4;
        QVERIFY_THROWS_EXCEPTION(CancelledError, BuiltinArchiveTool(store()).unpack(fs, dir.filePath(QStringLiteral("out")), true, &progress));
        QCOMPARE(files_below(dir.filePath(QStringLiteral("out"))), QStringList{QStringLiteral("mine.txt")});
        // Four entries: the triple and out; no staging folder or partial file is left beside them.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 4);

        // Unpacked into a folder that holds files: they stay beside the archive's.
        BuiltinArchiveTool(store()).unpack(fs, dir.filePath(QStringLiteral("out")));
        // Eleven files: the ten unpacked files plus mine.txt, which is kept.
        QCOMPARE(files_below(dir.filePath(QStringLiteral("out"))).size(), 11);
    }

    void export_then_import_without_edits_writes_nothing()
    {
        QTemporaryDir dir;
        const QString fs = dir.filePath(QStringLiteral("field.fs"));
        QVERIFY(write_fs_fixture(fs, fields()));
        BuiltinArchiveTool tool(store());
        RecordingProgress progress;
        tool.export_csv(fs, dir.filePath(QStringLiteral("texts.csv")), &progress);
        // Export reports its last step at the maximum it announced.
        QCOMPARE(progress.values.last(), progress.maximum);
        tool.import_csv(fs, dir.filePath(QStringLiteral("texts.csv")));
        QCOMPARE(tool.last_changed_files(), 0);
        QCOMPARE(read_triple(fs), fields());
        // The triple plus texts.csv: nothing is rewritten when no text changed.
        QCOMPARE(files_below(dir.path()).size(), 4); // no backup, no leftovers
    }

    void import_replaces_the_triple_and_keeps_a_backup_data()
    {
        QTest::addColumn<bool>("backup");
        QTest::newRow("with backup") << true;
        QTest::newRow("without backup") << false;
    }
    void import_replaces_the_triple_and_keeps_a_backup()
    {
        QFETCH(bool, backup);
        QTemporaryDir dir;
        const QString fs = dir.filePath(QStringLiteral("field.fs"));
        QVERIFY(write_fs_fixture(fs, fields()));
        const QString csv = dir.filePath(QStringLiteral("texts.csv"));
        BuiltinArchiveTool tool(store());
        tool.set_backup(backup);
        tool.export_csv(fs, csv);
        QByteArray text = read_file(csv);
        // CSV rows are separated by '|' and end in CRLF, so this swaps only the last field of the
        // Ifrit row.
        text.replace("|Ifrit\r\n", "|Shiva\r\n");
        QVERIFY(write_file(csv, text));
        tool.import_csv(fs, csv);
        // Only bdifrit1's message file differs, so one file counts as changed.
        QCOMPARE(tool.last_changed_files(), 1);
        tool.export_csv(fs, csv);
        QVERIFY(read_file(csv).contains("|Shiva\r\n"));
        QStringList expected{QStringLiteral("field.fi"), QStringLiteral("field.fl"), QStringLiteral("field.fs"), QStringLiteral("texts.csv")};
        if (backup)
            expected << QStringLiteral("field.fi.bak") << QStringLiteral("field.fl.bak") << QStringLiteral("field.fs.bak");
        expected.sort();
        QCOMPARE(files_below(dir.path()), expected);
        if (backup)
            QCOMPARE(read_file(dir.filePath(QStringLiteral("field.fs.bak"))), fields().fs);
    }

    // The archive's CSV with one text changed.
    static QString edited_csv(const QTemporaryDir& dir, const QString& fs)
    {
        const QString csv = dir.filePath(QStringLiteral("texts.csv"));
        BuiltinArchiveTool(store()).export_csv(fs, csv);
        QByteArray text = read_file(csv);
        text.replace("|Ifrit\r\n", "|Shiva\r\n");
        write_file(csv, text);
        return csv;
    }

    void import_keeps_the_mode_of_the_triple_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0644") << 0644;
        QTest::newRow("0444") << 0444;
    }
    void import_keeps_the_mode_of_the_triple()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows files have no Unix permission bits");
#endif
        QFETCH(int, mode);
        const QFileDevice::Permissions wanted =
            mode == 0644 ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther
                         : QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        // Drops Qt's current-user bits (0x0700), which follow the running user rather than the
        // file, leaving owner, group and other.
        const QFileDevice::Permissions owner_group_other = QFileDevice::Permissions(0x7777) & ~QFileDevice::Permissions(0x0700);
        QTemporaryDir dir;
        const QString fs = dir.filePath(QStringLiteral("field.fs"));
        QVERIFY(write_fs_fixture(fs, fields()));
        const QString csv = edited_csv(dir, fs);
        for (const char* name : {"field.fs", "field.fi", "field.fl"})
            QVERIFY(QFile::setPermissions(dir.filePath(QLatin1String(name)), wanted));
        BuiltinArchiveTool tool(store());
        tool.import_csv(fs, csv);
        QCOMPARE(tool.last_changed_files(), 1);
        // The rewritten triple and all three backups carry the mode set beforehand, read-only 0444
        // included.
        for (const char* name : {"field.fs", "field.fi", "field.fl", "field.fs.bak", "field.fi.bak", "field.fl.bak"})
            QCOMPARE(QFile::permissions(dir.filePath(QLatin1String(name))) & owner_group_other, wanted);
    }

    void import_killed_between_renames_is_repaired_on_open()
    {
        QTemporaryDir dir;
        const QString fs = dir.filePath(QStringLiteral("field.fs"));
        QVERIFY(write_fs_fixture(fs, fields()));
        const QString csv = edited_csv(dir, fs);
        // After the three backups and field.fi: the .fi is new, the .fl and .fs old.
        QVERIFY(testsupport::killed_after_renames(4, [&] {
            BuiltinArchiveTool(store()).import_csv(fs, csv);
        }));
        // The .fi already holds the new index while the .fs still holds the old data, so the
        // triple is inconsistent until repaired.
        QVERIFY(read_file(dir.filePath(QStringLiteral("field.fi"))) != fields().fi);
        QCOMPARE(read_file(fs), fields().fs);

        // The repair finishes the renames and returns one message naming how far the save had got.
        QCOMPARE(recover_interrupted_writes({fs}),
                 QStringList{QStringLiteral("The last save of field.fi, field.fl and field.fs was interrupted after 1 "
                                            "of 3 files (field.fi); it has been completed. The .bak files hold the "
                                            "files as they were before it.")});
        const QString again = dir.filePath(QStringLiteral("again.csv"));
        BuiltinArchiveTool(store()).export_csv(fs, again);
        // After the repair the archive reads as fully imported.
        QVERIFY(read_file(again).contains("|Shiva\r\n"));
        QCOMPARE(read_file(dir.filePath(QStringLiteral("field.fs.bak"))), fields().fs);
        QCOMPARE(read_file(dir.filePath(QStringLiteral("field.fi.bak"))), fields().fi);
        QCOMPARE(read_file(dir.filePath(QStringLiteral("field.fl.bak"))), fields().fl);
        // Eight files: the triple, its three backups, texts.csv and again.csv.
        QCOMPARE(files_below(dir.path()).size(), 8); // the triple, its backups and the two CSVs
    }

    void a_bad_row_leaves_the_archive_alone()
    {
        QTemporaryDir dir;
        const QString fs = dir.filePath(QStringLiteral("field.fs"));
        QVERIFY(write_fs_fixture(fs, fields()));
        const QString csv = dir.filePath(QStringLiteral("texts.csv"));
        // The first row is valid, the second names text 9 of bccent12, which holds only two texts,
        // so the whole import must fail before the good row is written.
        QVERIFY(write_file(csv, "File|Index|Text\r\n" + fs_fixture_msd_path(QStringLiteral("bccent12")).toUtf8() +
                                    "|0|Changed\r\n" + fs_fixture_msd_path(QStringLiteral("bccent12")).toUtf8() + "|9|x\r\n"));
        QVERIFY_THROWS_EXCEPTION(ValueError, BuiltinArchiveTool(store()).import_csv(fs, csv));
        QCOMPARE(read_triple(fs), fields());
        // Only the triple and the CSV: no backup or temporary file is left.
        QCOMPARE(files_below(dir.path()).size(), 4);
    }

    void names_a_missing_companion_file()
    {
        QTemporaryDir dir;
        const QString fs = dir.filePath(QStringLiteral("world.fs"));
        QVERIFY(write_fs_fixture(fs, fs_fixture_world_archive({})));
        // Removing the .fl makes the triple incomplete; the error names that file, and the CSV is
        // never created.
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("world.fl"))));
        try {
            BuiltinArchiveTool(store()).export_csv(fs, dir.filePath(QStringLiteral("t.csv")));
            QFAIL("no error");
        } catch (const FileNotFoundError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("world.fl")), qPrintable(error.message()));
        }
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("t.csv"))));
    }
};

QTEST_GUILESS_MAIN(BuiltinArchiveToolTest)
#include "builtinarchivetool_test.moc"
