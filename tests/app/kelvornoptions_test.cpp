/*
 * Tests KelvornOptions::parse, which turns the argument list, program path first, into a status
 * plus either the two paths or a text to print. Run rows check the defaults, Resources and
 * Quillane, and both option forms, a separate value and name=value. The other rows check that
 * usage errors and help give a text that begins with the usage line and holds the expected
 * message.
 */
#include "kelvornoptions.h"

#include <QtTest>

using Status = KelvornOptions::Status;
// Registers the enum with QMetaType so it can serve as a QTest data column.
Q_DECLARE_METATYPE(KelvornOptions::Status)

class KelvornOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("resource_path");
        QTest::addColumn<QString>("quillane_path");
        QTest::addColumn<QString>("text");

        QTest::newRow("defaults") << QStringList() << Status::Run << "Resources"
                                  << "Quillane"
                                  << "";
        QTest::newRow("both options") << QStringList{"--resource_path", "icons", "--quillane_path", "/data/q"}
                                      << Status::Run << "icons"
                                      << "/data/q"
                                      << "";
        QTest::newRow("equals form") << QStringList{"--quillane_path=Q2"} << Status::Run << "Resources"
                                     << "Q2"
                                     << "";
        QTest::newRow("unknown option") << QStringList{"--verbose"} << Status::UsageError << ""
                                        << ""
                                        << "Kelvorn: error: Unknown option 'verbose'.";
        // An option given last with no value is a usage error, not an empty path.
        QTest::newRow("missing value") << QStringList{"--resource_path"} << Status::UsageError << ""
                                       << ""
                                       << "Kelvorn: error: Missing value after '--resource_path'.";
        // Positional arguments are refused, even a file name.
        QTest::newRow("stray argument") << QStringList{"c0m012.dat"} << Status::UsageError << ""
                                        << ""
                                        << "Kelvorn: error: Unexpected argument 'c0m012.dat'.";
        QTest::newRow("help") << QStringList{"--help"} << Status::Help << ""
                              << ""
                              << "Resource path";
        QTest::newRow("short help") << QStringList{"-h"} << Status::Help << ""
                                    << ""
                                    << "Quillane path";
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Status, status);
        QFETCH(QString, resource_path);
        QFETCH(QString, quillane_path);
        QFETCH(QString, text);

        // The program path is prepended like argv[0]; a full path lets the test check it never
        // shows in the text.
        const KelvornOptions options = KelvornOptions::parse(QStringList{"/opt/kelvorn/Kelvorn"} + arguments);
        QCOMPARE(options.status, status);
        // Paths are checked only on Run; the other statuses are judged by their text.
        if (status == Status::Run) {
            QCOMPARE(options.resource_path, resource_path);
            QCOMPARE(options.quillane_path, quillane_path);
            return;
        }
        // Usage and help name the program "Kelvorn", whatever path it was started by.
        QVERIFY2(options.text.startsWith(QStringLiteral("Usage: Kelvorn ")), qPrintable(options.text));
        QVERIFY2(options.text.contains(text), qPrintable(options.text));
        QVERIFY(!options.text.contains(QStringLiteral("/opt/kelvorn")));
    }
};

QTEST_GUILESS_MAIN(KelvornOptionsTest)
#include "kelvornoptions_test.moc"
