// Runs the Kelvorn program (staged beside the test's working folder) for its command-line errors.
#include "kelvornversion.h"

#include <QProcess>
#include <QtTest>

// Starts the built program as a child process and checks its exit code and both output streams for
// each command line.
class MainTest : public QObject {
    Q_OBJECT
private slots:
    void command_line_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // An unknown option: exit code 2, the usage line and the error on standard error, nothing
        // on standard output.
        QTest::newRow("unknown option") << QStringList{"--foo"} << 2 << ""
                                        << "Usage: Kelvorn [-h] [--resource_path <path>] [--quillane_path <path>]\n"
                                           "Kelvorn: error: Unknown option 'foo'.\n";
        // Windows hands main() its arguments in the ANSI code page, which has no Cyrillic letters.
        QTest::newRow("letters of any script") << QStringList{QStringLiteral("--\u041C\u043E\u0434\u044B")} << 2 << ""
                                               << QStringLiteral("Usage: Kelvorn [-h] [--resource_path <path>] [--quillane_path <path>]\n"
                                                                 "Kelvorn: error: Unknown option '\u041C\u043E\u0434\u044B'.\n");
        // A trailing option without its value fails even though the pair before it is complete.
        QTest::newRow("missing value") << QStringList{"--resource_path", "Resources", "--quillane_path"} << 2 << ""
                                       << "Usage: Kelvorn [-h] [--resource_path <path>] [--quillane_path <path>]\n"
                                          "Kelvorn: error: Missing value after '--quillane_path'.\n";
        // Help succeeds with code 0; the expected text is only one line of the output, matched
        // with contains.
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--resource_path <path>  Resource path"
                              << "";
        QTest::newRow("version") << QStringList{"--version"} << 0
                                 << QStringLiteral("Kelvorn ") + kelvorn_version_text() + QLatin1Char('\n') << "";
    }
    void command_line()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exit_code);
        QFETCH(QString, out);
        QFETCH(QString, err);

        // No display of any kind: these answers must come before the window system is needed.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without these variables a program that needed the window system would fail or hang, so
        // passing rows show that the answers come first.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        QProcess process;
        process.setProcessEnvironment(environment);
        // A relative program path, resolved against the test's working folder.
        process.start(QStringLiteral("./Kelvorn"), arguments);
        // Ten seconds at most; on a timeout the process error string explains the failure.
        QVERIFY2(process.waitForFinished(10000), qPrintable(process.errorString()));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exit_code);

        const QString standard_output = QString::fromUtf8(process.readAllStandardOutput());
        const QString standard_error = QString::fromUtf8(process.readAllStandardError());
        // An empty expectation means the stream must be entirely empty; otherwise it must match
        // exactly.
        if (err.isEmpty())
            QCOMPARE(standard_error, QString());
        else
            QCOMPARE(standard_error, err);
        // Standard output is checked with contains, since help prints more than the one expected
        // line.
        if (out.isEmpty())
            QCOMPARE(standard_output, QString());
        else
            QVERIFY2(standard_output.contains(out), qPrintable(standard_output));
    }
};

// QTEST_GUILESS_MAIN creates only a QCoreApplication: this test needs no window system.
QTEST_GUILESS_MAIN(MainTest)
#include "main_test.moc"
