/*
 * Checks the CSV exchange of translator texts: how fields are quoted, the export of every text of
 * an opened kernel file, and the import, with delimiter detection, error reporting, reference and
 * comment columns, and columns found by header name. OpenedKernel builds a kernel file from a
 * KernelLayout in a temporary folder and opens it through KernelKind, so each test starts from
 * known bytes. rows() builds a CSV body with the standard header in a chosen delimiter. Refused
 * imports are checked to leave every text untouched, and round trips compare the saved file byte
 * for byte with the built one.
 */
#include "fs/fskind.h"
#include "kernel/kernelkind.h"
#include "translatorcsv.h"
#include "translatorreference.h"
#include "translatortestutil.h"

#include <QtTest>

using namespace kernelfixture;
using namespace translatortest;

namespace {

// Index into KernelLayout::texts of the section that the exports list first; the expected rows
// show it as view 0, named "Battle command text".
constexpr int COMMANDS = 1;

// A kernel file opened through its kind, in a temporary folder.
struct OpenedKernel {
    // Members are built in declaration order: dir must exist before path is put inside it, and
    // file must be built before path writes file.bytes.
    QTemporaryDir dir;
    KernelFile file;
    QString path;
    // Built from the shared game data; the constructor body opens it once path is set.
    KernelKind kind{game_data()};

    explicit OpenedKernel(const KernelLayout& layout = {})
        : file(build_kernel(game_data(), layout)), path(put_file(dir, "kernel.bin", file.bytes))
    {
        // Opens the single kernel file; the second string of the request is left empty in every
        // test here.
        kind.open({{path}, QString()});
    }
    // Writes the CSV next to the kernel file, always under the same name, so each call overwrites
    // the previous CSV and returns its path.
    QString csv(const QByteArray& bytes) { return put_file(dir, "texts.csv", bytes); }
    // Reads the current string of a text through a fresh views() list; view and index are not
    // range-checked here.
    QString text(int view, int index) { return kind.views()[view].texts[index]->get_str(); }
};

// Prepends the standard header joined with the delimiter and ends every line, the last included,
// with CRLF; for example rows("|", {"x|0|1|Feu"}) gives the header line, then "x|0|1|Feu\r\n". The
// first cell "x" takes the section name's place, and the imports below accept it.
QByteArray rows(const QString& delimiter, const QStringList& lines)
{
    return (QStringList{translatorcsv::HEADER.join(delimiter)} + lines).join("\r\n").toUtf8() + "\r\n";
}

} // namespace

class TranslatorCsvTest : public QObject {
    Q_OBJECT

private slots:
    void fields_round_trip_data();
    void fields_round_trip();
    void export_lists_every_text_in_line_order();
    void export_then_import_changes_nothing();
    void import_applies_rows_data();
    void import_applies_rows();
    void faulty_csv_applies_nothing_data();
    void faulty_csv_applies_nothing();
    void answers_say_what_was_done();
    void reference_and_comment_round_trip();
    void columns_found_by_header_data();
    void columns_found_by_header();
    void archive_csv_has_no_extra_columns();
};

// Each row pairs a field with its written form for the delimiter "|": § is the quote character, a
// field holding the delimiter, a § or a line break is quoted with any inner § doubled, and the
// other delimiters ; and , stay bare.
void TranslatorCsvTest::fields_round_trip_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "Fire"
                           << "Fire";
    QTest::newRow("delimiter") << "a|b"
                               << "§a|b§";
    QTest::newRow("quote doubled") << "a§b"
                                   << "§a§§b§";
    QTest::newRow("line break") << "a\nb"
                                << "§a\nb§";
    QTest::newRow("other delimiters untouched") << "a;b,c"
                                                << "a;b,c";
    QTest::newRow("empty") << ""
                           << "";
}

// Checks quote_field on its own, then a full write and read with the field between two plain ones,
// so the quoting must not swallow or shift the neighbouring cells.
void TranslatorCsvTest::fields_round_trip()
{
    QFETCH(QString, field);
    QFETCH(QString, written);
    QCOMPARE(translatorcsv::quote_field(field, "|"), written);
    const QByteArray bytes = translatorcsv::write_rows({{"x", field, "y"}}, "|");
    const QList<translatorcsv::CsvRecord> records = translatorcsv::read_rows(bytes, "|");
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].fields, (QStringList{"x", field, "y"}));
}

// Export writes the header, then one row per text with the section name, view index, text index
// and text, in view and text order; an escape written as backslash-n stays as those two
// characters.
void TranslatorCsvTest::export_lists_every_text_in_line_order()
{
    KernelLayout layout;
    layout.texts[COMMANDS] = {zt("Attack"), zt("Line\\ntwo")};
    OpenedKernel kernel(layout);
    const QByteArray csv = translatorcsv::translation_csv(kernel.kind.views());
    // Splitting on \n leaves the \r of each CRLF at the end of every line, hence the \r in the
    // expected lines.
    const QList<QByteArray> lines = csv.split('\n');
    QCOMPARE(lines[0], QByteArray("Section data name|Section Widget id|Text Sub id|Text\r"));
    QCOMPARE(lines[1], QByteArray("Battle command text|0|0|Attack\r"));
    QCOMPARE(lines[2], QByteArray("Battle command text|0|1|Line\\ntwo\r"));
    // Counts texts over all views so the read-back check covers every section, not just the first;
    // the +1 is the header row.
    int total = 0;
    for (const TranslatorView& view : kernel.kind.views())
        total += int(view.texts.size());
    QCOMPARE(int(translatorcsv::read_rows(csv, "|").size()), total + 1);
}

// An empty text, a text holding the other delimiters, an escaped line break and an entry without
// text must all survive an export and import with zero changes, and the save then rewrites the
// kernel exactly as built.
void TranslatorCsvTest::export_then_import_changes_nothing()
{
    KernelLayout layout;
    // Marks entry 0 of section 7 as having no text, so the round trip also covers such an entry.
    layout.no_text[7] = {0};
    layout.texts[COMMANDS] = {zt(""), zt("a;b,c"), zt("Line\\ntwo")};
    OpenedKernel kernel(layout);
    const QString csv = kernel.dir.filePath("kernel.csv");
    kernel.kind.export_csv(csv);
    QCOMPARE(kernel.kind.import_csv(csv).texts_changed, 0);
    // An empty string saves over the opened file; comparing with the built bytes shows the import
    // altered nothing.
    kernel.kind.save(QString());
    QCOMPARE(testsupport::read_file(kernel.path), kernel.file.bytes);
}

// Each row gives a CSV, the view and text index to read after the import, and the text expected
// there.
void TranslatorCsvTest::import_applies_rows_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bar") << rows("|", {"x|0|1|Feu"}) << 0 << 1 << "Feu";
    // The delimiter is found from the file, not passed in; the second data row edits view 1, text
    // 0.
    QTest::newRow("semicolon detected") << rows(";", {"x;0;1;Feu", "x;1;0;Glace"}) << 1 << 0 << "Glace";
    // A comma delimiter with the cell quoted by §, so its comma stays part of the text.
    QTest::newRow("comma detected, quoted") << rows(",", {"x,0,2,§Feu, Glace§"}) << 0 << 2 << "Feu, Glace";
    // The import turns a backtick into an apostrophe.
    QTest::newRow("backtick becomes apostrophe") << rows("|", {"x|0|1|Squall`s"}) << 0 << 1 << "Squall's";
    QTest::newRow("backslash n kept as a line break") << rows("|", {"x|0|1|a\\nb"}) << 0 << 1 << "a\\nb";
    // An empty cell does not blank the text: the fixture's generated text for that entry stays.
    QTest::newRow("empty text leaves the text") << rows("|", {"x|0|1|"}) << 0 << 1 << generated_text(COMMANDS, 1);
    // A UTF-8 byte-order mark before the header and empty trailing cells are both accepted.
    QTest::newRow("byte-order mark and empty columns after")
        << QByteArray("\xEF\xBB\xBF") + rows("|", {"x|0|1|Feu||"}) << 0 << 1 << "Feu";
}

void TranslatorCsvTest::import_applies_rows()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, view);
    QFETCH(int, index);
    QFETCH(QString, expected);
    OpenedKernel kernel;
    kernel.kind.import_csv(kernel.csv(csv));
    QCOMPARE(kernel.text(view, index), expected);
}

// Each CSV has a good row changing text 0 0 and then one faulty row; reason is a part of the
// expected message. Rows count the header as row 1, so the faulty row is row 3.
void TranslatorCsvTest::faulty_csv_applies_nothing_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("reason");
    const QString good = "x|0|0|Changed";
    // Converting to Latin-1 turns é into a byte that is not valid UTF-8.
    QTest::newRow("Latin-1") << QString::fromUtf8(rows("|", {good, "x|0|1|caf\u00e9"})).toLatin1() << "not UTF-8";
    QTest::newRow("two columns") << rows("|", {good, "x|0"}) << "Row 3 has 2 columns";
    QTest::newRow("view index 999") << rows("|", {good, "x|999|0|a"}) << "Row 3: Section Widget id 999";
    QTest::newRow("text index past the view") << rows("|", {good, "x|0|5000|a"}) << "Row 3: Text Sub id 5000";
    QTest::newRow("index not a number") << rows("|", {good, "x|zero|0|a"}) << "Row 3: the Section Widget id";
    QTest::newRow("negative index") << rows("|", {good, "x|0|-1|a"}) << "Row 3: the Text Sub id";
    // A character the game font cannot encode is refused and quoted in the message.
    QTest::newRow("character outside the font") << rows("|", {good, "x|0|1|\u4e2d"}) << "Row 3: \"\u4e2d\" cannot";
    QTest::newRow("quote never closed") << rows("|", {good, "x|0|1|§open"}) << "never closed";
    // View 6, entry 0 is the entry the test function marks with no_text[7], so a text for it is
    // refused.
    QTest::newRow("text for an entry without text") << rows("|", {good, "x|6|0|Squall"}) << "entry without text";
}

// Every row is checked before any is applied: the good first row must not be applied when a later
// row fails, so text 0 0 keeps its generated value.
void TranslatorCsvTest::faulty_csv_applies_nothing()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, reason);
    KernelLayout layout;
    layout.no_text[7] = {0};
    OpenedKernel kernel(layout);
    try {
        kernel.kind.import_csv(kernel.csv(csv));
        // Reaching this means import_csv returned without throwing ValueError.
        QFAIL("the CSV was applied");
    } catch (const ValueError& error) {
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
    QCOMPARE(kernel.text(0, 0), generated_text(COMMANDS, 0));
}

void TranslatorCsvTest::answers_say_what_was_done()
{
    KernelLayout layout;
    layout.texts[COMMANDS] = {zt("Attack"), zt(""), zt("Magic")};
    OpenedKernel kernel(layout);
    int nb_text = 0;
    for (const TranslatorView& view : kernel.kind.views())
        nb_text += int(view.texts.size());
    const QString csv = kernel.dir.filePath("kernel.csv");
    const TranslatorCsvExportReport exported = kernel.kind.export_csv(csv);
    // The export counts every text of every view, empty ones included.
    QCOMPARE(exported.texts_written, nb_text);
    QCOMPARE(translator_csv_export_answer(exported, csv), QStringLiteral("%1 texts written to %2").arg(nb_text).arg(csv));

    // An empty cell over a text that is not empty is reported, not applied; over an empty text it
    // is the text as it is.
    const TranslatorCsvImportReport imported =
        kernel.kind.import_csv(kernel.csv(rows("|", {"x|0|0|Fight", "x|0|1|", "x|0|2|", "x|0|2|"})));
    // Only the "Fight" row changes a text; the empty cell over the empty text 1 is neither applied
    // nor reported, while the two empty cells over "Magic" are each reported, the duplicate row
    // included.
    QCOMPARE(imported.texts_changed, 1);
    QCOMPARE(imported.empty_cells.size(), 2);
    QCOMPARE(imported.empty_cells[0].row, 4);
    QCOMPARE(kernel.text(0, 2), QStringLiteral("Magic"));
    QCOMPARE(translator_csv_import_answer(imported),
             QStringLiteral("1 text changed\n"
                            "Row 4: the text cell is empty; text 2 of \"Battle command text\" was left as it was\n"
                            "Row 5: the text cell is empty; text 2 of \"Battle command text\" was left as it was"));
    // An empty report reads as no change.
    QCOMPARE(translator_csv_import_answer({}), QStringLiteral("No text changed"));
    // Twelve equal empty cells: the description lists ten of them and ends with a count of the
    // other 2.
    QList<TranslatorCsvEmptyCell> many(12, {7, 1, "v"});
    QVERIFY(translatorcsv::describe_empty_cells(many).endsWith("\n... and 2 more rows with an empty text cell"));
}

// Follows comments through a full cycle: export with a Reference column, import of a CSV with a
// Comment column, export again, and removal of a comment by an emptied cell; the kernel must still
// save as built.
void TranslatorCsvTest::reference_and_comment_round_trip()
{
    KernelLayout translated;
    translated.texts[COMMANDS] = {zt("Attaque"), zt("Ligne\\ndeux")};
    OpenedKernel kernel(translated);
    KernelLayout original;
    original.texts[COMMANDS] = {zt("Attack"), zt("Line two\\nthree")};
    // The reference is a second kernel in the same folder, built with other texts in the same
    // section.
    const QString reference_path = put_file(kernel.dir, "kernel_en.bin", build_kernel(game_data(), original).bytes);
    const auto reference = TranslatorReference::open(game_data(), kernel.kind, {{reference_path}, QString()});

    // The reference column; no Comment column before any comment.
    const QString csv = kernel.dir.filePath("kernel.csv");
    // Passing the reference adds a Reference column with the reference's text at the same view and
    // index; no Comment column is written while no comment exists.
    kernel.kind.export_csv(csv, {reference.get(), false});
    QList<QByteArray> lines = testsupport::read_file(csv).split('\n');
    QCOMPARE(lines[0], QByteArray("Section data name|Section Widget id|Text Sub id|Text|Reference\r"));
    QCOMPARE(lines[1], QByteArray("Battle command text|0|0|Attaque|Attack\r"));
    QCOMPARE(lines[2], QByteArray("Battle command text|0|1|Ligne\\ndeux|Line two\\nthree\r"));

    // A translator adds notes in a Comment column; the import keeps them (and ignores Reference).
    const QString noted = kernel.csv(rows("|", {"x|0|0|Attaque|Attack|check the menu width", "x|0|1|Ligne\\ndeux|ignored|§a|b§"})
                                         .replace("Text\r\n", "Text|Reference|Comment\r\n"));
    const TranslatorCsvImportReport imported = kernel.kind.import_csv(noted);
    // The texts equal those already open, so none change, but both comments are new.
    QCOMPARE(imported.texts_changed, 0);
    QCOMPARE(imported.comments_changed, 2);
    QCOMPARE(translator_csv_import_answer(imported), QStringLiteral("No text changed, 2 comments read"));
    QCOMPARE(kernel.kind.comment(0, 1), QStringLiteral("a|b"));

    // The next export writes them back, with or without the reference; importing it changes nothing.
    kernel.kind.export_csv(csv);
    lines = testsupport::read_file(csv).split('\n');
    QCOMPARE(lines[0], QByteArray("Section data name|Section Widget id|Text Sub id|Text|Comment\r"));
    QCOMPARE(lines[1], QByteArray("Battle command text|0|0|Attaque|check the menu width\r"));
    QCOMPARE(lines[3], QByteArray("Battle command text|0|2|") + generated_text(COMMANDS, 2).toUtf8() + "|\r");
    // With the reference, Reference comes before Comment.
    kernel.kind.export_csv(csv, {reference.get(), false});
    QVERIFY(testsupport::read_file(csv).startsWith("Section data name|Section Widget id|Text Sub id|Text|Reference|Comment\r\n"));
    // Importing that export changes neither texts nor comments, and its Reference column is
    // ignored.
    const TranslatorCsvImportReport again = kernel.kind.import_csv(csv);
    QCOMPARE(again.texts_changed, 0);
    QCOMPARE(again.comments_changed, 0);
    QCOMPARE(kernel.kind.comments().size(), 2);

    // A CSV without a Comment column (today's) leaves the comments as they are; an emptied cell removes one.
    kernel.kind.import_csv(kernel.csv(rows("|", {"x|0|0|Attaque!"})));
    QCOMPARE(kernel.kind.comment(0, 0), QStringLiteral("check the menu width"));
    // This header lacks the section name column; columns are found by name, the row sets text 0 0
    // back to "Attaque", and its empty Comment cell deletes that comment.
    kernel.kind.import_csv(kernel.csv(QByteArray("Section Widget id|Text Sub id|Text|Comment\r\n0|0|Attaque|\r\n")));
    QCOMPARE(kernel.kind.comment(0, 0), QString());
    QCOMPARE(kernel.text(0, 0), QStringLiteral("Attaque"));
    // The text is back to its built value and a comment still exists, yet the save gives the built
    // bytes, so comments are not written into the kernel file.
    kernel.kind.save(QString());
    QCOMPARE(testsupport::read_file(kernel.path), kernel.file.bytes);
}

void TranslatorCsvTest::columns_found_by_header_data()
{
    QTest::addColumn<QByteArray>("csv");
    // On error, expected is the start of the CsvImportError message.
    QTest::addColumn<QString>("expected"); // text 0 1 after the import, or the error
    QTest::newRow("today's four columns") << rows("|", {"x|0|1|Feu"}) << "Feu";
    // Header names match whatever their letter case and surrounding spaces, in any order.
    QTest::newRow("columns in another order, other letter case")
        << QByteArray("text|COMMENT| text sub id |Section Widget ID\r\nFeu|note|1|0\r\n") << "Feu";
    QTest::newRow("unknown columns around") << QByteArray("Notes|Section Widget id|Text Sub id|Text|Status\r\nn|0|1|Feu|ok\r\n")
                                            << "Feu";
    // A row shorter than the header is accepted while it still reaches the Text column.
    QTest::newRow("trailing empty cells dropped by a spreadsheet")
        << QByteArray("Section data name|Section Widget id|Text Sub id|Text|Reference|Comment\r\nx|0|1|Feu\r\n") << "Feu";
    // A header with none of the known names falls back to the four standard columns in their
    // order.
    QTest::newRow("other header: the four columns in their order")
        << QByteArray("a|b|c|d\r\nx|0|1|Feu\r\n") << "Feu";
    // A row longer than the header is refused, and the message lists the expected columns.
    QTest::newRow("a row past the header's columns")
        << QByteArray("Section data name|Section Widget id|Text Sub id|Text|Comment\r\nx|0|1|Feu|a|b\r\n")
        << "Row 2 has 6 columns, 5 expected (Section data name, Section Widget id, Text Sub id, Text, Comment)";
    // Here Text is the fourth column, so a three-cell row lacks it and is refused.
    QTest::newRow("a row short of the text column")
        << QByteArray("Comment|Text Sub id|Section Widget id|Text\r\nn|1|0\r\n") << "Row 2 has 3 columns, 4 expected";
}

// Either branch checks text 0 1: changed after an accepted import, or still the generated value
// after a refused one.
void TranslatorCsvTest::columns_found_by_header()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, expected);
    OpenedKernel kernel;
    try {
        kernel.kind.import_csv(kernel.csv(csv));
        QCOMPARE(kernel.text(0, 1), expected);
    } catch (const CsvImportError& error) {
        QVERIFY2(error.message().startsWith(expected), qPrintable(error.message()));
        QCOMPARE(kernel.text(0, 1), generated_text(COMMANDS, 1));
    }
}

void TranslatorCsvTest::archive_csv_has_no_extra_columns()
{
    // The archive tool writes its own CSV: asking for a Reference or Comment column is refused before
    // the tool runs, and nothing is written.
    QTemporaryDir dir;
    // The archive kind is opened on field.fs, field.fi and field.fl files that each hold one byte.
    FieldFsKind kind(game_data());
    for (const char* name : {"field.fi", "field.fl"})
        put_file(dir, name, "x");
    kind.open({{put_file(dir, "field.fs", "x")}, QString()});
    const QString csv = dir.filePath("field.csv");
    try {
        // A null reference with the flag set is refused too.
        kind.export_csv(csv, {nullptr, true});
        QFAIL("the CSV was written");
    } catch (const ValueError& error) {
        QCOMPARE(error.message(),
                 QStringLiteral("The CSV of a field archive is the archive tool's own, without Reference or Comment columns"));
    }
    // The refusal comes before any output file is created.
    QVERIFY(!QFile::exists(csv));
}

QTEST_GUILESS_MAIN(TranslatorCsvTest)
#include "translatorcsv_test.moc"
