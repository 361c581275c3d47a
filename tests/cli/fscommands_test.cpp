// kelvorn-cli: the fs group on synthetic field and world archives, without any outside program.
#include "atomicfile.h"
#include "clirunner.h"
#include "fsarchivefile.h"
#include "fsfixture.h"
#include "gamedata.h"
#include "killedwrite.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace testsupport;

// Runs the fs subcommands on a field archive triple written into m_dir. Qt runs the slots in
// order, so a test that changes field.fs writes m_field back before the next one starts.
class FsCommandsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // The fs, fi and fl bytes written as field.fs and its two companions. pack and the kill test
    // compare against them.
    FsTriple m_field;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        const GameData game_data(QStringLiteral("Quillane"));
        // Two maps are built: bccent12 with the strings "Hello" and "Bye", and bdifrit1 with one
        // string. Each string goes through translate_str_to_hex.
        m_field = fs_fixture_field_archive({{QStringLiteral("bccent12"), {game_data.translate_str_to_hex(QStringLiteral("Hello")), game_data.translate_str_to_hex(QStringLiteral("Bye"))}},
                                            {QStringLiteral("bdifrit1"), {game_data.translate_str_to_hex(QStringLiteral("Ifrit"))}}});
        QVERIFY(write_fs_fixture(path(QStringLiteral("field.fs")), m_field));
    }

    void lists_entries_and_nested_entries()
    {
        const CliResult top = run_cli({QStringLiteral("fs"), QStringLiteral("list"), path(QStringLiteral("field.fs"))});
        QCOMPARE(top.status, 0);
        // The top-level listing has nine lines. Each line gives a size, a compression (LZSS or
        // none) and the stored path.
        QCOMPARE(top.out.count(QLatin1Char('\n')), 9);
        QVERIFY2(top.out.contains(QStringLiteral("\tLZSS\tC:\\ff8\\Data\\eng\\FIELD\\mapdata\\bc\\bccent12.fs\n")), qPrintable(top.out));
        QVERIFY(top.out.contains(QStringLiteral("\tnone\tC:\\ff8\\Data\\eng\\FIELD\\mapdata\\bc\\bccent12.fl\n")));
        const CliResult all = run_cli({QStringLiteral("fs"), QStringLiteral("list"), QStringLiteral("-r"), path(QStringLiteral("field.fs"))});
        QCOMPARE(all.status, 0);
        // With -r, nested entries appear on lines indented by two spaces. bccent12's message file
        // is listed with size 4 * 2 + 6 + 4 = 18 and LZSS.
        QVERIFY2(all.out.contains(QStringLiteral("\n  ") + QString::number(4 * 2 + 6 + 4) + QStringLiteral("\tLZSS\t") +
                                  fs_fixture_msd_path(QStringLiteral("bccent12")) + QLatin1Char('\n')),
                 qPrintable(all.out));
    }

    void exports_edits_and_imports_texts()
    {
        const QString csv = path(QStringLiteral("field.csv"));
        const CliResult exported = run_cli({QStringLiteral("fs"), QStringLiteral("export-texts"), path(QStringLiteral("field.fs")), csv});
        QCOMPARE(exported.status, 0);
        // export-texts reports progress up to 100% on standard error.
        QVERIFY2(exported.err.contains(QStringLiteral("100%")), qPrintable(exported.err));
        const QByteArray text = read_file(csv);
        // Each CSV row is "path|index|text" with CRLF. Index 1 of bccent12 is its second string,
        // "Bye".
        QVERIFY2(text.contains(fs_fixture_msd_path(QStringLiteral("bccent12")).toUtf8() + "|1|Bye\r\n"), text.constData());

        const CliResult same = run_cli({QStringLiteral("fs"), QStringLiteral("import-texts"), path(QStringLiteral("field.fs")), csv});
        QCOMPARE(same.status, 0);
        // Importing the CSV unchanged rewrites nothing and makes no .bak file.
        QVERIFY2(same.out.contains(QStringLiteral("No text changed")), qPrintable(same.out));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("field.fs.bak"))));

        QVERIFY(write_file(csv, QByteArray(text).replace("|1|Bye\r\n", "|1|See you\r\n")));
        const CliResult edited = run_cli({QStringLiteral("fs"), QStringLiteral("import-texts"), QStringLiteral("--no-backup"),
                                          path(QStringLiteral("field.fs")), csv});
        QCOMPARE(edited.status, 0);
        // With --no-backup, the edited row rewrites one file and still leaves no .bak behind.
        QVERIFY2(edited.out.contains(QStringLiteral("Rewrote 1 file(s)")), qPrintable(edited.out));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("field.fs.bak"))));
        QVERIFY(run_cli({QStringLiteral("fs"), QStringLiteral("export-texts"), path(QStringLiteral("field.fs")), csv}).status == 0);
        QVERIFY(read_file(csv).contains("|1|See you\r\n"));
        // field.fs is rewritten from m_field so the pack test after this one compares against
        // unedited bytes.
        QVERIFY(write_fs_fixture(path(QStringLiteral("field.fs")), m_field));
    }

    void unpacks_and_packs_back_byte_for_byte()
    {
        QCOMPARE(run_cli({QStringLiteral("fs"), QStringLiteral("unpack"), path(QStringLiteral("field.fs")), path(QStringLiteral("tree"))}).status, 0);
        QVERIFY(QFileInfo::exists(path(QStringLiteral("tree/eng/FIELD/mapdata/bc/bccent12/bccent12.msd"))));
        const CliResult packed = run_cli({QStringLiteral("fs"), QStringLiteral("pack"), QStringLiteral("--like"), path(QStringLiteral("field.fs")),
                                          path(QStringLiteral("tree")), path(QStringLiteral("out/field.fs"))});
        QCOMPARE(packed.status, 0);
        // pack --like the original archive must reproduce all three files byte for byte.
        QCOMPARE(read_file(path(QStringLiteral("out/field.fs"))), m_field.fs);
        QCOMPARE(read_file(path(QStringLiteral("out/field.fi"))), m_field.fi);
        QCOMPARE(read_file(path(QStringLiteral("out/field.fl"))), m_field.fl);
    }

    void an_import_killed_between_renames_is_repaired_by_the_next_command()
    {
        // This test uses its own directory, so the interrupted save and its .bak files never touch
        // m_dir's field.fs.
        QTemporaryDir dir;
        const QString fs = dir.filePath(QStringLiteral("field.fs"));
        QVERIFY(write_fs_fixture(fs, m_field));
        const GameData game_data(QStringLiteral("Quillane"));
        const FsTriple edited = fs_fixture_field_archive(
            {{QStringLiteral("bccent12"), {game_data.translate_str_to_hex(QStringLiteral("Hello there"))}},
             {QStringLiteral("bdifrit1"), {game_data.translate_str_to_hex(QStringLiteral("Shiva"))}}});
        // The three backups and field.fi are renamed: the live triple no longer matches.
        QVERIFY(testsupport::killed_after_renames(4, [&] {
            write_fs_triple(fs, edited, true);
        }));

        // Any fs command first completes an interrupted save and reports it on standard error,
        // here after field.fi, the first of the three files.
        const CliResult listed = run_cli({QStringLiteral("fs"), QStringLiteral("list"), fs});
        QCOMPARE(listed.status, 0);
        QCOMPARE(listed.err, QStringLiteral("The last save of field.fi, field.fl and field.fs was interrupted after 1 of "
                                            "3 files (field.fi); it has been completed. The .bak files hold the files "
                                            "as they were before it.\n"));
        QCOMPARE(read_file(fs), edited.fs);
        QCOMPARE(read_file(dir.filePath(QStringLiteral("field.fl"))), edited.fl);
        // After completion, the live files hold the edited bytes and the .bak files hold the
        // original bytes.
        QCOMPARE(read_file(fs + QStringLiteral(".bak")), m_field.fs);
        // The completion happens once: a second list prints nothing on standard error.
        QCOMPARE(run_cli({QStringLiteral("fs"), QStringLiteral("list"), fs}).err, QString());
    }

    void reports_bad_input_plainly()
    {
        // Only field.fs is truncated to half its length, while fi and fl stay intact.
        QVERIFY(write_file(path(QStringLiteral("bad.fs")), m_field.fs.left(m_field.fs.size() / 2)));
        QVERIFY(write_file(path(QStringLiteral("bad.fi")), m_field.fi));
        QVERIFY(write_file(path(QStringLiteral("bad.fl")), m_field.fl));
        const CliResult result = run_cli({QStringLiteral("fs"), QStringLiteral("export-texts"), path(QStringLiteral("bad.fs")), path(QStringLiteral("bad.csv"))});
        QCOMPARE(result.status, 1);
        // The error names the file and the entry it could not read. The command exits with status
        // 1 and writes no CSV.
        QVERIFY2(result.err.contains(QStringLiteral("error: bad.fs: entry 'C:\\ff8\\Data\\eng\\FIELD\\mapdata\\")), qPrintable(result.err));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("bad.csv"))));
        // pack given only one path is a usage error with status 2.
        QCOMPARE(run_cli({QStringLiteral("fs"), QStringLiteral("pack"), path(QStringLiteral("tree"))}).status, 2);
    }
};

QTEST_GUILESS_MAIN(FsCommandsTest)
#include "fscommands_test.moc"
