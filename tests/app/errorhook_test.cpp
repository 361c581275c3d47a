/*
 * Tests the application's hook for exceptions that escape an event handler.
 * KelvornApplication::set_report_streams sends its reports to two temporary files per test: a
 * one-line summary to the first and a traceback to the second. init and cleanup attach and detach
 * the streams around each test. The tests throw from timers, from a button's click handler and by
 * hand through report_exception, then read both files back and compare. main builds a
 * KelvornApplication itself instead of using a QTEST macro, so the events in the tests are
 * dispatched by that application.
 */
#include "errorhook.h"
#include "quillaneerrors.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <stdexcept>

namespace {

// Flushes pending writes and rewinds first, so the whole file is read from its start wherever the
// writer left the position; each call reads everything written so far, decoded as UTF-8.
QString read_all(std::FILE* file)
{
    std::fflush(file);
    std::rewind(file);
    QByteArray bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, static_cast<qsizetype>(n));
    return QString::fromUtf8(bytes);
}

// Derives from no exception class, so the report has no message to give and shows the type name
// with "unknown error".
struct NotAnException {
};

void throw_case(const QString& name)
{
    if (name == QLatin1String("ValueError"))
        throw ValueError(QStringLiteral("Unexpected size 12"));
    if (name == QLatin1String("FileNotFoundError"))
        throw FileNotFoundError(QStringLiteral("c0m012.dat"));
    if (name == QLatin1String("runtime_error"))
        throw std::runtime_error("boom");
    if (name == QLatin1String("out_of_range"))
        throw std::out_of_range("index 9");
    // Any name not matched above, such as "other", throws the non-exception type.
    throw NotAnException{};
}

} // namespace

class ErrorHookTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Fresh files per test keep each test's reports apart; tmpfile files vanish when closed.
        m_out = std::tmpfile();
        m_err = std::tmpfile();
        KelvornApplication::set_report_streams(m_out, m_err);
    }
    void cleanup()
    {
        // The streams are detached before closing, so no later report writes to a closed FILE.
        KelvornApplication::set_report_streams(nullptr, nullptr);
        std::fclose(m_out);
        std::fclose(m_err);
    }

    void escaped_exception_is_logged_and_the_loop_goes_on_data()
    {
        QTest::addColumn<QString>("thrown");
        QTest::addColumn<QString>("line");
        QTest::newRow("library error") << "ValueError"
                                       << "ValueError: Unexpected size 12\n";
        QTest::newRow("library file error") << "FileNotFoundError"
                                            << "FileNotFoundError: c0m012.dat\n";
        QTest::newRow("standard error") << "runtime_error"
                                        << "std::runtime_error: boom\n";
        QTest::newRow("standard subclass") << "out_of_range"
                                           << "std::out_of_range: index 9\n";
        // The expected line holds the demangled type name, anonymous namespace included.
        QTest::newRow("not an exception class") << "other"
                                                << "(anonymous namespace)::NotAnException: unknown error\n";
    }
    void escaped_exception_is_logged_and_the_loop_goes_on()
    {
        QFETCH(QString, thrown);
        QFETCH(QString, line);

        QObject context;
        bool later_event_ran = false;
        QEventLoop loop;
        // Both timers have zero delay on the same context, so they fire in order: the throw first,
        // then the event that shows the loop still dispatches.
        QTimer::singleShot(0, &context, [thrown] { throw_case(thrown); });
        QTimer::singleShot(0, &context, [&] {
            later_event_ran = true;
            loop.quit();
        });
        // The five-second fallback ends the loop if the second timer never runs, so a failure
        // shows as later_event_ran being false instead of a hang.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();

        QVERIFY(later_event_ran);
        QCOMPARE(read_all(m_out), line);
        const QString trace = read_all(m_err);
        QVERIFY2(trace.startsWith(QStringLiteral("Traceback")), qPrintable(trace));
        // The traceback opens with its header and ends with the same summary line written to the
        // first stream.
        QVERIFY2(trace.endsWith(line), qPrintable(trace));
    }

    void failing_button_handler_keeps_the_button_working()
    {
        QPushButton button(QStringLiteral("Save"));
        // The traceback names the receiver by its object name, which the check below looks for.
        button.setObjectName(QStringLiteral("save_button"));
        int clicks = 0;
        connect(&button, &QPushButton::clicked, [&clicks] {
            ++clicks;
            throw ValueError(QStringLiteral("Cannot save"));
        });
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));

        QTest::mouseClick(&button, Qt::LeftButton);
        // A second click shows the first exception left the button connected and working.
        QTest::mouseClick(&button, Qt::LeftButton);

        QCOMPARE(clicks, 2);
        QCOMPARE(read_all(m_out), QStringLiteral("ValueError: Cannot save\nValueError: Cannot save\n"));
        const QString trace = read_all(m_err);
        QVERIFY2(trace.contains(QStringLiteral("MouseButtonRelease to QPushButton \"save_button\"")), qPrintable(trace));
    }

    void build_failure_report_names_its_context()
    {
        try {
            throw FileNotFoundError(QStringLiteral("ToolUpdate/list.json"));
        } catch (...) {
            KelvornApplication::report_exception(std::current_exception(),
                                                 QStringLiteral("while building the hub window"));
        }
        QCOMPARE(read_all(m_out), QStringLiteral("FileNotFoundError: ToolUpdate/list.json\n"));
        // The context string appears as an indented line between the header and the summary.
        QCOMPARE(read_all(m_err), QStringLiteral("Traceback (exception escaped its handler):\n"
                                                 "  while building the hub window\n"
                                                 "FileNotFoundError: ToolUpdate/list.json\n"));
    }

private:
    std::FILE* m_out = nullptr;
    std::FILE* m_err = nullptr;
};

int main(int argc, char** argv)
{
    KelvornApplication app(argc, argv);
    ErrorHookTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "errorhook_test.moc"
