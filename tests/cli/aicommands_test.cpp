// kelvorn-cli: the ai group on a synthetic monster file with nested if / else-if / else chains.
#include "aicodebytes.h"
#include "clirunner.h"
#include "gamedata.h"
#include "monsterfixture.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::anim;
using testsupport::hex;
using testsupport::if_else;
using testsupport::read_file;
using testsupport::write_file;

// Runs the ai subcommands of kelvorn-cli as a child process against one sample file built in
// initTestCase. Qt runs initTestCase before the other slots, and every later test reads m_sample
// and m_bytes, so those tests depend on it.
class AiCommandsTest : public QObject {
    Q_OBJECT

private:
    // Holds every input and output of the test. A name such as bad.txt is reused across rows and
    // tests, so each write replaces the previous file.
    QTemporaryDir m_dir;
    // Path of the sample after one dat roundtrip. Each ai command here reads this file, not
    // raw.dat.
    QString m_sample;
    // Reference bytes of m_sample. Every compile and import-md result must equal them in full, not
    // just the section it touched.
    QByteArray m_bytes;

    // Keeps all paths inside m_dir, so nothing outside the temporary directory is ever written.
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        // The monster name is passed through translate_str_to_hex, so the fixture holds it in the
        // game's text encoding rather than as plain UTF-8.
        GameData game_data(QStringLiteral("Quillane"));
        testsupport::MonsterFixture fixture =
            testsupport::MonsterFixture::sample(game_data.translate_str_to_hex(QStringLiteral("Bite Bug")));
        // Section 0 is flat. Section 1 nests if_else calls three deep, including one as the last
        // argument of another. Section 2 nests one if_else as the first argument of another.
        // Section 4 passes an empty QByteArray. Section 3 keeps whatever the fixture gives it.
        fixture.ai_blocks[0] = testsupport::padded_block(anim(1) + hex("0100"));
        fixture.ai_blocks[1] = testsupport::padded_block(
            if_else(anim(1) + if_else(hex("0101"), anim(2)), if_else(anim(3), if_else(anim(4), anim(5)))) + anim(6) +
            if_else(anim(7)));
        fixture.ai_blocks[2] = testsupport::padded_block(if_else(if_else(anim(1), anim(2)), anim(3)) + hex("23f4ff"));
        fixture.ai_blocks[4] = testsupport::padded_block(if_else(QByteArray()) + hex("2d 02 20 03"));
        // The sample is the file as the writer lays it out (the blocks get their stop fill), and
        // rewriting it changes nothing.
        QVERIFY(write_file(path("raw.dat"), fixture.build()));
        m_sample = path(QStringLiteral("c0m012.dat"));
        // Later comparisons use the writer's output, so a mismatch in the padding the builder and
        // the writer each produce cannot show up as a render or compile failure.
        QCOMPARE(run_cli({"dat", "roundtrip", path("raw.dat"), m_sample}).status, 0);
        m_bytes = read_file(m_sample);
        QCOMPARE(run_cli({"dat", "roundtrip", m_sample, path("check.dat")}).status, 0);
        QCOMPARE(read_file(path("check.dat")).toHex(), m_bytes.toHex());
    }

    void render_then_compile_gives_back_the_bytes_data()
    {
        // One row per section from 0 to 4. usage_errors shows that 5 is rejected, so these rows
        // cover every section the command accepts.
        QTest::addColumn<int>("section");
        for (int section = 0; section < 5; ++section)
            QTest::addRow("section %d", section) << section;
    }

    // Renders a section, writes that text to a file, compiles it back into the same section of the
    // sample, and expects the whole output file to be byte-identical. Any information the render
    // drops makes this fail.
    void render_then_compile_gives_back_the_bytes()
    {
        QFETCH(int, section);
        const CliResult rendered = run_cli({"ai", "render", m_sample, QString::number(section)});
        QCOMPARE(rendered.status, 0);
        // The rendered text goes straight back into compile, so it must be plain text with no HTML
        // line breaks or non-breaking-space entities.
        QVERIFY(!rendered.out.contains(QStringLiteral("<br")));
        QVERIFY(!rendered.out.contains(QStringLiteral("&nbsp;")));
        const QString code = path(QStringLiteral("section%1.txt").arg(section));
        QVERIFY(write_file(code, rendered.out.toUtf8()));
        const QString out = path(QStringLiteral("compiled%1.dat").arg(section));
        const CliResult compiled = run_cli({"ai", "compile", m_sample, QString::number(section), code, out});
        // On failure, QVERIFY2 shows compile's standard error, which holds the parse message.
        QVERIFY2(compiled.status == 0, qPrintable(compiled.err));
        QCOMPARE(read_file(out).toHex(), m_bytes.toHex());
    }

    // Values the lists lack, as real files hold them (item 250, card 200, magic 250, an escape flag
    // of 7, status 250, an element past the list): shown by number, compiled back to the same bytes.
    void values_outside_the_lists_round_trip()
    {
        GameData game_data(QStringLiteral("Quillane"));
        testsupport::MonsterFixture fixture =
            testsupport::MonsterFixture::sample(game_data.translate_str_to_hex(QStringLiteral("Odd")));
        // Only section 3 changes, and the file is written without a roundtrip. The final
        // comparison is therefore against fixture.build() itself.
        fixture.ai_blocks[3] = testsupport::padded_block(hex("38fa 37c8 03fa 1707 27fa03 2d0a2003"));
        const QString odd = path(QStringLiteral("c0m013.dat"));
        QVERIFY(write_file(odd, fixture.build()));
        const CliResult rendered = run_cli({"ai", "render", odd, "3"});
        QCOMPARE(rendered.status, 0);
        // Values are shown in the "name: description [value]" form that compile reads back. The
        // unknown item keeps its number inside the brackets.
        QVERIFY2(rendered.out.contains(QStringLiteral("giveItem: Give item [UNKNOWN ITEM 250]")), qPrintable(rendered.out));
        QVERIFY(rendered.out.contains(QStringLiteral("[UNKNOWN CARD 200]")));
        QVERIFY(rendered.out.contains(QStringLiteral("[7]")));
        // The diagnostic goes to standard error, so the text on standard output stays compilable
        // as it is.
        QVERIFY(rendered.err.contains(QStringLiteral("Unknown item value 250, shown as UNKNOWN ITEM 250")));
        const QString code = path(QStringLiteral("odd.txt"));
        QVERIFY(write_file(code, rendered.out.toUtf8()));
        const QString out = path(QStringLiteral("odd_compiled.dat"));
        const CliResult compiled = run_cli({"ai", "compile", odd, "3", code, out});
        QVERIFY2(compiled.status == 0, qPrintable(compiled.err));
        // Matching the unroundtripped build shows that compile writes the by-number values back
        // exactly as they were read.
        QCOMPARE(read_file(out).toHex(), fixture.build().toHex());
    }

    void render_shows_else_if_chains()
    {
        const CliResult rendered = run_cli({"ai", "render", m_sample, "1"});
        // The else branch of section 1 whose only content is an if_else renders as one "elseif"
        // line at the left margin. It does not render as an else followed by an indented if.
        QVERIFY2(rendered.out.contains(QStringLiteral("\nelseif: If with Subject ID [2]")), qPrintable(rendered.out));
        // Statements inside a branch are indented by four spaces.
        QVERIFY(rendered.out.contains(QStringLiteral("\n    prepareAnim: ")));
    }

    void compile_changes_only_its_section()
    {
        const QString code = path(QStringLiteral("new.txt"));
        // The text ends without a stop line.
        QVERIFY(write_file(code, "prepareAnim: Prepare animation sequence [9]\n"));
        const QString out = path(QStringLiteral("new.dat"));
        const CliResult compiled = run_cli({"ai", "compile", m_sample, "3", code, out});
        QCOMPARE(compiled.status, 0);
        const CliResult rendered = run_cli({"ai", "render", out, "3"});
        // The recompiled section renders with two stop lines after the statement, even though the
        // text had none.
        QCOMPARE(rendered.out, QStringLiteral("prepareAnim: Prepare animation sequence [9]\nstop: Stop\nstop: Stop\n"));
        // Compiling into section 3 leaves every other section's rendered text identical to the
        // sample's.
        for (int other : {0, 1, 2, 4})
            QCOMPARE(run_cli({"ai", "render", out, QString::number(other)}).out,
                     run_cli({"ai", "render", m_sample, QString::number(other)}).out);
    }

    void compile_errors_write_nothing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // Each row gives the exact standard error compile must print. The row name's "recorded" or
        // "raised" is only a label and is not checked.
        QTest::newRow("unknown function (recorded)") << "foo: bar\nstop: Stop\n"
                                                     << "Didn't find func name: foo\n";
        QTest::newRow("blank line (recorded)") << "stop: Stop\n\nstop: Stop\n"
                                               << "Unexpected empty line\n";
        QTest::newRow("missing bracket (raised)")
            << "if: If with Subject ID [2], RANDOM VALUE BETWEEN 0 AND [3] [==] [1]\n"
            << "Probably missing bracket\n";
    }

    // Every bad text is compiled into section 1. Failure must exit with status 1, print only the
    // message on standard error, print nothing on standard output, and leave the output file
    // uncreated.
    void compile_errors_write_nothing()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        const QString code_file = path(QStringLiteral("bad.txt"));
        QVERIFY(write_file(code_file, code.toUtf8()));
        const QString out = path(QStringLiteral("never.dat"));
        const CliResult compiled = run_cli({"ai", "compile", m_sample, "1", code_file, out});
        QCOMPARE(compiled.status, 1);
        QCOMPARE(compiled.err, message);
        QCOMPARE(compiled.out, QString());
        // never.dat is the same path for every row, so no row can create it and leave it behind
        // for the next row.
        QVERIFY(!QFile::exists(out));
    }

    void markdown_round_trip()
    {
        const QString md = path(QStringLiteral("c0m012.md"));
        QCOMPARE(run_cli({"ai", "export-md", m_sample, md}).status, 0);
        const QString text = QString::fromUtf8(read_file(md));
        // The exported markdown starts with the heading of the first section, followed by an
        // opening code fence.
        QVERIFY(text.startsWith(QStringLiteral("# Init code\n```\n")));
        // The block of a section is what render prints.
        const CliResult rendered = run_cli({"ai", "render", m_sample, "2"});
        // Section 2 appears under the "Counter-attack" heading, and its fenced body is exactly the
        // output of ai render for that section.
        QVERIFY(text.contains(QStringLiteral("# Counter-attack\n```\n") + rendered.out + QStringLiteral("```\n")));

        const QString out = path(QStringLiteral("imported.dat"));
        const CliResult imported = run_cli({"ai", "import-md", m_sample, md, out});
        QVERIFY2(imported.status == 0, qPrintable(imported.err));
        // Importing the unedited markdown must give back the sample's bytes, so every section's
        // fenced block compiles back unchanged.
        QCOMPARE(read_file(out).toHex(), m_bytes.toHex());
    }

    void usage_errors()
    {
        // Status 2 marks usage errors: a section past 4, a section that is not a number, and a
        // missing section argument. Status 1 is kept for bad input content.
        QCOMPARE(run_cli({"ai", "render", m_sample, "5"}).status, 2);
        QCOMPARE(run_cli({"ai", "render", m_sample, "x"}).status, 2);
        QCOMPARE(run_cli({"ai", "render", m_sample}).status, 2);
    }
};

// Builds a main with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(AiCommandsTest)
#include "aicommands_test.moc"
