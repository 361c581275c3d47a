// The spreadsheet tool's window: the form, its launch errors and a run from the form.
#include "braskxlsxwidget.h"

#include "atomicfile.h"
#include "killedwrite.h"
#include "longjob.h"
#include "xlsxreader.h"
#include "xlsxtestutil.h"

#include <QCheckBox>
#include <QDialog>
#include <QProgressBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace xlsxtest;

// The window with its dialogs, message boxes and desktop service replaced by recorders.
class ScriptedXlsxWidget : public BraskXlsxWidget {
public:
    using BraskXlsxWidget::BraskXlsxWidget;

    // Returned by the .dat dialog. An empty list stands for a cancelled dialog.
    QStringList dat_answer;
    // Returned by the workbook dialog. An empty string stands for a cancelled dialog.
    QString xlsx_answer;
    // One entry per workbook dialog, recording whether a save or an open dialog was asked for.
    QList<bool> xlsx_asked_for_saving;
    // Error texts in the order shown.
    QStringList errors;
    // Number of success boxes. Tests compare it before and after a run to see whether that run
    // succeeded.
    int successes = 0;
    QStringList success_texts;
    // Paths handed to the desktop service.
    QStringList opened;
    // Notice texts, such as the report of an interrupted batch completed before a run.
    QStringList notices;

protected:
    QStringList ask_dat_files() override { return dat_answer; }
    QString ask_xlsx_file(bool for_saving) override
    {
        xlsx_asked_for_saving << for_saving;
        return xlsx_answer;
    }
    void show_error(const QString& text) override { errors << text; }
    void show_notice(const QString& text) override { notices << text; }
    void show_success(const QString& text) override
    {
        ++successes;
        success_texts << text;
    }
    void open_with_desktop(const QString& path) override { opened << path; }
};

// The window drives a worker job. Each test waits for the job to end before looking at results.
class BraskXlsxWidgetTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void form_follows_the_direction();
    void launch_errors_data();
    void launch_errors();
    void cancelled_file_dialog_clears_the_selection();
    void launch_runs_the_chosen_monster();
    void failed_run_shows_no_success();
    void interrupted_batch_is_completed_before_the_run();
    void failed_import_writes_no_file();
    void cancel_mid_batch_writes_nothing_data();
    void cancel_mid_batch_writes_nothing();

private:
    // The run goes on a worker; the form answers once it has ended.
    static void launch_and_wait(BraskXlsxWidget& w)
    {
        // launch only starts the job. The wait polls, processing events, until the job has ended
        // or 60 seconds have passed.
        w.launch();
        QTRY_VERIFY_WITH_TIMEOUT(!w.job_running(), 60000);
    }
    static QPushButton* launch_button(BraskXlsxWidget& w) { return w.m_launch; }
    static QComboBox* direction(BraskXlsxWidget& w) { return w.m_work_option; }
    static QSpinBox* limit(BraskXlsxWidget& w) { return w.m_limit; }
    static QLabel* dat_done(BraskXlsxWidget& w) { return w.m_dat_done; }
    static QLabel* xlsx_done(BraskXlsxWidget& w) { return w.m_xlsx_done; }
    static QCheckBox* open_when_finished(BraskXlsxWidget& w) { return w.m_open_when_finished; }
    // The index is set and then applied explicitly. Index 0 is Dat -> Xlsx and index 1 is Xlsx ->
    // Dat.
    static void choose_direction(BraskXlsxWidget& w, int index)
    {
        w.m_work_option->setCurrentIndex(index);
        w.apply_work_option();
    }

    // Holds c0m011.dat and c0m012.dat for the whole test object. A test that changes them writes
    // them back before it ends.
    QTemporaryDir m_dir;
    QDir m_files;
};

// Runs once before all tests. It writes the two shared monster files, with ids 11 and 12.
void BraskXlsxWidgetTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_files = QDir(m_dir.path());
    write_file(m_files, QStringLiteral("c0m011.dat"), monster(QStringLiteral("Fungar"), 11).build());
    write_file(m_files, QStringLiteral("c0m012.dat"), monster(QStringLiteral("Gayla"), 12).build());
}

// The default form is Dat -> Xlsx with no monster limit. Switching direction hides the export-only
// controls and turns the workbook dialog from save to open.
void BraskXlsxWidgetTest::form_follows_the_direction()
{
    ScriptedXlsxWidget w(QStringLiteral("Resources"), QStringLiteral("Quillane"));
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Brask-XLSX"));
    QCOMPARE(direction(w)->count(), 2);
    QCOMPARE(direction(w)->itemText(0), QStringLiteral("Dat -> Xlsx"));
    QCOMPARE(direction(w)->itemText(1), QStringLiteral("Xlsx -> Dat"));
    // The limit runs from -1 to 200. At -1 every selected file is handled, while a value picks the
    // monster with that id.
    QCOMPARE(limit(w)->value(), -1);
    QCOMPARE(limit(w)->minimum(), -1);
    QCOMPARE(limit(w)->maximum(), 200);
    QVERIFY(!dat_done(w)->isVisible());
    QVERIFY(!xlsx_done(w)->isVisible());
    // Visibility of the first label starting with text, or the first check box with exactly that
    // text. The result is false when no such widget exists.
    auto visible = [&](const QString& text) {
        for (QWidget* child : w.findChildren<QWidget*>()) {
            if (auto* label = qobject_cast<QLabel*>(child); label && label->text().startsWith(text))
                return label->isVisible();
            if (auto* box = qobject_cast<QCheckBox*>(child); box && box->text() == text)
                return box->isVisible();
        }
        return false;
    };
    QVERIFY(visible(QStringLiteral("<u>Step 6:</u>")));
    QVERIFY(visible(QStringLiteral("Analyse IA")));
    QVERIFY(visible(QStringLiteral("Open xlsx when finish")));
    // In Dat -> Xlsx the workbook is asked for with a save dialog, recorded as true.
    w.select_xlsx_file();
    choose_direction(w, 1);
    QVERIFY(!visible(QStringLiteral("<u>Step 6:</u>")));
    QVERIFY(!visible(QStringLiteral("Analyse IA")));
    // After switching to Xlsx -> Dat the workbook is asked for with an open dialog, recorded as
    // false.
    w.select_xlsx_file();
    QCOMPARE(w.xlsx_asked_for_saving, (QList<bool>{true, false}));
}

// The launch checks the .dat selection first, then the workbook, then whether the chosen monster
// id is among the selected files.
void BraskXlsxWidgetTest::launch_errors_data()
{
    QTest::addColumn<QStringList>("dat_files");
    QTest::addColumn<QString>("xlsx_file");
    QTest::addColumn<int>("monster");
    QTest::addColumn<QString>("error");
    QTest::newRow("nothing") << QStringList{} << QString() << -1 << "Please first select .dat file";
    QTest::newRow("only a workbook") << QStringList{} << "out.xlsx" << -1 << "Please first select .dat file";
    QTest::newRow("no workbook") << QStringList{"c0m011.dat"} << QString() << -1 << "Please first select .xlsx file";
    QTest::newRow("monster not among the files")
        << QStringList{"c0m011.dat", "c0m012.dat"} << "out.xlsx" << 13
        << "Monster ID 13 not found in .dat file loaded, please either change loaded files or the monster ID";
}

void BraskXlsxWidgetTest::launch_errors()
{
    QFETCH(QStringList, dat_files);
    QFETCH(QString, xlsx_file);
    QFETCH(int, monster);
    QFETCH(QString, error);
    // Every case gets a fresh window, so its selection cannot come from another row.
    ScriptedXlsxWidget w;
    for (QString& path : dat_files)
        path = m_files.filePath(path);
    w.dat_answer = dat_files;
    // An empty workbook name stays empty, so the dialog reads as cancelled.
    w.xlsx_answer = xlsx_file.isEmpty() ? QString() : m_files.filePath(xlsx_file);
    w.select_dat_files();
    w.select_xlsx_file();
    limit(w)->setValue(monster);
    launch_and_wait(w);
    QCOMPARE(w.errors, QStringList{error});
    QCOMPARE(w.successes, 0);
    // A refused launch creates no workbook.
    QVERIFY(!QFile::exists(m_files.filePath(QStringLiteral("out.xlsx"))));
}

// Cancelling the .dat dialog empties the selection, but the done mark from the earlier choice
// stays shown.
void BraskXlsxWidgetTest::cancelled_file_dialog_clears_the_selection()
{
    ScriptedXlsxWidget w;
    w.show();
    w.dat_answer = {m_files.filePath(QStringLiteral("c0m011.dat"))};
    w.select_dat_files();
    QVERIFY(dat_done(w)->isVisible());
    w.dat_answer.clear();
    w.select_dat_files();
    QVERIFY(w.dat_files().isEmpty());
    QVERIFY(dat_done(w)->isVisible());
}

// Export of one chosen monster, then write-back of that workbook, then a write-back that matches
// no sheet.
void BraskXlsxWidgetTest::launch_runs_the_chosen_monster()
{
    ScriptedXlsxWidget w;
    w.show();
    w.dat_answer = {m_files.filePath(QStringLiteral("c0m011.dat")), m_files.filePath(QStringLiteral("c0m012.dat"))};
    w.xlsx_answer = m_files.filePath(QStringLiteral("chosen.xlsx"));
    w.select_dat_files();
    w.select_xlsx_file();
    QVERIFY(xlsx_done(w)->isVisible());
    // With limit 12 only c0m012 (Gayla) is exported, next to the ref_data sheet.
    limit(w)->setValue(12);
    open_when_finished(w)->setChecked(true);
    launch_and_wait(w);
    QCOMPARE(w.errors, QStringList{});
    QCOMPARE(w.successes, 1);
    // Because the check box is set, the finished workbook is handed to the desktop once.
    QCOMPARE(w.opened, QStringList{w.xlsx_answer});
    XlsxReader reader;
    reader.open(w.xlsx_answer);
    QCOMPARE(reader.sheet_titles(), (QStringList{"12 - Gayla", "ref_data"}));

    // And back: the file changed on disk gets the workbook's values again.
    write_file(m_files, QStringLiteral("c0m012.dat"), monster(QStringLiteral("Changed"), 3).build());
    choose_direction(w, 1);
    open_when_finished(w)->setChecked(false);
    launch_and_wait(w);
    QCOMPARE(w.successes, 2);
    // The write-back's success text adds how many monster files were written.
    QCOMPARE(w.success_texts, (QStringList{"Successful !", "Successful !\n1 monster file written."}));
    // c0m012 holds Gayla with id 12 again, byte for byte.
    QCOMPARE(read_file(m_files.filePath(QStringLiteral("c0m012.dat"))), monster(QStringLiteral("Gayla"), 12).build());

    // A workbook with no sheet for the chosen files writes nothing and says so.
    write_file(m_files, QStringLiteral("c0m011.dat"), monster(QStringLiteral("Changed"), 3).build());
    // With only c0m011 selected and no limit, the workbook's single sheet is for 12. The result is
    // an error box, no new success and an unchanged file.
    w.dat_answer = {m_files.filePath(QStringLiteral("c0m011.dat"))};
    w.select_dat_files();
    limit(w)->setValue(-1);
    launch_and_wait(w);
    QCOMPARE(w.successes, 2);
    QCOMPARE(w.errors, QStringList{"No monster file was written: no sheet of the workbook is for a selected monster file."});
    QCOMPARE(read_file(m_files.filePath(QStringLiteral("c0m011.dat"))), monster(QStringLiteral("Changed"), 3).build());
    // c0m011 is restored for the tests that follow.
    write_file(m_files, QStringLiteral("c0m011.dat"), monster(QStringLiteral("Fungar"), 11).build());
}

void BraskXlsxWidgetTest::failed_run_shows_no_success()
{
    ScriptedXlsxWidget w;
    // c0m099.dat was never written, so the run stops on a missing file.
    w.dat_answer = {m_files.filePath(QStringLiteral("c0m011.dat")), m_files.filePath(QStringLiteral("c0m099.dat"))};
    w.xlsx_answer = m_files.filePath(QStringLiteral("failed.xlsx"));
    w.select_dat_files();
    w.select_xlsx_file();
    const QString selected_workbook = w.xlsx_file();
    launch_and_wait(w); // nothing escapes the slot
    QCOMPARE(w.errors.size(), 1);
    QVERIFY2(w.errors.first().startsWith(QLatin1String("The run stopped: FileNotFoundError: ")), qPrintable(w.errors.first()));
    QVERIFY(w.errors.first().contains(QLatin1String("c0m099.dat")));
    QCOMPARE(w.successes, 0);
    // A failed run keeps both selections and re-enables every button.
    QCOMPARE(w.xlsx_file(), selected_workbook);
    QCOMPARE(w.dat_files().size(), 2);
    QVERIFY(!QFile::exists(w.xlsx_answer));
    for (QPushButton* button : w.findChildren<QPushButton*>())
        QVERIFY(button->isEnabled());
}

// A batch write cut after its first file is finished, and reported in a notice, before the next
// run starts.
void BraskXlsxWidgetTest::interrupted_batch_is_completed_before_the_run()
{
    QTemporaryDir dir;
    const QDir files(dir.path());
    const QStringList paths{files.filePath(QStringLiteral("c0m021.dat")), files.filePath(QStringLiteral("c0m022.dat"))};
    write_file(files, QStringLiteral("c0m021.dat"), monster(QStringLiteral("Old"), 1).build());
    write_file(files, QStringLiteral("c0m022.dat"), monster(QStringLiteral("Old"), 2).build());
    // A write-back killed after its first file.
    AtomicWriteOptions options;
    // The batch is named import, and the notice reports it as the last import.
    options.job = QStringLiteral("import");
    // The helper cuts the atomic write after one rename. At that point c0m021 already holds Fungar
    // while c0m022 does not yet hold Gayla.
    QVERIFY(testsupport::killed_after_renames(1, [&] {
        write_files_atomically({{paths[0], monster(QStringLiteral("Fungar"), 11).build()},
                                {paths[1], monster(QStringLiteral("Gayla"), 12).build()}},
                               options);
    }));

    ScriptedXlsxWidget w;
    w.dat_answer = paths;
    w.xlsx_answer = files.filePath(QStringLiteral("out.xlsx"));
    w.select_dat_files();
    w.select_xlsx_file();
    launch_and_wait(w);
    // The notice gives the count done, the count total and the first file.
    QCOMPARE(w.notices, QStringList{QStringLiteral("The last import was interrupted after 1 of 2 files (c0m021.dat); it "
                                                   "has been completed.")});
    QCOMPARE(w.errors, QStringList{});
    QCOMPARE(w.successes, 1);
    XlsxReader reader;
    reader.open(w.xlsx_answer);
    // Both files were exported with the batch's new contents, so c0m022 received Gayla before the
    // export ran.
    QCOMPARE(reader.sheet_titles(), (QStringList{"21 - Fungar", "22 - Gayla", "ref_data"}));
}

void BraskXlsxWidgetTest::failed_import_writes_no_file()
{
    // A subdirectory, so the shared monster files stay untouched.
    QDir dir(m_dir.filePath(QStringLiteral("import")));
    dir.mkpath(QStringLiteral("."));
    const QStringList names{"c0m011.dat", "c0m012.dat", "c0m040.dat"};
    QStringList selected;
    for (int i = 0; i < names.size(); ++i)
        selected << write_file(dir, names[i], monster(QStringLiteral("Monster %1").arg(i), 10 + i).build());
    ScriptedXlsxWidget w;
    w.dat_answer = selected;
    w.xlsx_answer = dir.filePath(QStringLiteral("stats.xlsx"));
    w.select_dat_files();
    w.select_xlsx_file();
    launch_and_wait(w);
    QCOMPARE(w.successes, 1);

    // The third monster file no longer decodes: the first two stay as they are on disk.
    const QByteArray changed = monster(QStringLiteral("Changed"), 3).build();
    write_file(dir, names[0], changed);
    write_file(dir, names[1], changed);
    testsupport::MonsterFixture garbage = monster(QStringLiteral("Monster 2"), 12);
    // Setting nb_section to 10 makes the third file fail to decode.
    garbage.nb_section = 10;
    write_file(dir, names[2], garbage.build());
    choose_direction(w, 1);
    launch_and_wait(w);
    QCOMPARE(w.successes, 1);
    QCOMPARE(w.errors.size(), 1);
    QVERIFY2(w.errors.first().startsWith(QLatin1String("The import stopped: GarbageFileError: ")), qPrintable(w.errors.first()));
    QVERIFY2(w.errors.first().endsWith(QLatin1String("\nNo monster file was written.")), qPrintable(w.errors.first()));
    // The two good files come before the bad one and are still not written. Every file is decoded
    // before any is written.
    QCOMPARE(read_file(selected[0]), changed);
    QCOMPARE(read_file(selected[1]), changed);
    QCOMPARE(read_file(selected[2]), garbage.build());

    // Once the file is good again, all three are written.
    write_file(dir, names[2], changed);
    launch_and_wait(w);
    // With three files the text uses the plural.
    QCOMPARE(w.success_texts.last(), QStringLiteral("Successful !\n3 monster files written."));
    // Each file is back to the monster exported for it, with id 10 + i.
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(read_file(selected[i]), monster(QStringLiteral("Monster %1").arg(i), 10 + i).build());
}

// Cancel is checked in both directions: 0 exports and 1 writes back.
void BraskXlsxWidgetTest::cancel_mid_batch_writes_nothing_data()
{
    QTest::addColumn<int>("direction");
    QTest::newRow("export") << 0;
    QTest::newRow("write-back") << 1;
}

// The worker is held at its third file while the test looks at the window and presses Cancel.
void BraskXlsxWidgetTest::cancel_mid_batch_writes_nothing()
{
    QFETCH(int, direction);
    QTemporaryDir temporary;
    const QDir dir(temporary.path());
    QStringList selected;
    // Six files, c0m001.dat to c0m006.dat. The id is padded to three digits, so 1 gives 001.
    for (int i = 1; i <= 6; ++i)
        selected << write_file(dir, QStringLiteral("c0m%1.dat").arg(i, 3, 10, QLatin1Char('0')),
                               monster(QStringLiteral("Monster %1").arg(i), i).build());
    ScriptedXlsxWidget w;
    w.show();
    w.dat_answer = selected;
    w.xlsx_answer = dir.filePath(QStringLiteral("batch.xlsx"));
    w.select_dat_files();
    w.select_xlsx_file();
    if (direction == 1) {
        // The write-back needs a workbook, so one is exported first and every file is then
        // changed.
        launch_and_wait(w); // the workbook to read back
        QCOMPARE(w.successes, 1);
        for (const QString& path : selected)
            write_file(dir, QFileInfo(path).fileName(), monster(QStringLiteral("Changed"), 3).build());
        choose_direction(w, 1);
    } else {
        // The export starts with no workbook, so a cancel must leave none behind.
        QVERIFY(!QFile::exists(w.xlsx_answer));
    }
    // The success count and every file's bytes are kept, so the cancelled run can be compared
    // against them.
    const int successes = w.successes;
    QMap<QString, QByteArray> before;
    for (const QString& path : selected)
        before[path] = read_file(path);

    // The worker waits on this semaphore until the test releases it.
    QSemaphore resume;
    std::atomic<bool> held = false;
    // The direct connection runs the lambda on the thread emitting step_started, so acquire blocks
    // the worker at step 2 while the GUI thread goes on.
    connect(
        w.job(), &LongJob::step_started, w.job(), [&](int value, int) {
            if (value != 2)
                return;
            held = true;
            resume.acquire();
        },
        Qt::DirectConnection);
    // Records progressed as (step, total).
    QSignalSpy progressed(w.job(), &LongJob::progressed);
    w.launch();
    QVERIFY(w.job_running());
    // The wait processes events until the worker reports that it is held.
    QTRY_VERIFY(held.load());
    // The form is disabled, the progress window shows the step; the window still answers events.
    QVERIFY(!launch_button(w)->isEnabled());
    QVERIFY(w.job()->progress_window()->isVisible());
    QVERIFY(w.job()->progress_window()->isEnabled());
    QTRY_VERIFY(!progressed.isEmpty() && progressed.last().at(0).toInt() == 2);
    QCOMPARE(progressed.last().at(1).toInt(), direction == 0 ? 6 : 7); // the write-back counts the reference sheet
    QVERIFY(w.job()->cancel_button()->isVisible());
    // Cancel is clicked while the worker is blocked. Releasing the semaphore afterwards lets the
    // worker see the cancel.
    QTest::mouseClick(w.job()->cancel_button(), Qt::LeftButton);
    resume.release();
    QTRY_VERIFY_WITH_TIMEOUT(!w.job_running(), 60000);

    QCOMPARE(w.successes, successes);
    QCOMPARE(w.errors, QStringList{});
    QVERIFY(launch_button(w)->isEnabled());
    // Once the job has ended it holds no progress window.
    QVERIFY(!w.job()->progress_window());
    // Every file keeps its bytes from before the run.
    for (const QString& path : selected)
        QCOMPARE(read_file(path), before[path]);
    // A cancelled export leaves no workbook.
    if (direction == 0)
        QVERIFY(!QFile::exists(w.xlsx_answer));
}

// QTEST_MAIN creates a full application object, which the window needs.
QTEST_MAIN(BraskXlsxWidgetTest)
#include "braskxlsxwidget_test.moc"
