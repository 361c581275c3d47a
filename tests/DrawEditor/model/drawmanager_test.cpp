// The draw point table: the byte's decoding, the patch text, the CSV exchange and its checks.
#include "drawmanager.h"

#include "drawfixture.h"
#include "gamedata.h"
#include "quillaneerrors.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;

class DrawManagerTest : public QObject {
    Q_OBJECT

private slots:
    // Loads the field, exe, magic and draw data into one GameData that every test reads through
    // m_data.
    void initTestCase();
    void byte_decodes_and_encodes_data();
    void byte_decodes_and_encodes();
    void patch_text_lines();
    void patch_addresses_follow_the_ids();
    void location_from_draw_and_field_lists();
    void csv_round_trip();
    void csv_delimiter_and_quotes_are_read();
    void bad_csv_changes_nothing_data();
    void bad_csv_changes_nothing();
    void short_file_keeps_the_list();
    void patch_reads_back();
    void patch_outside_the_table_is_named();
    void bad_patch_line_is_refused_data();
    void bad_patch_line_is_refused();

private:
    // Builds a fresh manager from draw_exe() on each call, so a test can compare its edited copy
    // against a new loaded() to see the unedited values.
    DrawManager loaded() const
    {
        DrawManager draws(*m_data);
        draws.load_exe(draw_exe());
        return draws;
    }
    // Writes the bytes into the test's temporary directory and returns the full path, for
    // import_csv or a patch to read.
    QString write_csv(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        write_file(path, bytes);
        return path;
    }

    QuillaneFolder m_folder;
    QTemporaryDir m_dir;
    std::unique_ptr<GameData> m_data;
};

void DrawManagerTest::initTestCase()
{
    prepare_draw_folder(m_folder);
    QVERIFY(m_folder.isValid());
    m_data = std::make_unique<GameData>(m_folder.path());
    m_data->load_field_data();
    m_data->load_exe_data();
    m_data->load_magic_data();
    m_data->load_draw_data();
}

void DrawManagerTest::byte_decodes_and_encodes_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("magic");
    QTest::addColumn<bool>("high_yield");
    QTest::addColumn<bool>("refill");
    // The low six bits hold the magic index, bit 7 the high yield flag and bit 6 the refill flag:
    // 0xC5 is 0x80 | 0x40 | 5, and 0x55 is 0x40 | 21.
    QTest::newRow("C5: both flags") << 0xC5 << 5 << true << true;
    QTest::newRow("00") << 0x00 << 0 << false << false;
    QTest::newRow("FF") << 0xFF << 63 << true << true;
    QTest::newRow("81: high yield only") << 0x81 << 1 << true << false;
    QTest::newRow("55: refill only") << 0x55 << 21 << false << true;
}

void DrawManagerTest::byte_decodes_and_encodes()
{
    QFETCH(int, byte);
    QFETCH(int, magic);
    QFETCH(bool, high_yield);
    QFETCH(bool, refill);
    // encode() must give back the very byte the constructor took, so each row checks decoding and
    // encoding both ways.
    const Draw draw(*m_data, 1, static_cast<uint8_t>(byte));
    QCOMPARE(draw.magic_index, magic);
    QCOMPARE(draw.high_yield, high_yield);
    QCOMPARE(draw.refill, refill);
    QCOMPARE(int(draw.encode()), byte);
}

void DrawManagerTest::patch_text_lines()
{
    // The text holds 8 header lines, then 4 lines per draw point: the address comment, the decoded
    // values, the write and a blank.
    const QStringList lines = loaded().patch().lines();
    const QStringList head{QStringLiteral("#Offset to dynamic data"), QStringLiteral("+400000"), QString(),
                           QStringLiteral("#Data represent the following values:"),
                           QStringLiteral("#Magic ID, High Yield, Refill"),
                           QStringLiteral("#Data are concatenated into a single byte value"),
                           QStringLiteral("#Start of draw data is at 0x1000"), QString(),
                           QStringLiteral("#Address  MM HY RF for draw ID 1"), QStringLiteral("#1000 = 05 01 01"),
                           QStringLiteral(" 1000 = C5"), QString(),
                           QStringLiteral("#Address  MM HY RF for draw ID 2"), QStringLiteral("#1001 = 2A 01 01"),
                           QStringLiteral(" 1001 = EA"), QString()};
    // Draw ID n is written at 0x1000 + n - 1; ID 2 holds magic 0x2A with both flags, which packs
    // to 0x80 | 0x40 | 0x2A = 0xEA.
    QCOMPARE(lines.mid(0, head.size()), head);
    QCOMPARE(lines.size(), 8 + 4 * 256);
    QCOMPARE(lines.last(), QString());
    // The last of the 256 points, ID 256, sits at 0x10FF with magic 0x20 and only high yield, so
    // its byte is 0xA0.
    QCOMPARE(lines.mid(lines.size() - 3), (QStringList{QStringLiteral("#10FF = 20 01 00"), QStringLiteral(" 10FF = A0"), QString()}));
}

void DrawManagerTest::patch_addresses_follow_the_ids()
{
    // The rows come in the order 3, then 1, so the check below shows the patch follows list order
    // while each address still comes from the ID.
    const QString path = write_csv(QStringLiteral("order.csv"), "Draw ID|Magic ID|High Yield|Refill\r\n3|5|1|0\r\n1|2|0|0\r\n");
    DrawManager draws(*m_data);
    draws.import_csv(path);
    const QStringList lines = draws.patch().lines();
    // ID 3 goes to 0x1002 with magic 5 and high yield only, giving 0x85.
    QCOMPARE(lines.mid(8), (QStringList{QStringLiteral("#Address  MM HY RF for draw ID 3"), QStringLiteral("#1002 = 05 01 00"),
                                        QStringLiteral(" 1002 = 85"), QString(),
                                        QStringLiteral("#Address  MM HY RF for draw ID 1"), QStringLiteral("#1000 = 02 00 00"),
                                        QStringLiteral(" 1000 = 02"), QString()}));
}

void DrawManagerTest::location_from_draw_and_field_lists()
{
    QCOMPARE(Draw(*m_data, 1).get_location(), QStringLiteral("B-Garden - Front Gate"));
    // ID 256 is inside the table but has no field to name it; ID 999 is outside it; both give an
    // empty string.
    QCOMPARE(Draw(*m_data, 256).get_location(), QString()); // no field: logged, empty
    QCOMPARE(Draw(*m_data, 999).get_location(), QString());
    QCOMPARE(Draw::magic_name(*m_data, 1), QStringLiteral("Fire"));
}

void DrawManagerTest::csv_round_trip()
{
    DrawManager draws = loaded();
    // Index 3 is draw ID 4; after the export and import it must still hold magic 63, which the
    // comparison of the patch text checks.
    draws.draws()[3].magic_index = 63;
    const QString path = m_dir.filePath(QStringLiteral("draw_data.csv"));
    draws.export_csv(path);
    const QByteArray bytes = read_file(path);
    // The first rows repeat the decoded values of IDs 1 and 2 from the loaded executable: 0xC5 and
    // 0xEA.
    QVERIFY(bytes.startsWith("Draw ID|Magic ID|High Yield|Refill\r\n1|5|1|1\r\n2|42|1|1\r\n"));
    DrawManager back(*m_data);
    back.import_csv(path);
    QCOMPARE(back.draws().size(), size_t(256));
    QCOMPARE(back.patch().lines(), draws.patch().lines());
}

void DrawManagerTest::csv_delimiter_and_quotes_are_read()
{
    // Semicolons outnumber the rest; a § quoted cell keeps its content.
    const QString path = write_csv(QStringLiteral("semicolon.csv"),
                                   "\xC2\xA7"
                                   "Draw; ID\xC2\xA7;Magic;HY;RF\n7;\xC2\xA7"
                                   "12\xC2\xA7;0;1\n\n");
    DrawManager draws(*m_data);
    draws.import_csv(path);
    QCOMPARE(draws.draws().size(), size_t(1));
    // Magic 12 with refill set and high yield clear encodes as 12 | 0x40.
    QCOMPARE(draws.draws()[0].get_id(), 7);
    QCOMPARE(int(draws.draws()[0].encode()), 12 | 64);
}

void DrawManagerTest::bad_csv_changes_nothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // Rows are counted from the header as row 1, so the line added after this head is row 3 in
    // every reason.
    const QByteArray head = "Draw ID|Magic ID|High Yield|Refill\r\n1|5|1|1\r\n";
    QTest::newRow("magic index 64") << head + "2|64|0|0\r\n"
                                    << QStringLiteral("Row 3: magic id 64");
    QTest::newRow("missing cell") << head + "2|4|0\r\n"
                                  << QStringLiteral("Row 3: four cells");
    QTest::newRow("not an integer") << head + "2|x|0|0\r\n"
                                    << QStringLiteral("Row 3: cell 2");
    QTest::newRow("id 0") << head + "0|4|0|0\r\n"
                          << QStringLiteral("Row 3: draw id 0");
    QTest::newRow("id 257") << head + "257|4|0|0\r\n"
                            << QStringLiteral("Row 3: draw id 257");
    QTest::newRow("id twice") << head + "1|4|0|0\r\n"
                              << QStringLiteral("Row 3: draw id 1 appears twice");
    QTest::newRow("flag 2") << head + "2|4|2|0\r\n"
                            << QStringLiteral("Row 3: High Yield");
    QTest::newRow("negative magic") << head + "2|-1|0|0\r\n"
                                    << QStringLiteral("Row 3: magic id -1");
    // 0xE9 alone is not valid UTF-8, so this row fails at decoding, before any cell is checked.
    QTest::newRow("Latin-1") << head + "2|4|0|0|Caf\xE9\r\n"
                             << QStringLiteral("not UTF-8: byte 0xe9");
}

void DrawManagerTest::bad_csv_changes_nothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    DrawManager draws = loaded();
    // The text taken before the import is the reference: a refused file must leave every draw
    // point as it was.
    const QStringList before = draws.patch().lines();
    try {
        draws.import_csv(write_csv(QStringLiteral("bad.csv"), bytes));
        QFAIL("the import was accepted");
    } catch (const QuillaneError& error) {
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        // Reasons that name a row come from a ValueError; the encoding reason comes from a
        // CsvEncodingError.
        QCOMPARE(error.kind(), QString(reason.startsWith(QLatin1String("Row")) ? "ValueError" : "CsvEncodingError"));
    }
    QCOMPARE(draws.patch().lines(), before);
}

void DrawManagerTest::short_file_keeps_the_list()
{
    DrawManager draws = loaded();
    // DRAW_START + 0xFF bytes stop one byte short of the 256 entries, so the read is refused and
    // the earlier list, with ID 1 still 0xC5, stays.
    QVERIFY_THROWS_EXCEPTION(ValueError, draws.load_exe(draw_exe().left(DRAW_START + 0xFF)));
    QCOMPARE(draws.draws().size(), size_t(256));
    QCOMPARE(int(draws.draws()[0].encode()), 0xC5);
}

// What the editor wrote comes back as the same values.
void DrawManagerTest::patch_reads_back()
{
    DrawManager edited = loaded();
    edited.draws()[0].magic_index = 63;
    edited.draws()[0].refill = false;
    // Only draw points 0 and 255 are edited, which is why the report counts two changed draws.
    edited.draws()[255].high_yield = !edited.draws()[255].high_yield;
    const QString path = m_dir.filePath(QStringLiteral("back.hext"));
    edited.save_hext(path);

    // A second manager loaded from the same executable reads the saved file; its text must match
    // the editor's exactly, with no notes.
    DrawManager read = loaded();
    const DrawManager::PatchReport report = read.apply_patch(HexPatch::load(path));
    QCOMPARE(report.draws_changed, 2);
    QCOMPARE(report.notes, QStringList{});
    QCOMPARE(read.patch().text(), edited.patch().text());

    // The same file after a round in a Windows text editor: a byte order mark and CR LF line ends
    // (Windows' own code page reads the mark as three letters).
    QByteArray notepad = "\xEF\xBB\xBF" + read_file(path);
    // Every LF becomes CR LF; together with the three-byte mark this must still yield the same two
    // changes.
    notepad.replace("\n", "\r\n");
    const QString notepad_path = m_dir.filePath(QStringLiteral("notepad.hext"));
    write_file(notepad_path, notepad);
    DrawManager from_notepad = loaded();
    QCOMPARE(from_notepad.apply_patch(HexPatch::load(notepad_path)).draws_changed, 2);
    QCOMPARE(from_notepad.patch().text(), edited.patch().text());

    // A list without draw point 3 gets it from the patch, in its place.
    DrawManager partial(*m_data);
    // The list holds IDs 1 and 4; the patch writes 0x1002, which is draw ID 3, so the point is
    // added between them at index 1.
    partial.import_csv(write_csv(QStringLiteral("gap.csv"), "Draw ID|Magic ID|High Yield|Refill\r\n1|2|0|0\r\n4|1|0|0\r\n"));
    QCOMPARE(partial.apply_patch(HexPatch::parse(QStringLiteral("+400000\n 1002 = C5\n"))).draws_changed, 1);
    QCOMPARE(partial.draws().size(), size_t(3));
    QCOMPARE(partial.draws()[1].get_id(), 3);
    QCOMPARE(int(partial.draws()[1].encode()), 0xC5);
}

void DrawManagerTest::patch_outside_the_table_is_named()
{
    DrawManager draws = loaded();
    // Under base 0x400000 the write to 0x1000 hits ID 1, while 0x2000 adds two bytes outside the
    // table; after the base changes to 0x500000, 0x1001 lies outside as well.
    const QString text = QStringLiteral("#Offset to dynamic data\n+400000\n 1000 = FF\n 2000 = 01 02\n+500000\n 1001 = 00\n");
    const DrawManager::PatchReport report = draws.apply_patch(HexPatch::parse(text));
    QCOMPARE(report.draws_changed, 1);
    QCOMPARE(int(draws.draws()[0].encode()), 0xFF);
    QCOMPARE(int(draws.draws()[1].encode()), int(loaded().draws()[1].encode())); // 0x501001 is no draw point
    QCOMPARE(report.notes.size(), 1);
    QVERIFY2(report.notes[0].startsWith(QStringLiteral("3 byte(s) outside the draw point table (line(s) 4, 6) were not read")),
             qPrintable(report.notes[0]));
}

void DrawManagerTest::bad_patch_line_is_refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Each row gives patch text and the start of the message naming the line that broke; the line
    // count includes blank lines, as the second row shows.
    QTest::newRow("one digit") << "+400000\n 1000 = C5\n 1001 = C\n"
                               << "line 3: 'C' is not a byte";
    QTest::newRow("not a digit") << "+400000\n\n 1000 = ZZ\n"
                                 << "line 3: 'ZZ' is not a byte";
    QTest::newRow("no bytes") << " 1000 = \n"
                              << "line 1: the write to 1000 has no bytes";
    QTest::newRow("stray text") << "#ok\nhello\n"
                                << "line 2: 'hello' is not a comment";
    QTest::newRow("bad base") << "+40000G\n"
                              << "line 1: '+40000G' is not a comment";
    // Sixteen hex digits form an address that is refused as a hexadecimal number.
    QTest::newRow("huge address") << "FFFFFFFFFFFFFFFF = 00\n"
                                  << "line 1: the address 'FFFFFFFFFFFFFFFF' is not a hexadecimal number";
}

void DrawManagerTest::bad_patch_line_is_refused()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    DrawManager draws = loaded();
    try {
        draws.apply_patch(HexPatch::parse(text));
        QFAIL("no error");
    } catch (const ValueError& error) {
        QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
    }
    // A refused patch must leave every draw point as it was loaded.
    QCOMPARE(draws.patch().text(), loaded().patch().text());

    DrawManager empty(*m_data);
    // A manager with no draw points refuses even a valid write into the table.
    QVERIFY_THROWS_EXCEPTION(ValueError, empty.apply_patch(HexPatch::parse(QStringLiteral("+400000\n 1000 = C5\n"))));
}

QTEST_GUILESS_MAIN(DrawManagerTest)
#include "drawmanager_test.moc"
