// kelvorn-cli: the xlsx group on synthetic monster files.
#include "../clirunner.h"
#include "gamedata.h"
#include "monsterfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include "testsupport.h"

#include <QtTest>

using testsupport::MonsterFixture;

using testsupport::read_file;
using testsupport::write_file;

namespace {

MonsterFixture monster(const QString& name)
{
    GameData game_data(QStringLiteral("Quillane"));
    MonsterFixture fixture = MonsterFixture::sample(game_data.translate_str_to_hex(name));
    for (int i = 0; i < 8; ++i)
        fixture.record.renzokuken[i] = static_cast<uint16_t>(i);
    return fixture;
}

} // namespace

class XlsxCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Exports two monsters to one workbook, then checks how import restores files overwritten by
    // another monster: with --limit, with no limit, and with a file that no longer decodes.
    void export_then_import()
    {
        QTemporaryDir dir;
        const QString gayla = dir.filePath(QStringLiteral("c0m012.dat"));
        const QString fungar = dir.filePath(QStringLiteral("c0m011.dat"));
        const QString workbook = dir.filePath(QStringLiteral("stats.xlsx"));
        QVERIFY(write_file(gayla, monster(QStringLiteral("Gayla")).build()));
        QVERIFY(write_file(fungar, monster(QStringLiteral("Fungar")).build()));

        // Progress percentages go to stderr while the sheet and write reports go to stdout, so
        // each is checked on its own stream.
        CliResult result = run_cli({"xlsx", "export", workbook, "--ai", gayla, fungar});
        QCOMPARE(result.status, 0);
        QVERIFY(result.out.contains(QStringLiteral("Write to XLSX sheet: 12 - Gayla")));
        QVERIFY(result.out.contains(QStringLiteral("Wrote ") + workbook));
        QVERIFY2(result.err.contains(QStringLiteral("50% c0m011.dat")), qPrintable(result.err));
        QVERIFY(result.err.contains(QStringLiteral("100%")));
        QVERIFY(QFile::exists(workbook));

        const QByteArray changed = monster(QStringLiteral("Changed")).build();
        QVERIFY(write_file(gayla, changed));
        QVERIFY(write_file(fungar, changed));
        // With --limit 12 only the monster numbered 12 (c0m012.dat) is written back; c0m011.dat
        // keeps the changed bytes.
        result = run_cli({"xlsx", "import", workbook, "--limit", "12", gayla, fungar});
        QCOMPARE(result.status, 0);
        QCOMPARE(read_file(gayla), monster(QStringLiteral("Gayla")).build());
        QCOMPARE(read_file(fungar), changed);

        result = run_cli({"xlsx", "import", workbook, gayla, fungar});
        QCOMPARE(result.status, 0);
        QVERIFY2(result.out.contains(QStringLiteral("Wrote 2 monster files from ") + workbook), qPrintable(result.out));
        QCOMPARE(read_file(fungar), monster(QStringLiteral("Fungar")).build());

        // A monster file that no longer decodes stops the import before any file is written.
        QVERIFY(write_file(gayla, changed));
        // Gayla is listed first and decodes, yet it must still hold the changed bytes afterwards,
        // which shows every file is decoded before any is written.
        QVERIFY(write_file(fungar, QByteArray("not a monster file")));
        result = run_cli({"xlsx", "import", workbook, gayla, fungar});
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.contains(QStringLiteral(" (no monster file was written)\n")), qPrintable(result.err));
        QCOMPARE(read_file(gayla), changed);
    }

    // Real files hold 0xFF where a monster has no card, devour, drop ...: the run goes through and
    // gives the files back unchanged.
    void reference_bytes_at_ff_round_trip()
    {
        // Every reference field is set to 0xFF (0xFFFF for wide fields); the export reports id 255
        // as unknown but keeps it, so the import must rebuild the exact bytes.
        QTemporaryDir dir;
        MonsterFixture fixture = monster(QStringLiteral("Gayla"));
        auto& record = fixture.record;
        record.card = {0xFF, 0xFF, 0xFF};
        record.devour = {0xFF, 0xFF, 0xFF};
        for (auto& list : record.draws)
            for (auto& pair : list)
                pair.id = 0xFF;
        for (auto& level : record.abilities)
            for (auto& ability : level)
                ability = {0xFF, 0xFF, 0xFFFF};
        record.renzokuken.fill(0xFFFF);
        const QString gayla = dir.filePath(QStringLiteral("c0m012.dat"));
        const QString workbook = dir.filePath(QStringLiteral("stats.xlsx"));
        QVERIFY(write_file(gayla, fixture.build()));
        CliResult result = run_cli({"xlsx", "export", workbook, "--ai", gayla});
        QCOMPARE(result.status, 0);
        QVERIFY(result.out.contains(QStringLiteral("Unknown id 255 in card_info, shown as 255:UNKNOWN")));
        QVERIFY(write_file(gayla, monster(QStringLiteral("Changed")).build()));
        result = run_cli({"xlsx", "import", workbook, gayla});
        QCOMPARE(result.status, 0);
        // Comparing hex makes a mismatch print as readable differing digits.
        QCOMPARE(read_file(gayla).toHex(), fixture.build().toHex());
    }

    // Usage errors exit with 2 and failures while running exit with 1 and an "error: " prefix.
    void errors()
    {
        QTemporaryDir dir;
        const QString gayla = dir.filePath(QStringLiteral("c0m012.dat"));
        QVERIFY(write_file(gayla, monster(QStringLiteral("Gayla")).build()));
        // Export with no monster files is a usage error.
        CliResult result = run_cli({"xlsx", "export", dir.filePath(QStringLiteral("out.xlsx"))});
        QCOMPARE(result.status, 2);
        // A non-numeric --limit is a usage error.
        result = run_cli({"xlsx", "import", dir.filePath(QStringLiteral("out.xlsx")), "--limit", "x", gayla});
        QCOMPARE(result.status, 2);
        result = run_cli({"xlsx", "import", dir.filePath(QStringLiteral("missing.xlsx")), gayla});
        QCOMPARE(result.status, 1);
        QVERIFY(result.err.startsWith(QStringLiteral("error: ")));
        // c0m013.dat was never written, so the export fails and must leave no workbook behind.
        result = run_cli({"xlsx", "export", dir.filePath(QStringLiteral("out.xlsx")), dir.filePath(QStringLiteral("c0m013.dat"))});
        QCOMPARE(result.status, 1);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.xlsx"))));
    }
};

QTEST_GUILESS_MAIN(XlsxCommandsTest)
#include "xlsxcommands_test.moc"
