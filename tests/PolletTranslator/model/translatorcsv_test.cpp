#include "kernel/kernelkind.h"
#include "translatorcsv.h"
#include "translatortestutil.h"

#include <QtTest>

using namespace kernelfixture;
using namespace translatortest;

namespace {

constexpr int COMMANDS = 1;

// A kernel file opened through its kind, in a temporary folder.
struct OpenedKernel {
    QTemporaryDir dir;
    KernelFile file;
    QString path;
    KernelKind kind{game_data()};

    explicit OpenedKernel(const KernelLayout& layout = {})
        : file(build_kernel(game_data(), layout)), path(put_file(dir, "kernel.bin", file.bytes))
    {
        kind.open({{path}, QString()});
    }
    QString csv(const QByteArray& bytes) { return put_file(dir, "texts.csv", bytes); }
    QString text(int view, int index) { return kind.views()[view].texts[index]->get_str(); }
};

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
};

void TranslatorCsvTest::fields_round_trip_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "Fire" << "Fire";
    QTest::newRow("delimiter") << "a|b" << "§a|b§";
    QTest::newRow("quote doubled") << "a§b" << "§a§§b§";
    QTest::newRow("line break") << "a\nb" << "§a\nb§";
    QTest::newRow("other delimiters untouched") << "a;b,c" << "a;b,c";
    QTest::newRow("empty") << "" << "";
}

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

void TranslatorCsvTest::export_lists_every_text_in_line_order()
{
    KernelLayout layout;
    layout.texts[COMMANDS] = {zt("Attack"), zt("Line\\ntwo")};
    OpenedKernel kernel(layout);
    const QByteArray csv = translatorcsv::translation_csv(kernel.kind.views());
    const QList<QByteArray> lines = csv.split('\n');
    QCOMPARE(lines[0], QByteArray("Section data name|Section Widget id|Text Sub id|Text\r"));
    QCOMPARE(lines[1], QByteArray("Battle command text|0|0|Attack\r"));
    QCOMPARE(lines[2], QByteArray("Battle command text|0|1|Line\\ntwo\r"));
    int total = 0;
    for (const TranslatorView& view : kernel.kind.views())
        total += int(view.texts.size());
    QCOMPARE(int(translatorcsv::read_rows(csv, "|").size()), total + 1);
}

void TranslatorCsvTest::export_then_import_changes_nothing()
{
    KernelLayout layout;
    layout.no_text[7] = {0};
    layout.texts[COMMANDS] = {zt(""), zt("a;b,c"), zt("Line\\ntwo")};
    OpenedKernel kernel(layout);
    const QString csv = kernel.dir.filePath("kernel.csv");
    kernel.kind.export_csv(csv);
    QCOMPARE(kernel.kind.import_csv(csv).texts_changed, 0);
    kernel.kind.save(QString());
    QCOMPARE(testsupport::read_file(kernel.path), kernel.file.bytes);
}

void TranslatorCsvTest::import_applies_rows_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bar") << rows("|", {"x|0|1|Feu"}) << 0 << 1 << "Feu";
    QTest::newRow("semicolon detected") << rows(";", {"x;0;1;Feu", "x;1;0;Glace"}) << 1 << 0 << "Glace";
    QTest::newRow("comma detected, quoted") << rows(",", {"x,0,2,§Feu, Glace§"}) << 0 << 2 << "Feu, Glace";
    QTest::newRow("backtick becomes apostrophe") << rows("|", {"x|0|1|Squall`s"}) << 0 << 1 << "Squall's";
    QTest::newRow("backslash n kept as a line break") << rows("|", {"x|0|1|a\\nb"}) << 0 << 1 << "a\\nb";
    QTest::newRow("empty text leaves the text") << rows("|", {"x|0|1|"}) << 0 << 1 << generated_text(COMMANDS, 1);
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

void TranslatorCsvTest::faulty_csv_applies_nothing_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("reason");
    const QString good = "x|0|0|Changed";
    QTest::newRow("Latin-1") << QString::fromUtf8(rows("|", {good, "x|0|1|caf\u00e9"})).toLatin1() << "not UTF-8";
    QTest::newRow("two columns") << rows("|", {good, "x|0"}) << "Row 3 has 2 columns";
    QTest::newRow("view index 999") << rows("|", {good, "x|999|0|a"}) << "Row 3: Section Widget id 999";
    QTest::newRow("text index past the view") << rows("|", {good, "x|0|5000|a"}) << "Row 3: Text Sub id 5000";
    QTest::newRow("index not a number") << rows("|", {good, "x|zero|0|a"}) << "Row 3: the Section Widget id";
    QTest::newRow("negative index") << rows("|", {good, "x|0|-1|a"}) << "Row 3: the Text Sub id";
    QTest::newRow("character outside the font") << rows("|", {good, "x|0|1|\u4e2d"}) << "Row 3: \"\u4e2d\" cannot";
    QTest::newRow("quote never closed") << rows("|", {good, "x|0|1|§open"}) << "never closed";
    QTest::newRow("text for an entry without text") << rows("|", {good, "x|6|0|Squall"}) << "entry without text";
}

void TranslatorCsvTest::faulty_csv_applies_nothing()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, reason);
    KernelLayout layout;
    layout.no_text[7] = {0};
    OpenedKernel kernel(layout);
    try {
        kernel.kind.import_csv(kernel.csv(csv));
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
    QCOMPARE(exported.texts_written, nb_text);
    QCOMPARE(translator_csv_export_answer(exported, csv), QStringLiteral("%1 texts written to %2").arg(nb_text).arg(csv));

    // An empty cell over a text that is not empty is reported, not applied; over an empty text it
    // is the text as it is.
    const TranslatorCsvImportReport imported =
        kernel.kind.import_csv(kernel.csv(rows("|", {"x|0|0|Fight", "x|0|1|", "x|0|2|", "x|0|2|"})));
    QCOMPARE(imported.texts_changed, 1);
    QCOMPARE(imported.empty_cells.size(), 2);
    QCOMPARE(imported.empty_cells[0].row, 4);
    QCOMPARE(kernel.text(0, 2), QStringLiteral("Magic"));
    QCOMPARE(translator_csv_import_answer(imported),
             QStringLiteral("1 text changed\n"
                            "Row 4: the text cell is empty; text 2 of \"Battle command text\" was left as it was\n"
                            "Row 5: the text cell is empty; text 2 of \"Battle command text\" was left as it was"));
    QCOMPARE(translator_csv_import_answer({}), QStringLiteral("No text changed"));
    QList<TranslatorCsvEmptyCell> many(12, {7, 1, "v"});
    QVERIFY(translatorcsv::describe_empty_cells(many).endsWith("\n... and 2 more rows with an empty text cell"));
}

QTEST_GUILESS_MAIN(TranslatorCsvTest)
#include "translatorcsv_test.moc"
