// The external archive program and the field/world managers, with a stand-in program written by the
// test (archivetoolstandin.h).
#include "fstextmanager.h"
#include "ostrikclimanager.h"

#include "archivetoolstandin.h"
#include "builtinarchivetool.h"
#include "fsfixture.h"
#include "gamedata.h"
#include "outputcapture.h"
#include "progressobserver.h"
#include "quillaneerrors.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using testsupport::read_file;
using testsupport::write_file;

namespace {


bool put(const QString& path, const QByteArray& bytes)
{
    // Creates the parent folders first, so fixtures can be written at any depth inside the
    // temporary folder.
    QDir().mkpath(QFileInfo(path).path());
    return testsupport::write_file(path, bytes);
}

// Every file below root, relative and sorted.
QStringList files_below(const QString& root)
{
    // Hidden files are listed too and the list is sorted, so comparisons do not depend on the
    // order of the file system.
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    files.sort();
    return files;
}

class RecordingProgress : public ProgressObserver {
public:
    void set_maximum(int) override {}
    // Records each non-empty label once per run of the same label, so the test can check which
    // tool output lines reached the progress.
    void set_value(int, const QString& label) override
    {
        if (!label.isEmpty() && (labels.isEmpty() || labels.last() != label))
            labels.append(label);
    }
    // Never cancels, so the operations always run to their end.
    bool cancelled() const override { return false; }
    QStringList labels;
};

} // namespace

class FsTextManagerTest : public QObject {
    Q_OBJECT

private:
    GameData m_game_data;
    QTemporaryDir m_dir;
    QString m_tool_folder;
    QString m_fs;       // field.fs with its .fi and .fl
    QString m_world_fs; // world.fs with its .fi and .fl

    // Reads back the arguments of the last run of the program written in initTestCase; the list is
    // empty when it has not run since forget_run.
    QStringList recorded_arguments() { return testsupport::archive_tool_stand_in_arguments(m_tool_folder); }
    // The program exits with the status written in this exit_code file. The value "crash" is
    // written by failure_is_reported.
    void set_exit_code(int code) { QVERIFY(put(QDir(m_tool_folder).filePath("exit_code"), QByteArray::number(code))); }
    void forget_run()
    {
        // Removing args.txt lets a test tell whether the program ran at all.
        QFile::remove(QDir(m_tool_folder).filePath("args.txt"));
        set_exit_code(0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The manager gets this folder, which is where it looks for the program.
        m_tool_folder = m_dir.filePath("Quillane/fs/OstrikCli");
        // Skips the whole test class on platforms where the program cannot be written.
        SKIP_WITHOUT_ARCHIVE_TOOL_STAND_IN();
        QVERIFY(testsupport::write_archive_tool_stand_in(m_tool_folder));
        // Each archive gets its .fs, .fi and .fl files, because loading checks that all three
        // exist.
        for (const QString& base : {QStringLiteral("field"), QStringLiteral("world")})
            for (const QString& suffix : {QStringLiteral(".fs"), QStringLiteral(".fi"), QStringLiteral(".fl")})
                QVERIFY(put(m_dir.filePath("game/" + base + suffix), "x"));
        m_fs = m_dir.filePath("game/field.fs");
        m_world_fs = m_dir.filePath("game/world.fs");
    }

    // Before each test, the last run's arguments are cleared and the exit status goes back to 0.
    void init() { forget_run(); }

    void arguments_data()
    {
        QTest::addColumn<QString>("operation");
        // An unpack without the false argument is recursive and adds -r; export always adds
        // --force.
        QTest::addColumn<QStringList>("expected"); // FS and OUT stand for the two paths
        QTest::newRow("unpack") << "unpack" << QStringList{"unpack", "-r", "FS", "OUT"};
        QTest::newRow("unpack flat") << "unpack-flat" << QStringList{"unpack", "FS", "OUT"};
        QTest::newRow("pack") << "pack" << QStringList{"pack", "FS", "OUT"};
        QTest::newRow("export") << "export" << QStringList{"export-texts", "--force", "FS", "OUT"};
        QTest::newRow("import") << "import" << QStringList{"import-texts", "FS", "OUT"};
    }

    void arguments()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, expected);
        OstrikCliManager tool(m_tool_folder);
        QVERIFY(tool.can_run());
        // The output path has an extra folder level, so the isDir check below shows the folder was
        // created with its parents.
        const QString out = m_dir.filePath("out/" + operation + "/deeper");
        if (operation == "unpack")
            tool.unpack(m_fs, out);
        else if (operation == "unpack-flat")
            tool.unpack(m_fs, out, false);
        else if (operation == "pack")
            tool.pack(m_fs, out);
        else if (operation == "export")
            tool.export_csv(m_fs, out);
        else
            tool.import_csv(m_fs, out);
        // The patterns are anchored, so only list entries that are exactly FS or OUT are replaced
        // with the real paths.
        expected.replaceInStrings(QRegularExpression("^FS$"), m_fs);
        expected.replaceInStrings(QRegularExpression("^OUT$"), out);
        QCOMPARE(recorded_arguments(), expected);
        // unpack and pack make their folder first.
        QCOMPARE(QFileInfo(out).isDir(), operation.startsWith("unpack") || operation == "pack");
    }

    // A non-zero status or a crash is a failure that quotes the tool's last lines; progress saw the
    // lines go by.
    void failure_is_reported_data()
    {
        // A number is used as the exit status, and "crash" makes the program stop abnormally.
        QTest::addColumn<QString>("exit_code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("status 3") << "3"
                                  << "failed (export-texts, exit status 3)";
        QTest::newRow("crash") << "crash"
                               << "stopped abnormally (export-texts)";
    }

    void failure_is_reported()
    {
        QFETCH(QString, exit_code);
        QFETCH(QString, expected);
        QVERIFY(put(QDir(m_tool_folder).filePath("exit_code"), exit_code.toUtf8()));
        OstrikCliManager tool(m_tool_folder);
        RecordingProgress progress;
        try {
            tool.export_csv(m_fs, m_dir.filePath("texts.csv"), &progress);
            QFAIL("no error");
        } catch (const ArchiveError& error) {
            const QString message = error.message();
            // The message names the failing command and the way the program ended, then gives its
            // output.
            QVERIFY2(message.contains(expected), qPrintable(message));
            QVERIFY(message.contains("fatal: the archive is broken"));
            QVERIFY(message.contains("line 12"));
            QVERIFY(message.contains("line 4\n"));
            QVERIFY(!message.contains("line 3\n")); // only the last lines
        }
        // Progress labels were fed from the program's output lines as they were written.
        QVERIFY(progress.labels.contains("fatal: the archive is broken"));
    }

    // Without the program the built-in tool stands in; the program alone says where it was looked for.
    void missing_program()
    {
        // This folder is never created, so no program is found in it.
        const QString empty = m_dir.filePath("no-tool");
        OstrikCliManager tool(empty);
        QVERIFY(!tool.is_installed());
        try {
            tool.import_csv(m_fs, m_dir.filePath("texts.csv"));
            QFAIL("no error");
        } catch (const FileNotFoundError& error) {
            QVERIFY(error.message().startsWith("The archive tool is not installed: "));
            // The message gives the absolute folder where the program was looked for.
            QVERIFY(error.message().contains(QFileInfo(empty).absoluteFilePath()));
        }
        // choose_archive_tool falls back to the built-in tool when the folder has no program, and
        // uses the program when it exists.
        QVERIFY(dynamic_cast<BuiltinArchiveTool*>(choose_archive_tool(m_game_data, empty).get()));
        QVERIFY(dynamic_cast<OstrikCliManager*>(choose_archive_tool(m_game_data, m_tool_folder).get()));
    }

    // A Windows program without Wine: the built-in tool is chosen, and the program itself refuses plainly.
    void windows_program_without_wine()
    {
        const QString folder = m_dir.filePath("windows-tool");
        // A file with these leading bytes is written under the executable's name, and the manager
        // must treat it as a Windows program.
        QVERIFY(put(QDir(folder).filePath(OstrikCliManager::EXECUTABLE_NAME), "MZ\x90\x00"));
        const QByteArray path = qgetenv("PATH");
        // PATH is pointed at a folder that does not exist, so Wine cannot be found.
        qputenv("PATH", m_dir.filePath("no-such-bin").toUtf8());
        OstrikCliManager tool(folder);
        const bool can_run = tool.can_run();
        // Catches any output written while the tool is chosen and run, so it does not appear in
        // the test log.
        OutputCapture capture;
        const bool builtin = dynamic_cast<BuiltinArchiveTool*>(choose_archive_tool(m_game_data, folder).get());
        QString message;
        try {
            tool.export_csv(m_fs, m_dir.filePath("texts.csv"));
        } catch (const FileAccessError& error) {
            message = error.message();
        }
        // PATH is restored before any check, because a failing QVERIFY returns at once and would
        // otherwise leave PATH changed for the later tests.
        qputenv("PATH", path);
        capture.text();
        QVERIFY(!can_run);
        QVERIFY(builtin);
        QVERIFY2(message.contains("Wine"), qPrintable(message));
    }

    void empty_csv_path_runs_nothing()
    {
        FieldFsManager manager(m_game_data, m_tool_folder);
        manager.load_file(m_fs);
        // An empty CSV path is taken as a cancelled choice, so neither call runs the program.
        manager.save_csv(QString());
        manager.load_csv(QString());
        QVERIFY(!QFileInfo::exists(QDir(m_tool_folder).filePath("args.txt")));
        manager.load_csv(m_dir.filePath("texts.csv"));
        // Import passes the archive path first and the CSV path second.
        QCOMPARE(recorded_arguments(), (QStringList{"import-texts", m_fs, m_dir.filePath("texts.csv")}));
    }

    void companions_are_checked_first()
    {
        // The .fl companion is left out on purpose.
        QVERIFY(put(m_dir.filePath("lonely/field.fs"), "x"));
        QVERIFY(put(m_dir.filePath("lonely/field.fi"), "x"));
        FieldFsManager manager(m_game_data, m_tool_folder);
        try {
            manager.load_file(m_dir.filePath("lonely/field.fs"));
            QFAIL("no error");
        } catch (const FileNotFoundError& error) {
            // The error names the missing companion file.
            QVERIFY2(error.message().contains("field.fl"), qPrintable(error.message()));
        }
        // A failed load keeps no path in the manager, so later operations have no archive to work
        // on.
        QVERIFY(manager.file_path().isEmpty());
        // With no loaded file, saving the CSV is refused before the program is started.
        QVERIFY_THROWS_EXCEPTION(QuillaneError, manager.save_csv(m_dir.filePath("texts.csv")));
        QVERIFY(!QFileInfo::exists(QDir(m_tool_folder).filePath("args.txt")));
    }

    // The loader folder: the third-level folders of the unpacked tree with their .msd and .jsm files;
    // files already in the destination's field folder stay.
    void field_loader_folder()
    {
        // A file that is already in the destination must survive the save.
        const QString dest = m_dir.filePath("dest-field");
        QVERIFY(put(dest + "/field/mine/keep.msd", "k"));
        FieldFsManager manager(m_game_data, m_tool_folder);
        manager.load_file(m_fs);
        manager.save_file(dest);
        // The loader folder is built from a recursive unpack of the loaded archive.
        QCOMPARE(recorded_arguments().mid(0, 3), (QStringList{"unpack", "-r", m_fs}));
        QCOMPARE(files_below(dest), (QStringList{"field/mapdata/bc/bccent12/bccent12.jsm",
                                                 "field/mapdata/bc/bccent12/bccent12.msd",
                                                 "field/mapdata/bg/bggate_1/bggate_1.msd", "field/mine/keep.msd"}));
        // Nothing else is left at the destination's top level, so any working folder used during
        // the save has been removed.
        QCOMPARE(QDir(dest).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"field"});
    }

    void world_loader_folder()
    {
        const QString dest = m_dir.filePath("dest-world");
        WorldFsManager manager(m_game_data, m_tool_folder);
        manager.load_file(m_world_fs);
        OutputCapture capture;
        manager.save_file(dest);
        capture.text();
        // Only the world/dat/wmsetfr.obj file ends up in the world loader folder.
        QCOMPARE(files_below(dest), QStringList{"world/dat/wmsetfr.obj"});
    }

    // A failing tool leaves the destination exactly as it was.
    void failed_save_leaves_destination()
    {
        const QString dest = m_dir.filePath("dest-failed");
        QVERIFY(put(dest + "/field/old.msd", "old"));
        // Exit status 3 makes the unpack fail.
        set_exit_code(3);
        FieldFsManager manager(m_game_data, m_tool_folder);
        manager.load_file(m_fs);
        QVERIFY_THROWS_EXCEPTION(ArchiveError, manager.save_file(dest));
        // The old file is still there and nothing new was added.
        QCOMPARE(files_below(dest), QStringList{"field/old.msd"});
        QCOMPARE(QDir(dest).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"field"});
    }

    // A destination that cannot be written (here a file where the folder should be) is refused
    // before the tool runs, and the file stays as it was.
    void unwritable_destination()
    {
        // A plain file takes the place of the destination folder.
        const QString dest = m_dir.filePath("dest-is-a-file");
        QVERIFY(put(dest, "mine"));
        FieldFsManager manager(m_game_data, m_tool_folder);
        manager.load_file(m_fs);
        try {
            manager.save_file(dest);
            QFAIL("saving into a file did not fail");
        } catch (const FileAccessError& error) {
            QVERIFY2(error.message().contains(dest), qPrintable(error.message()));
        }
        // The program was never started, because the destination is checked first.
        QVERIFY(recorded_arguments().isEmpty());
        // The file in the folder's place keeps its content.
        QCOMPARE(read_file(dest), QByteArray("mine"));
    }

    // With the built-in tool, a real (synthetic) field.fs gives the loader folder as well.
    void builtin_tool_field_folder()
    {
        const QString fs = m_dir.filePath("builtin/field.fs");
        QVERIFY(QDir().mkpath(QFileInfo(fs).path()));
        // A real field archive is written from fixture bytes, since the built-in tool reads the
        // archive itself instead of running a program.
        QVERIFY(testsupport::write_fs_fixture(
            fs, testsupport::fs_fixture_field_archive({{"bccent12", {m_game_data.translate_str_to_hex("Hello")}}})));
        // This folder does not exist, so the manager picks the built-in tool, as the name check
        // below confirms.
        FieldFsManager manager(m_game_data, m_dir.filePath("no-tool"));
        QCOMPARE(archive_tool_name(manager.tool()), QStringLiteral("built-in"));
        manager.load_file(fs);
        const QString dest = m_dir.filePath("dest-builtin");
        OutputCapture capture;
        manager.save_file(dest);
        capture.text();
        const QStringList files = files_below(dest);
        QVERIFY2(files.contains("field/mapdata/bc/bccent12/bccent12.msd"), qPrintable(files.join(", ")));
        // Every file in the loader folder must be a .msd or a .jsm file.
        for (const QString& file : files)
            QVERIFY2(file.endsWith(".msd") || file.endsWith(".jsm"), qPrintable(file));
    }
};

// Runs with a QCoreApplication and no GUI, which the program runs and file work here require.
QTEST_GUILESS_MAIN(FsTextManagerTest)
#include "fstextmanager_test.moc"
