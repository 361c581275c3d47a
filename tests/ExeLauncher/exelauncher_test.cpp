/*
 * Tests ExeLauncher, which starts an outside program from a path, resolved against the current
 * working folder, and may be given a callback to run when that program ends. The helpers in the
 * anonymous namespace do three jobs. One makes a runnable tool in a folder: a shell script, or a
 * copy of a prebuilt program on Windows. One tells whether a process id still belongs to a running
 * process. One ends a process from outside. Each slot sets up a temporary working folder through
 * WorkingFolder, launches, then checks the captured log text, process_id(), is_running() and how
 * often the end callback ran. The callback comes from the launcher's own thread, so results are
 * awaited with QTRY_ polling.
 */
#include "exelauncher.h"
#include "kelvornlauncher.h"
#include "outputcapture.h"
#include "workingfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <sys/types.h>
#endif

namespace {

// A small shell script in `dir`, made executable. Windows has no shell to run it: there the
// stand-in program takes the script's place and acts by its name (see standin.cpp).
QString write_script(const QDir& dir, const QString& name, const QByteArray& body)
{
#ifdef Q_OS_WIN
    // The body is ignored here: the copied program picks its behaviour from the file name it is
    // given.
    Q_UNUSED(body);
    const QString stand_in = QCoreApplication::applicationDirPath() + QStringLiteral("/exelauncher_standin.exe");
    // QFile::copy fails if the target already exists, so each name can be written once per folder;
    // an empty path is returned on failure.
    return QFile::copy(stand_in, dir.filePath(name)) ? dir.filePath(name) : QString();
#endif
    // Reached only on non-Windows systems, because the Windows branch always returns.
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The "#!/bin/sh" line makes the system run the body with sh. Any command the body starts
    // resolves through the PATH in force when the script runs.
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    // Execute bits are added to the permissions the file was created with; nothing else is
    // changed.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    // The full path is returned, so callers can launch it without depending on the working folder.
    return file.fileName();
}

// The launcher leaves zombies to its monitor, so "alive" means running and not yet ended.
bool alive(qint64 pid)
{
#ifdef Q_OS_WIN
    // Fails, and so reads as not alive, when no process has this id or it cannot be opened.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return false;
    DWORD code = 0;
    // A process is alive only while its exit code still reads STILL_ACTIVE.
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
#endif
    // Once a process is reaped its /proc entry is gone and the open fails.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The state letter comes two characters after the last ')', because the command name in
    // parentheses may itself hold ')' or spaces. In "1234 (sleep) S 1 ..." the last ')' is at
    // index 11, so the state 'S' is at 13. 'Z' means ended but not yet reaped.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.size() > close + 2 && line.at(close + 2) != 'Z';
}

// Ends a process the way another program (or the user) would, outside the launcher.
void end_process(qint64 pid)
{
#ifdef Q_OS_WIN
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid))) {
        // Exit code 1 stands for the forced end.
        TerminateProcess(process, 1);
        CloseHandle(process);
    }
#else
    ::kill(static_cast<pid_t>(pid), SIGTERM);
#endif
}

// Counts Qt's warnings from any thread (the launcher's monitor thread starts the program).
struct QtMessageCount {
    // The handler is a plain function pointer, so its count lives in a static. It is atomic
    // because warnings may arrive on the launcher's thread.
    static inline std::atomic<int> warnings{0};
    // Called before the handler is installed, so that earlier tests' warnings are not counted.
    static void reset() { warnings = 0; }
    // Only warnings are counted. Messages of every type are swallowed while this handler is
    // installed.
    static void count(QtMsgType type, const QMessageLogContext&, const QString&)
    {
        if (type == QtWarningMsg)
            ++warnings;
    }
};

} // namespace

class ExeLauncherTest : public QObject {
    Q_OBJECT
private slots:
    // terminate() on a launcher that never started must neither fail nor report a process.
    void terminate_before_any_start_does_nothing()
    {
        // The path is never opened, so it need not exist.
        ExeLauncher launcher(QStringLiteral("ExternalTools/Vintor/Vintor.exe"));
        launcher.terminate();
        QVERIFY(!launcher.is_running());
        QCOMPARE(launcher.process_id(), 0);
    }

    // A second Kelvorn is this program's own executable, not a Windows name that Linux lacks.
    void kelvorn_launcher_starts_this_program()
    {
        KelvornLauncher launcher;
        // The launcher is expected to point at the very executable running these tests, which also
        // proves that the file exists and can run.
        QCOMPARE(launcher.exe_path(), QCoreApplication::applicationFilePath());
        QVERIFY(QFileInfo(launcher.exe_path()).isExecutable());
    }

    // Each row gives a setup keyword, a path relative to the temporary working folder, and the
    // exact log line expected when the start fails.
    void start_failures_are_logged_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("exe_path");
        QTest::addColumn<QString>("log");
        QTest::newRow("missing file") << ""
                                      << "ExternalTools/Missing/Missing.exe"
                                      << "The file 'ExternalTools/Missing/Missing.exe' was not found.\n";
        // A bare name is a file in the working folder, not a program found on PATH.
        QTest::newRow("name only on PATH") << ""
                                           << "sh"
                                           << "The file 'sh' was not found.\n";
        // "plain" writes an ordinary file without execute permission under the program's name.
        QTest::newRow("not executable") << "plain"
                                        << "plain.exe"
                                        << "An error occurred: Permission denied: 'plain.exe'\n";
        // "dir" makes a folder under the program's name.
        QTest::newRow("directory") << "dir"
                                   << "folder.exe"
                                   << "An error occurred: Permission denied: 'folder.exe'\n";
    }
    void start_failures_are_logged()
    {
        QFETCH(QString, setup);
        QFETCH(QString, exe_path);
        QFETCH(QString, log);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        // While `folder` lives, the relative paths below resolve inside the temporary folder.
        WorkingFolder folder(temp.path());
        if (setup == QLatin1String("plain")) {
            QFile file(exe_path);
            QVERIFY(file.open(QIODevice::WriteOnly));
#ifdef Q_OS_WIN
            file.write("no program"); // Wine would run a "#!" script as a Linux program
#else
            file.write("#!/bin/sh\n");
#endif
        } else if (setup == QLatin1String("dir")) {
            QVERIFY(QDir().mkdir(exe_path));
        }

        // A start that fails must never run the end callback; this count proves it at the end of
        // the test.
        std::atomic<int> ended{0};
        ExeLauncher launcher(exe_path, [&ended] { ++ended; });
        // The capture is made before launch() so that the error line is collected.
        OutputCapture capture;
        launcher.launch();
#ifdef Q_OS_WIN
        // Any file named .exe is a program to Windows: it is the system that refuses this one.
        if (setup == QLatin1String("plain")) {
            const QString text = capture.text();
            // Windows words this refusal itself, so only the launcher's prefix and the quoted name
            // are checked. The captured text then becomes the expected log for the comparison
            // below.
            QVERIFY2(text.contains(QStringLiteral("An error occurred: ")) && text.endsWith(QStringLiteral(": 'plain.exe'\n")),
                     qPrintable(text));
            log = text;
        }
#endif
        QCOMPARE(capture.text(), log);
        QVERIFY(!launcher.is_running());
        QCOMPARE(launcher.process_id(), 0);
        QCOMPARE(ended.load(), 0);
    }

    void starts_without_arguments_in_the_working_folder()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        WorkingFolder folder(temp.path());
        // The script records its argument count and working folder in ran.txt, for example "0
        // /tmp/abc".
        write_script(QDir(temp.path()), QStringLiteral("Tool.exe"), "echo \"$# $(pwd)\" > ran.txt");

        std::atomic<bool> ended{false};
        ExeLauncher launcher(QStringLiteral("Tool.exe"), [&ended] { ended = true; });
        launcher.launch();
        // The process id is known as soon as launch() returns, before the program ends.
        QVERIFY(launcher.process_id() > 0);
        // Polls while processing events until the callback has set the flag, or the timeout fails
        // the test.
        QTRY_VERIFY(ended.load());
        QVERIFY(!launcher.is_running());

        QFile ran(QDir(temp.path()).filePath(QStringLiteral("ran.txt")));
        QVERIFY(ran.open(QIODevice::ReadOnly));
        // Expects zero arguments and the temporary folder as working folder. canonicalPath is used
        // so that a temporary location reached through a symbolic link still matches.
        QCOMPARE(QString::fromUtf8(ran.readAll()).trimmed(),
                 QStringLiteral("0 ") + QDir(temp.path()).canonicalPath());
    }

    // The program writes where the hub writes (its console or its log file), and Qt says nothing.
    void program_output_goes_where_ours_goes()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        WorkingFolder folder(temp.path());
        write_script(QDir(temp.path()), QStringLiteral("Talker.exe"), "echo said by the tool");

        std::atomic<bool> ended{false};
        QtMessageCount::reset();
        // Installed before launch, so that a warning raised while the program starts is counted.
        const QtMessageHandler previous = qInstallMessageHandler(QtMessageCount::count);
        OutputCapture capture;
        ExeLauncher launcher(QStringLiteral("Talker.exe"), [&ended] { ended = true; });
        launcher.launch();
        QTRY_VERIFY(ended.load());
        // The text is read before the old handler is restored. The program's line must show up
        // among this process's own output.
        const QString text = capture.text();
        qInstallMessageHandler(previous);
        QVERIFY2(text.contains(QStringLiteral("said by the tool")), qPrintable(text));
        QCOMPARE(QtMessageCount::warnings.load(), 0);
    }

    // A Windows program goes through Wine when Wine is on the PATH, and is explained otherwise.
    void windows_programs_go_through_wine()
    {
#ifdef Q_OS_WIN
        // Only systems other than Windows need the Wine route.
        QSKIP("Windows starts Windows programs itself");
#endif
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        WorkingFolder folder(temp.path());
        QFile exe(QStringLiteral("Tool.exe"));
        QVERIFY(exe.open(QIODevice::WriteOnly));
        // Writes a short file that the launcher is expected to take for a Windows program.
        exe.write("MZ\x90\x00");
        exe.close();
        // PATH is saved so that the real search path can be put back.
        const QByteArray saved_path = qgetenv("PATH");

        QDir().mkdir(QStringLiteral("nowine"));
        // PATH holds only an empty folder, so no wine can be found. The launch must report
        // NeedsWine, log an explanation and start nothing.
        qputenv("PATH", QFile::encodeName(QDir(temp.path()).filePath(QStringLiteral("nowine"))));
        {
            ExeLauncher launcher(QStringLiteral("Tool.exe"));
            OutputCapture capture;
            QCOMPARE(launcher.launch(), ExeLauncher::LaunchStatus::NeedsWine);
            QVERIFY(capture.text().contains(QStringLiteral("needs Wine")));
            QCOMPARE(launcher.process_id(), 0);
        }

        QDir().mkdir(QStringLiteral("bin"));
        // A fake wine on the new PATH records the arguments it receives.
        write_script(QDir(QDir(temp.path()).filePath(QStringLiteral("bin"))), QStringLiteral("wine"),
                     "echo \"$@\" > wine_args.txt");
        qputenv("PATH", QFile::encodeName(QDir(temp.path()).filePath(QStringLiteral("bin"))));
        std::atomic<bool> ended{false};
        ExeLauncher launcher(QStringLiteral("Tool.exe"), [&ended] { ended = true; });
        const ExeLauncher::LaunchStatus status = launcher.launch();
        // PATH is restored right after the launch, before any failing check could return early and
        // leave it changed.
        qputenv("PATH", saved_path);
        QCOMPARE(status, ExeLauncher::LaunchStatus::Started);
        QTRY_VERIFY(ended.load());
        QFile args(QStringLiteral("wine_args.txt"));
        QVERIFY(args.open(QIODevice::ReadOnly));
        // wine must receive the program name as its only argument.
        QCOMPARE(args.readAll().trimmed(), QByteArray("Tool.exe"));
    }

    void a_second_launch_replaces_the_first()
    {
#ifdef Q_OS_WIN
        // The launch count below relies on terminate() ending a console script, which the Windows
        // route does not do.
        QSKIP("terminate() asks a Windows program to close its windows; the console stand-in has none");
#endif
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        // "exec" replaces the shell with sleep, so the launcher's process id is sleep's own and
        // SIGTERM reaches it directly.
        const QString script = write_script(QDir(temp.path()), QStringLiteral("Sleeper.exe"), "exec sleep 30");

        std::atomic<int> ended{0};
        ExeLauncher launcher(script, [&ended] { ++ended; });
        launcher.launch();
        const qint64 first = launcher.process_id();
        launcher.launch();
        const qint64 second = launcher.process_id();
        // Each launch starts a new process, and process_id() follows the latest one.
        QVERIFY(first > 0 && second > 0 && first != second);
        QVERIFY(launcher.is_running());

        // terminate and is_running concern the second start only.
        launcher.terminate();
        QTRY_VERIFY(!launcher.is_running());
        // Only the second process has ended, so the callback has run once. The first process keeps
        // running and is still monitored.
        QTRY_COMPARE(ended.load(), 1);
        QVERIFY(alive(first));
        launcher.terminate();
        QVERIFY(alive(first));

        // Ended from outside, the first process still runs the callback, raising the count to 2.
        end_process(first);
        QTRY_COMPARE(ended.load(), 2);
    }

    void started_programs_outlive_their_launcher()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString script = write_script(QDir(temp.path()), QStringLiteral("Sleeper.exe"), "exec sleep 30");

        qint64 pid = 0;
        {
            // The launcher is destroyed at the end of this block while its program keeps running.
            ExeLauncher launcher(script);
            launcher.launch();
            pid = launcher.process_id();
            QVERIFY(launcher.is_running());
        }
        // Gives the launcher's destruction time to act before liveness is checked.
        QTest::qWait(100);
        QVERIFY(alive(pid));

        // The monitor still reaps it once it ends, so no zombie is left behind.
        end_process(pid);
#ifdef Q_OS_WIN
        QTRY_VERIFY(!alive(pid));
#else
        // kill with signal 0 still succeeds on a zombie, so this passes only once the ended
        // process has been reaped.
        QTRY_VERIFY(::kill(static_cast<pid_t>(pid), 0) != 0);
#endif
    }
};

// Uses a QCoreApplication with no widgets, which is all these tests need.
QTEST_GUILESS_MAIN(ExeLauncherTest)
#include "exelauncher_test.moc"
