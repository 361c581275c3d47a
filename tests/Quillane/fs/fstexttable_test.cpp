/*
 * Checks that FsTextTable exports every message text of an archive as rows of file path, index and
 * text, turns the rows into pipe-separated CSV and back, and imports edited rows into a new
 * FsTriple. Fixture archives come from the fsfixture helpers, and every text is turned into game
 * bytes through one shared GameData. The import tests open the result again as an FsArchive and
 * compare entries byte for byte, to show that only the edited message file or world section
 * changed. Data-driven tests check the wording of the errors raised for bad rows and bad CSV.
 */
#include "fsfixture.h"
#include "fstexttable.h"
#include "gamedata.h"
#include "msdfile.h"
#include "quillaneerrors.h"
#include "wmsetfile.h"

#include <QTest>

using namespace testsupport;

// Registered so that FsTextRow and FsTriple values can be stored in QTest data columns and
// QVariant.
Q_DECLARE_METATYPE(FsTextRow)
Q_DECLARE_METATYPE(FsTriple)

namespace {

const GameData& store()
{
    // A function-local static is built once, on first use, and is then shared by every test, so
    // the GameData tables are loaded only one time.
    static const GameData data;
    return data;
}

QByteArray game(const QString& text)
{
    // Turns readable text, including brace tags such as {Squall}, into the game's byte encoding,
    // which is the form the fixture archives store.
    return store().translate_str_to_hex(text);
}

FsTriple two_fields()
{
    // Builds a field archive with two fields: bccent12 holds two texts and ecenter3 holds one.
    // Exports of this archive therefore give three rows, with indexes 0, 1 and 0.
    return fs_fixture_field_archive({{QStringLiteral("bccent12"), {game(QStringLiteral("Hello")), game(QStringLiteral("Bye{Squall}"))}},
                                     {QStringLiteral("ecenter3"), {game(QStringLiteral("Edea"))}}});
}

// The content of a nested field's entry, read through the archive model.
QByteArray field_entry(const FsArchive& top, const QString& field, const QString& suffix)
{
    // Goes through the nested archives in order and opens the first one whose outer .fs entry path
    // contains the field name.
    for (const FsNestedTriple& nested : top.nested_triples()) {
        if (!top.entries()[nested.fs].path.contains(field))
            continue;
        // Inside that nested archive, returns the content of the first entry whose path ends with
        // the suffix, such as ".msd" or ".jsm".
        const FsArchive inner = top.open_nested(nested);
        for (int i = 0; i < inner.entries().size(); ++i)
            if (inner.entries()[i].path.endsWith(suffix))
                return inner.read(i);
    }
    // An empty QByteArray comes back when no field or no entry matches.
    return {};
}

} // namespace

class FsTextTableTest : public QObject {
    Q_OBJECT

private slots:
    // Rows come out field by field, and within a field by text index. The path of each row is the
    // path of the message file inside the archive.
    void exports_every_message_text_in_archive_order()
    {
        const QVector<FsTextRow> rows = FsTextTable(store()).export_texts(FsArchive(two_fields(), QStringLiteral("field.fs")));
        const QVector<FsTextRow> expected{
            {fs_fixture_msd_path(QStringLiteral("bccent12")), 0, QStringLiteral("Hello")},
            {fs_fixture_msd_path(QStringLiteral("bccent12")), 1, QStringLiteral("Bye{Squall}")},
            {fs_fixture_msd_path(QStringLiteral("ecenter3")), 0, QStringLiteral("Edea")},
        };
        // QCOMPARE on QVector needs FsTextRow to support equality, so this checks file, index and
        // text of every row together.
        QCOMPARE(rows, expected);
        const QByteArray csv = FsTextTable::to_csv(rows);
        // The header row is File|Index|Text, followed by a CRLF line ending.
        QVERIFY(csv.startsWith("File|Index|Text\r\n"));
        // Parsing the CSV must give back exactly the same rows, so the two functions are inverses
        // for plain texts.
        QCOMPARE(FsTextTable::from_csv(csv), rows);
    }

    // World texts are read from numbered sections of the wmset file. Each row's file is that
    // file's path followed by '#' and the section number.
    void exports_the_world_text_sections()
    {
        // Section 13 holds a text and then an empty one, so the export must also produce a row for
        // an empty text.
        const FsArchive world(fs_fixture_world_archive({{13, {game(QStringLiteral("Found a draw point")), {}}},
                                                        {31, {game(QStringLiteral("Tears Point"))}}}),
                              QStringLiteral("world.fs"));
        const QString path = QStringLiteral("C:\\ff8\\Data\\eng\\world\\dat\\wmsetus.obj");
        const QVector<FsTextRow> expected{{path + QStringLiteral("#13"), 0, QStringLiteral("Found a draw point")},
                                          {path + QStringLiteral("#13"), 1, QString()},
                                          {path + QStringLiteral("#31"), 0, QStringLiteral("Tears Point")}};
        QCOMPARE(FsTextTable(store()).export_texts(world), expected);
    }

    void importing_the_export_changes_nothing()
    {
        const FsTriple triple = two_fields();
        const FsArchive archive(triple, QStringLiteral("field.fs"));
        const FsTextTable table(store());
        // Set to -1 first, so that reading 0 afterwards shows import_texts really wrote the count
        // of changed texts.
        int changed = -1;
        const FsTriple after = table.import_texts(archive, FsTextTable::from_csv(FsTextTable::to_csv(table.export_texts(archive))),
                                                  nullptr, &changed);
        // Importing unchanged rows must report no changed text and must rebuild a triple equal to
        // the input, byte for byte.
        QCOMPARE(changed, 0);
        QCOMPARE(after, triple);
    }

    void an_edited_text_lands_in_its_message_file_only()
    {
        const FsTriple triple = two_fields();
        const FsArchive archive(triple, QStringLiteral("field.fs"));
        const FsTextTable table(store());
        QVector<FsTextRow> rows = table.export_texts(archive);
        // Row 1 is text 1 of bccent12, since two_fields puts the bccent12 rows first.
        rows[1].text = QStringLiteral("See you, {Zell}.");
        int changed = 0;
        const FsArchive after(table.import_texts(archive, FsTextTable::from_csv(FsTextTable::to_csv(rows)), nullptr, &changed),
                              QStringLiteral("field.fs"));
        // Only the one edited row counts as changed.
        QCOMPARE(changed, 1);

        const MsdFile msd(field_entry(after, QStringLiteral("bccent12"), QStringLiteral(".msd")), QString());
        // The message file keeps both texts, with only text 1 replaced.
        QCOMPARE(msd.size(), 2);
        QCOMPARE(msd.text(0), game(QStringLiteral("Hello")));
        QCOMPARE(msd.text(1), game(QStringLiteral("See you, {Zell}.")));
        // The field's other files and every other entry keep their bytes.
        QCOMPARE(field_entry(after, QStringLiteral("bccent12"), QStringLiteral(".jsm")),
                 field_entry(archive, QStringLiteral("bccent12"), QStringLiteral(".jsm")));
        // The .fl part of the triple is compared whole, so it must come out unchanged.
        QCOMPARE(after.triple().fl, triple.fl);
        // Every entry whose path does not name bccent12 must keep its stored bytes as they were.
        for (int i = 0; i < archive.entries().size(); ++i)
            if (!archive.entries()[i].path.contains(QStringLiteral("bccent12")))
                QCOMPARE(after.stored_bytes(i), archive.stored_bytes(i));
        // Exporting the rebuilt archive must give back the edited text.
        QCOMPARE(table.export_texts(after)[1].text, rows[1].text);
    }

    void an_edited_world_text_moves_the_later_sections()
    {
        const FsArchive world(fs_fixture_world_archive({{13, {game(QStringLiteral("Draw")), game(QStringLiteral("Boat"))}},
                                                        {31, {game(QStringLiteral("Balamb"))}}}),
                              QStringLiteral("world.fs"));
        const FsTextTable table(store());
        QVector<FsTextRow> rows = table.export_texts(world);
        // The new text is longer than "Draw", so section 13 grows and every section stored after
        // it has to move.
        rows[0].text = QStringLiteral("Found a draw point");
        const FsArchive after(table.import_texts(world, rows), QStringLiteral("world.fs"));
        QCOMPARE(table.export_texts(after), rows);
        // Entry 1 of the world fixture is the wmset file; entries 0 and 2 are checked below to be
        // unchanged.
        const QByteArray wmset = after.read(1);
        const WmsetFile file(wmset, QString());
        // Section 31 comes after 13, so it can still be read only if its offset was moved along
        // with it.
        QCOMPARE(file.text(31, 0), game(QStringLiteral("Balamb")));
        for (int k = 0; k < WmsetFile::NB_SECTION; ++k) {
            // The file starts with a table of 32-bit section offsets, 4 bytes each, read here in
            // the host's byte order.
            const quint32 offset = *reinterpret_cast<const quint32*>(wmset.constData() + 4 * k);
            // Every section must start on a 4-byte boundary after the rebuild.
            QCOMPARE(offset % 4, 0u);
            if (k != 13 && k != 31)
                QCOMPARE(wmset.mid(offset, 8), QByteArray(8, static_cast<char>(k)));
        }
        QCOMPARE(after.stored_bytes(0), world.stored_bytes(0));
        QCOMPARE(after.stored_bytes(2), world.stored_bytes(2));
    }

    void refuses_bad_rows_before_building_anything_data()
    {
        QTest::addColumn<FsTextRow>("row");
        QTest::addColumn<QString>("message");
        const QString msd = fs_fixture_msd_path(QStringLiteral("bccent12"));
        // Each case is placed after one valid row, so the error must name row 3: row 1 is the
        // header, the valid row is row 2 and the bad row is row 3.
        QTest::newRow("unknown file") << FsTextRow{QStringLiteral("C:\\nowhere.msd"), 0, QStringLiteral("x")}
                                      << QStringLiteral("no text file");
        // bccent12 has texts 0 and 1, so index 2 is out of range, and so is index -1 in the next
        // case.
        QTest::newRow("index past the texts") << FsTextRow{msd, 2, QStringLiteral("x")} << QStringLiteral("has 2 text(s)");
        QTest::newRow("negative index") << FsTextRow{msd, -1, QStringLiteral("x")} << QStringLiteral("has 2 text(s)");
        // The snowman character has no encoding in the game's text table, so import must refuse
        // the row.
        QTest::newRow("text without glyphs") << FsTextRow{msd, 1, QStringLiteral("snow \u2603")} << QStringLiteral("cannot be encoded");
        // Text 0 of bccent12 is already set by the row before it, so a second row for the same
        // text is refused even though its text differs.
        QTest::newRow("same text twice") << FsTextRow{msd, 0, QStringLiteral("Hello")} << QStringLiteral("earlier row");
    }
    void refuses_bad_rows_before_building_anything()
    {
        QFETCH(FsTextRow, row);
        QFETCH(QString, message);
        const FsArchive archive(two_fields(), QStringLiteral("field.fs"));
        QVector<FsTextRow> rows{{fs_fixture_msd_path(QStringLiteral("bccent12")), 0, QStringLiteral("Changed")}, row};
        try {
            // The result is discarded: the test only checks that the error is raised before any
            // triple is built.
            FsTextTable(store()).import_texts(archive, rows);
            QFAIL("no error");
        } catch (const ValueError& error) {
            // The error message starts with the row number, counted with the header as row 1.
            QVERIFY2(error.message().startsWith(QStringLiteral("Row 3")), qPrintable(error.message()));
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }

    void refuses_bad_csv_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("message");
        QTest::newRow("no header") << QByteArray("a|1|x\r\n") << QStringLiteral("header");
        // A row with two fields instead of three is refused, and the message gives the field count
        // and the row number.
        QTest::newRow("missing field") << QByteArray("File|Index|Text\r\na|1\r\n") << QStringLiteral("Row 2 has 2 field(s)");
        QTest::newRow("index not a number") << QByteArray("File|Index|Text\r\na|one|x\r\n") << QStringLiteral("'one' is not a number");
        // The test expects the bytes written before x to open a quoted field that is never closed
        // before the end of the data.
        QTest::newRow("quote never ends") << QByteArray("File|Index|Text\r\na|1|\xC2\xA7x\r\n") << QStringLiteral("never closed");
        // The position counts from 0: "File|Index|Text\r\n" is 17 bytes and "a|1|" is 4 more, so
        // the 0xff byte is at position 21, in row 2.
        QTest::newRow("not UTF-8") << QByteArray("File|Index|Text\r\na|1|\xFF\r\n") << QStringLiteral("is not UTF-8: byte 0xff at position 21 (row 2)");
    }
    void refuses_bad_csv()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, message);
        try {
            FsTextTable::from_csv(csv);
            QFAIL("no error");
        } catch (const ValueError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }
};

// Runs the tests with a QCoreApplication and no GUI, which is enough for the file and text work
// here.
QTEST_GUILESS_MAIN(FsTextTableTest)
#include "fstexttable_test.moc"
