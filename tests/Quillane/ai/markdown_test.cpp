/*
 * Tests the Markdown export and import of monster AI sections. initTestCase builds one shared
 * GameData and one fixture file, and every test reuses both. Each test loads that file into its
 * own MonsterAnalyser through load, so no analyser state passes from one test to the next. Export
 * tests check the headings, the fenced blocks and the plain code. Import tests feed Markdown back
 * through ai_data_from_md or create_ai_data_from_md and compare the resulting command bytes with
 * the loaded originals. Imports record their diagnostics in m_diagnostics, which cleanup empties
 * after every test function.
 */
#include "markdown.h"

#include "aicodebytes.h"
#include "commandbytes.h"
#include "daterrors.h"
#include "diagnosticreport.h"
#include "gamedata.h"
#include "monsteranalyser.h"
#include "monsterfixture.h"
#include "outputcapture.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

using testsupport::anim;
using testsupport::command_bytes;
using testsupport::hex;
using testsupport::if_else;

class AIMarkdownTest : public QObject {
    Q_OBJECT

private:
    // Held by pointer so that construction waits for initTestCase; gd() dereferences it and so may
    // only be called from the test slots.
    std::unique_ptr<GameData> m_game_data;
    // The fixture file's bytes, built once; each call to load reads them into a fresh analyser.
    QByteArray m_file;
    aisyntax::Diagnostics m_diagnostics; // of the current test's imports

    GameData& gd() { return *m_game_data; }

    // Loads the shared bytes under a fixed file name, then analyses them with the game data, in
    // that order.
    void load(MonsterAnalyser& monster)
    {
        monster.load_bytes(m_file, QStringLiteral("c0m001.dat"));
        monster.analyse_loaded_data(gd());
    }

private slots:
    void initTestCase()
    {
        // The reference data is loaded once here, before the fixture and any test read AI
        // sections.
        m_game_data = std::make_unique<GameData>(QStringLiteral("Quillane"));
        GameData& g = *m_game_data;
        g.load_ai_reference_data();

        // The sample fixture's sections 0, 1 and 3 are replaced below; the others keep the
        // sample's content.
        testsupport::MonsterFixture fixture =
            testsupport::MonsterFixture::sample(g.translate_str_to_hex(QStringLiteral("Bite Bug")));
        // An else-if chain with a final else, a nested if/else inside an if body, a plain if, commands
        // between them, and texts (print) and comparators that render as HTML entities.
        fixture.ai_blocks[0] = testsupport::padded_block(
            if_else(anim(1) + if_else(hex("0100"), anim(2)), if_else(anim(3), if_else(anim(4), anim(5)))) + anim(6) +
            if_else(anim(7)) + hex("0101"));
        // Section 1 mixes raw command bytes with an animation; export_layout compares its exported
        // block with plain_code_from_commands.
        fixture.ai_blocks[1] = testsupport::padded_block(hex("02 02 03 01 01 00 05 00 0503 23 0000") + anim(9));
        // Section 3 holds an if/else nested inside the body of an outer if, with an else after it.
        fixture.ai_blocks[3] = testsupport::padded_block(if_else(if_else(anim(1), anim(2)), anim(3)));
        m_file = fixture.build();
    }

    // Qt runs cleanup after every test function, so later isEmpty and size checks on m_diagnostics
    // see only that test's own imports.
    void cleanup() { m_diagnostics.clear(); }

    // Each row pairs a Markdown text with the block contents expected. An info string after the
    // opening fence is dropped. An empty block gives an empty string. CRLF line ends come back as
    // "\n", and the last line of a block has no trailing newline.
    void fenced_blocks_data()
    {
        QTest::addColumn<QString>("md");
        QTest::addColumn<QStringList>("blocks");
        QTest::newRow("two blocks") << "# A\n```\na: 1\nb: 2\n```\n\n# B\n```\nc\n```\n"
                                    << QStringList{"a: 1\nb: 2", "c"};
        QTest::newRow("info string after the fence") << "```brask\nx\n```" << QStringList{"x"};
        QTest::newRow("empty block") << "```\n```\n```\ny\n```" << QStringList{"", "y"};
        // The second fence opens a block that never closes, so only "x" is returned.
        QTest::newRow("unclosed block") << "```\nx\n```\n```\ny\n"
                                        << QStringList{"x"};
        QTest::newRow("windows line ends") << "```\r\nx\r\ny\r\n```\r\n"
                                           << QStringList{"x\ny"};
        QTest::newRow("no block") << "# Nothing\ntext" << QStringList{};
    }

    void fenced_blocks()
    {
        QFETCH(QString, md);
        QFETCH(QStringList, blocks);
        QCOMPARE(AIMarkdown::fenced_blocks(md), blocks);
    }

    // Headings are collected in order and must equal MD_HEADINGS exactly. The export must carry no
    // HTML markup, must fold chains into "elseif:" and must keep comparators as bracketed text
    // such as "[<]".
    void export_layout()
    {
        MonsterAnalyser monster(gd());
        load(monster);
        const QString md = AIMarkdown::md_from_ai_data(gd(), monster.battle_script_data.ai_data);
        QStringList headings;
        for (const QString& line : md.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1Char('#')))
                headings.append(line);
        QCOMPARE(headings, AIMarkdown::MD_HEADINGS);
        QVERIFY(md.startsWith(QStringLiteral("# Init code\n```\nif: ")));
        QVERIFY(md.endsWith(QStringLiteral("stop: Stop\n```\n\n")));
        QVERIFY(!md.contains(QStringLiteral("<span")));
        QVERIFY(!md.contains(QStringLiteral("<br")));
        QVERIFY(!md.contains(QStringLiteral("&nbsp;")));
        QVERIFY(md.contains(QStringLiteral("elseif: ")));
        QVERIFY(md.contains(QStringLiteral("[<]")));
        // Five fenced blocks, one per section; the round-trip tests below also loop over five.
        QCOMPARE(AIMarkdown::fenced_blocks(md).size(), 5);
        // fenced_blocks drops the newline before the closing fence, so one is added back before
        // comparing with the plain code of section 1.
        QCOMPARE(AIMarkdown::fenced_blocks(md)[1] + QLatin1Char('\n'),
                 AIMarkdown::plain_code_from_commands(gd(), monster.battle_script_data.ai_data[1]));
    }

    // QStringList::value returns an empty string for a missing index, so output that is too short
    // fails the comparison instead of reading past the end.
    void battle_texts_with_markup_characters_export_whole()
    {
        // A battle text holding "<", "&" and braces is shown inside its command line: nothing of
        // it or of the lines after it is lost, the block keeps its level, and it imports back.
        testsupport::MonsterFixture fixture = testsupport::MonsterFixture::sample(gd().translate_str_to_hex("Bug"));
        fixture.battle_texts = {gd().translate_str_to_hex("x < y & z"), gd().translate_str_to_hex("Hi {Squall}")};
        fixture.ai_blocks[0] = testsupport::padded_block(if_else(hex("0100") + hex("0101") + anim(2)) + anim(3));
        MonsterAnalyser monster(gd());
        monster.load_bytes(fixture.build(), QStringLiteral("c0m001.dat"));
        monster.analyse_loaded_data(gd());
        const QString code = AIMarkdown::plain_code_from_commands(gd(), monster.battle_script_data.ai_data[0]);
        const QStringList lines = code.split(QLatin1Char('\n'));
        QCOMPARE(lines.value(2), QStringLiteral("    print: Print battle text [0] (x < y & z )"));
        QCOMPARE(lines.value(3), QStringLiteral("    print: Print battle text [1] (Hi {Squall} )"));
        QCOMPARE(lines.value(4), QStringLiteral("    prepareAnim: Prepare animation sequence [2]"));
        QCOMPARE(lines.value(6), QStringLiteral("prepareAnim: Prepare animation sequence [3]"));
        // A copy is exported and then imported over itself; no diagnostics may be recorded, and
        // section 0 must come back byte for byte.
        QList<CodeCommandList> sections = monster.battle_script_data.ai_data;
        AIMarkdown::ai_data_from_md(AIMarkdown::md_from_ai_data(gd(), sections), gd(), CodeMonsterData::of(monster),
                                    sections, m_diagnostics);
        QVERIFY2(m_diagnostics.isEmpty(), qPrintable(diagnosticreport::messages(m_diagnostics).join('\n')));
        QCOMPARE(command_bytes(sections[0]), command_bytes(monster.battle_script_data.ai_data[0]));
    }

    // The imported analyser's five sections are cleared first, so its bytes can only come from the
    // Markdown file. The whole built file is then compared with the reference. toHex makes a
    // failing QCOMPARE print readable text.
    void exported_file_imports_back_to_the_same_bytes()
    {
        MonsterAnalyser monster(gd());
        load(monster);
        const QByteArray reference = monster.build_file_bytes(gd());
        // The temporary directory and the Markdown file in it are removed when dir leaves scope.
        QTemporaryDir dir;
        const QString md_file = dir.filePath(QStringLiteral("c0m001.md"));
        AIMarkdown::create_md_from_ai_data(md_file, gd(), monster.battle_script_data.ai_data);

        MonsterAnalyser imported(gd());
        load(imported);
        for (int j = 0; j < 5; ++j)
            imported.battle_script_data.ai_data[j].clear();
        AIMarkdown::create_ai_data_from_md(md_file, gd(), CodeMonsterData::of(imported),
                                           imported.battle_script_data.ai_data, m_diagnostics);
        QVERIFY2(m_diagnostics.isEmpty(), qPrintable(diagnosticreport::messages(m_diagnostics).join('\n')));
        for (int j = 0; j < 5; ++j)
            QCOMPARE(command_bytes(imported.battle_script_data.ai_data[j]).toHex(),
                     command_bytes(monster.battle_script_data.ai_data[j]).toHex());
        QCOMPARE(imported.build_file_bytes(gd()).toHex(), reference.toHex());
    }

    // An import replaces sections from the first one on, in the order of the blocks, or changes
    // none of them.
    void import_replaces_sections_in_order_or_not_at_all()
    {
        MonsterAnalyser monster(gd());
        load(monster);
        QList<CodeCommandList> sections = monster.battle_script_data.ai_data;
        const QByteArray before = command_bytes(sections[1]);

        // One block: only the first section changes.
        AIMarkdown::ai_data_from_md("# Init code\n```\nprepareAnim: [7]\nstop: Stop\n```\n", gd(),
                                    CodeMonsterData::of(monster), sections, m_diagnostics);
        QCOMPARE(command_bytes(sections[0]), hex("0507 00"));
        QCOMPARE(command_bytes(sections[1]), before);

        // A block that fails to compile leaves every section as it was, the ones before it included.
        const QString failing = "```\nprepareAnim: [1]\n```\n```\nif: If with Subject ID [2], RANDOM VALUE BETWEEN 0 "
                                "AND [3] [==] [1]\nprepareAnim: [2]\n```\n";
        OutputCapture quiet;
        // The second block throws a BracketError. Section 0 still holds the earlier import's bytes
        // and not those of this text's first block, which shows that nothing was written.
        QVERIFY_THROWS_EXCEPTION(BracketError, AIMarkdown::ai_data_from_md(failing, gd(), CodeMonsterData::of(monster),
                                                                           sections, m_diagnostics));
        quiet.text();
        QCOMPARE(command_bytes(sections[0]), hex("0507 00"));

        // More blocks than sections: refused before anything is compiled.
        QString six;
        // Six blocks against five sections must raise a ValueError before anything is compiled.
        for (int i = 0; i < 6; ++i)
            six += QStringLiteral("```\nstop: Stop\n```\n");
        QVERIFY_THROWS_EXCEPTION(ValueError,
                                 AIMarkdown::ai_data_from_md(six, gd(), CodeMonsterData::of(monster), sections, m_diagnostics));
        QCOMPARE(command_bytes(sections[0]), hex("0507 00"));

        // No block: nothing changes.
        AIMarkdown::ai_data_from_md("# Empty\n", gd(), CodeMonsterData::of(monster), sections, m_diagnostics);
        QCOMPARE(command_bytes(sections[0]), hex("0507 00"));
    }

    // An unknown function name and a blank line are recorded as diagnostics instead of being
    // thrown, so the import runs to the end.
    void recorded_errors_let_the_import_finish()
    {
        MonsterAnalyser monster(gd());
        load(monster);
        QList<CodeCommandList> sections = monster.battle_script_data.ai_data;
        OutputCapture quiet;
        AIMarkdown::ai_data_from_md("```\nnoSuchFunction: no parameters\n\nstop: Stop\n```\n", gd(), CodeMonsterData::of(monster),
                                    sections, m_diagnostics);
        quiet.text();
        QCOMPARE(m_diagnostics.size(), 2);
        QCOMPARE(m_diagnostics[0].kind, QStringLiteral("FuncNameNotFound"));
        QCOMPARE(m_diagnostics[1].kind, QStringLiteral("EmptyLineError"));
        // Named by their lines in the Markdown file.
        QCOMPARE(m_diagnostics[0].line, 2);
        QCOMPARE(m_diagnostics[1].line, 3);
    }
};

QTEST_GUILESS_MAIN(AIMarkdownTest)
#include "markdown_test.moc"
