// The workbook layout written for a monster, and reading it back into the monster file.
#include "xlsxmanager.h"

#include "monsteranalyser.h"
#include "xlsxreader.h"
#include "xlsxtestutil.h"

#include <QRegularExpression>
#include <QtEndian>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace xlsxtest;

namespace {

// Writes the monster files and exports them, in order, to one workbook.
QString export_monsters(const QDir& dir, const QList<std::pair<QString, testsupport::MonsterFixture>>& monsters,
                        bool analyse_ai, const QString& workbook = QStringLiteral("out.xlsx"))
{
    // The calls follow a fixed order: create_file, then load, analyse and export for each monster,
    // then create_ref_data and close_file once. The reference sheet therefore comes after the
    // monster sheets. analyse_ai adds the AI block below the abilities.
    DatToXlsx exporter;
    const QString path = dir.filePath(workbook);
    exporter.create_file(path);
    for (const auto& [name, fixture] : monsters) {
        MonsterAnalyser monster(store());
        // write_file returns the path it wrote, and the model loads from that path.
        monster.load_file_data(write_file(dir, name, fixture.build()), store());
        monster.analyse_loaded_data(store());
        exporter.export_to_xlsx(monster, name, store(), analyse_ai);
    }
    exporter.create_ref_data(store());
    exporter.close_file();
    return path;
}

// Short form for a text cell value, used in the data rows.
XlsxCellValue text(const QString& value)
{
    return XlsxCellValue::from_text(value);
}

} // namespace

// Each test drives the exporter DatToXlsx or the importer XlsxToDat on monster fixtures. All
// workbooks go into one temporary folder, each under its own name or subfolder.
class XlsxManagerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void export_writes_the_layout();
    void export_writes_formulas_validations_and_chart();
    void stored_results_are_the_spreadsheet_values();
    void export_writes_the_ai_block();
    void sheet_names_data();
    void sheet_names();
    void skipped_indices_and_duplicate_names();
    void unknown_references_round_trip_data();
    void unknown_references_round_trip();
    void export_import_gives_back_the_bytes();
    void battle_texts_past_the_sheet_stay_in_the_file();
    void animation_count_is_shown_not_read_data();
    void animation_count_is_shown_not_read();
    void libreoffice_saved_workbook_imports_to_the_same_values();
    void id_texts_data();
    void id_texts();
    void reading_battle_texts_data();
    void reading_battle_texts();
    void import_edits_and_limits();
    void import_refuses_bad_cells_data();
    void import_refuses_bad_cells();
    void fresh_model_reads_every_field();

private:
    // The exported sheet of the Gayla monster, and the folder holding its file.
    XlsxSheet gayla_sheet();

    QTemporaryDir m_dir;
    // Root of m_dir as a QDir. gayla_sheet and several tests write their monster files and
    // workbooks straight into it.
    QDir m_files;
};

void XlsxManagerTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_files = QDir(m_dir.path());
    // Builds the shared data store before the first test.
    store();
}

// Exports Gayla afresh to gayla.xlsx on every call and returns the first sheet by value. A test
// may edit its copy without touching the file or other tests.
XlsxSheet XlsxManagerTest::gayla_sheet()
{
    const QString path = export_monsters(m_files, {{QStringLiteral("c0m012.dat"), monster(QStringLiteral("Gayla"), 12)}},
                                         false, QStringLiteral("gayla.xlsx"));
    XlsxReader reader;
    reader.open(path);
    return reader.sheet(0);
}

void XlsxManagerTest::export_writes_the_layout()
{
    const QString path = export_monsters(m_files, {{QStringLiteral("c0m012.dat"), monster(QStringLiteral("Gayla"), 12)}},
                                         false);
    XlsxReader reader;
    reader.open(path);
    QCOMPARE(reader.sheet_titles(), (QStringList{QStringLiteral("12 - Gayla"), QStringLiteral("ref_data")}));
    const XlsxSheet& sheet = reader.sheet(0);

    // Pairs of a one-based cell name and the text that to_string must give. They cover the
    // headers, the info column, the stats in E to H, the defences in O and P, the items in R to U,
    // the misc values in Z and AA, the abilities from AC, and the level table from row 34.
    const QList<std::pair<const char*, QString>> expected{
        {"A1", "Monster info"},
        {"E1", "Value 1"},
        {"H1", "Value 4"},
        {"I1", "Impact 1"},
        {"L1", "Impact 4"},
        {"M1", "Total"},
        {"O1", "Defense name"},
        {"P1", "% Resistance"},
        {"S1", "Low Level"},
        {"T1", "Number"},
        {"U1", "Medium Level"},
        {"W1", "High Level"},
        {"X1", "Number"},
        {"Z1", "Property name"},
        {"AA1", "Value"},
        {"AC1", "Low Level"},
        {"AF1", "Medium Level"},
        {"AI1", "High Level"},
        {"AC2", "Type"},
        {"AD2", "Ability"},
        {"AE2", "Animation"},
        {"AK2", "Animation"},
        {"R16", "Card data"},
        {"R20", "Devour"},
        {"Z42", "Renzokuken"},
        {"E34", "Level"},
        {"A40", "Legends"},
        {"A44", "File data"},
        {"A2", "Name"},
        {"B2", "Gayla"},
        {"A3", "Monster LVL"},
        {"B3", "10"},
        {"A4", "Nb animation"},
        {"B4", "3"},
        {"A5", "Combat text 0"},
        {"B5", "Hello {Squall}"},
        {"A7", "Combat text 2"},
        {"B7", "Third"},
        {"D2", "HP"},
        {"D8", "EVA"},
        {"E2", "12"},
        {"F2", "2"},
        {"H2", "4"},
        {"E3", "11"},
        {"O2", "Fire"},
        {"P2", "900"},
        {"O3", "Ice"},
        {"P3", "-100"},
        {"P4", "-1650"},
        {"O9", "Holy"},
        {"O10", "Death"},
        {"P10", "-100"},
        {"O29", store().status_data_json["status"].toArray()[19].toObject()["name"].toString()},
        {"R2", "Draw 1"},
        {"R5", "Draw 4"},
        {"R6", "Mug 1"},
        {"R10", "Drop 1"},
        {"R13", "Drop 4"},
        {"S2", "0:(none)"},
        {"T2", "0"},
        {"U2", "4:Blizzard"},
        {"S3", "1:Fire"},
        {"S6", "12:" + store().item_data_json["items"].toArray()[12].toObject()["name"].toString()},
        {"R17", "Drop"},
        {"R18", "Mod"},
        {"R19", "Rare mod"},
        {"S17", "12:" + store().card_data_json->value("card_info").toArray()[12].toObject()["name"].toString()},
        {"S18", "2:Bite Bug"},
        {"R21", "Low"},
        {"R22", "Medium"},
        {"R23", "High"},
        {"S21", "4:Damage(m) & Poison"},
        {"Z2", "Medium level"},
        {"AA2", "20"},
        {"Z3", "High Level"},
        {"AA3", "40"},
        {"Z4", "Extra XP"},
        {"AA4", "4660"},
        {"Z5", "XP"},
        {"AA5", "48879"},
        {"Z6", "Mug rate %"},
        {"Z7", "Drop rate %"},
        {"AA7", "1"},
        {"Z8", "AP"},
        {"AA8", "3"},
        {"Z9", "byte0_zz1"},
        {"AA9", "1"},
        {"AA10", "0"},
        {"AA11", "1"},
        {"Z17", "Zombie"},
        {"Z24", "Auto-Protect"},
        {"AA24", "1"},
        {"Z25", "IncreaseSurpriseRNG"},
        {"Z32", "Always obtains card"},
        {"Z33", "byte3_zz1"},
        {"Z40", "byte3_unused_8"},
        {"Z43", "Renzo value 1"},
        {"AA43", "12:" + store().special_action_data_json["special_action"].toArray()[12].toObject()["name"].toString()},
        {"Z50", "Renzo value 8"},
        {"AC3", "2:Magic"},
        {"AD3", "1:Fire"},
        {"AE3", "0"},
        {"AC4", "4:Item"},
        {"AD4", "2:Potion+"},
        {"AC5", "8:Custom"},
        {"AD5", "3:Attack (Cronos)"},
        {"AC6", "0:None"},
        {"AD6", "0:(dummy)"},
        {"AF3", "2:Magic"},
        {"AG3", "2:Fira"},
        {"AH3", "1"},
        {"AK18", "0"},
        {"B41", "Not written back to .dat file, just for info vizualisation"},
        {"B42", "Modified, but risky ! Modified at your own risk"},
        {"A45", "Original file name"},
        {"B45", "c0m012.dat"},
        {"E35", "1"},
        {"E134", "100"},
        {"F34", "HP"},
        {"L34", "EVA"},
    };
    // Each failure message names the cell with both the stored and the expected text.
    for (const auto& [cell, value] : expected)
        QVERIFY2(sheet.cell(QString::fromLatin1(cell)).to_string() == value,
                 qPrintable(QStringLiteral("%1 holds \"%2\", expected \"%3\"")
                                .arg(QString::fromLatin1(cell), sheet.cell(QString::fromLatin1(cell)).to_string(), value)));
    QVERIFY(sheet.cell(QStringLiteral("B2")).is_text());
    QVERIFY(sheet.cell(QStringLiteral("E2")).is_number());
    // AA6 holds a mug rate byte of 128 as a fraction: 128 * 100 / 255 / 100, about 0.502.
    QCOMPARE(sheet.cell(QStringLiteral("AA6")).number(), 128 * 100.0 / 255 / 100);
    // The fixture has three texts, in B5 to B7.
    QVERIFY(sheet.cell(QStringLiteral("A8")).is_empty()); // three texts only
    // The status defences end at O29, twenty rows from O10.
    QVERIFY(sheet.cell(QStringLiteral("O30")).is_empty());

    // Without the AI block, nothing below the abilities in AC to AW.
    for (int row = 18; row < 200; ++row)
        for (int column = DatToXlsx::COL_ABILITIES; column < DatToXlsx::COL_ABILITIES + DatToXlsx::AI_COLUMN_COUNT; ++column)
            QVERIFY2(sheet.cell(row, column).is_empty(), qPrintable(xlsx_cell_name(row, column)));

    // The reference sheet: captions, then every list's id texts in array order.
    const XlsxSheet& ref = reader.sheet(1);
    // Row 0 of ref_data holds one caption per list, with the lists in columns A to G.
    const QStringList captions{"Monster type abilities", "Monster abilities", "Magic", "Items", "Card", "Devour",
                               "Special action"};
    for (int column = 0; column < captions.size(); ++column)
        QCOMPARE(ref.cell(0, column).text(), captions[column]);
    QCOMPARE(ref.cell(QStringLiteral("A2")).text(), QStringLiteral("0:None"));
    QCOMPARE(ref.cell(QStringLiteral("A7")).text(), QStringLiteral("236:Seifer"));
    QCOMPARE(ref.cell(QStringLiteral("C3")).text(), QStringLiteral("1:Fire"));
    QCOMPARE(ref.cell(QStringLiteral("F18")).text(), QStringLiteral("255:") +
                                                         store().devour_data_json["devour"].toArray()[16].toObject()["name"].toString());
    // The abilities list is the longest, so the sheet has its length plus the caption row.
    QCOMPARE(ref.row_count(), 1 + static_cast<int>(store().enemy_abilities_data_json["abilities"].toArray().size()));
    // Entry k of a list sits in row k + 1, so the last special action is at row size, with id 345.
    QCOMPARE(ref.cell(static_cast<int>(store().special_action_data_json["special_action"].toArray().size()), 6).text(),
             QStringLiteral("345:") +
                 store().special_action_data_json["special_action"].toArray().last().toObject()["name"].toString());
}

void XlsxManagerTest::export_writes_formulas_validations_and_chart()
{
    const QString path = export_monsters(m_files, {{QStringLiteral("c0m012.dat"), monster(QStringLiteral("Gayla"), 12)}},
                                         false, QStringLiteral("parts.xlsx"));
    const QString sheet_xml = QString::fromUtf8(zip_part(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    QVERIFY(!sheet_xml.isEmpty());
    // Returns the formula and its stored result as "formula = value". It returns an empty string
    // when the cell holds no formula with a stored value.
    auto formula = [&](const QString& cell) {
        const QRegularExpression re(QStringLiteral("<c r=\"%1\"[^>]*><f>([^<]*)</f><v>([^<]*)</v>").arg(cell));
        const auto match = re.match(sheet_xml);
        return match.hasMatch() ? match.captured(1) + QStringLiteral(" = ") + match.captured(2) : QString();
    };
    // HP: a=12 b=2 c=3 d=4 at level 10; STR (row 3): a=11 b=12 c=13 d=14; VIT (row 4): a=21 b=22 c=23 d=24.
    QCOMPARE(formula(QStringLiteral("I2")), QStringLiteral("FLOOR(E2*(B3*B3/20+B3),1) = 180"));
    QCOMPARE(formula(QStringLiteral("J2")), QStringLiteral("10*F2 = 20"));
    QCOMPARE(formula(QStringLiteral("K2")), QStringLiteral("G2*100*B3 = 3000"));
    QCOMPARE(formula(QStringLiteral("L2")), QStringLiteral("1000*H2 = 4000"));
    QCOMPARE(formula(QStringLiteral("M2")), QStringLiteral("SUM(I2:L2) = 7200"));
    // I3: FLOOR(10 * 11 / 40) = FLOOR(2.75) = 2. J3: FLOOR(10 / 48) = 0.
    QCOMPARE(formula(QStringLiteral("I3")), QStringLiteral("FLOOR(B3*E3/40, 1) = 2"));
    QCOMPARE(formula(QStringLiteral("J3")), QStringLiteral("FLOOR(B3/(4*F3),1) = 0"));
    QCOMPARE(formula(QStringLiteral("K3")), QStringLiteral("FLOOR(G3/4,1) = 3"));
    QCOMPARE(formula(QStringLiteral("L3")), QStringLiteral("FLOOR(B3*B3/(8*H3),1) = 0"));
    QCOMPARE(formula(QStringLiteral("I4")), QStringLiteral("B3*E4 = 210"));
    QCOMPARE(formula(QStringLiteral("J4")), QStringLiteral("FLOOR(B3/F4,1) = 0"));
    QCOMPARE(formula(QStringLiteral("K4")), QStringLiteral("G4 = 23"));
    QCOMPARE(formula(QStringLiteral("L4")), QStringLiteral("-FLOOR(B3/H4,1) = 0"));
    // Row 35 is level 1: FLOOR(12 * 1.05) = 12, plus 20, 300 and 4000, gives 4332, and 4332 / 100
    // is 43.32.
    QCOMPARE(formula(QStringLiteral("F35")),
             QStringLiteral("(FLOOR(E2*(E35*E35/20+E35),1)+10*F2+G2*100*E35+1000*H2)/100 = 43.32"));
    // Row 134 is level 100: 27 + 2 + 3 + 89 = 121, from 1100/40, 100/48, 13/4 and 10000/112.
    QCOMPARE(formula(QStringLiteral("G134")),
             QStringLiteral("FLOOR(E134*E3/40, 1)+FLOOR(E134/(4*F3),1)+FLOOR(G3/4,1)+FLOOR(E134*E134/(8*H3),1) = 121"));
    // Level 1: 21 + 0 + 23 - 0 = 44.
    QCOMPARE(formula(QStringLiteral("H35")), QStringLiteral("E35*E4+FLOOR(E35/F4,1)+G4+-FLOOR(E35/H4,1) = 44"));

    // Validations: stat range, defence ranges, lists over the reference sheet.
    for (const char* needle :
         {"sqref=\"E2:H8\"", "promptTitle=\"Stat\"", "prompt=\"Between 0 and 255\"", "sqref=\"P2:P9\"",
          "prompt=\"Between -100 and 400\"", "promptTitle=\"Status def\"", "sqref=\"P10:P29\"", "sqref=\"S2:S5\"",
          "<formula1>ref_data!$C$2:$C$81</formula1>", "sqref=\"U6:U9\"", "<formula1>ref_data!$D$2:$D$200</formula1>",
          "sqref=\"S17:S19\"", "<formula1>ref_data!$E$2:$E$112</formula1>", "sqref=\"S21:S23\"",
          "<formula1>ref_data!$F$2:$F$18</formula1>", "sqref=\"AA43:AA50\"",
          "<formula1>ref_data!$G$2:$G$347</formula1>", "sqref=\"AC3\"", "<formula1>ref_data!$A$2:$A$7</formula1>",
          "<formula1>ref_data!$B$2:$B$385</formula1>", "<mergeCell ref=\"AC1:AE1\"/>", "<cols>"})
        QVERIFY2(sheet_xml.contains(QString::fromLatin1(needle)), needle);

    // Column widths follow the texts: the legend texts in B, the caption "Number" over short numbers in T.
    auto width = [&](int column) {
        // Column numbers in the sheet part start at 1, hence column + 1. A missing col entry gives
        // an empty capture and a width of 0.
        const QRegularExpression re(QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"([0-9.]+)\"").arg(column + 1));
        return re.match(sheet_xml).captured(1).toDouble();
    };
    // B must fit the legend texts, and T the caption Number.
    QVERIFY2(width(1) > 45 && width(1) < 80, qPrintable(QString::number(width(1))));
    QVERIFY2(width(19) > 6 && width(19) < 12, qPrintable(QString::number(width(19))));
    // AD, holding ability names, is wider than AE, holding animation numbers.
    QVERIFY(width(DatToXlsx::COL_ABILITIES + 1) > width(DatToXlsx::COL_ABILITIES + 2));

    const QString chart = QString::fromUtf8(zip_part(path, QStringLiteral("xl/charts/chart1.xml")));
    QVERIFY(chart.contains(QLatin1String("<c:lineChart>")));
    QVERIFY(chart.contains(QLatin1String("Stat graph")));
    QVERIFY(chart.contains(QLatin1String("<a:t>Level</a:t>")));
    QVERIFY(chart.contains(QLatin1String("<a:t>Stat</a:t>")));
    // Seven series, all smoothed, one per stat line. They run from HP/100 to EVA over the level
    // rows 35 to 134.
    QCOMPARE(chart.count(QLatin1String("<c:ser>")), 7);
    QCOMPARE(chart.count(QLatin1String("<c:smooth val=\"1\"/>")), 7);
    QVERIFY(chart.contains(QLatin1String("<c:v>HP/100</c:v>")));
    QVERIFY(chart.contains(QLatin1String("<c:v>EVA</c:v>")));
    QVERIFY(chart.contains(QLatin1String("'12 - Gayla'!$E$35:$E$134")));
    QVERIFY(chart.contains(QLatin1String("'12 - Gayla'!$L$35:$L$134")));
    const QString drawing = QString::fromUtf8(zip_part(path, QStringLiteral("xl/drawings/drawing1.xml")));
    // Drawing anchors are zero-based: column 13 is N, and row 33 is sheet row 34, the header of
    // the level table.
    QVERIFY(drawing.contains(QLatin1String("<xdr:from><xdr:col>13</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>33</xdr:row>")));
    // 500 pixels high: 25 rows of the default 20 pixels.
    QVERIFY(drawing.contains(QLatin1String("<xdr:row>58</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>")));
}

void XlsxManagerTest::stored_results_are_the_spreadsheet_values()
{
    // HP a=15 at level 42 is 1952.9999999999998 in binary, 1953 in a spreadsheet; a stat byte of 0
    // makes the STR and VIT divisions fail.
    testsupport::MonsterFixture fixture = monster(QStringLiteral("Gayla"), 12);
    // STR gets a second byte of 0 and VIT a fourth byte of 0; these are the divisors read from F3
    // and H4.
    fixture.record.stats[0] = {15, 0, 0, 0};
    fixture.record.stats[1] = {1, 0, 1, 1};
    fixture.record.stats[2] = {1, 1, 1, 0};
    const QString path = export_monsters(m_files, {{QStringLiteral("c0m012.dat"), fixture}}, false,
                                         QStringLiteral("results.xlsx"));
    const QString sheet_xml = QString::fromUtf8(zip_part(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    // Captures the optional type attribute and the stored value of a formula cell, joined by a
    // space. A number has no type, so it comes out as a leading space and the value.
    auto cell = [&](const QString& name) {
        const QRegularExpression re(QStringLiteral("<c r=\"%1\"[^>]*?( t=\"[a-z]+\")?><f>[^<]*</f><v>([^<]*)</v>").arg(name));
        const auto match = re.match(sheet_xml);
        return match.captured(1) + u' ' + match.captured(2);
    };
    // F76 is level 42, since row 35 is level 1. The stored HP/100 is 1953 / 100.
    QCOMPARE(cell(QStringLiteral("F76")), QStringLiteral(" 19.53"));
    // I2 at level 10: 15 * (5 + 10) = 225, which is exact.
    QCOMPARE(cell(QStringLiteral("I2")), QStringLiteral(" 225"));
    // J3 divides by 4 * F3 = 0 and L4 by H4 = 0. M3 and M4 sum over those cells, and G35 and H134
    // repeat the same divisions at a level, so all of them store the error.
    for (const char* failing : {"J3", "M3", "G35", "L4", "M4", "H134"})
        QCOMPARE(cell(QString::fromLatin1(failing)), QStringLiteral(" t=\"e\" #DIV/0!"));
    // K3 is FLOOR(1 / 4) = 0, with no division by zero.
    QCOMPARE(cell(QStringLiteral("K3")), QStringLiteral(" 0"));

    XlsxReader reader;
    reader.open(path);
    // The reader reports a stored error value as an error cell.
    QVERIFY(reader.sheet(0).cell(QStringLiteral("J3")).is_error());
}

void XlsxManagerTest::export_writes_the_ai_block()
{
    testsupport::MonsterFixture fixture = monster(QStringLiteral("Gayla"), 12);
    // Init block: if (random value between 0 and 3 == 1) else jump 4; prepare anim 1; jump 2; prepare anim 2; stop.
    fixture.ai_blocks[0] = testsupport::padded_block(testsupport::hex("02 02 03 00 01 00 04 00  05 01  23 02 00  05 02"));
    // Two empty jumps without an if take the depth below zero: the block still never writes left of AC,
    // where the flag values lie.
    fixture.ai_blocks[1] = testsupport::padded_block(testsupport::hex("23 00 00  23 00 00  05 07"));
    const QString path = export_monsters(m_files, {{QStringLiteral("c0m012.dat"), fixture}}, true, QStringLiteral("ai.xlsx"));
    // The same file is analysed again, so the exported cells can be compared with the model's
    // command texts.
    MonsterAnalyser model(store());
    model.load_file_data(m_files.filePath(QStringLiteral("c0m012.dat")), store());
    model.analyse_loaded_data(store());

    XlsxReader reader;
    reader.open(path);
    const XlsxSheet& sheet = reader.sheet(0);
    auto at = [&](const QString& cell) { return sheet.cell(cell).to_string(); };
    QCOMPARE(at(QStringLiteral("AC20")), QStringLiteral("Initialization fight"));
    // IF at depth 0.
    const QStringList if_captions{"IF condition", "Subject ID", "Left condition", "Comparator",
                                  "Right condition", "THEN condition", "Left condition param", "Right condition param",
                                  "Jump param", "Debug param"};
    // sheet.cell takes a zero-based row and column. Row 20 here is sheet row 21, the caption row
    // above the IF in row 22.
    for (int i = 0; i < if_captions.size(); ++i)
        QCOMPARE(sheet.cell(20, DatToXlsx::COL_ABILITIES + i).to_string(), if_captions[i]);
    const CommandAnalyser& if_command = model.battle_script_data.ai_data[0][0];
    QCOMPARE(at(QStringLiteral("AC22")), QStringLiteral("IF"));
    QCOMPARE(at(QStringLiteral("AD22")), if_command.get_text_param()[0]);
    QCOMPARE(at(QStringLiteral("AE22")), if_command.get_text_param()[1]);
    QCOMPARE(at(QStringLiteral("AF22")), QStringLiteral("=="));
    QVERIFY(sheet.cell(QStringLiteral("AF22")).is_text());
    QCOMPARE(at(QStringLiteral("AG22")), if_command.get_text_param()[3]);
    QCOMPARE(at(QStringLiteral("AH22")), QStringLiteral("THEN"));
    // The IF's numeric parameters, one per column, as the parser read them from the block.
    QCOMPARE(at(QStringLiteral("AI22")), QStringLiteral("3"));
    QCOMPARE(at(QStringLiteral("AJ22")), QStringLiteral("1"));
    QCOMPARE(at(QStringLiteral("AK22")), QStringLiteral("4"));
    QCOMPARE(at(QStringLiteral("AL22")), QStringLiteral("0"));
    // Inside the IF: one column to the right.
    QCOMPARE(at(QStringLiteral("AD23")), QStringLiteral("Command ID"));
    QCOMPARE(at(QStringLiteral("AD24")), QStringLiteral("5"));
    QCOMPARE(at(QStringLiteral("AE23")), QStringLiteral("Command text"));
    // Texts are taken from the model rather than written out, so the test does not depend on their
    // wording.
    QCOMPARE(at(QStringLiteral("AE24")), model.battle_script_data.ai_data[0][1].get_text(false));
    QCOMPARE(at(QStringLiteral("AF23")), QStringLiteral("Command param0"));
    QCOMPARE(at(QStringLiteral("AF24")), QStringLiteral("1"));
    // The jump closes the IF and opens the else part.
    QCOMPARE(at(QStringLiteral("AC25")), QStringLiteral("NEXT condition"));
    QCOMPARE(at(QStringLiteral("AC26")), model.battle_script_data.ai_data[0][2].get_text(false));
    QCOMPARE(at(QStringLiteral("AD25")), QStringLiteral("Command param0"));
    QCOMPARE(at(QStringLiteral("AD26")), QStringLiteral("2"));
    QCOMPARE(at(QStringLiteral("AE25")), QStringLiteral("Command param1"));
    QCOMPARE(at(QStringLiteral("AD27")), QStringLiteral("Command ID"));
    QCOMPARE(at(QStringLiteral("AD29")), QStringLiteral("STOP condition"));
    QCOMPARE(at(QStringLiteral("AD30")), QStringLiteral("STOP"));

    // Each section title follows the previous section's rows.
    int title_row = DatToXlsx::ROW_IA;
    const QStringList titles = AIData::instance().AI_CODE_NAME_LIST;
    for (int k = 0; k < model.battle_script_data.ai_data.size(); ++k) {
        QCOMPARE(sheet.cell(title_row - 1, DatToXlsx::COL_ABILITIES).to_string(), titles[k]);
        title_row += 2 * static_cast<int>(model.battle_script_data.ai_data[k].size()) + 2;
    }
    // Start of the second section. Its first command's caption and value rows follow at +4 and +5.
    const int second_title = DatToXlsx::ROW_IA + 2 * static_cast<int>(model.battle_script_data.ai_data[0].size()) + 2;
    QCOMPARE(sheet.cell(second_title + 4, DatToXlsx::COL_ABILITIES).to_string(), QStringLiteral("Command ID"));
    QCOMPARE(sheet.cell(second_title + 5, DatToXlsx::COL_ABILITIES).to_string(), QStringLiteral("5"));
    // The 32 flag values in column AA stay numbers, and the flag byte read back matches the model,
    // so the negative depth wrote nothing over them.
    for (int row = DatToXlsx::ROW_BYTE_FLAG; row < DatToXlsx::ROW_BYTE_FLAG + 32; ++row)
        QVERIFY(sheet.cell(row, DatToXlsx::COL_MISC + 1).is_number());
    XlsxToDat importer;
    auto imported = importer.import_from_xlsx(sheet, store(), m_files.path());
    QCOMPARE(imported->info_stat_data.byte_flag_3, model.info_stat_data.byte_flag_3);

    const QString sheet_xml = QString::fromUtf8(zip_part(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    // The section title is merged over AC to AW.
    QVERIFY(sheet_xml.contains(QLatin1String("<mergeCell ref=\"AC20:AW20\"/>")));
    const QString styles = QString::fromUtf8(zip_part(path, QStringLiteral("xl/styles.xml")));
    // The depth palette's colours that this code reaches (depths 0 and 1), and the other backgrounds.
    for (const char* colour : {"FFFFFF00", "FF008000", "FFB2B2B2", "FFDA9694", "FFFF0000", "FFB8CCE4", "FFB9B085", "FF7AECA0", "FFCCC0DA"})
        QVERIFY2(styles.contains(QString::fromLatin1(colour)), colour);
    // A percent number format is present in the styles.
    QVERIFY(styles.contains(QLatin1String("formatCode=\"#,##0.00%\"")));
}

void XlsxManagerTest::sheet_names_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("used");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << 12 << "Gayla" << QStringList{} << "12 - Gayla";
    QTest::newRow("dub") << 12 << "Gayla" << QStringList{"12 - Gayla"} << "12 - Gayla dub";
    QTest::newRow("dub dub") << 12 << "Gayla" << QStringList{"12 - Gayla", "12 - Gayla dub"} << "12 - Gayla dub dub";
    QTest::newRow("other case is the same sheet") << 12 << "GAYLA" << QStringList{"12 - Gayla"} << "12 - GAYLA dub";
    QTest::newRow("invalid characters") << 5 << "a/b:c[d]*e?f\\g" << QStringList{} << "5 - a;b;c;d;;e;f;g";
    QTest::newRow("cut to 31") << 100 << "A very long monster name indeed" << QStringList{}
                               << "100 - A very long monster name ";
    QTest::newRow("equal once cut") << 100 << "A very long monster name indeed"
                                    << QStringList{"100 - A very long monster name "} << "100 - A very long monster n dub";
    QTest::newRow("trailing apostrophe") << 7 << "Bite'" << QStringList{} << "7 - Bite;";
}

void XlsxManagerTest::sheet_names()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QStringList, used);
    QFETCH(QString, expected);
    QCOMPARE(DatToXlsx::sheet_name_for(index, name, used), expected);
}

void XlsxManagerTest::skipped_indices_and_duplicate_names()
{
    QDir dir(m_dir.filePath(QStringLiteral("skip")));
    dir.mkpath(QStringLiteral("."));
    QDir other(dir.filePath(QStringLiteral("other")));
    other.mkpath(QStringLiteral("."));
    // Drives the exporter directly; the six files go in the order listed.
    DatToXlsx exporter;
    exporter.create_file(dir.filePath(QStringLiteral("out.xlsx")));
    for (const auto& [folder, name, monster_name] :
         QList<std::tuple<QDir, QString, QString>>{{dir, "c0m000.dat", "Zero"},
                                                   {dir, "c0m127.dat", "Hundred twenty seven"},
                                                   {dir, "c0m144.dat", "Too far"},
                                                   {dir, "c0m143.dat", "Last one"},
                                                   {dir, "c0m001.dat", "Same"},
                                                   {other, "c0m001.dat", "Same"}}) {
        MonsterAnalyser model(store());
        model.load_file_data(write_file(folder, name, monster(monster_name).build()), store());
        model.analyse_loaded_data(store());
        exporter.export_to_xlsx(model, name, store());
    }
    exporter.create_ref_data(store());
    exporter.close_file();
    XlsxReader reader;
    reader.open(dir.filePath(QStringLiteral("out.xlsx")));
    // No sheet is written for numbers 0, 127 and 144, while 143 is kept. The second "Same", from
    // another folder, gets " dub".
    QCOMPARE(reader.sheet_titles(), (QStringList{"143 - Last one", "1 - Same", "1 - Same dub", "ref_data"}));
    // The exporter forgets its sheet names once the file is closed.
    QCOMPARE(exporter.sheet_names(), QStringList{}); // forgotten once closed
}

void XlsxManagerTest::unknown_references_round_trip_data()
{
    // Every stored id that names a reference entry, set to values the lists lack (0xFF is "none" in
    // real files), alone and all together.
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");
    // Each field gets 0x00 and 0xFF. The two-byte ids and the ability type get the extra rows
    // below.
    for (const char* field : {"card", "devour", "draw", "mug", "drop", "ability type", "magic ability",
                              "item ability", "custom ability", "renzokuken", "everything"})
        for (int value : {0x00, 0xFF})
            QTest::addRow("%s %02x", field, value) << QString::fromLatin1(field) << value;
    QTest::newRow("renzokuken ffff") << "renzokuken" << 0xFFFF;
    QTest::newRow("magic ability ffff") << "magic ability" << 0xFFFF;
    QTest::newRow("custom ability ffff") << "custom ability" << 0xFFFF;
    QTest::newRow("ability type 200") << "ability type" << 200;
}

void XlsxManagerTest::unknown_references_round_trip()
{
    QFETCH(QString, field);
    QFETCH(int, value);
    // Uses a folder per row, named after the row's tag.
    QDir dir(m_dir.filePath(QStringLiteral("unknown ") + QTest::currentDataTag()));
    dir.mkpath(QStringLiteral("."));
    testsupport::MonsterFixture fixture = monster(QStringLiteral("Gayla"), 12);
    auto& record = fixture.record;
    const bool all = field == QLatin1String("everything");
    // Byte fields take the low byte, so 0xFFFF becomes 0xFF there.
    const auto byte = static_cast<uint8_t>(value);
    if (all || field == QLatin1String("card"))
        record.card = {byte, byte, byte};
    if (all || field == QLatin1String("devour"))
        record.devour = {byte, byte, byte};
    const QStringList kinds{QStringLiteral("draw"), QStringLiteral("mug"), QStringLiteral("drop")};
    // draws holds nine lists, three per kind in the order draw, mug, drop, so list / 3 picks the
    // kind.
    for (int list = 0; list < 9; ++list)
        if (all || field == kinds[list / 3])
            for (auto& pair : record.draws[list])
                pair.id = byte;
    // Ability types 2, 4 and 8 are Magic, Item and Custom, as the exported "2:Magic", "4:Item" and
    // "8:Custom" cells show. For these rows, each ability becomes that type with the row's value
    // as id.
    const std::pair<const char*, int> abilities[] = {{"magic ability", 2}, {"item ability", 4}, {"custom ability", 8}};
    for (auto& level : record.abilities) {
        for (auto& ability : level) {
            if (all || field == QLatin1String("ability type"))
                ability.type = byte;
            for (const auto& [name, type] : abilities)
                if (field == QLatin1String(name))
                    ability = {static_cast<uint8_t>(type), 1, static_cast<uint16_t>(value)};
            // For "everything", the type keeps the byte and the id gets the full value.
            if (all)
                ability.id = static_cast<uint16_t>(value);
        }
    }
    if (all || field == QLatin1String("renzokuken"))
        record.renzokuken.fill(static_cast<uint16_t>(value));

    const QString path = export_monsters(dir, {{QStringLiteral("c0m012.dat"), fixture}}, true);
    XlsxToDat importer;
    importer.load_file(path);
    auto model = importer.import_from_xlsx(importer.workbook().sheet(0), store(), dir.path());
    QVERIFY(model);
    // Hex strings make a failing comparison show where the bytes differ.
    QCOMPARE(model->build_file_bytes(store()).toHex(), fixture.build().toHex());
}

// Three monsters share one workbook, and each sheet read back must rebuild the exact bytes of its
// file.
void XlsxManagerTest::export_import_gives_back_the_bytes()
{
    QDir dir(m_dir.filePath(QStringLiteral("round")));
    dir.mkpath(QStringLiteral("."));
    // A name and a text that look like formulas stay texts.
    testsupport::MonsterFixture second = monster(QStringLiteral("=Bite Bug {Zell}"), 40);
    second.record.mug_rate = 77;
    second.record.drop_rate = 0;
    second.record.padding = 0xEE;
    // One ability slot gets values outside the reference lists, and another gets a magic ability.
    second.record.abilities[2][15] = {236, 9, 300};
    second.record.abilities[1][4] = {2, 1, 79};
    second.battle_texts = {encode(QStringLiteral("=1+1"))};
    // An empty text between two others keeps its row, so the texts after it keep their numbers.
    testsupport::MonsterFixture third = monster(QStringLiteral("Grat"), 41);
    third.battle_texts = {encode(QStringLiteral("First")), QByteArray(), encode(QStringLiteral("Third"))};
    const QList<std::pair<QString, testsupport::MonsterFixture>> monsters{
        {QStringLiteral("c0m012.dat"), monster(QStringLiteral("Gayla"), 12)},
        {QStringLiteral("c0m040.dat"), second},
        {QStringLiteral("c0m041.dat"), third}};
    const QString path = export_monsters(dir, monsters, true);

    XlsxToDat importer;
    importer.load_file(path);
    // Three monster sheets plus ref_data.
    QCOMPARE(importer.workbook().sheet_count(), 4);
    // Sheet 1 is the second monster. Its name and text begin with "=" and are read back as texts.
    QCOMPARE(importer.workbook().sheet(1).cell(QStringLiteral("B2")).text(), QStringLiteral("=Bite Bug {Zell}"));
    QCOMPARE(importer.workbook().sheet(1).cell(QStringLiteral("B5")).text(), QStringLiteral("=1+1"));
    for (int i = 0; i < monsters.size(); ++i) {
        auto model = importer.import_from_xlsx(importer.workbook().sheet(i), store(), dir.path());
        QVERIFY(model);
        // origin_file_name is read from B45 of each sheet.
        QCOMPARE(model->origin_file_name, monsters[i].first);
        QCOMPARE(model->build_file_bytes(store()), monsters[i].second.build());
    }
}

void XlsxManagerTest::battle_texts_past_the_sheet_stay_in_the_file()
{
    // The sheet holds 34 texts above the legend; the others are kept from the monster file.
    QDir dir(m_dir.filePath(QStringLiteral("texts")));
    dir.mkpath(QStringLiteral("."));
    testsupport::MonsterFixture fixture = monster(QStringLiteral("Chatty"), 20);
    fixture.battle_texts.clear();
    for (int i = 0; i < 37; ++i)
        fixture.battle_texts << encode(QStringLiteral("Text %1").arg(i));
    const QString path = export_monsters(dir, {{QStringLiteral("c0m020.dat"), fixture}}, false);
    XlsxToDat importer;
    importer.load_file(path);
    const XlsxSheet& sheet = importer.workbook().sheet(0);
    // B5 to B38 hold texts 0 to 33, and B39 stays empty above the legend.
    QCOMPARE(sheet.cell(QStringLiteral("B38")).text(), QStringLiteral("Text 33"));
    QVERIFY(sheet.cell(QStringLiteral("B39")).is_empty());
    QCOMPARE(sheet.cell(QStringLiteral("B41")).text(),
             QStringLiteral("Not written back to .dat file, just for info vizualisation"));
    QCOMPARE(sheet.cell(QStringLiteral("B45")).text(), QStringLiteral("c0m020.dat"));
    // dir is where the importer finds the original file, and texts 34 to 36 are taken from that
    // file.
    auto model = importer.import_from_xlsx(sheet, store(), dir.path());
    QCOMPARE(model->battle_script_data.battle_text.size(), 37);
    QCOMPARE(model->build_file_bytes(store()), fixture.build());
}

void XlsxManagerTest::animation_count_is_shown_not_read_data()
{
    QTest::addColumn<quint32>("count");
    QTest::newRow("three") << quint32(3);
    // Counts at and beyond the signed 32-bit limit.
    QTest::newRow("2^31 - 1") << quint32(0x7FFFFFFF);
    QTest::newRow("2^31") << quint32(0x80000000);
    QTest::newRow("2^32 - 1") << quint32(0xFFFFFFFF);
}

// The count of section 3 is shown as read, even one the section cannot hold; section 3 is written
// back byte for byte, so the cell is never read back and whatever it holds cannot stop the import.
void XlsxManagerTest::animation_count_is_shown_not_read()
{
    QFETCH(quint32, count);
    QDir dir(m_dir.filePath(QStringLiteral("animations_%1").arg(count)));
    dir.mkpath(QStringLiteral("."));
    testsupport::MonsterFixture fixture = monster(QStringLiteral("Gayla"), 12);
    // Section 3 is a little-endian count followed by two more 32-bit words, so the count can
    // exceed what the section holds.
    QByteArray section(4, '\0');
    qToLittleEndian(count, section.data());
    fixture.model_animation = section + QByteArray::fromHex("10000000 20000000");
    const QString path = export_monsters(dir, {{QStringLiteral("c0m012.dat"), fixture}}, true);
    XlsxToDat importer;
    importer.load_file(path);
    XlsxSheet sheet = importer.workbook().sheet(0);
    // B4 shows the count as a number, up to 4294967295 in the last row.
    QCOMPARE(sheet.cell(QStringLiteral("B4")).number(), double(count));
    // Tries the shown value, a text, an empty cell, a negative fraction, and a number beyond any
    // count. None of them changes the result.
    for (const XlsxCellValue& edited : {sheet.cell(QStringLiteral("B4")), text(QStringLiteral("many")), XlsxCellValue(),
                                        XlsxCellValue::from_number(-1.5), XlsxCellValue::from_number(1e20)}) {
        sheet.set_cell(QStringLiteral("B4"), edited);
        auto model = importer.import_from_xlsx(sheet, store(), dir.path());
        QVERIFY(model);
        // nb_animation stays the count from the file; as a qint64, a value above 2^31 stays
        // positive.
        QCOMPARE(model->model_animation_data.nb_animation, qint64(count));
        QCOMPARE(model->build_file_bytes(store()).toHex(), fixture.build().toHex());
    }
}

void XlsxManagerTest::libreoffice_saved_workbook_imports_to_the_same_values()
{
    // tests/fixtures/xlsx/libreoffice_saved.xlsx is the export of this monster (with the AI block),
    // opened and saved again by LibreOffice Calc (soffice --headless --convert-to xlsx). Set
    // KELVORN_XLSX_FIXTURE_DIR to a folder to write the monster file and a fresh export there.
    testsupport::MonsterFixture fixture = monster(QStringLiteral("Gayla"), 12);
    fixture.ai_blocks[0] = testsupport::padded_block(testsupport::hex("02 02 03 00 01 00 04 00  05 01  23 02 00  05 02"));
    fixture.model_animation.clear(); // the saved workbook shows no animation count
    // With the variable set, the test writes the monster file and a fresh export there, then
    // skips.
    const QString out = qEnvironmentVariable("KELVORN_XLSX_FIXTURE_DIR");
    if (!out.isEmpty()) {
        export_monsters(QDir(out), {{QStringLiteral("c0m012.dat"), fixture}}, true, QStringLiteral("exported.xlsx"));
        QSKIP("fixture sources written");
    }
    QDir dir(m_dir.filePath(QStringLiteral("libreoffice")));
    dir.mkpath(QStringLiteral("."));
    const QString exported = export_monsters(dir, {{QStringLiteral("c0m012.dat"), fixture}}, true);

    XlsxToDat ours;
    ours.load_file(exported);
    XlsxToDat saved;
    saved.load_file(testsupport::fixture_path(QStringLiteral("xlsx/libreoffice_saved.xlsx")));
    // Both workbooks have the same sheet titles.
    QCOMPARE(saved.workbook().sheet_titles(), ours.workbook().sheet_titles());
    // Every cell the import reads holds the same value.
    const XlsxSheet& a = ours.workbook().sheet(0);
    const XlsxSheet& b = saved.workbook().sheet(0);
    // Rows 1 to 50 and columns A to AK, the cells the import reads.
    for (int row = 0; row < 50; ++row)
        for (int column = 0; column <= DatToXlsx::COL_ABILITIES + 8; ++column) {
            const bool formula_area = row < 8 && column >= 8 && column <= 12;
            if (formula_area)
                continue; // results LibreOffice recomputed, never read
            // LibreOffice keeps 15 significant digits of a number.
            const XlsxCellValue x = a.cell(row, column);
            const XlsxCellValue y = b.cell(row, column);
            // Cells must have the same type. Numbers must agree within a relative 1e-12, and other
            // cells must match as strings.
            const bool same = x.type() == y.type() &&
                              (x.is_number() ? std::fabs(x.number() - y.number()) <= 1e-12 * std::fabs(x.number())
                                             : x.to_string() == y.to_string());
            QVERIFY2(same,
                     qPrintable(xlsx_cell_name(row, column) + QStringLiteral(": ") + a.cell(row, column).to_string() +
                                QStringLiteral(" / ") + b.cell(row, column).to_string()));
        }
    // Both workbooks write the same monster file (the jumps of the AI block get the writer's stop
    // padding, so that is compared rather than the fixture's bytes).
    auto from_saved = saved.import_from_xlsx(b, store(), dir.path());
    auto from_ours = ours.import_from_xlsx(a, store(), dir.path());
    QVERIFY(from_saved && from_ours);
    QCOMPARE(from_saved->build_file_bytes(store()), from_ours->build_file_bytes(store()));
    // The mug rate, held in its cell as a fraction, is also compared on its own.
    QCOMPARE(from_saved->info_stat_data.mug_rate, from_ours->info_stat_data.mug_rate);
}

void XlsxManagerTest::id_texts_data()
{
    // An id text is a number, blanks allowed around it, then an optional colon and name. Only the
    // part before the first colon gives the id.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("id");
    QTest::newRow("entry 2") << "2:Fira" << true << 2;
    QTest::newRow("name with colons") << "12:Name: with: colons" << true << 12;
    QTest::newRow("bare number") << "7" << true << 7;
    QTest::newRow("blanks") << " 7 :x" << true << 7;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("no number") << "Fira" << false << 0;
    QTest::newRow("name first") << "Fira:2" << false << 0;
    QTest::newRow("colon only") << ":Fira" << false << 0;
}

void XlsxManagerTest::id_texts()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, id);
    int parsed = -1;
    // parsed is checked only for valid texts.
    QCOMPARE(parse_id_text(text, &parsed), valid);
    if (valid)
        QCOMPARE(parsed, id);
}

void XlsxManagerTest::reading_battle_texts_data()
{
    // Texts fill from B5. gap_row is a one-based row whose cell is emptied, with -1 for none.
    // expected is the count read.
    QTest::addColumn<int>("filled");
    QTest::addColumn<int>("gap_row");
    QTest::addColumn<int>("expected");
    // Five texts in B5 to B9, with B8 emptied: reading stops at the gap and gives 3.
    QTest::newRow("three then a gap") << 5 << 8 << 3;
    QTest::newRow("none") << 0 << 5 << 0;
    // Forty texts are filled, but only 34 are read, B5 to B38.
    QTest::newRow("forty") << 40 << -1 << 34;
}

void XlsxManagerTest::reading_battle_texts()
{
    QFETCH(int, filled);
    QFETCH(int, gap_row);
    QFETCH(int, expected);
    XlsxSheet sheet(QStringLiteral("12 - Gayla"));
    for (int i = 0; i < filled; ++i)
        sheet.set_cell(4 + i, 1, text(QStringLiteral("Text %1").arg(i)));
    if (gap_row > 0)
        sheet.set_cell(QStringLiteral("B%1").arg(gap_row), XlsxCellValue());
    MonsterAnalyser model(store());
    XlsxToDat::read_text(store(), sheet, model);
    QCOMPARE(model.battle_script_data.battle_text.size(), expected);
    // The last text read is the one just before the gap or the limit.
    if (expected > 0)
        QCOMPARE(model.battle_script_data.battle_text.last().get_str(), QStringLiteral("Text %1").arg(expected - 1));
}

void XlsxManagerTest::import_edits_and_limits()
{
    XlsxSheet sheet = gayla_sheet();
    XlsxToDat importer;
    // The limit 13 names another monster, so the Gayla sheet gives no model. 12 gives one, and -1
    // reads the sheet with no limit.
    QVERIFY(!importer.import_from_xlsx(sheet, store(), m_files.path(), 13));
    QVERIFY(importer.import_from_xlsx(sheet, store(), m_files.path(), 12));
    const QByteArray original = importer.import_from_xlsx(sheet, store(), m_files.path(), -1)->build_file_bytes(store());
    // Unedited, the sheet rebuilds the original file.
    QCOMPARE(original, monster(QStringLiteral("Gayla"), 12).build());

    // The level and the formulas are not read back.
    sheet.set_cell(QStringLiteral("B3"), XlsxCellValue::from_number(99));
    sheet.set_cell(QStringLiteral("I2"), XlsxCellValue::from_number(12345));
    QCOMPARE(importer.import_from_xlsx(sheet, store(), m_files.path())->build_file_bytes(store()), original);

    // Edited values reach the file through the writer: name with a placeholder, ids, bare numbers.
    sheet.set_cell(QStringLiteral("B2"), text(QStringLiteral("{Squall} foe")));
    // S2 takes an id text, and U2 a bare number, read as id 7.
    sheet.set_cell(QStringLiteral("S2"), text(QStringLiteral("2:Fira")));
    sheet.set_cell(QStringLiteral("U2"), text(QStringLiteral("7")));
    // 0.3 is a mug rate fraction, stored as a byte further down.
    sheet.set_cell(QStringLiteral("AA6"), XlsxCellValue::from_number(0.3));
    sheet.set_cell(QStringLiteral("P2"), XlsxCellValue::from_number(-100));
    // AA9 is set as a boolean false.
    sheet.set_cell(QStringLiteral("AA9"), XlsxCellValue::from_boolean(false));
    sheet.set_cell(QStringLiteral("E2"), text(QStringLiteral("200"))); // a number typed as text
    auto model = importer.import_from_xlsx(sheet, store(), m_files.path());
    // The name is encoded through the store's text table, with a closing zero byte.
    QCOMPARE(model->info_stat_data.monster_name.get_data_hex(),
             store().translate_str_to_hex(QStringLiteral("{Squall} foe")) + QByteArray(1, '\0'));
    QCOMPARE(model->info_stat_data.low_lvl_mag[0].ID, 2);
    QCOMPARE(model->info_stat_data.med_lvl_mag[0].ID, 7);
    QCOMPARE(model->info_stat_data.hp[0], 200);
    const QByteArray bytes = model->build_file_bytes(store());
    // section_pos[7] is where the stats record starts, and the offsets below count from it.
    const int record = static_cast<int>(model->header_data.section_pos[7]);
    QCOMPARE(quint8(bytes[record + 332]), quint8(76));   // 30 % -> 76.5 -> 76
    QCOMPARE(quint8(bytes[record + 352]), quint8(100));  // elemental defence -100
    QCOMPARE(quint8(bytes[record + 246]), quint8(0x04)); // first flag of byte 0 cleared
}

void XlsxManagerTest::import_refuses_bad_cells_data()
{
    // Each row puts a bad value into one cell. message is the part after the sheet prefix that the
    // error must contain. The last three rows check only the cell name.
    QTest::addColumn<QString>("cell");
    QTest::addColumn<XlsxCellValue>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("id as a number") << "S2" << XlsxCellValue::from_number(2) << "cell S2: expected an id text";
    QTest::newRow("id without number") << "S17" << text(QStringLiteral("Geezard")) << "cell S17: expected an id text";
    QTest::newRow("empty ability") << "AD7" << XlsxCellValue() << "cell AD7: expected an id text";
    QTest::newRow("empty name") << "B2" << XlsxCellValue() << "cell B2: the monster name is empty";
    QTest::newRow("fraction in a stat") << "F2" << XlsxCellValue::from_number(2.5) << "cell F2: expected a whole number";
    QTest::newRow("text in a count") << "T2" << text(QStringLiteral("two")) << "cell T2: expected a whole number";
    // The character "€" is one the font lacks.
    QTest::newRow("character the font lacks") << "B5" << text(QStringLiteral("€uro")) << "cell B5:";
    QTest::newRow("a path as source") << "B45" << text(QStringLiteral("../c0m012.dat")) << "cell B45:";
    // B45 must name a file with a monster number.
    QTest::newRow("no monster number") << "B45" << text(QStringLiteral("monster.dat")) << "cell B45:";
}

void XlsxManagerTest::import_refuses_bad_cells()
{
    QFETCH(QString, cell);
    QFETCH(XlsxCellValue, value);
    QFETCH(QString, message);
    XlsxSheet sheet = gayla_sheet();
    sheet.set_cell(cell, value);
    XlsxToDat importer;
    try {
        importer.import_from_xlsx(sheet, store(), m_files.path());
        QFAIL("the sheet was read");
    } catch (const ValueError& error) {
        // The message must contain the sheet's title in quotes before the cell.
        QVERIFY2(error.message().contains(QStringLiteral("sheet \"12 - Gayla\", ") + message), qPrintable(error.message()));
    }
}

void XlsxManagerTest::fresh_model_reads_every_field()
{
    const XlsxSheet sheet = gayla_sheet();
    MonsterAnalyser model(store());
    // Each reader takes the store, the sheet and the model, and fills its own part of the model.
    for (auto reader : {&XlsxToDat::read_monster_name, &XlsxToDat::read_stat, &XlsxToDat::read_def,
                        &XlsxToDat::read_item, &XlsxToDat::read_misc, &XlsxToDat::read_ability, &XlsxToDat::read_text,
                        &XlsxToDat::read_card, &XlsxToDat::read_devour, &XlsxToDat::read_byte_flag,
                        &XlsxToDat::read_renzokuken})
        reader(store(), sheet, model);
    const auto& record = model.info_stat_data;
    QCOMPARE(record.monster_name.get_str(), QStringLiteral("Gayla"));
    QCOMPARE(record.card, (QList<int>{12, 2, 3}));
    QCOMPARE(record.devour, (QList<int>{4, 5, 6}));
    QCOMPARE(record.renzokuken, (QList<int>{12, 13, 14, 15, 16, 17, 18, 19}));
    QCOMPARE(record.elem_def.size(), 8);
    QCOMPARE(record.status_def.size(), 20);
    QCOMPARE(record.abilities_high.size(), 16);
    QCOMPARE(record.byte_flag_1.bits.size(), 8);
    QCOMPARE(record.byte_flag_1.bits[7], (std::pair<QString, int>{QStringLiteral("Auto-Protect"), 1}));
    // Three texts, from B5 to B7.
    QCOMPARE(model.battle_script_data.battle_text.size(), 3);
    // read_original_file returns the file name held in B45.
    QCOMPARE(XlsxToDat::read_original_file(sheet), QStringLiteral("c0m012.dat"));
}

QTEST_GUILESS_MAIN(XlsxManagerTest)
#include "xlsxmanager_test.moc"
