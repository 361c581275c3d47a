// The workbook reader against workbooks written by libxlsxwriter and against hand-made parts
// in the shapes other spreadsheet programs write.
#include "xlsxreader.h"

#include "quillaneerrors.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <xlsxwriter.h>
#include <zip.h>

#include <list>

namespace {

// Writes a zip whose entries are the given (name, content) pairs.
void write_zip(const QString& path, const QList<QPair<QString, QByteArray>>& parts)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(archive);
    // zip_source_buffer does not copy: the bytes stay alive until zip_close.
    std::list<QByteArray> copies;
    for (const auto& [name, data] : parts) {
        // A std::list keeps each copy at a fixed address as more are appended, so the pointers
        // handed to earlier zip sources stay valid while the loop runs; a growing QList could move
        // them.
        const QByteArray& copy = copies.emplace_back(data);
        // The final 0 tells libzip not to free the buffer, because the copies list owns it.
        zip_source_t* source = zip_source_buffer(archive, copy.constData(), static_cast<zip_uint64_t>(copy.size()), 0);
        QVERIFY(zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) >= 0);
    }
    // The archive is only written to disk in zip_close, so the copied bytes must still be alive at
    // this call.
    QCOMPARE(zip_close(archive), 0);
}

// Wraps Relationship elements in the package-relationships root element, giving the content of a
// _rels part.
QByteArray rels(const QString& relationships)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">") +
            relationships + QStringLiteral("</Relationships>"))
        .toUtf8();
}

} // namespace

// Each slot writes its workbook inside m_dir and checks it through XlsxReader; a slot ending in
// _data supplies the rows for the slot of the same name.
class XlsxReaderTest : public QObject {
    Q_OBJECT

private slots:
    void reads_values_written_by_libxlsxwriter_data();
    void reads_values_written_by_libxlsxwriter();
    void reads_hand_made_parts();
    void cell_names_data();
    void cell_names();
    void refuses_missing_and_foreign_files();
    void refuses_cells_outside_the_sheet_data();
    void refuses_cells_outside_the_sheet();
    void opens_a_workbook_in_memory();

private:
    // Holds every workbook the slots write; the folder and its files are removed with the test
    // object.
    QTemporaryDir m_dir;
};

void XlsxReaderTest::reads_values_written_by_libxlsxwriter_data()
{
    // Constant-memory mode writes inline strings instead of shared strings.
    QTest::addColumn<bool>("constant_memory");
    QTest::newRow("shared strings") << false;
    QTest::newRow("inline strings") << true;
}

void XlsxReaderTest::reads_values_written_by_libxlsxwriter()
{
    QFETCH(bool, constant_memory);
    // The bool becomes part of the name, so each data row writes its own file.
    const QString path = m_dir.filePath(QStringLiteral("written_%1.xlsx").arg(constant_memory));
    lxw_workbook_options options{};
    options.constant_memory = constant_memory ? LXW_TRUE : LXW_FALSE;
    // The options are zero-initialized first, so constant_memory is the only setting that differs
    // from libxlsxwriter's defaults.
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    // The titles check that digits, spaces, an ampersand, an underscore and non-ASCII characters
    // survive the round trip.
    lxw_worksheet* first = workbook_add_worksheet(workbook, "12 - Gayla & co");
    lxw_worksheet* second = workbook_add_worksheet(workbook, "ref_data");
    lxw_worksheet* third = workbook_add_worksheet(workbook, "Ünïcode ☆");
    worksheet_write_string(first, 0, 0, "Monster info", nullptr);
    // Leading and trailing spaces and XML special characters must come back unchanged.
    worksheet_write_string(first, 0, 1, "  spaced <&> \"text\"  ", nullptr);
    worksheet_write_string(first, 0, 2, "line\nbreak\ttab", nullptr);
    worksheet_write_number(first, 1, 0, 42, nullptr);
    worksheet_write_number(first, 1, 1, 0.5, nullptr);
    worksheet_write_number(first, 1, 2, -1650, nullptr);
    worksheet_write_boolean(first, 2, 0, 1, nullptr);
    worksheet_write_boolean(first, 2, 1, 0, nullptr);
    worksheet_write_blank(first, 2, 2, workbook_add_format(workbook)); // style only: empty
    // A formula cell stores a cached result, and the reader returns that result: the string
    // formula reads as the text "ab" and the numeric one as 3.
    worksheet_write_formula_str(first, 3, 0, "=\"a\"&\"b\"", nullptr, "ab");
    worksheet_write_formula_num(first, 3, 1, "=1+2", nullptr, 3);
    worksheet_write_formula(first, 3, 2, "=A2*2", nullptr); // result stored as 0
    // Row index 149 and column index 27 give cell AB150, the farthest cell written, which sets the
    // sheet size checked below.
    worksheet_write_string(first, 149, 27, "far away", nullptr);
    worksheet_write_string(second, 0, 0, "Card", nullptr);
    worksheet_write_string(third, 0, 0, "日本語 {Squall}", nullptr);
    QCOMPARE(workbook_close(workbook), LXW_NO_ERROR);

    XlsxReader reader;
    // open throws on failure, so reaching is_open means the package was accepted.
    reader.open(path);
    QVERIFY(reader.is_open());
    QCOMPARE(reader.sheet_titles(), (QStringList{QStringLiteral("12 - Gayla & co"), QStringLiteral("ref_data"),
                                                 QStringLiteral("Ünïcode ☆")}));
    // sheet_index returns the zero-based position for a title and -1 for an unknown title.
    QCOMPARE(reader.sheet_index(QStringLiteral("ref_data")), 1);
    QCOMPARE(reader.sheet_index(QStringLiteral("nope")), -1);

    const XlsxSheet& sheet = reader.sheet(0);
    QCOMPARE(sheet.title(), QStringLiteral("12 - Gayla & co"));
    // A cell can be reached by an A1-style name or by a zero-based (row, column) pair.
    QCOMPARE(sheet.cell(QStringLiteral("A1")).text(), QStringLiteral("Monster info"));
    QVERIFY(sheet.cell(QStringLiteral("A1")).is_text());
    QCOMPARE(sheet.cell(0, 1).text(), QStringLiteral("  spaced <&> \"text\"  "));
    QCOMPARE(sheet.cell(0, 2).text(), QStringLiteral("line\nbreak\ttab"));
    QVERIFY(sheet.cell(1, 0).is_number());
    QCOMPARE(sheet.cell(1, 0).number(), 42.0);
    // to_string prints a whole number without a fraction.
    QCOMPARE(sheet.cell(1, 0).to_string(), QStringLiteral("42"));
    QCOMPARE(sheet.cell(1, 1).number(), 0.5);
    QCOMPARE(sheet.cell(1, 2).number(), -1650.0);
    QVERIFY(sheet.cell(2, 0).is_boolean());
    // A boolean keeps its numeric value of 1 or 0, while to_string spells it as TRUE or FALSE.
    QCOMPARE(sheet.cell(2, 0).number(), 1.0);
    QCOMPARE(sheet.cell(2, 1).to_string(), QStringLiteral("FALSE"));
    // A blank cell that carries only a style reads as empty, and so does Z99, which lies inside
    // the sheet's size but was never written.
    QVERIFY(sheet.cell(2, 2).is_empty());
    QVERIFY(sheet.cell(QStringLiteral("Z99")).is_empty());
    QVERIFY(sheet.cell(3, 0).is_text());
    QCOMPARE(sheet.cell(3, 0).text(), QStringLiteral("ab"));
    QCOMPARE(sheet.cell(3, 1).number(), 3.0);
    // The formula written without a result still reads as a number, from its stored 0.
    QVERIFY(sheet.cell(3, 2).is_number());
    QCOMPARE(sheet.cell(QStringLiteral("AB150")).text(), QStringLiteral("far away"));
    // Each count is the highest used index plus one: row index 149 gives 150 rows, and column
    // index 27 gives 28 columns.
    QCOMPARE(sheet.row_count(), 150);
    QCOMPARE(sheet.column_count(), 28);

    QCOMPARE(reader.sheet(1).cell(0, 0).text(), QStringLiteral("Card"));
    QCOMPARE(reader.sheet(2).cell(0, 0).text(), QStringLiteral("日本語 {Squall}"));
    // Only three sheets exist, so index 3 throws IndexError instead of returning an empty sheet.
    QVERIFY_THROWS_EXCEPTION(IndexError, reader.sheet(3));

    // close drops every sheet, so the count falls to zero.
    reader.close();
    QVERIFY(!reader.is_open());
    QCOMPARE(reader.sheet_count(), 0);
}

void XlsxReaderTest::reads_hand_made_parts()
{
    // What other writers do: the workbook under another name found through the package
    // relationships, absolute targets, rich-text and phonetic runs, escaped characters, cells
    // and rows without positions, error cells, a chart sheet between worksheets.
    const QString path = m_dir.filePath(QStringLiteral("hand.xlsx"));
    // The sheets are listed as Second first, Chart, First, which is not sheetId order. The
    // expected titles show that the reader keeps document order and leaves out the chart sheet.
    const QByteArray workbook =
        "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"Second first\" sheetId=\"2\" r:id=\"rId2\"/>"
        "<sheet name=\"Chart\" sheetId=\"3\" r:id=\"rId3\"/>"
        "<sheet name=\"First\" sheetId=\"1\" r:id=\"rId1\"/>"
        "</sheets></workbook>";
    // Entry 1 is rich text: its runs "ri" and "ch " join to "rich ", and the phonetic run "x" is
    // left out. Entry 2 uses the _xHHHH_ escape: _x000D_ becomes a carriage return, and _x005F_ is
    // an escaped underscore, so the following x0041_ stays literal.
    const QByteArray strings =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\" uniqueCount=\"3\">"
        "<si><t>plain</t></si>"
        "<si><r><rPr><b/></rPr><t>ri</t></r><r><t xml:space=\"preserve\">ch </t></r><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></si>"
        "<si><t>a_x000D_b_x005F_x0041_</t></si>"
        "</sst>";
    // Cells without r follow the previous cell, so after B2 come C2 and D2. The row without r
    // follows row 2 and becomes row 3, so its first cell is A3. E3 has a formula but no value, so
    // it reads as empty.
    const QByteArray sheet_a =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c><c t=\"e\"><v>#DIV/0!</v></c></row>"
        "<row><c t=\"inlineStr\"><is><t>next row</t></is></c><c r=\"C3\" t=\"n\"><v>1.5E2</v></c>"
        "<c r=\"D3\" t=\"str\"><f>A1</f><v>12:Name</v></c><c r=\"E3\"><f>1/0</f></c></row>"
        "</sheetData></worksheet>";
    const QByteArray sheet_b =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData></worksheet>";
    // The package relationships point to book/main.xml, so the reader has to follow _rels/.rels to
    // find the workbook. The absolute target /book/sheets/a.xml counts from the package root. The
    // relative target sheets/../sheets/b.xml resolves against book/ to book/sheets/b.xml. No part
    // is stored for the chart sheet, and opening still succeeds.
    write_zip(path, {
                        {QStringLiteral("_rels/.rels"),
                         rels(QStringLiteral("<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"book/main.xml\"/>"))},
                        {QStringLiteral("book/main.xml"), workbook},
                        {QStringLiteral("book/_rels/main.xml.rels"),
                         rels(QStringLiteral(
                             "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"/book/sheets/a.xml\"/>"
                             "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"sheets/../sheets/b.xml\"/>"
                             "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet\" Target=\"charts/c.xml\"/>"
                             "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"strings.xml\"/>"))},
                        {QStringLiteral("book/strings.xml"), strings},
                        {QStringLiteral("book/sheets/a.xml"), sheet_a},
                        {QStringLiteral("book/sheets/b.xml"), sheet_b},
                    });

    XlsxReader reader;
    reader.open(path);
    QCOMPARE(reader.sheet_titles(), (QStringList{QStringLiteral("Second first"), QStringLiteral("First")}));
    // Sheet 0 is "Second first", reached through rId2 to b.xml; its A1 is shared string 0.
    QCOMPARE(reader.sheet(0).cell(QStringLiteral("A1")).text(), QStringLiteral("plain"));
    const XlsxSheet& sheet = reader.sheet(1);
    QCOMPARE(sheet.cell(QStringLiteral("B2")).text(), QStringLiteral("rich "));
    QCOMPARE(sheet.cell(QStringLiteral("C2")).text(), QStringLiteral("a\rb_x0041_"));
    QVERIFY(sheet.cell(QStringLiteral("D2")).is_error());
    QCOMPARE(sheet.cell(QStringLiteral("A3")).text(), QStringLiteral("next row"));
    QCOMPARE(sheet.cell(QStringLiteral("C3")).number(), 150.0);
    QCOMPARE(sheet.cell(QStringLiteral("D3")).text(), QStringLiteral("12:Name"));
    QVERIFY(sheet.cell(QStringLiteral("E3")).is_empty());
}

// Each row pairs a name with its zero-based row and column. In AA43, the A after the first 26
// letters gives column 26. In AW21, 26 plus W's 22 gives column 48. XFD1048576 is the last cell a
// sheet allows.
void XlsxReaderTest::cell_names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("A1") << QStringLiteral("A1") << 0 << 0;
    QTest::newRow("Z9") << QStringLiteral("Z9") << 8 << 25;
    QTest::newRow("AA43") << QStringLiteral("AA43") << 42 << 26;
    QTest::newRow("AW21") << QStringLiteral("AW21") << 20 << 48;
    // Dollar signs mark absolute references, and parsing ignores them.
    QTest::newRow("absolute") << QStringLiteral("$E$134") << 133 << 4;
    QTest::newRow("XFD") << QStringLiteral("XFD1048576") << 1048575 << 16383;
}

void XlsxReaderTest::cell_names()
{
    QFETCH(QString, name);
    QFETCH(int, row);
    QFETCH(int, column);
    // Starting both outputs at -1 shows that a successful parse wrote them.
    int r = -1;
    int c = -1;
    QVERIFY(xlsx_parse_cell_name(name, &r, &c));
    QCOMPARE(r, row);
    QCOMPARE(c, column);
    // A built name never contains $ signs, so the expected text has them removed.
    QCOMPARE(xlsx_cell_name(row, column), QString(name).remove(u'$'));
    // These are rejected: empty text, a letter or a digit alone, row 0, digits before letters,
    // trailing letters, a minus sign, column XFE just past XFD, and row 1048577 just past the last
    // row.
    for (const char* bad : {"", "A", "1", "A0", "1A", "A1B", "A-1", "XFE1", "A1048577"})
        QVERIFY2(!xlsx_parse_cell_name(QString::fromLatin1(bad), &r, &c), bad);
}

void XlsxReaderTest::refuses_missing_and_foreign_files()
{
    XlsxReader reader;
    // A path that does not exist throws FileNotFoundError; each of the other failures below throws
    // ValueError.
    QVERIFY_THROWS_EXCEPTION(FileNotFoundError, reader.open(m_dir.filePath(QStringLiteral("missing.xlsx"))));

    const QString text_file = m_dir.filePath(QStringLiteral("not_a_zip.xlsx"));
    QFile file(text_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("just some text, not a workbook");
    file.close();
    QVERIFY_THROWS_EXCEPTION(ValueError, reader.open(text_file));

    const QString other_zip = m_dir.filePath(QStringLiteral("other.xlsx"));
    // A valid zip that holds no workbook parts is still refused.
    write_zip(other_zip, {{QStringLiteral("readme.txt"), QByteArray("hello")}});
    QVERIFY_THROWS_EXCEPTION(ValueError, reader.open(other_zip));

    const QString broken = m_dir.filePath(QStringLiteral("broken.xlsx"));
    // The workbook part is cut off inside an attribute, so its XML cannot be parsed.
    write_zip(broken, {{QStringLiteral("xl/workbook.xml"), QByteArray("<workbook><sheets><sheet name=")}});
    QVERIFY_THROWS_EXCEPTION(ValueError, reader.open(broken));
    // After the failed opens, the reader stays closed.
    QVERIFY(!reader.is_open());
}

namespace {

// A one-sheet workbook whose sheet data is `rows`.
QList<QPair<QString, QByteArray>> one_sheet_parts(const QByteArray& rows)
{
    // The only sheet is named S, and the expected error messages below quote that name.
    return {
        {QStringLiteral("xl/workbook.xml"),
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         rels(QStringLiteral("<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"s.xml\"/>"))},
        {QStringLiteral("xl/s.xml"),
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows +
             "</sheetData></worksheet>"},
    };
}

} // namespace

void XlsxReaderTest::refuses_cells_outside_the_sheet_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QString>("message"); // empty: the sheet loads
    // Row 1048576 holding cell XFD1048576 is the largest position allowed, so this sheet loads.
    const QByteArray last_row = "<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>";
    // One row filled with 16384 unnumbered cells, A through XFD. It has no closing tag, so each
    // data row can either close it or append one more cell.
    const QByteArray cells_16384 = [] {
        QByteArray row = "<row r=\"1\">";
        for (int i = 0; i < 16384; ++i)
            row += "<c><v>1</v></c>";
        return row;
    }();
    QTest::newRow("last cell of the sheet") << last_row << QString();
    QTest::newRow("16384 cells in a row") << cells_16384 + "</row>" << QString();
    // Messages are checked by containment: this row checks the full text, including the sheet name
    // and range, while the other rows check only the start.
    QTest::newRow("lowest row number")
        << QByteArray("<row r=\"-2147483648\"/>") << QStringLiteral("Invalid row number -2147483648 in sheet \"S\" (rows go from 1 to 1048576)");
    // A row at the highest int is refused for its own number, before a following row or cell would
    // need a position past it.
    QTest::newRow("highest int row, then a row")
        << QByteArray("<row r=\"2147483647\"/><row/>") << QStringLiteral("Invalid row number 2147483647");
    QTest::newRow("highest int row, then a cell")
        << QByteArray("<row r=\"2147483647\"><c><v>1</v></c></row>") << QStringLiteral("Invalid row number 2147483647");
    QTest::newRow("row 0") << QByteArray("<row r=\"0\"/>") << QStringLiteral("Invalid row number 0");
    QTest::newRow("row past the sheet") << QByteArray("<row r=\"1048577\"/>") << QStringLiteral("Invalid row number 1048577");
    QTest::newRow("row not a number") << QByteArray("<row r=\"x1\"/>") << QStringLiteral("Invalid row number x1");
    // An unnumbered row after row 1048576 would be row 1048577, so it is refused with the
    // row-count message instead of a row number.
    QTest::newRow("unnumbered row past the sheet")
        << last_row + "<row/>" << QStringLiteral("Sheet \"S\" has more than 1048576 rows");
    QTest::newRow("cell row past the sheet")
        << QByteArray("<row><c r=\"A1048577\"><v>1</v></c></row>") << QStringLiteral("Invalid cell reference A1048577");
    QTest::newRow("cell column past the sheet")
        << QByteArray("<row><c r=\"XFE1\"><v>1</v></c></row>") << QStringLiteral("Invalid cell reference XFE1");
    // A cell without r after XFD1 would need column 16385.
    QTest::newRow("unnumbered cell past the last column")
        << QByteArray("<row><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>")
        << QStringLiteral("Row 1 of sheet \"S\" has more than 16384 cells");
    QTest::newRow("16385 cells in a row")
        << cells_16384 + "<c><v>1</v></c></row>" << QStringLiteral("Row 1 of sheet \"S\" has more than 16384 cells");
}

void XlsxReaderTest::refuses_cells_outside_the_sheet()
{
    QFETCH(QByteArray, rows);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(QStringLiteral("limits.xlsx"));
    write_zip(path, one_sheet_parts(rows));
    XlsxReader reader;
    // open does not read the sheet data: this call succeeds even for bad rows, and the failure
    // comes from sheet(0) inside the try below.
    reader.open(path);
    if (message.isEmpty()) {
        XlsxSheet sheet = reader.sheet(0);
        // Depending on the data row, either the rows reach 1048576 or the columns reach 16384.
        QVERIFY(sheet.row_count() == 1048576 || sheet.column_count() == 16384);
        // Row index 1048576 and column index 16384 are each one past the last valid zero-based
        // index, so set_cell throws.
        QVERIFY_THROWS_EXCEPTION(IndexError, sheet.set_cell(1048576, 0, XlsxCellValue::from_number(1)));
        QVERIFY_THROWS_EXCEPTION(IndexError, sheet.set_cell(0, 16384, XlsxCellValue::from_number(1)));
        return;
    }
    try {
        reader.sheet(0);
        QFAIL("the sheet loaded");
    } catch (const ValueError& error) {
        // On failure, the full message is shown so it can be compared with the expected fragment.
        QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
    }
}

void XlsxReaderTest::opens_a_workbook_in_memory()
{
    const QString path = m_dir.filePath(QStringLiteral("memory.xlsx"));
    // Row 3 and cell B3 take their positions from r, and the cell holds an inline string.
    write_zip(path, one_sheet_parts("<row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t>in memory</t></is></c></row>"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    XlsxReader reader;
    // The same archive is read from its bytes instead of from a path.
    reader.open_data(bytes, QStringLiteral("memory.xlsx"));
    QCOMPARE(reader.sheet(0).cell(QStringLiteral("B3")).text(), QStringLiteral("in memory"));
    // Bytes that begin like a zip but are not one throw ValueError, and the reader ends up closed
    // even though it held a workbook before.
    QVERIFY_THROWS_EXCEPTION(ValueError, reader.open_data(QByteArray("PK not a zip"), QStringLiteral("x.xlsx")));
    QVERIFY(!reader.is_open());
}

QTEST_GUILESS_MAIN(XlsxReaderTest)
#include "xlsxreader_test.moc"
