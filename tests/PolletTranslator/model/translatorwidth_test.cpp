/*
 * Checks the pixel measuring of texts: line widths from a font width table, codes expanded to what
 * they show, and problem messages when a line, a choice line or a page goes past its limit. A
 * small width table is built from a fixture with three characters overridden and passed to
 * TranslatorWidthCheck with the shared game data. The tests then compare the measured line widths
 * and problem strings. Other tests cover the editable name and limit settings, the check being off
 * without a table, and reading the table out of a .fs archive.
 */
#include "fsfixture.h"
#include "tdwfixture.h"
#include "translatortestutil.h"
#include "translatorwidth.h"

#include <QtTest>

using namespace translatortest;

namespace {

// Returns the first byte of the game encoding of a one-character string, as unsigned, so it can
// key the width table.
int code_of(const QString& character)
{
    return quint8(game_data().translate_str_to_hex(character).at(0));
}

// Every character 6 px wide, except "i" 3, "W" 12 and "0" 7.
FontWidthTable fixture_table()
{
    // The table is keyed by the game's byte codes, so each override goes through code_of rather
    // than a Unicode value.
    return FontWidthTable::from_bytes(tdwfixture::build_tdw({{code_of("i"), 3}, {code_of("W"), 12}, {code_of("0"), 7}}));
}

QByteArray bytes_of(const QString& text)
{
    return zt(text);
}

QString repeated(const QString& piece, int times)
{
    return piece.repeated(times);
}

} // namespace

class TranslatorWidthTest : public QObject {
    Q_OBJECT

private slots:
    void measures_lines_data();
    void measures_lines();
    void names_and_limits_are_settings();
    void off_without_table();
    void table_from_main_fs();
};

void TranslatorWidthTest::measures_lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QStringList>("problems");
    // 52 letters at 6 px make 312, just past the 307 limit of a plain line.
    const QString a52 = repeated("A", 52); // 312 px
    // 3 letters at 6 px: 18.
    QTest::newRow("plain letters") << "Abc" << QList<int>{18} << QStringList{};
    // "i" at 3 plus "W" at 12: 15.
    QTest::newRow("narrow and wide letters") << "iW" << QList<int>{15} << QStringList{};
    // The packed pair is measured as its two letters, i (3) plus n (6): 9.
    QTest::newRow("packed pair as its two letters") << "{in}" << QList<int>{9} << QStringList{};
    // A name code is measured as its default name, six letters at 6, plus "!" at 6: 42.
    QTest::newRow("character name at its default") << "{Squall}!" << QList<int>{42} << QStringList{};
    QTest::newRow("Angelo, code 0x40") << "{Angelo}" << QList<int>{36} << QStringList{};
    // "Shiva" is four letters at 6 plus "i" at 3, or 27; "Balamb" is six letters at 6, or 36; the
    // total is 63.
    QTest::newRow("GF and place names") << "{Shiva}{Balamb}" << QList<int>{4 * 6 + 3 + 6 * 6} << QStringList{};
    // Variables are measured as runs of the 7 px "0": 7, then 56 (eight digits), then 7, giving
    // 70.
    QTest::newRow("variables as digits") << "{Var00}{Var000}{Varb00}" << QList<int>{7 + 56 + 7} << QStringList{};
    QTest::newRow("icon") << "{Cross}" << QList<int>{16} << QStringList{};
    // Colour, pause and the unknown code add nothing, so only "a" counts: 6.
    QTest::newRow("colour, pause and unknown code take no room") << "{Red}a{Wait010}{x1001}" << QList<int>{6} << QStringList{};
    // The trailing break opens a third, empty line measured at 0.
    QTest::newRow("line breaks") << "ab\\ncde\\n"
                                 << QList<int>{12, 18, 0} << QStringList{};
    // 50 letters at 6 plus "0" at 7 make exactly 307: a line at the limit fits.
    QTest::newRow("307 px fit") << repeated("A", 50) + "0" << QList<int>{307} << QStringList{};
    QTest::newRow("312 px do not") << a52 << QList<int>{312} << QStringList{"312 px of 307"};
    // In a two-line text the problem names its line; the one-line case above has no prefix.
    QTest::newRow("second line too wide") << "ok\\n" + a52 << QList<int>{12, 312} << QStringList{"line 2: 312 px of 307"};
    // The cursor code takes no width and 41 letters make 246, past the 243 allowed on a choice
    // line.
    QTest::newRow("choice line") << "{Cursor_location_id:0x20}" + repeated("A", 41) << QList<int>{246}
                                 << QStringList{"choice line: 246 px of 243"};
    // Inside a question the choice line is named by its number and marked as a choice.
    QTest::newRow("choice in a question") << "Go?\\n{Cursor_location_id:0x20}" + repeated("A", 41) + "\\nNo"
                                          << QList<int>{18, 246, 12} << QStringList{"line 2 (choice): 246 px of 243"};
    // 12 breaks give 13 lines of 6 px, exactly the page limit.
    QTest::newRow("13 lines fit") << repeated("a\\n", 12) + "a" << QList<int>(13, 6) << QStringList{};
    QTest::newRow("14 lines do not") << repeated("a\\n", 13) + "a" << QList<int>(14, 6) << QStringList{"14 lines of 13"};
    // A page break starts a new page with its own line count, and the problem names both the page
    // and the line.
    QTest::newRow("second page too wide") << "a{NewPage}" + a52 << QList<int>{6, 312}
                                          << QStringList{"page 2, line 1: 312 px of 307"};
    // 14 lines of 6 on page 1, then "b" on page 2: 14 widths of 6, then 6.
    QTest::newRow("first page too long")
        << repeated("a\\n", 13) + "a{NewPage}b" << QList<int>(14, 6) + QList<int>{6} << QStringList{"page 1: 14 lines of 13"};
}

void TranslatorWidthTest::measures_lines()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, widths);
    QFETCH(QStringList, problems);
    // Given a table, the check is on.
    const TranslatorWidthCheck check(game_data(), fixture_table());
    QVERIFY(check.is_on());
    // The FF8Text is built from the encoded bytes, with zeros for the other two arguments.
    const FF8Text ff8_text(game_data(), 0, bytes_of(text), 0);
    const TranslatorWidthResult result = check.check(ff8_text);
    QList<int> measured;
    for (const TranslatorLineWidth& line : result.lines)
        measured.append(line.width);
    QCOMPARE(measured, widths);
    QCOMPARE(result.problems, problems);
    // too_wide() holds exactly when at least one problem is listed.
    QCOMPARE(result.too_wide(), !problems.isEmpty());
}

void TranslatorWidthTest::names_and_limits_are_settings()
{
    // The defaults are read from the game data: names indexed by character, plus the three limits.
    TranslatorWidthSettings settings = TranslatorWidthSettings::defaults(game_data());
    QCOMPARE(settings.character_names.value(0), QStringLiteral("Squall"));
    QCOMPARE(settings.character_names.value(4), QStringLiteral("Rinoa"));
    QCOMPARE(settings.plain_line_max, 307);
    QCOMPARE(settings.choice_line_max, 243);
    QCOMPARE(settings.page_lines_max, 13);
    // "Léon" counts as four letters at 6 and "WW" as two at 12, so 24 + 24 = 48.
    settings.character_names[0] = QStringLiteral("L\u00e9onWW"); // 4 letters and two wide ones
    settings.character_names[4] = QStringLiteral("\u4e2d");      // not in the font: counts nothing
    settings.plain_line_max = 40;
    const TranslatorWidthCheck check(game_data(), fixture_table(), settings);
    // check also accepts encoded bytes directly; the name with no glyph in the font adds 0, so the
    // line is 48 px against the lowered limit of 40.
    const TranslatorWidthResult result = check.check(bytes_of("{Squall}{Rinoa}"));
    QCOMPARE(result.lines.value(0).width, 4 * 6 + 2 * 12);
    QCOMPARE(result.problems, QStringList{"48 px of 40"});
}

void TranslatorWidthTest::off_without_table()
{
    // Both a default-made check and one given an empty table are off: they measure nothing and
    // never report a text as too wide.
    for (const TranslatorWidthCheck& check : {TranslatorWidthCheck(), TranslatorWidthCheck(game_data(), FontWidthTable())}) {
        QVERIFY(!check.is_on());
        QVERIFY(check.measure(bytes_of(repeated("W", 80))).isEmpty());
        QVERIFY(!check.check(bytes_of(repeated("W", 80))).too_wide());
    }
    QCOMPARE(TranslatorWidthCheck::off_text(), QStringLiteral("Width check off: no sysfnt.tdw chosen"));
}

void TranslatorWidthTest::table_from_main_fs()
{
    QTemporaryDir dir;
    const QString with = dir.filePath("main.fs");
    // The archive holds another file and the table under an upper-case name in a nested path. The
    // table is still found, and width 11 for 0x41 comes from the fixture.
    QVERIFY(testsupport::write_fs_fixture(
        with, testsupport::fs_fixture_archive({{"c:\\ff8\\data\\eng\\other.bin", "xx", 0},
                                               {"c:\\ff8\\data\\eng\\SYSFNT.TDW", tdwfixture::build_tdw({{0x41, 11}}), 1}})));
    QCOMPARE(translator_tdw_from_archive(with).width(0x41), 11);

    const QString without = dir.filePath("other.fs");
    QVERIFY(testsupport::write_fs_fixture(without, testsupport::fs_fixture_archive({{"c:\\ff8\\a.bin", "xx", 0}})));
    // An archive without the table throws LookupError, whose message names the archive.
    try {
        translator_tdw_from_archive(without);
        QFAIL("a table was found");
    } catch (const LookupError& error) {
        QCOMPARE(error.message(), QStringLiteral("other.fs holds no sysfnt.tdw"));
    }
    const QString broken = dir.filePath("broken.fs");
    // A 5-byte entry cannot be a table, so the lookup throws ValueError, with a message that
    // starts with the archive name and the entry's size.
    QVERIFY(testsupport::write_fs_fixture(broken, testsupport::fs_fixture_archive({{"sysfnt.tdw", "12345", 0}})));
    try {
        translator_tdw_from_archive(broken);
        QFAIL("a table was read");
    } catch (const ValueError& error) {
        QVERIFY2(error.message().startsWith("broken.fs: sysfnt.tdw holds 5 bytes"), qPrintable(error.message()));
    }
}

// QTEST_GUILESS_MAIN gives a core application with no widgets, which is enough here.
QTEST_GUILESS_MAIN(TranslatorWidthTest)
#include "translatorwidth_test.moc"
