// kelvorn-cli: the translate group on kernel files.
#include "clirunner.h"
#include "gamedata.h"
#include "kernel/kernelkind.h"
#include "kernelfixture.h"
#include "testsupport.h"
#include "translatorcsv.h"

#include <QtTest>

using namespace kernelfixture;

namespace {

// Runs the kelvorn-cli translate commands through run_cli on a kernel file, checking exit status,
// stdout, stderr and the bytes left on disk. The GameData that builds kernels lives in this
// function's local static, so its kernel data loads on the first call only and every test shares
// it. init writes a fresh kernel_fr.bin before each test, so a test that rewrites the file leaves
// nothing behind for the next one. m_file keeps the bytes that init wrote, so failure tests can
// check that the file is unchanged.
GameData& game_data()
{
    static GameData store = [] {
        GameData data;
        data.load_kernel_data();
        return data;
    }();
    return store;
}

} // namespace

class TranslateCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function, while m_dir lives as long as the test object, so every test
    // overwrites the same kernel_fr.bin in the same folder.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_file = build_kernel(game_data());
        m_kernel = m_dir.filePath("kernel_fr.bin");
        QVERIFY(testsupport::write_file(m_kernel, m_file.bytes));
    }

    void dump_lists_the_texts()
    {
        const CliResult result = run_cli({"translate", "dump", m_kernel});
        QCOMPARE(result.status, 0);
        const QJsonDocument json = QJsonDocument::fromJson(result.out.toUtf8());
        QCOMPARE(json["kind"].toString(), QStringLiteral("kernel"));
        QCOMPARE(json["sections"].toArray().size(), 25);
        QCOMPARE(json["sections"][0]["widget_id"].toInt(), 0);
        QCOMPARE(json["sections"][0]["id"].toInt(), 32);
        QCOMPARE(json["sections"][0]["name"].toString(), QStringLiteral("Battle command text"));
        // The expected text comes from generated_text rather than a literal, so it follows
        // whatever the kernel builder writes at that position.
        QCOMPARE(json["sections"][0]["texts"][5].toString(), generated_text(1, 5));
        // Key order is checked in the raw text because parsing with QJsonDocument would hide
        // whether widget_id is written before id.
        QVERIFY(result.out.indexOf("\"widget_id\"") < result.out.indexOf("\"id\""));
    }

    void export_is_the_window_csv()
    {
        const QString csv = m_dir.filePath("out.csv");
        QCOMPARE(run_cli({"translate", "export-csv", m_kernel, csv}).status, 0);
        KernelKind kind(game_data());
        kind.open({{m_kernel}, QString()});
        // The CLI export must equal, byte for byte, what translatorcsv builds from a KernelKind
        // opened on the same file, so the command line and the window cannot produce different
        // CSVs.
        QCOMPARE(testsupport::read_file(csv), translatorcsv::translation_csv(kind.views()));
    }

    void import_saves_the_file()
    {
        const QString csv = m_dir.filePath("in.csv");
        // This CSV uses ';' as its separator and has a backquote in the text; row 0;3 targets
        // section 0, text 3, and the dump below must show an apostrophe where the CSV had the
        // backquote.
        QVERIFY(testsupport::write_file(csv, "Section data name;Section Widget id;Text Sub id;Text\r\n"
                                             "x;0;3;Squall`s sword\r\n"));
        const CliResult result = run_cli({"translate", "import-csv", m_kernel, csv});
        QCOMPARE(result.status, 0);
        // A successful import prints nothing on standard output.
        QVERIFY(result.out.isEmpty());
        const CliResult dump = run_cli({"translate", "dump", m_kernel});
        QCOMPARE(QJsonDocument::fromJson(dump.out.toUtf8())["sections"][0]["texts"][3].toString(),
                 QStringLiteral("Squall's sword"));
    }

    void bad_input_leaves_the_file_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("message");
        // In the first row the second line is valid and the third names view 999; the count 'Row
        // 3' includes the header line.
        QTest::newRow("view index 999") << QStringList{"import-csv"} << QByteArray("h|h|h|h\r\nx|0|0|a\r\nx|999|0|b\r\n")
                                        << "Row 3";
        QTest::newRow("two columns") << QStringList{"import-csv"} << QByteArray("h|h|h|h\r\nx|0\r\n") << "Row 2 has 2";
        // The last byte of this row is not valid UTF-8 on its own, so the import must reject the
        // file instead of guessing an encoding.
        QTest::newRow("Latin-1") << QStringList{"import-csv"} << QByteArray("h|h|h|h\r\nx|0|0|caf\xe9\r\n") << "UTF-8";
    }

    void bad_input_leaves_the_file()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, csv);
        QFETCH(QString, message);
        const QString csv_path = m_dir.filePath("bad.csv");
        QVERIFY(testsupport::write_file(csv_path, csv));
        const CliResult result = run_cli(QStringList{"translate"} + args + QStringList{m_kernel, csv_path});
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.startsWith("error: ") && result.err.contains(message), qPrintable(result.err));
        // The kernel must be unchanged even when an earlier row was valid, so one bad row refuses
        // the whole import.
        QCOMPARE(testsupport::read_file(m_kernel), m_file.bytes);
    }

    void broken_or_unknown_files_fail()
    {
        const QString short_file = m_dir.filePath("kernel_short.bin");
        // Fifty bytes of a valid kernel are not enough to hold its header; the one-byte notes.txt
        // below is not recognised as any file kind.
        QVERIFY(testsupport::write_file(short_file, m_file.bytes.left(50)));
        CliResult result = run_cli({"translate", "dump", short_file});
        QCOMPARE(result.status, 1);
        QVERIFY(result.err.contains("shorter than the kernel header"));
        const QString other = m_dir.filePath("notes.txt");
        QVERIFY(testsupport::write_file(other, "x"));
        result = run_cli({"translate", "dump", other});
        QCOMPARE(result.status, 1);
        QVERIFY(result.err.contains("not a file the translator knows"));
    }

    void compress_and_uncompress_save()
    {
        KernelLayout layout;
        layout.texts[1] = {stored_text(game_data(), "line")};
        QVERIFY(testsupport::write_file(m_kernel, build_kernel(game_data(), layout).bytes));
        QCOMPARE(run_cli({"translate", "compress", m_kernel}).status, 0);
        // With one text in texts[1], compressing saves exactly one byte against the uncompressed
        // build, and uncompress must restore those built bytes exactly.
        QCOMPARE(testsupport::read_file(m_kernel).size(), build_kernel(game_data(), layout).bytes.size() - 1);
        QCOMPARE(run_cli({"translate", "uncompress", m_kernel}).status, 0);
        QCOMPARE(testsupport::read_file(m_kernel), build_kernel(game_data(), layout).bytes);
    }

private:
    QTemporaryDir m_dir;
    // Holds the bytes that init wrote; used as the expected content after failed commands.
    KernelFile m_file;
    QString m_kernel;
};

QTEST_GUILESS_MAIN(TranslateCommandsTest)
#include "translatecommands_test.moc"
