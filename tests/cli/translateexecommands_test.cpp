// kelvorn-cli: the executable's texts and the remastered card-name files, on synthetic files.
#include "clirunner.h"
#include "exefixture.h"
#include "gamedata.h"
#include "testsupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::ExeFixture;
using testsupport::FrenchShift;

namespace {
// Runs the translate commands on an executable built by ExeFixture from exe.json and on small
// hand-built remastered card-name .dat files, checking .msd output, dumps, CSV export and import,
// and refusals. initTestCase builds the English executable once, and every test reads m_exe; the
// import test checks at the end that it is still byte-for-byte the fixture. Expected texts are
// made with zt, which encodes with the game's table and adds one zero byte, the form in which
// read_msd returns each entry. UNCONFIRMED is the warning that must appear on stderr only when
// exe.json does not confirm the positions for the executable's language.
const QString UNCONFIRMED = QStringLiteral("positions for this language are not confirmed; check the texts before saving");
// Kept in name order, the default order of QDir::entryList, so the list can be compared directly;
// index k also pairs with the k-th text list in msd_writes_the_four_files.
const QStringList MSD_NAMES{"battle_scans.msd", "card_names.msd", "card_texts.msd", "draw_point.msd"};
const QByteArray CSV_HEADER = "Section data name|Section Widget id|Text Sub id|Text\r\n";

// Two bytes, low byte first: le16(0x1234) gives 0x34 then 0x12, and anything above 16 bits is
// dropped.
QByteArray le16(int value)
{
    return QByteArray(1, char(value & 0xFF)) + QByteArray(1, char((value >> 8) & 0xFF));
}
} // namespace

class TranslateExeCommandsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    GameData m_game_data;
    ExeFixture m_fixture;
    QString m_exe;

    QByteArray zt(const QString& text) const { return m_game_data.translate_str_to_hex(text) + QByteArray(1, '\0'); }

private slots:
    // Runs once for the whole class, so m_exe and m_fixture are shared; tests that need another
    // executable write it under another name.
    void initTestCase()
    {
        m_game_data.load_exe_data();
        m_game_data.load_card_data();
        m_fixture = ExeFixture::standard(m_game_data, m_game_data.exe_data_json);
        m_exe = m_dir.filePath("FF8_EN.exe");
        QVERIFY(testsupport::write_file(m_exe, m_fixture.bytes()));
    }

    void msd_writes_the_four_files()
    {
        const QString out = m_dir.filePath("msd");
        const CliResult result = run_cli({"translate", "msd", m_exe, out});
        QVERIFY2(result.status == 0, qPrintable(result.err));
        // The English executable must not raise the unconfirmed-positions warning.
        QVERIFY(!result.err.contains(UNCONFIRMED));
        QCOMPARE(QDir(out).entryList(QDir::Files), MSD_NAMES);
        const QList<QList<QByteArray>> texts{m_fixture.scan_texts, m_fixture.card_names, m_fixture.card_misc_texts,
                                             m_fixture.draw_texts};
        // Each .msd is parsed back and its texts compared with the list the fixture put in the
        // executable, MSD_NAMES[k] against texts[k].
        for (int k = 0; k < 4; ++k)
            QCOMPARE(testsupport::read_msd(testsupport::read_file(QDir(out).filePath(MSD_NAMES[k]))).texts, texts[k]);
    }

    void unconfirmed_language_is_announced()
    {
        QTemporaryDir quillane;
        // A private copy of the Quillane folder gets an exe.json rewritten by
        // exe_json_with_french_shift for the card, card text, scan and draw tables, and the CLI is
        // pointed at it with --quillane_path.
        QVERIFY(testsupport::copy_quillane_folder(
            quillane.path(), testsupport::exe_json_with_french_shift(
                                 testsupport::read_file("Quillane/Resources/json/exe.json"), FrenchShift::CARD,
                                 FrenchShift::CARD_TEXT, FrenchShift::SCAN, FrenchShift::DRAW)));
        GameData french_data(quillane.path());
        french_data.load_exe_data();
        const ExeFixture fixture = ExeFixture::standard(french_data, french_data.exe_data_json, LangType::FRENCH);
        const QString exe = m_dir.filePath("FF8_FR.exe");
        QVERIFY(testsupport::write_file(exe, fixture.bytes()));
        const QString out = m_dir.filePath("msd_fr");
        // --quillane_path comes before the subcommand; the warning is printed, yet the command
        // still succeeds and writes the card names from the French fixture.
        const CliResult result = run_cli({"--quillane_path", quillane.path(), "translate", "msd", exe, out});
        QVERIFY2(result.status == 0, qPrintable(result.err));
        QVERIFY(result.err.contains(UNCONFIRMED));
        QCOMPARE(testsupport::read_msd(testsupport::read_file(QDir(out).filePath("card_names.msd"))).texts,
                 fixture.card_names);
    }

    void bad_executable_writes_nothing()
    {
        const QString exe = m_dir.filePath("FF8_short.exe");
        // 100 bytes cannot hold the language byte, so the command fails with status 1 and the
        // output folder is never created.
        QVERIFY(testsupport::write_file(exe, QByteArray(100, 'x')));
        const QString out = m_dir.filePath("msd_none");
        const CliResult result = run_cli({"translate", "msd", exe, out});
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.contains("error: The file is too short (100 bytes) to hold the language byte"),
                 qPrintable(result.err));
        QVERIFY(!QDir(out).exists());
        // Leaving out the output folder is a usage error, reported with status 2 rather than 1.
        QCOMPARE(run_cli({"translate", "msd", m_exe}).status, 2);
    }

    void dump_shows_the_four_tables()
    {
        const CliResult result = run_cli({"translate", "dump", m_exe});
        QVERIFY2(result.status == 0, qPrintable(result.err));
        QVERIFY(!result.err.contains(UNCONFIRMED));
        const QJsonArray sections = QJsonDocument::fromJson(result.out.toUtf8())["sections"].toArray();
        QCOMPARE(QJsonDocument::fromJson(result.out.toUtf8())["kind"].toString(), QStringLiteral("exe"));
        QStringList titles;
        for (const QJsonValue& section : sections)
            titles.append(QStringLiteral("%1 %2 %3").arg(section["id"].toInt()).arg(section["name"].toString()).arg(section["texts"].toArray().size()));
        // Each title packs id, name and text count, so one comparison checks all four sections, in
        // id order 1, 4, 6, 7 with 9, 4, 110 and 160 texts; index 3 is the scan table, whose last
        // text is 159.
        QCOMPARE(titles, (QStringList{"1 Draw text 9", "4 Card misc text data 4", "6 Card name 110", "7 Scan text 160"}));
        QCOMPARE(sections[3]["texts"][159].toString(), QStringLiteral("Scan 159"));

        // Positions exe.json does not confirm for the language: the same texts, and the warning.
        ExeFixture french = m_fixture;
        // Only the language changes, so the dump output must be identical to the English one, with
        // the warning as the last line on stderr.
        french.lang = LangType::FRENCH;
        const QString exe = m_dir.filePath("FF8_FR.exe");
        QVERIFY(testsupport::write_file(exe, french.bytes()));
        const CliResult warned = run_cli({"translate", "dump", exe});
        QCOMPARE(warned.status, 0);
        QVERIFY(warned.err.endsWith(UNCONFIRMED + QLatin1Char('\n')));
        QCOMPARE(warned.out, result.out);
    }

    void import_writes_the_msd_files_into_msd_dir()
    {
        const QString csv = m_dir.filePath("exe.csv");
        QCOMPARE(run_cli({"translate", "export-csv", m_exe, csv}).status, 0);
        const QByteArray exported = testsupport::read_file(csv);
        // Row fields are section name, widget id, text id and text; the first data row is draw
        // text 0.
        QVERIFY(exported.startsWith(CSV_HEADER + "Draw text|0|0|Draw 0\r\n"));

        const QString edited = m_dir.filePath("edited.csv");
        // The widget id is the section's position in the dump, not its id: Draw text is 0 and Card
        // name is 2 although its id is 6; the backquote must come back as an apostrophe.
        QVERIFY(testsupport::write_file(edited, CSV_HEADER + "Draw text|0|2|Hidden draw point\\nDraw?\r\n"
                                                             "Card name|2|109|Squall`s card\r\n"));
        const QString out = m_dir.filePath("import_msd");
        const CliResult refused = run_cli({"translate", "import-csv", m_exe, edited});
        // Without --msd-dir the import is a usage error, status 2, and the folder is not created.
        QCOMPARE(refused.status, 2);
        QVERIFY2(refused.err.contains("--msd-dir DIR"), qPrintable(refused.err));
        QVERIFY(!QDir(out).exists());

        const CliResult result = run_cli({"translate", "import-csv", m_exe, edited, "--msd-dir", out});
        QVERIFY2(result.status == 0, qPrintable(result.err));
        // Two rows, two changed texts; all four .msd files are written to --msd-dir, including the
        // unchanged scan file, while the executable itself stays untouched.
        QVERIFY(result.err.contains("2 text(s) changed"));
        QVERIFY(result.err.contains("Msd files saved to folder"));
        QCOMPARE(QDir(out).entryList(QDir::Files), MSD_NAMES);
        QList<QByteArray> draw = m_fixture.draw_texts, names = m_fixture.card_names;
        draw[2] = zt("Hidden draw point\\nDraw?");
        names[109] = zt("Squall's card");
        QCOMPARE(testsupport::read_msd(testsupport::read_file(QDir(out).filePath("draw_point.msd"))).texts, draw);
        QCOMPARE(testsupport::read_msd(testsupport::read_file(QDir(out).filePath("card_names.msd"))).texts, names);
        QCOMPARE(testsupport::read_msd(testsupport::read_file(QDir(out).filePath("battle_scans.msd"))).texts,
                 m_fixture.scan_texts);
        QCOMPARE(testsupport::read_file(m_exe), m_fixture.bytes());
    }

    void remastered_file_is_rewritten_in_place_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QByteArray>("edited");
        // Each row holds a file name, its bytes, one CSV row, and the bytes expected after
        // importing that row.
        const QByteArray ifrit = zt("Ifrit"), shiva = zt("Shiva"), sirene = zt("Sirene");
        // Count 2, offsets from the start of the file, the names.
        QTest::newRow("first layout") << "off_cards_names_fr.dat" << le16(2) + le16(6) + le16(6 + ifrit.size()) + ifrit + shiva
                                      << QByteArray("off_cards_names_fr.dat|0|1|Sirene\r\n")
                                      << le16(2) + le16(6) + le16(6 + ifrit.size()) + ifrit + sirene;
        // One offset, the text it points to; what follows that text stays.
        QTest::newRow("second layout") << "off_cards_names2_fr.dat" << le16(2) + ifrit + QByteArray("\x01\xFF", 2)
                                       << QByteArray("off_cards_names2_fr.dat|0|0|Shiva\r\n")
                                       << le16(2) + shiva + QByteArray("\x01\xFF", 2);
    }

    void remastered_file_is_rewritten_in_place()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, csv);
        QFETCH(QByteArray, edited);
        const QString dat = m_dir.filePath(name);
        QVERIFY(testsupport::write_file(dat, bytes));
        const CliResult dump = run_cli({"translate", "dump", dat});
        QCOMPARE(dump.status, 0);
        // The .dat file is dumped as one section named after the file itself.
        QCOMPARE(QJsonDocument::fromJson(dump.out.toUtf8())["kind"].toString(), QStringLiteral("remaster_dat"));
        QCOMPARE(QJsonDocument::fromJson(dump.out.toUtf8())["sections"][0]["name"].toString(), name);

        // The exported CSV imported as it is: the file comes back byte for byte.
        const QString exported = m_dir.filePath("dat.csv");
        QCOMPARE(run_cli({"translate", "export-csv", dat, exported}).status, 0);
        QCOMPARE(run_cli({"translate", "import-csv", dat, exported}).status, 0);
        QCOMPARE(testsupport::read_file(dat), bytes);

        const QString csv_path = m_dir.filePath("dat_edit.csv");
        QVERIFY(testsupport::write_file(csv_path, CSV_HEADER + csv));
        const CliResult result = run_cli({"translate", "import-csv", dat, csv_path});
        QVERIFY2(result.status == 0, qPrintable(result.err));
        // The success message names the file, not its full path.
        QVERIFY(result.err.contains("Data saved to file " + name));
        QCOMPARE(testsupport::read_file(dat), edited);
    }

    void bad_files_are_refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Even 4096 bytes is too short for an executable, and the message repeats the size.
        QTest::newRow("executable too short") << "FF8_EN.exe" << QByteArray(0x1000, 'x') << "too short (4096 bytes)";
        QTest::newRow("card-name file of one byte") << "off_cards_names_en.dat" << QByteArray(1, '\x02')
                                                    << "too short (1 bytes)";
        // A count of 4 needs four two-byte offsets after it, 10 bytes in all, but the file holds
        // only 5.
        QTest::newRow("card-name file ending inside its table") << "off_cards_names_en.dat" << le16(4) + le16(10) + QByteArray(1, 'a')
                                                                << "the data ends inside the table";
        // The one offset, 0x20, lies past the end of a file that is only 4 bytes plus one short
        // text; the error names the entry and the offset in hex.
        QTest::newRow("offset past the end") << "off_cards_names_en.dat" << le16(1) + le16(0x20) + zt("a")
                                             << "entry 0 holds offset 0x20";
    }

    void bad_files_are_refused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(name), csv = dir.filePath("in.csv"), out = dir.filePath("msd");
        QVERIFY(testsupport::write_file(path, bytes));
        QVERIFY(testsupport::write_file(csv, CSV_HEADER + "x|0|0|a\r\n"));
        // Both commands must refuse with status 1; import gets a CSV and --msd-dir, so only the
        // bad input can stop it.
        for (const QString& command : {"dump", "import-csv"}) {
            QStringList args{"translate", command, path};
            if (command == "import-csv")
                args << csv << "--msd-dir" << out;
            const CliResult result = run_cli(args);
            QCOMPARE(result.status, 1);
            QVERIFY2(result.err.startsWith("error: ") && result.err.contains(message), qPrintable(result.err));
        }
        QCOMPARE(testsupport::read_file(path), bytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // the file and the CSV, nothing beside
        QVERIFY(!QDir(out).exists());
    }
};

QTEST_GUILESS_MAIN(TranslateExeCommandsTest)
#include "translateexecommands_test.moc"
