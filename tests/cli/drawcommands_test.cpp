// kelvorn-cli draw: the dump, the CSV and the patch text the window writes.
#include "clirunner.h"

#include "drawfixture.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace testsupport;

// Runs the draw subcommands with --quillane_path set to the folder from prepare_draw_folder,
// against an exe built by draw_exe.
class DrawCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepare_draw_folder(m_folder);
        QVERIFY(m_folder.isValid());
        m_exe = m_dir.filePath(QStringLiteral("FF8_EN.exe"));
        QVERIFY(write_file(m_exe, draw_exe()));
    }

    void dump_lists_every_draw_point()
    {
        const CliResult result = draw({QStringLiteral("dump"), m_exe});
        QCOMPARE(result.status, 0);
        // Draw IDs start at 1. The first entry shows magic index 5 together with its name, both
        // flags and a location.
        QVERIFY(result.out.startsWith(QLatin1String(
            "[\n  {\"id\": 1, \"magic_index\": 5, \"magic\": \"Blizzara\", \"high_yield\": true, \"refill\": true, \"location\": \"B-Garden - Front Gate\"},\n")));
        // Each entry has exactly one "id" key, so counting them gives 256 entries.
        QCOMPARE(result.out.count(QLatin1String("\"id\": ")), 256);
    }

    void csv_and_exe_give_the_same_patch()
    {
        const QString csv = m_dir.filePath(QStringLiteral("draw.csv"));
        QCOMPARE(draw({QStringLiteral("export-csv"), m_exe, csv}).status, 0);
        // The CSV is pipe-separated with CRLF line ends. Its first row after the header is draw 1
        // as 5|1|1.
        QVERIFY(read_file(csv).startsWith("Draw ID|Magic ID|High Yield|Refill\r\n1|5|1|1\r\n"));
        const QString from_exe = m_dir.filePath(QStringLiteral("exe.hext")), from_csv = m_dir.filePath(QStringLiteral("csv.hext"));
        QCOMPARE(draw({QStringLiteral("hext"), QStringLiteral("--exe"), m_exe, from_exe}).status, 0);
        QCOMPARE(draw({QStringLiteral("hext"), QStringLiteral("--csv"), csv, from_csv}).status, 0);
        // The patch from the exe must hold draw 1's block: the data start, the 05 01 01 values as
        // a comment line, and the 1000 = C5 line.
        QVERIFY(read_file(from_exe).contains("#Start of draw data is at 0x1000\n\n#Address  MM HY RF for draw ID 1\n#1000 = 05 01 01\n 1000 = C5\n"));
        // The CSV exported from the same exe must give the byte-identical patch.
        QCOMPARE(read_file(from_csv), read_file(from_exe));
    }

    void failures_write_nothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        // Giving no source or both sources is a usage error with status 2. An unreadable CSV or a
        // missing exe gives status 1.
        QTest::newRow("neither source") << QStringList{QStringLiteral("hext")} << 2;
        QTest::newRow("both sources") << QStringList{QStringLiteral("hext"), QStringLiteral("--exe"), QStringLiteral("a.exe"),
                                                     QStringLiteral("--csv"), QStringLiteral("a.csv")}
                                      << 2;
        QTest::newRow("bad csv") << QStringList{QStringLiteral("hext"), QStringLiteral("--csv"), QStringLiteral("BAD")} << 1;
        QTest::newRow("missing exe") << QStringList{QStringLiteral("hext"), QStringLiteral("--exe"), QStringLiteral("none.exe")} << 1;
    }

    void failures_write_nothing()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        const QString bad = m_dir.filePath(QStringLiteral("bad.csv"));
        // bad.csv holds one row with Magic ID 64, which the "bad csv" row must reject.
        QVERIFY(write_file(bad, "Draw ID|Magic ID|High Yield|Refill\r\n1|64|0|0\r\n"));
        // replaceInStrings puts the path of bad.csv wherever a row's arguments hold BAD.
        args.replaceInStrings(QStringLiteral("BAD"), bad);
        const QString out = m_dir.filePath(QStringLiteral("never.hext"));
        // The output path is always the last argument.
        const CliResult result = draw(args << out);
        QCOMPARE(result.status, status);
        QVERIFY(!QFile::exists(out));
    }

private:
    CliResult draw(const QStringList& args)
    {
        // The global --quillane_path option comes before the draw group name on every call.
        return run_cli(QStringList{QStringLiteral("--quillane_path"), m_folder.path(), QStringLiteral("draw")} + args);
    }

    QuillaneFolder m_folder;
    QTemporaryDir m_dir;
    QString m_exe;
};

QTEST_GUILESS_MAIN(DrawCommandsTest)
#include "drawcommands_test.moc"
