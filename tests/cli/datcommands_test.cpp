// kelvorn-cli: the dat group on synthetic monster files.
#include "clirunner.h"
#include "gamedata.h"
#include "monsterfixture.h"
#include "testsupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::MonsterFixture;

using testsupport::read_file;
using testsupport::write_file;

namespace {

} // namespace

// Runs the dat subcommands and ai render on files built from m_fixture. Tests copy the fixture to
// make variants, so the shared sample stays as initTestCase wrote it.
class DatCommandsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_sample;
    MonsterFixture m_fixture;

private slots:
    void initTestCase()
    {
        GameData game_data(QStringLiteral("Quillane"));
        m_fixture = MonsterFixture::sample(game_data.translate_str_to_hex(QStringLiteral("Bite Bug")));
        // Section 1 gets raw bytes with no padded_block. The dump test reads its entries 0 and 2
        // below.
        m_fixture.ai_blocks[1] = testsupport::hex("01 01  05 03  02 02 02 00 00 00 05 00  05 03  23 00 00  00 00 00");
        m_sample = m_dir.filePath(QStringLiteral("c0m012.dat"));
        // The sample is written straight from the builder, with no roundtrip, so roundtrip() can
        // compare its output with m_fixture.build().
        QVERIFY(write_file(m_sample, m_fixture.build()));
    }

    void dump()
    {
        const CliResult result = run_cli({QStringLiteral("dat"), QStringLiteral("dump"), m_sample});
        QCOMPARE(result.status, 0);
        QJsonParseError error;
        const QJsonObject json = QJsonDocument::fromJson(result.out.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);

        // Keys in the documented order, at the top and inside the record.
        const QStringList top{"origin_file_name", "header", "sequences", "info_stat", "battle_text", "ai"};
        // Key order is checked by position in the raw text, because QJsonObject keeps its keys
        // sorted and would lose the printed order.
        qsizetype last = -1;
        for (const QString& key : top) {
            const qsizetype at = result.out.indexOf(QLatin1Char('"') + key + QStringLiteral("\":"));
            QVERIFY2(at > last, qPrintable(key));
            last = at;
        }
        QVERIFY(result.out.indexOf(QStringLiteral("\"monster_name\"")) < result.out.indexOf(QStringLiteral("\"hp\"")));
        QVERIFY(result.out.indexOf(QStringLiteral("\"renzokuken\"")) < result.out.indexOf(QStringLiteral("\"elem_def\"")));

        QCOMPARE(json.value("origin_file_name").toString(), QStringLiteral("c0m012.dat"));
        QCOMPARE(json.value("header").toObject().value("nb_section").toInt(), 11);
        // section_pos has one entry more than nb_section: 12 against 11.
        QCOMPARE(json.value("header").toObject().value("section_pos").toArray().size(), 12);
        // file_size must equal the length the builder produced.
        QCOMPARE(json.value("header").toObject().value("file_size").toInt(), m_fixture.build().size());

        const QJsonArray sequences = json.value("sequences").toArray();
        QCOMPARE(sequences.size(), 4);
        QCOMPARE(sequences[1].toObject().value("id").toInt(), 2);
        QCOMPARE(sequences[1].toObject().value("data").toString(), QStringLiteral("010203a2"));

        const QJsonObject info = json.value("info_stat").toObject();
        QCOMPARE(info.size(), 37);
        QCOMPARE(info.value("monster_name").toString(), QStringLiteral("Bite Bug"));
        QCOMPARE(info.value("hp").toArray(), (QJsonArray{1, 2, 3, 4}));
        // drop_rate is an exact 100.0, while mug_rate is compared within 1e-12 because it is a
        // computed double.
        QCOMPARE(info.value("drop_rate").toDouble(), 100.0);
        QVERIFY(qAbs(info.value("mug_rate").toDouble() - 50.19607843137255) < 1e-12);
        QCOMPARE(info.value("byte_flag_0").toObject().value("byte0_zz3").toInt(), 1);
        QCOMPARE(info.value("abilities_low").toArray()[0].toObject().value("type").toInt(), 2);
        QCOMPARE(info.value("low_lvl_mag").toArray()[1].toObject().value("ID").toInt(), 1);

        QCOMPARE(json.value("battle_text").toArray().size(), 2);
        const QJsonArray ai = json.value("ai").toArray();
        QCOMPARE(ai.size(), 5);
        // ai[1] is section 1, built from the raw bytes set in initTestCase.
        const QJsonArray enemy_turn = ai[1].toArray();
        QCOMPARE(enemy_turn[0].toObject().value("op_id").toInt(), 1);
        QCOMPARE(enemy_turn[0].toObject().value("params").toArray(), (QJsonArray{1}));
        const QString if_text = enemy_turn[2].toObject().value("text").toString();
        // In the dump, entry 2's text shows its value bare, with no brackets and no size
        // annotation. ai render shows the same condition as "If with Subject ID [2]".
        QVERIFY2(if_text.startsWith(QStringLiteral("If with Subject ID 2")), qPrintable(if_text));
        QVERIFY(!if_text.contains(QStringLiteral("size:")));
        QVERIFY(!if_text.contains(QLatin1Char('[')));
    }

    void roundtrip()
    {
        const QString out = m_dir.filePath(QStringLiteral("out.dat"));
        const CliResult result = run_cli({QStringLiteral("dat"), QStringLiteral("roundtrip"), m_sample, out});
        QCOMPARE(result.status, 0);
        QCOMPARE(read_file(out).toHex(), m_fixture.build().toHex());
        // Any repair note on standard error would mean the clean sample was changed while it was
        // read.
        QVERIFY2(!result.err.contains(QStringLiteral("repaired")), qPrintable(result.err));
    }

    void diagnostics_stay_off_standard_output()
    {
        // A byte from 64 up in AI code is skipped with a diagnostic line: standard output still holds
        // the data alone, for dat dump and ai render alike.
        MonsterFixture noisy = m_fixture;
        // Hex 50 is 80, which is at least 64, so it is the byte the messages below name. It sits
        // at offset 0 of block 2.
        noisy.ai_blocks[2] = testsupport::padded_block(testsupport::hex("50 05 03"));
        const QString in = m_dir.filePath(QStringLiteral("c0m013.dat"));
        QVERIFY(write_file(in, noisy.build()));

        const CliResult dump = run_cli({QStringLiteral("dat"), QStringLiteral("dump"), in});
        QCOMPARE(dump.status, 0);
        QJsonParseError error;
        // Only a successful parse is checked, which proves no diagnostic text leaked into standard
        // output.
        QJsonDocument::fromJson(dump.out.toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY2(dump.err.contains(QStringLiteral("Skipped unknown op code byte 80")), qPrintable(dump.err));
        // The repair note names the file, the byte, its offset, the block number and the section
        // heading.
        const QString repaired = QStringLiteral("c0m013.dat: this file will be saved in a repaired form: unknown op code "
                                                "byte 80 at byte 0 of AI code block 2 (Counter-attack) skipped\n");
        QVERIFY2(dump.err.contains(repaired), qPrintable(dump.err));
        const CliResult roundtrip =
            run_cli({QStringLiteral("dat"), QStringLiteral("roundtrip"), in, m_dir.filePath(QStringLiteral("r.dat"))});
        QCOMPARE(roundtrip.status, 0);
        // roundtrip prints the same note when it writes the file.
        QVERIFY2(roundtrip.err.contains(repaired), qPrintable(roundtrip.err));

        const CliResult render = run_cli({QStringLiteral("ai"), QStringLiteral("render"), in, QStringLiteral("2")});
        QCOMPARE(render.status, 0);
        // ai render also keeps the skip message off standard output and prints it on standard
        // error.
        QVERIFY2(!render.out.contains(QStringLiteral("Skipped")), qPrintable(render.out));
        QVERIFY(render.err.contains(QStringLiteral("Skipped unknown op code byte 80")));
    }

    void garbage_file_is_an_error()
    {
        MonsterFixture ten = m_fixture;
        // nb_section is lowered from 11 to 10. The file must be refused with status 1, and no
        // output file may be written.
        ten.nb_section = 10;
        const QString in = m_dir.filePath(QStringLiteral("c0m010.dat"));
        const QString out = m_dir.filePath(QStringLiteral("never.dat"));
        QVERIFY(write_file(in, ten.build()));
        const CliResult result = run_cli({QStringLiteral("dat"), QStringLiteral("roundtrip"), in, out});
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.startsWith(QStringLiteral("error: Garbage file c0m010.dat")), qPrintable(result.err));
        QVERIFY(!QFile::exists(out));

        // A missing input file also gives status 1 with an "error: " prefix.
        const CliResult missing = run_cli({QStringLiteral("dat"), QStringLiteral("dump"), m_dir.filePath("none.dat")});
        QCOMPARE(missing.status, 1);
        QVERIFY(missing.err.startsWith(QStringLiteral("error: ")));
    }
};

QTEST_GUILESS_MAIN(DatCommandsTest)
#include "datcommands_test.moc"
