// kelvorn-cli: the translate group on the menu archive (with its header) and namedic.bin.
#include "atomicfile.h"
#include "clirunner.h"
#include "gamedata.h"
#include "killedwrite.h"
#include "mngrpfixture.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace testsupport::mngrp;
using testsupport::read_file;
using testsupport::write_file;

namespace {

// Runs the translate commands on the menu archive, the pair mngrp.bin and mngrphd.bin given with
// --mngrphd, and on namedic.bin. init rewrites both archive files from standard_archive before
// each test, and m_archive keeps their bytes for byte-for-byte checks after imports and failures.
// GameData with the mngrp data lives in this function's local static, loaded on the first call and
// shared by all tests. dump() runs the dump command and parses its stdout, logging stderr on
// failure so that an empty document can be traced.
GameData& game_data()
{
    static GameData store = [] {
        GameData data;
        data.load_mngrp_data();
        return data;
    }();
    return store;
}

QJsonDocument dump(const QStringList& args)
{
    const CliResult result = run_cli(QStringList{"translate", "dump"} + args);
    if (result.status != 0)
        qWarning("dump failed: %s", qPrintable(result.err));
    return QJsonDocument::fromJson(result.out.toUtf8());
}

} // namespace

class TranslateMngrpCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_archive = standard_archive(game_data());
        m_mngrp = m_dir.filePath("mngrp.bin");
        m_mngrphd = m_dir.filePath("mngrphd.bin");
        QVERIFY(write_file(m_mngrp, m_archive.mngrp));
        QVERIFY(write_file(m_mngrphd, m_archive.mngrphd));
    }

    void a_save_killed_between_the_two_files_is_repaired()
    {
        // Both files are first filled with junk; the paired atomic write is then killed after its
        // first rename, leaving mngrp.bin new and mngrphd.bin junk, and the next dump must finish
        // the pair before it reads.
        QVERIFY(write_file(m_mngrp, QByteArray(64, '\xff')));
        QVERIFY(write_file(m_mngrphd, QByteArray(8, '\x00')));
        QVERIFY(testsupport::killed_after_renames(1, [&] {
            write_files_atomically({{m_mngrp, m_archive.mngrp}, {m_mngrphd, m_archive.mngrphd}});
        }));
        const CliResult result = run_cli({"translate", "dump", m_mngrp, "--mngrphd", m_mngrphd});
        QCOMPARE(result.status, 0);
        QVERIFY2(result.err.startsWith("The last save of mngrp.bin and mngrphd.bin was interrupted after 1 of 2 files "
                                       "(mngrp.bin); it has been completed.\n"),
                 qPrintable(result.err));
        QVERIFY(QJsonDocument::fromJson(result.out.toUtf8()).isObject());
        QCOMPARE(read_file(m_mngrphd), m_archive.mngrphd);
    }

    void menu_archive_needs_its_header_data()
    {
        QTest::addColumn<QStringList>("args");
        // MNGRP is swapped for the real path in the test; the CSV names are never created, since
        // the command must stop at the missing header option first.
        QTest::newRow("dump") << QStringList{"dump", "MNGRP"};
        QTest::newRow("export-csv") << QStringList{"export-csv", "MNGRP", "out.csv"};
        QTest::newRow("import-csv") << QStringList{"import-csv", "MNGRP", "in.csv"};
    }

    void menu_archive_needs_its_header()
    {
        QFETCH(QStringList, args);
        args.replaceInStrings("MNGRP", m_mngrp);
        const CliResult result = run_cli(QStringList{"translate"} + args);
        // A missing --mngrphd is a usage error, status 2, and mngrp.bin stays as written.
        QCOMPARE(result.status, 2);
        QVERIFY2(result.err.contains("mngrp files need --mngrphd FILE"), qPrintable(result.err));
        QCOMPARE(read_file(m_mngrp), m_archive.mngrp);
    }

    void menu_archive_dump_export_import()
    {
        const QJsonDocument json = dump({m_mngrp, "--mngrphd", m_mngrphd});
        QCOMPARE(json["kind"].toString(), QStringLiteral("mngrp"));
        QCOMPARE(json["sections"].toArray().size(), 62);
        QCOMPARE(json["sections"][0]["texts"][1].toString(), QStringLiteral("S0 group 0 text 1"));

        // The exported CSV imported unchanged gives both files back byte for byte.
        const QString csv = m_dir.filePath("mngrp.csv");
        // The export and re-import of unchanged texts must leave both files byte for byte as they
        // were.
        QCOMPARE(run_cli({"translate", "export-csv", m_mngrp, csv, "--mngrphd", m_mngrphd}).status, 0);
        QVERIFY(read_file(csv).startsWith("Section data name|Section Widget id|Text Sub id|Text\r\n"));
        CliResult result = run_cli({"translate", "import-csv", m_mngrp, csv, "--mngrphd", m_mngrphd});
        QCOMPARE(result.status, 0);
        QVERIFY2(result.err.contains("Data saved to file mngrp.bin"), qPrintable(result.err));
        QCOMPARE(read_file(m_mngrp), m_archive.mngrp);
        QCOMPARE(read_file(m_mngrphd), m_archive.mngrphd);

        // A text long enough to grow its section past 2048 bytes: both files are rewritten.
        const QString edit = m_dir.filePath("edit.csv");
        const QString longer = QString(2100, 'x');
        // One short edit in section 0 and a 2100-character text in section 61, the last of the 62
        // sections.
        QVERIFY(write_file(edit, QStringLiteral("h|h|h|h\r\nx|0|1|Tkmnmes edit\r\nx|61|0|%1\r\n").arg(longer).toUtf8()));
        result = run_cli({"translate", "import-csv", m_mngrp, edit, "--mngrphd", m_mngrphd});
        QCOMPARE(result.status, 0);
        // mngrp.bin grows by exactly 2048 bytes, one step of the size the section grew past, and
        // mngrphd.bin changes with it.
        QCOMPARE(read_file(m_mngrp).size(), m_archive.mngrp.size() + 2048);
        QVERIFY(read_file(m_mngrphd) != m_archive.mngrphd);
        const QJsonDocument again = dump({m_mngrp, "--mngrphd", m_mngrphd});
        QCOMPARE(again["sections"][0]["texts"][1].toString(), QStringLiteral("Tkmnmes edit"));
        QCOMPARE(again["sections"][61]["texts"][0].toString(), longer);
    }

    // SeeD test strings as the game stores them (answers 0 and 1, each padded to 4 bytes).
    void seed_test_answers_round_trip()
    {
        const Archive archive = standard_archive(game_data(), 2048, 4, true);
        QVERIFY(write_file(m_mngrp, archive.mngrp));
        QVERIFY(write_file(m_mngrphd, archive.mngrphd));
        const QString csv = m_dir.filePath("mngrp.csv");
        CliResult result = run_cli({"translate", "export-csv", m_mngrp, csv, "--mngrphd", m_mngrphd});
        QCOMPARE(result.status, 0);
        // The anchors require stderr to be a single line: a count, then the CSV path escaped so
        // that its characters match literally.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+ texts written to ") + QRegularExpression::escape(csv) + "\n$")
                     .match(result.err)
                     .hasMatch(),
                 qPrintable(result.err));
        const QString exported = QString::fromUtf8(read_file(csv));
        // The answer byte is exported as {x00} or {x01} at the start of the text cell.
        QVERIFY(exported.contains("|0|{x00}S43 question 0?\r\n") && exported.contains("|1|{x01}S43 question 1?\r\n"));

        result = run_cli({"translate", "import-csv", m_mngrp, csv, "--mngrphd", m_mngrphd});
        QCOMPARE(result.status, 0);
        // The unchanged export gives 0 changes, and both files come back identical.
        QVERIFY2(result.err.contains("0 text(s) changed"), qPrintable(result.err));
        QCOMPARE(read_file(m_mngrp), archive.mngrp);
        QCOMPARE(read_file(m_mngrphd), archive.mngrphd);

        // The answer of question 0 becomes 1; question 1's text cell left empty is reported.
        QString edited = exported;
        // Question 0's answer goes from {x00} to {x01}; question 1's row keeps its ids but its
        // text becomes empty, which is reported and skipped rather than stored.
        edited.replace("|{x00}S43 question 0?", "|{x01}S43 question 0?").replace("|{x01}S43 question 1?", "|");
        QVERIFY(write_file(csv, edited.toUtf8()));
        result = run_cli({"translate", "import-csv", m_mngrp, csv, "--mngrphd", m_mngrphd});
        QCOMPARE(result.status, 0);
        QVERIFY2(result.err.contains("1 text(s) changed"), qPrintable(result.err));
        QVERIFY2(result.err.contains("the text cell is empty; text 1 of \"Test seed 1\" was left as it was"),
                 qPrintable(result.err));
        const QJsonDocument json = dump({m_mngrp, "--mngrphd", m_mngrphd});
        bool found = false;
        for (const QJsonValue& section : json["sections"].toArray())
            if (section["name"].toString() == QLatin1String("Test seed 1")) {
                QCOMPARE(section["texts"][0].toString(), QStringLiteral("{x01}S43 question 0?"));
                QCOMPARE(section["texts"][1].toString(), QStringLiteral("{x01}S43 question 1?"));
                found = true;
            }
        // found fails the test if no section has that name.
        QVERIFY(found);
        // Changing only the answer byte keeps mngrp.bin the same size.
        QCOMPARE(read_file(m_mngrp).size(), archive.mngrp.size());
    }

    void broken_archive_fails_and_writes_nothing()
    {
        // Half the archive leaves header entries pointing past the end of mngrp.bin; the import
        // must fail with status 1 before writing either file.
        const QByteArray cut = m_archive.mngrp.left(m_archive.mngrp.size() / 2);
        QVERIFY(write_file(m_mngrp, cut));
        const QString csv = m_dir.filePath("in.csv");
        QVERIFY(write_file(csv, "h|h|h|h\r\nx|0|1|a\r\n"));
        const CliResult result = run_cli({"translate", "import-csv", m_mngrp, csv, "--mngrphd", m_mngrphd});
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.startsWith("error: ") && result.err.contains("points past the end of mngrp.bin"),
                 qPrintable(result.err));
        QCOMPARE(read_file(m_mngrp), cut);
        QCOMPARE(read_file(m_mngrphd), m_archive.mngrphd);
    }

    void namedic_dump_and_import()
    {
        const QString namedic = m_dir.filePath("namedic.bin");
        // Three entries with an empty middle one; the dump's text 1 is Rinoa, so the empty entry
        // is not listed.
        QVERIFY(write_file(namedic, string_section({text(game_data(), "Squall"), std::nullopt, text(game_data(), "Rinoa")})));
        const QJsonDocument json = dump({namedic});
        QCOMPARE(json["kind"].toString(), QStringLiteral("namedic"));
        QCOMPARE(json["sections"][0]["texts"][1].toString(), QStringLiteral("Rinoa"));
        const QString csv = m_dir.filePath("names.csv");
        // ';' separators and a backquote, as in the kernel test; the rebuilt file must have the
        // apostrophe, with the empty entry kept in place.
        QVERIFY(write_file(csv, "h;h;h;h\r\nx;0;0;Squall`s\r\n"));
        QCOMPARE(run_cli({"translate", "import-csv", namedic, csv}).status, 0);
        QCOMPARE(read_file(namedic),
                 string_section({text(game_data(), "Squall's"), std::nullopt, text(game_data(), "Rinoa")}));
    }

private:
    QTemporaryDir m_dir;
    Archive m_archive;
    QString m_mngrp;
    QString m_mngrphd;
};

QTEST_GUILESS_MAIN(TranslateMngrpCommandsTest)
#include "translatemngrpcommands_test.moc"
