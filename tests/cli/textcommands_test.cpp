// kelvorn-cli: the text group and the shared exit-status rules.
#include "clirunner.h"
#include "kelvornversion.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Checks text encode and decode, and the exit statuses shared by all command groups: 0 on success,
// 1 when the input is refused, and 2 for usage errors, which include malformed hex.
class TextCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void round_trip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("letters and pairs") << QStringLiteral("Squall{in} the {Red}line{White}");
        QTest::newRow("control codes") << QStringLiteral("{Zell}\\n{Var05}{Wait015}\n{NewPage}{x033b}");
    }

    void round_trip()
    {
        QFETCH(QString, text);
        const CliResult encoded = run_cli({QStringLiteral("text"), QStringLiteral("encode"), text});
        QCOMPARE(encoded.status, 0);
        // encode must print only lowercase hex digits and one newline; the trimmed output is then
        // passed straight to decode.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]+\n$")).match(encoded.out).hasMatch());
        const CliResult decoded = run_cli({QStringLiteral("text"), QStringLiteral("decode"), encoded.out.trimmed()});
        QCOMPARE(decoded.status, 0);
        // The decoder writes line breaks as the backslash pair.
        QString expected = text;
        // A real line break directly before {NewPage} is not reproduced, so the expected text
        // drops it; the backslash pair in the source text comes back unchanged.
        expected.replace(QStringLiteral("\n{NewPage}"), QStringLiteral("{NewPage}"));
        QCOMPARE(decoded.out, expected + QLatin1Char('\n'));
    }

    // Started from another folder, the program finds its data beside itself.
    void runs_from_any_working_folder()
    {
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        QProcess process;
        process.setWorkingDirectory(elsewhere.path());
        // The executable is started by absolute path with the working folder set to a fresh
        // temporary folder. It must print nothing on stderr, exit 0 and print 12 hex digits, which
        // is six bytes.
        process.start(QFileInfo(QStringLiteral("kelvorn-cli")).absoluteFilePath(),
                      {QStringLiteral("text"), QStringLiteral("encode"), QStringLiteral("Squall")});
        // Waits at most 60 seconds for the process to finish.
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()), QString());
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).trimmed().size(), 12);
    }

    // "kelvorn-cli 0.1.0 (abc1234)": the project version and, from a git checkout, the commit.
    void version()
    {
        const CliResult result = run_cli({QStringLiteral("--version")});
        QCOMPARE(result.status, 0);
        QCOMPARE(result.err, QString());
        QVERIFY2(QRegularExpression(QStringLiteral("^kelvorn-cli \\d+\\.\\d+\\.\\d+( \\([0-9a-f]{4,}\\))?\n$"))
                     .match(result.out)
                     .hasMatch(),
                 qPrintable(result.out));
        // The line must be exactly "kelvorn-cli " plus kelvorn_version_text(), and it must contain
        // the KELVORN_VERSION macro's text.
        QCOMPARE(result.out, QStringLiteral("kelvorn-cli ") + kelvorn_version_text() + QLatin1Char('\n'));
        QVERIFY(result.out.contains(QStringLiteral(KELVORN_VERSION)));
    }

    void decode_options()
    {
        // With --cursor-size 3 the code byte and the two bytes after it are read as one code, so
        // "0b1234" decodes to {Cursor_location_id:0x1234}.
        CliResult result = run_cli({QStringLiteral("text"), QStringLiteral("decode"), QStringLiteral("0b1234"),
                                    QStringLiteral("--cursor-size"), QStringLiteral("3")});
        QCOMPARE(result.out, QStringLiteral("{Cursor_location_id:0x1234}\n"));
        // --first-hex-literal prints the first byte as the literal {x03} instead of decoding it.
        result = run_cli({QStringLiteral("text"), QStringLiteral("decode"), QStringLiteral("033022"),
                          QStringLiteral("--first-hex-literal")});
        QCOMPARE(result.out, QStringLiteral("{x03}\u20261\n"));
        // --zero-as-newline turns the 00 byte between the two characters into a line break.
        result = run_cli({QStringLiteral("text"), QStringLiteral("decode"), QStringLiteral("210022"),
                          QStringLiteral("--zero-as-newline")});
        QCOMPARE(result.out, QStringLiteral("0\n1\n"));
    }

    // No length limit of its own: 100 000 digits (well past where a regular expression gave up).
    void decodes_long_hex()
    {
#ifdef Q_OS_WIN
        QSKIP("a Windows command line holds at most 32 767 characters");
#endif
        // 50 000 copies of "21" make 100 000 digits, and they decode to 50 000 "0" characters.
        const CliResult result = run_cli({QStringLiteral("text"), QStringLiteral("decode"), QStringLiteral("21").repeated(50000)});
        QCOMPARE(result.status, 0);
        QCOMPARE(result.out, QStringLiteral("0").repeated(50000) + QLatin1Char('\n'));
    }

    void bad_hex_is_named_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("message");
        // The odd-count message gives the number of digits. The bad-digit message quotes the
        // character and its position counted from 1: 'g' in "21g3" is digit 3.
        QTest::newRow("odd count") << QStringLiteral("213") << QStringLiteral("3 digits is an odd number");
        QTest::newRow("not a digit") << QStringLiteral("21g3") << QStringLiteral("'g' (at digit 3)");
    }
    void bad_hex_is_named()
    {
        QFETCH(QString, hex);
        QFETCH(QString, message);
        const CliResult result = run_cli({QStringLiteral("text"), QStringLiteral("decode"), hex});
        // Malformed hex is a usage error (status 2), unlike encode refusals, which exit 1.
        QCOMPARE(result.status, 2);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
    }

    void backslash_other_than_line_break_is_refused()
    {
        // The C++ literal holds a backslash followed by t. Only the backslash-n pair is accepted,
        // and the error quotes the pair it refused.
        const CliResult result = run_cli({QStringLiteral("text"), QStringLiteral("encode"), QStringLiteral("a\\tb")});
        QCOMPARE(result.status, 1);
        QVERIFY(result.out.isEmpty());
        QVERIFY2(result.err.contains(QStringLiteral("\"\\t\"")), qPrintable(result.err));
    }

    void apostrophe_encodes()
    {
        const CliResult result = run_cli({QStringLiteral("text"), QStringLiteral("encode"), QStringLiteral("It's")});
        QCOMPARE(result.status, 0);
        // An apostrophe must encode, and the four characters give exactly these eight digits.
        QCOMPARE(result.out, QStringLiteral("4d724371\n"));
    }

    void unencodable_character_fails()
    {
        // A character with no encoding exits 1 with an error and prints no partial hex.
        const CliResult result = run_cli({QStringLiteral("text"), QStringLiteral("encode"), QStringLiteral("a\u4e2d")});
        QCOMPARE(result.status, 1);
        QVERIFY(result.out.isEmpty());
        QVERIFY(result.err.startsWith(QStringLiteral("error: ")));
    }

    void usage_errors_data()
    {
        QTest::addColumn<QStringList>("args");
        // The rows cover no arguments, an unknown subcommand, a missing text, a cursor size of 4,
        // an odd number of hex digits, and an unknown option before the group; each must exit 2
        // with an error.
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("unknown command") << QStringList{QStringLiteral("text"), QStringLiteral("shout")};
        QTest::newRow("missing argument") << QStringList{QStringLiteral("text"), QStringLiteral("encode")};
        QTest::newRow("bad cursor size") << QStringList{QStringLiteral("text"), QStringLiteral("decode"),
                                                        QStringLiteral("21"), QStringLiteral("--cursor-size"),
                                                        QStringLiteral("4")};
        QTest::newRow("odd hex") << QStringList{QStringLiteral("text"), QStringLiteral("decode"), QStringLiteral("213")};
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--colour"), QStringLiteral("text"),
                                                       QStringLiteral("encode"), QStringLiteral("a")};
    }

    void usage_errors()
    {
        QFETCH(QStringList, args);
        const CliResult result = run_cli(args);
        QCOMPARE(result.status, 2);
        QVERIFY(result.err.contains(QStringLiteral("error: ")));
    }
};

QTEST_GUILESS_MAIN(TextCommandsTest)
#include "textcommands_test.moc"
