// kelvorn-cli: translate check, and the Reference and Comment columns of the translation CSV.
#include "clirunner.h"
#include "gamedata.h"
#include "kernelfixture.h"
#include "tdwfixture.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kernelfixture;

namespace {

// Built on the first call with kernel data loaded and shared by every test; stored_text and
// build_kernel below both use it.
GameData& game_data()
{
    static GameData store = [] {
        GameData data;
        data.load_kernel_data();
        return data;
    }();
    return store;
}

// Converts a display string to its stored byte form for the kernel fixture.
QByteArray zt(const QString& text)
{
    return stored_text(game_data(), text);
}

} // namespace

class TranslateCheckCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before each test function and each data row, so every row starts from
    // fresh kernel, reference and tdw files inside the one shared m_dir.
    void init()
    {
        QVERIFY(m_dir.isValid());
        KernelLayout translated;
        // Section 1 holds four texts, each set against the reference: text 0 uses the same codes;
        // text 1 drops {Red} and {White}; text 2 is 52 letters, too wide for the width check; text
        // 3 has its codes in the opposite order.
        translated.texts[1] = {zt("{Squall}, attaque"), zt("Magie"), zt(QString(52, 'A')), zt("{Red}GF{Squall}")};
        KernelLayout original;
        original.texts[1] = {zt("{Squall}, attack"), zt("{Red}Magic{White}"), zt("Short"), zt("{Squall}{Red}GF")};
        m_translated = build_kernel(game_data(), translated).bytes;
        m_kernel = m_dir.filePath("kernel_fr.bin");
        m_reference = m_dir.filePath("kernel_en.bin");
        m_tdw = m_dir.filePath("sysfnt.tdw");
        QVERIFY(testsupport::write_file(m_kernel, m_translated));
        QVERIFY(testsupport::write_file(m_reference, build_kernel(game_data(), original).bytes));
        QVERIFY(testsupport::write_file(m_tdw, tdwfixture::build_tdw()));
    }

    void check_lists_each_text_with_a_problem_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // Each output line is the section, the text index and the problem. Widths are checked only
        // with --tdw and codes only with --reference, and stderr says which check is off. When
        // both checks run, stderr reports a count, here "3 of".
        QTest::newRow("codes and widths") << QStringList{"--reference", "kernel_en.bin", "--tdw", "sysfnt.tdw"} << 1
                                          << "0\t1\t{Red}, {White} missing\n0\t2\t312 px of 307\n"
                                             "0\t3\tcodes reordered: {Red} {Squall}, the reference {Squall} {Red}\n"
                                          << "3 of ";
        QTest::newRow("codes only") << QStringList{"--reference", "kernel_en.bin"} << 1
                                    << "0\t1\t{Red}, {White} missing\n"
                                       "0\t3\tcodes reordered: {Red} {Squall}, the reference {Squall} {Red}\n"
                                    << "Width check off: no sysfnt.tdw chosen (--tdw)";
        QTest::newRow("widths only") << QStringList{"--tdw", "sysfnt.tdw"} << 1 << "0\t2\t312 px of 307\n"
                                     << "Code check off: no reference chosen (--reference)";
        // Checking the reference file against itself finds no problems and exits 0.
        QTest::newRow("the reference against itself") << QStringList{"--reference", "kernel_en.bin", "--tdw", "sysfnt.tdw"}
                                                      << 0 << ""
                                                      << "0 of ";
        // Without any option there is nothing to check, which is a usage error (status 2).
        QTest::newRow("nothing to check") << QStringList{} << 2 << ""
                                          << "nothing to check";
        // The file named mngrp.bin is taken as a menu archive and refused as the reference for a
        // kernel file.
        QTest::newRow("reference of another kind") << QStringList{"--reference", "mngrp.bin"} << 1 << ""
                                                   << "error: the reference is a menu archive, the open file a kernel file";
        // short.tdw holds only "abc", 3 bytes, which is less than the 8-byte header.
        QTest::newRow("tdw shorter than its header") << QStringList{"--tdw", "short.tdw"} << 1 << ""
                                                     << "error: short.tdw holds 3 bytes, fewer than its 8-byte header";
        QTest::newRow("tdw missing") << QStringList{"--tdw", "none.tdw"} << 1 << ""
                                     << "error: ";
    }

    void check_lists_each_text_with_a_problem()
    {
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // Written again for every row so that the refusal rows can find these files.
        QVERIFY(testsupport::write_file(m_dir.filePath("mngrp.bin"), "x"));
        QVERIFY(testsupport::write_file(m_dir.filePath("short.tdw"), "abc"));
        // The data tag chooses which file is checked. Option values that do not start with "--"
        // are file names inside m_dir.
        QStringList args{"translate", "check",
                         QString::fromUtf8(QTest::currentDataTag()) == QLatin1String("the reference against itself") ? m_reference : m_kernel};
        for (const QString& option : options)
            args.append(option.startsWith("--") ? option : m_dir.filePath(option));
        const CliResult result = run_cli(args);
        QCOMPARE(result.out, out);
        QVERIFY2(result.err.contains(err), qPrintable(result.err));
        QCOMPARE(result.status, status);
        // check never writes to the file it checks.
        QCOMPARE(testsupport::read_file(m_kernel), m_translated);
    }

    void csv_with_reference_and_comment_columns()
    {
        const QString csv = m_dir.filePath("out.csv");
        // With --reference, export-csv adds a Reference column. Fields are separated by "|" and
        // lines end in CRLF, so splitting at '\n' leaves the '\r' on each line.
        CliResult result = run_cli({"translate", "export-csv", m_kernel, csv, "--reference", m_reference});
        QCOMPARE(result.status, 0);
        const QList<QByteArray> lines = testsupport::read_file(csv).split('\n');
        QCOMPARE(lines[0], QByteArray("Section data name|Section Widget id|Text Sub id|Text|Reference\r"));
        QCOMPARE(lines[2], QByteArray("Battle command text|0|1|Magie|{Red}Magic{White}\r"));

        // Edited in a spreadsheet: a text changed, a Comment column added; both extra columns are not applied.
        QByteArray edited = testsupport::read_file(csv);
        edited.replace("|Reference\r\n", "|Reference|Comment\r\n");
        edited.replace("|0|1|Magie|{Red}Magic{White}\r\n", "|0|1|{Red}Magie{White}|{Red}Magic{White}|fixed the colours\r\n");
        QVERIFY(testsupport::write_file(csv, edited));
        // Only the Text column is applied, and the message counts one changed text.
        result = run_cli({"translate", "import-csv", m_kernel, csv});
        QCOMPARE(result.status, 0);
        QVERIFY2(result.err.contains("1 text(s) changed"), qPrintable(result.err));
        result = run_cli({"translate", "check", m_kernel, "--reference", m_reference});
        // Text 1 now has {Red} and {White}, so only the reordering in text 3 is left. The width of
        // text 2 is not reported because no --tdw is given.
        QCOMPARE(result.out, QStringLiteral("0\t3\tcodes reordered: {Red} {Squall}, the reference {Squall} {Red}\n"));
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_translated;
    QString m_kernel;
    QString m_reference;
    QString m_tdw;
};

QTEST_GUILESS_MAIN(TranslateCheckCommandsTest)
#include "translatecheckcommands_test.moc"
