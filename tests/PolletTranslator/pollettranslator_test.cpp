/*
 * Drives the translator window end to end through ScriptedTranslator, which answers the file
 * dialogs from queues and records message boxes instead of showing them. Before each test, init
 * writes a fresh kernel file into a temporary folder and makes a new window. Tests open files with
 * open_file, type into the rows' editors or call the window's slots, then check texts, labels,
 * boxes and the bytes written. The cases cover the kernel, the menu archive with its header, name
 * files, the executable and a remaster data file, monster files, and field archives handled by a
 * tool on a worker job. They also cover find and replace, reference files, filters and the width
 * check. Work handed to the worker must be awaited with wait_for_job before anything is checked.
 */
#include "pollettranslator.h"
#include "atomicfile.h"
#include "exefixture.h"
#include "killedwrite.h"
#include "model/translatortestutil.h"
#include "mngrpfixture.h"
#include "saveaskerspy.h"
#include "sectiontypetabwidget.h"
#include "tabholderwidget.h"
#include "sectionwidget.h"
#include "translationwidget.h"
#include "translatorcsv.h"
#include "translatorsearch.h"
#include "workingfolder.h"
#include "battle/battlemanager.h"
#include "monsterfixture.h"
#include "archivetoolstandin.h"
#include "fsfixture.h"
#include "builtinarchivetool.h"
#include "fstexttable.h"
#include "tdwfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QPlainTextEdit>
#include <QDialog>
#include <QSemaphore>
#include "longjob.h"
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QtTest>

using namespace kernelfixture;
using namespace translatortest;

// The window with its dialogs answered from queues and its boxes recorded.
class ScriptedTranslator : public PolletTranslator {
public:
    // Taken from the front, one entry per open dialog; an empty entry or an empty queue returns no
    // files, which the window treats as cancelled.
    QStringList open_answers; // one entry per dialog; "|" separates several files
    // Returned by every save dialog and never consumed; left empty it cancels, so save_csv returns
    // false.
    QString save_answer;
    // Returned by every folder dialog; empty means the dialog was cancelled and nothing is saved.
    QString folder_answer;
    // The caption of every dialog asked, in order, whether open, save or folder.
    QStringList captions;
    QStringList folders; // where each open dialog would start
    // The default path the window offered the last save dialog.
    QString default_save_path;
    // One recorded message box: icon, title and the text as the window built it, HTML escapes
    // included.
    struct Box {
        QMessageBox::Icon icon;
        QString title;
        QString text;
    };
    QList<Box> boxes;

protected:
    // Also records the folder the window would start the dialog in, taken when the dialog is
    // asked.
    QStringList ask_open_files(const QString& caption, const QString&, bool) override
    {
        captions.append(caption);
        folders.append(dialog_folder());
        const QString answer = open_answers.isEmpty() ? QString() : open_answers.takeFirst();
        // "|" in one queued answer yields several files for a multi-file dialog.
        return answer.isEmpty() ? QStringList() : answer.split('|');
    }
    QString ask_save_file(const QString& caption, const QString& default_path, const QString&) override
    {
        captions.append(caption);
        default_save_path = default_path;
        return save_answer;
    }
    QString ask_folder(const QString& caption) override
    {
        captions.append(caption);
        return folder_answer;
    }
    // Records boxes instead of showing them, so no test waits for a click.
    void show_message(QMessageBox::Icon icon, const QString& title, const QString& text) override
    {
        boxes.append({icon, title, text});
    }
};

class PolletTranslatorTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void opening_a_kernel_file_builds_numbered_views();
    void typing_goes_into_the_text_and_forbidden_characters_revert();
    void save_export_import_round_trip();
    void faulty_csv_changes_nothing();
    void failed_open_keeps_the_loaded_file();
    void compress_and_uncompress_refresh_the_editors();
    void every_kind_is_available_and_nothing_loaded_is_refused();
    void menu_archive_edits_in_every_tab_are_saved();
    void menu_archive_without_header_or_broken_is_refused();
    void menu_archive_left_half_saved_is_repaired_on_open();
    void namedic_edit_is_saved();
    void menu_archive_seed_test_answers_through_the_csv();
    void executable_texts_are_saved_as_msd_files_data();
    void executable_texts_are_saved_as_msd_files();
    void remastered_card_names_are_saved_in_place();
    void edits_are_unsaved_until_written_data();
    void edits_are_unsaved_until_written();
    void opening_with_edits_asks_first_data();
    void opening_with_edits_asks_first();
    void monster_files_open_edit_save();
    void archive_kind_runs_the_tool_and_reports_failures();
    void archive_kind_with_the_builtin_tool();
    void archive_texts_are_edited_and_saved_into_the_archive();
    void find_and_replace_across_views();
    void find_in_the_menu_archive_switches_tabs();
    void reference_beside_each_text_and_filters();
    void reference_with_other_counts_or_kind();
    void new_file_starts_at_its_first_row();
    void dialogs_start_beside_the_file_last_opened();

private:
    // Qt Test builds the test object once and calls init before every test, so this folder and its
    // files last across tests; files written under the same name replace earlier ones.
    QTemporaryDir m_dir;
    // The kernel built by init, kept so tests can write the same bytes under other names.
    KernelFile m_file;
    QString m_path;
    // Made anew by init for each test, so no edits or open file carry over.
    std::unique_ptr<ScriptedTranslator> m_window;

    // Queues the path, opens and waits. For kinds that do not use the worker, job_running is
    // already false and the wait returns at once.
    void open(const QString& path)
    {
        m_window->open_answers.append(path);
        m_window->open_file();
        wait_for_job();
    }
    // An archive kind's runs go on a worker; the window answers once they have ended.
    void wait_for_job() { QTRY_VERIFY_WITH_TIMEOUT(!m_window->job_running(), 60000); }
    // Rows are reached through the window's flat list of views, by view index and then row index.
    TranslationWidget* row(int section, int index) { return m_window->section_widget_list()[section]->row(index); }
};

void PolletTranslatorTest::init()
{
    KernelLayout layout;
    // The two texts of layout slot 1 appear as view 0 in the window: "line" in row 0 and
    // "Fire\\nBlizzard" in row 1.
    layout.texts[1] = {zt("line"), zt("Fire\\nBlizzard")};
    m_file = build_kernel(game_data(), layout);
    // The name matters: the window decides the file's kind from it.
    m_path = put_file(m_dir, "kernel_fr.bin", m_file.bytes);
    m_window = std::make_unique<ScriptedTranslator>();
}

void PolletTranslatorTest::opening_a_kernel_file_builds_numbered_views()
{
    // Before any file is open, saving and CSV export are disabled.
    QVERIFY(!m_window->m_save_button->isEnabled());
    QVERIFY(!m_window->m_csv_save_button->isEnabled());
    // The combo only chooses the dialog: the name decides the kind.
    m_window->m_file_kind->setCurrentIndex(1);
    m_window->boxes.clear();
    open(m_path);
    QVERIFY(m_window->boxes.isEmpty());
    // The first dialog asked is the file dialog.
    QCOMPARE(m_window->captions.first(), QStringLiteral("Find file"));
    QCOMPARE(m_window->file_loaded_type(), FileType::KERNEL);
    QCOMPARE(m_window->m_file_loaded_label->text(), QStringLiteral("File loaded: kernel_fr.bin"));

    const QList<SectionWidget*>& sections = m_window->section_widget_list();
    // Twenty-five views for this kernel; the count is fixed by the kernel layout's sections.
    QCOMPARE(sections.size(), 25);
    // Line numbering starts at 2, and each view starts where the previous one ended: view 1 begins
    // at 2 plus view 0's row count.
    QCOMPARE(sections[0]->first_line(), 2);
    QCOMPARE(sections[1]->first_line(), 2 + sections[0]->nb_rows());
    QCOMPARE(row(0, 0)->line_number(), 2);
    // The editor shows a real line break, while the read label shows the "\n" marker followed by a
    // line break.
    QCOMPARE(row(0, 1)->editor()->toPlainText(), QStringLiteral("Fire\nBlizzard"));
    QCOMPARE(row(0, 1)->read_label()->text(), QStringLiteral("Fire\\n\nBlizzard"));
    QVERIFY(m_window->m_save_button->isEnabled());
    QVERIFY(m_window->m_csv_upload_button->isEnabled());
    QVERIFY(!m_window->m_compress_button->isHidden());
    // The kernel kind's warning label is the first entry of m_warnings and is shown once a kernel
    // is loaded.
    QVERIFY(!m_window->m_warnings.first().second->isHidden());
}

void PolletTranslatorTest::typing_goes_into_the_text_and_forbidden_characters_revert()
{
    open(m_path);
    TranslationWidget* first = row(0, 0);
    // Each setPlainText is taken at once: line breaks become the "\n" marker and codes like
    // {NewPage} are kept.
    first->editor()->setPlainText("Feu\n{NewPage}x");
    QCOMPARE(first->translation()->get_str(), QStringLiteral("Feu\\n{NewPage}x"));
    // A lone "{" cannot be encoded, so a box names the sentence and both the editor and the text
    // go back to the last accepted value.
    first->editor()->setPlainText("Feu {");
    QCOMPARE(m_window->boxes.size(), 1);
    QCOMPARE(m_window->boxes[0].title, QStringLiteral("PolletTranslator - Forbidden char"));
    QVERIFY(m_window->boxes[0].text.startsWith("Unknown character in sentence: <b>Feu {</b>"));
    QCOMPARE(first->editor()->toPlainText(), QStringLiteral("Feu\n{NewPage}x"));
    QCOMPARE(first->translation()->get_str(), QStringLiteral("Feu\\n{NewPage}x"));
    // A character the font lacks is named, not taken for a bracket.
    first->editor()->setPlainText("Prix 5€");
    QCOMPARE(m_window->boxes.size(), 2);
    QCOMPARE(m_window->boxes[1].text, QStringLiteral("Unknown character in sentence: <b>Prix 5€</b><br>The game's font "
                                                     "has no character '€' (U+20AC).<br>The line will be reverted."));
    QCOMPARE(first->translation()->get_str(), QStringLiteral("Feu\\n{NewPage}x"));
}

// The working folder is set to the test folder for this test, so the relative default
// "csv/kernel_fr.csv" lands there.
void PolletTranslatorTest::save_export_import_round_trip()
{
    WorkingFolder here(m_dir.path());
    open(m_path);
    row(0, 0)->editor()->setPlainText("Feu");
    m_window->save_file();
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - Data saved"));
    QCOMPARE(m_window->boxes.last().text, QStringLiteral("Data saved to file <b>kernel_fr.bin</b>"));

    m_window->save_answer = m_dir.filePath("out.csv");
    // Export creates the "csv" folder even though the chosen file lies elsewhere.
    m_window->save_csv();
    QCOMPARE(m_window->default_save_path, QStringLiteral("csv/kernel_fr.csv"));
    QVERIFY(QFileInfo(m_dir.filePath("csv")).isDir());
    const QByteArray csv = testsupport::read_file(m_window->save_answer);
    // The export writes a header and then "|"-separated rows with CRLF ends: section name, view
    // id, text id, text.
    QVERIFY(csv.startsWith("Section data name|Section Widget id|Text Sub id|Text\r\nBattle command text|0|0|Feu\r\n"));
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - CSV exported"));
    // The reported count is the file's lines minus the header.
    QCOMPARE(m_window->boxes.last().text, QStringLiteral("%1 texts written to %2")
                                              .arg(csv.count('\n') - 1)
                                              .arg(QDir::toNativeSeparators(m_window->save_answer)));

    // Reopened, the saved file holds the edit; the CSV brings the other edit back.
    open(m_path);
    QCOMPARE(row(0, 0)->editor()->toPlainText(), QStringLiteral("Feu"));
    // Import also accepts ";" as separator and reads "`" as an apostrophe. The first cell is "x",
    // so the text is found by the two ids, not by the section name.
    const QString edited = put_file(m_dir, "edited.csv",
                                    "Section data name;Section Widget id;Text Sub id;Text\r\nx;1;0;Glace`s\r\n");
    m_window->open_answers.append(edited);
    m_window->load_csv();
    QCOMPARE(row(1, 0)->editor()->toPlainText(), QStringLiteral("Glace's"));
    QCOMPARE(row(1, 0)->translation()->get_str(), QStringLiteral("Glace's"));
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - CSV imported"));
    QCOMPARE(m_window->boxes.last().icon, QMessageBox::Information);
    QCOMPARE(m_window->boxes.last().text, QStringLiteral("1 text changed"));

    // An empty text cell is named in the answer, not skipped in silence.
    m_window->open_answers.append(put_file(m_dir, "empty.csv", "h|h|h|h\r\nx|1|0|Glace's\r\nx|0|0|\r\n"));
    m_window->load_csv();
    QCOMPARE(m_window->boxes.last().icon, QMessageBox::Warning);
    QCOMPARE(m_window->boxes.last().text,
             QStringLiteral("No text changed<br>Row 3: the text cell is empty; text 0 of &quot;Battle command text&quot; "
                            "was left as it was"));
    QCOMPARE(row(0, 0)->translation()->get_str(), QStringLiteral("Feu"));
}

void PolletTranslatorTest::faulty_csv_changes_nothing()
{
    open(m_path);
    // Row 2 is valid but row 3 names view 999: the whole import is refused, so row 2's change is
    // not applied either.
    const QString bad = put_file(m_dir, "bad.csv", "h|h|h|h\r\nx|0|0|Changed\r\nx|999|0|a\r\n");
    m_window->open_answers.append(bad);
    m_window->load_csv();
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - Error"));
    QVERIFY(m_window->boxes.last().text.contains("Row 3"));
    QCOMPARE(row(0, 0)->translation()->get_str(), QStringLiteral("line"));

    // "\xe9" is a Latin-1 byte, not valid UTF-8, so the file is refused for its encoding and
    // nothing changes.
    const QString latin = put_file(m_dir, "latin.csv", "h|h|h|h\r\nx|0|0|caf\xe9\r\n");
    m_window->open_answers.append(latin);
    m_window->load_csv();
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - Wrong CSV encoding"));
    QCOMPARE(row(0, 0)->translation()->get_str(), QStringLiteral("line"));
    QVERIFY(m_window->m_csv_upload_button->isEnabled());
}

void PolletTranslatorTest::failed_open_keeps_the_loaded_file()
{
    open(m_path);
    row(0, 0)->editor()->setPlainText("Edited");
    // The spy answers Discard to the question about unsaved edits; since every open below fails or
    // is cancelled, the edit is never discarded.
    testsupport::SaveAskerSpy asker;
    asker.answer = SaveChoice::Discard;
    // 80 bytes is shorter than the kernel header, so opening is refused.
    const QString broken = put_file(m_dir, "kernel_broken.bin", m_file.bytes.left(80));
    open(broken);
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - Error"));
    QVERIFY(m_window->boxes.last().text.contains("shorter than the kernel header"));
    open(put_file(m_dir, "notes.txt", "x"));
    QVERIFY(m_window->boxes.last().text.contains("not a file the translator knows"));
    open(QString()); // cancelled
    // Each of the three attempts asked once about the unsaved edit, the cancelled one included.
    QCOMPARE(asker.questions.size(), 3);

    // After the failures the first file, its edit and all controls are as before, and it can still
    // be saved.
    QCOMPARE(m_window->m_file_loaded_label->text(), QStringLiteral("File loaded: kernel_fr.bin"));
    QCOMPARE(row(0, 0)->translation()->get_str(), QStringLiteral("Edited"));
    QVERIFY(m_window->m_open_button->isEnabled());
    QVERIFY(m_window->m_save_button->isEnabled());
    QVERIFY(m_window->m_scroll_area->isEnabled());
    m_window->save_file();
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - Data saved"));
}

void PolletTranslatorTest::compress_and_uncompress_refresh_the_editors()
{
    open(m_path);
    // Compress shows the packed pair as a code in the editor, while the read label keeps "line".
    m_window->compress();
    QCOMPARE(row(0, 0)->editor()->toPlainText(), QStringLiteral("l{in}e"));
    QCOMPARE(row(0, 0)->read_label()->text(), QStringLiteral("line"));
    m_window->uncompress();
    QCOMPARE(row(0, 0)->editor()->toPlainText(), QStringLiteral("line"));
}

void PolletTranslatorTest::every_kind_is_available_and_nothing_loaded_is_refused()
{
    // Choosing each entry of the kind combo raises no box.
    for (int index = 0; index < m_window->m_file_kind->count(); ++index)
        m_window->m_file_kind->setCurrentIndex(index);
    QVERIFY(m_window->boxes.isEmpty());
    // Saving with nothing loaded is an error.
    m_window->save_file();
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - Error"));
}

void PolletTranslatorTest::menu_archive_left_half_saved_is_repaired_on_open()
{
    // The menu archive and its header. The helper builds both as the game stores them from the
    // shared game data.
    const testsupport::mngrp::Archive archive = testsupport::mngrp::standard_archive(game_data());
    // Old contents for both files, so the interrupted save leaves a mixed pair behind.
    const QString mngrp = put_file(m_dir, "mngrp.bin", QByteArray(64, '\xff'));
    const QString mngrphd = put_file(m_dir, "mngrphd.bin", QByteArray(8, '\x00'));
    // A save killed after its first rename: the archive is new, its header the old one.
    QVERIFY(testsupport::killed_after_renames(1, [&] {
        write_files_atomically({{mngrp, archive.mngrp}, {mngrphd, archive.mngrphd}});
    }));
    QCOMPARE(testsupport::read_file(mngrphd), QByteArray(8, '\x00'));

    m_window->m_file_kind->setCurrentIndex(2);
    // The archive and then its header, one answer per dialog.
    m_window->open_answers = {mngrp, mngrphd};
    m_window->open_file();
    QCOMPARE(m_window->boxes.size(), 1);
    QCOMPARE(m_window->boxes[0].icon, QMessageBox::Information);
    QCOMPARE(m_window->boxes[0].title, QStringLiteral("PolletTranslator - Interrupted save"));
    // On open, the window notices the half-done save and completes it, with an information box
    // rather than an error.
    QCOMPARE(m_window->boxes[0].text, QStringLiteral("The last save of mngrp.bin and mngrphd.bin was interrupted after 1 "
                                                     "of 2 files (mngrp.bin); it has been completed."));
    QCOMPARE(m_window->file_loaded_type(), FileType::MNGRP);
    // Completing the save wrote the new header that the interrupted save had left behind.
    QCOMPARE(testsupport::read_file(mngrphd), archive.mngrphd);
}

void PolletTranslatorTest::menu_archive_edits_in_every_tab_are_saved()
{
    const testsupport::mngrp::Archive archive = testsupport::mngrp::standard_archive(game_data());
    const QString mngrp = put_file(m_dir, "mngrp.bin", archive.mngrp);
    const QString mngrphd = put_file(m_dir, "mngrphd.bin", archive.mngrphd);
    m_window->m_file_kind->setCurrentIndex(2);
    QVERIFY(m_window->boxes.isEmpty());
    const auto open_archive = [&] {
        m_window->open_answers = {mngrp, mngrphd};
        m_window->open_file();
    };
    open_archive();
    QVERIFY(m_window->boxes.isEmpty());
    // Opening the menu archive asks two dialogs: the archive, then its header.
    QCOMPARE(m_window->captions, QStringList({"Find file", "Find mngrphd"}));
    QCOMPARE(m_window->file_loaded_type(), FileType::MNGRP);
    QCOMPARE(m_window->m_file_loaded_label->text(), QStringLiteral("File loaded: mngrp.bin"));
    QVERIFY(!m_window->m_tab_holder->isHidden());
    QVERIFY(!m_window->m_warnings[2].second->isHidden());

    TabHolderWidget* tabs = m_window->m_tab_holder;
    const QStringList titles{"Tkmnmes", "GF Refining", "Tutorial TextBox", "Miscellaneous"};
    // View counts of the four tabs in order: 6, 5, 6 and 45.
    const QList<int> views{6, 5, 6, 45};
    const QStringList edits{"Tkmnmes edit", "Refine edit", "Tutorial\\nedit", "Misc edit"};
    for (int t = 0; t < 4; ++t) {
        QCOMPARE(tabs->tabText(t), titles[t]);
        QCOMPARE(tabs->page(t)->section_list().size(), views[t]);
        tabs->setCurrentIndex(t);
        // Each tab is made current before editing, so its rows exist; "\\n" in the wanted text
        // becomes a real line break for the editor.
        tabs->page(t)->section_list()[0]->row(1)->editor()->setPlainText(QString(edits[t]).replace("\\n", "\n"));
    }
    // Lines run on across the tabs in archive order: the tkmnmes string sections come first.
    QCOMPARE(m_window->section_widget_list()[0]->first_line(), 2);
    QCOMPARE(tabs->page(0)->section_list()[0]->row(0)->line_number(), 2);
    m_window->save_file();
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - Data saved"));
    QCOMPARE(m_window->boxes.last().text, QStringLiteral("Data saved to file <b>mngrp.bin</b>"));

    // A fresh window reads the texts back from disk, so the checks below see what was saved, not
    // what the old window held.
    m_window.reset(new ScriptedTranslator);
    open_archive();
    tabs = m_window->m_tab_holder;
    for (int t = 0; t < 4; ++t) {
        tabs->setCurrentIndex(t);
        // Each edited row reads back with the marker; row 0 of the first tab keeps the archive's
        // own text.
        QCOMPARE(tabs->page(t)->section_list()[0]->row(1)->translation()->get_str(), edits[t]);
    }
    QCOMPARE(tabs->page(0)->section_list()[0]->row(0)->translation()->get_str(), QStringLiteral("S0 group 0 text 0"));
    QVERIFY(testsupport::read_file(mngrp) != archive.mngrp);
}

void PolletTranslatorTest::menu_archive_without_header_or_broken_is_refused()
{
    const testsupport::mngrp::Archive archive = testsupport::mngrp::standard_archive(game_data());
    const QString mngrp = put_file(m_dir, "mngrp.bin", archive.mngrp);
    const QString mngrphd = put_file(m_dir, "mngrphd.bin", archive.mngrphd);
    // Header dialog cancelled: the empty tabs, no texts; saving is refused and writes nothing.
    m_window->open_answers = {mngrp, QString()};
    m_window->open_file();
    QCOMPARE(m_window->file_loaded_type(), FileType::MNGRP);
    QVERIFY(m_window->section_widget_list().isEmpty());
    QVERIFY(!m_window->m_tab_holder->isHidden());
    m_window->save_file();
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - Error"));
    QVERIFY(m_window->boxes.last().text.contains("without its header file (mngrphd.bin)"));
    // Saving is refused, and neither file is written, but the button stays enabled.
    QVERIFY(m_window->m_save_button->isEnabled());
    QCOMPARE(testsupport::read_file(mngrp), archive.mngrp);
    QCOMPARE(testsupport::read_file(mngrphd), archive.mngrphd);

    // An archive cut short: refused with a message, the kernel file opened before stays.
    open(m_path);
    // Half an archive holds an offset past its end; opening it is refused, and the kernel opened
    // just before stays loaded.
    const QString cut = put_file(m_dir, "mngrp_cut.bin", archive.mngrp.left(archive.mngrp.size() / 2));
    m_window->open_answers = {cut, mngrphd};
    m_window->open_file();
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - Error"));
    QVERIFY(m_window->boxes.last().text.contains("points past the end of mngrp.bin"));
    QCOMPARE(m_window->file_loaded_type(), FileType::KERNEL);
    QCOMPARE(m_window->m_file_loaded_label->text(), QStringLiteral("File loaded: kernel_fr.bin"));
}

void PolletTranslatorTest::menu_archive_seed_test_answers_through_the_csv()
{
    // SeeD test strings as the game stores them, answers 0 and 1: export, import the same CSV, save:
    // both files byte for byte. Then the answer typed in the editor is saved as that one byte.
    WorkingFolder here(m_dir.path());
    // An archive with SeeD test strings, each starting with its answer byte, shown as a code such
    // as {x00}.
    const testsupport::mngrp::Archive archive = testsupport::mngrp::standard_archive(game_data(), 2048, 4, true);
    const QString mngrp = put_file(m_dir, "mngrp.bin", archive.mngrp);
    const QString mngrphd = put_file(m_dir, "mngrphd.bin", archive.mngrphd);
    m_window->m_file_kind->setCurrentIndex(2);
    m_window->open_answers = {mngrp, mngrphd};
    m_window->open_file();
    m_window->save_answer = m_dir.filePath("mngrp.csv");
    QVERIFY(m_window->save_csv());
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - CSV exported"));
    QVERIFY(m_window->boxes.last().text.endsWith(" texts written to " + QDir::toNativeSeparators(m_window->save_answer)));
    // The answer byte travels through the CSV as a code, so importing the same file changes no
    // text and saving writes both files byte for byte.
    QVERIFY(testsupport::read_file(m_window->save_answer).contains("|1|{x01}S43 question 1?\r\n"));
    m_window->open_answers.append(m_window->save_answer);
    m_window->load_csv();
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - CSV imported"));
    QCOMPARE(m_window->boxes.last().text, QStringLiteral("No text changed"));
    m_window->save_file();
    QCOMPARE(m_window->boxes.last().text, QStringLiteral("Data saved to file <b>mngrp.bin</b>"));
    QCOMPARE(testsupport::read_file(mngrp), archive.mngrp);
    QCOMPARE(testsupport::read_file(mngrphd), archive.mngrphd);

    // Finds the view whose first text is question 0 with answer 0.
    SectionWidget* seed = nullptr;
    for (SectionWidget* section : m_window->section_widget_list())
        if (section->row(0)->translation()->get_str() == QStringLiteral("{x00}S43 question 0?"))
            seed = section;
    QVERIFY(seed);
    QPlainTextEdit* editor = seed->row(0)->editor();
    // The answer "0" selected and "1" typed over it.
    QTextCursor cursor = editor->textCursor();
    // In "{x00}S43 question 0?" position 3 is the second "0" of the code, so typing "1" over it
    // gives "{x01}" without any box.
    cursor.setPosition(3);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    const qsizetype boxes = m_window->boxes.size();
    QTest::keyClicks(editor, "1");
    QCOMPARE(m_window->boxes.size(), boxes);
    QCOMPARE(seed->row(0)->translation()->get_str(), QStringLiteral("{x01}S43 question 0?"));
    // A text without its answer byte is refused with the reason.
    editor->setPlainText("S43 question 0?");
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - Forbidden char"));
    QVERIFY2(m_window->boxes.last().text.contains("starts with its answer byte"), qPrintable(m_window->boxes.last().text));
    QCOMPARE(seed->row(0)->translation()->get_str(), QStringLiteral("{x01}S43 question 0?"));
    // A backslash other than a line break is refused, and the box names it.
    editor->setPlainText("{x01}S43\\t question 0?");
    QVERIFY2(m_window->boxes.last().text.contains("&quot;\\t&quot; is not a code"), qPrintable(m_window->boxes.last().text));
    m_window->save_file();
    const QByteArray saved = testsupport::read_file(mngrp);
    // Only the one answer byte changed: the file keeps its size and exactly one byte differs, now
    // holding 1.
    QCOMPARE(saved.size(), archive.mngrp.size());
    qsizetype differences = 0;
    for (qsizetype i = 0; i < saved.size(); ++i)
        if (saved[i] != archive.mngrp[i]) {
            ++differences;
            QCOMPARE(int(saved[i]), 1);
        }
    QCOMPARE(differences, 1);
}

void PolletTranslatorTest::namedic_edit_is_saved()
{
    using testsupport::mngrp::string_section;
    // Three entries, the middle one without text; it gets no row, so Rinoa is row 1.
    const QByteArray bytes = string_section({zt("Squall"), std::nullopt, zt("Rinoa")});
    const QString path = put_file(m_dir, "namedic.bin", bytes);
    m_window->m_file_kind->setCurrentIndex(1);
    open(path);
    QCOMPARE(m_window->file_loaded_type(), FileType::NAMEDIC);
    QVERIFY(m_window->m_tab_holder->isHidden());
    QCOMPARE(m_window->section_widget_list().size(), 1);
    QCOMPARE(row(0, 1)->editor()->toPlainText(), QStringLiteral("Rinoa"));
    row(0, 1)->editor()->setPlainText("Rinoa Heartilly");
    m_window->save_file();
    QCOMPARE(m_window->boxes.last().text, QStringLiteral("Data saved to file <b>namedic.bin</b>"));
    // The entry without text is written back as it was, next to the longer name.
    QCOMPARE(testsupport::read_file(path), string_section({zt("Squall"), std::nullopt, zt("Rinoa Heartilly")}));
    open(path);
    QCOMPARE(row(0, 1)->translation()->get_str(), QStringLiteral("Rinoa Heartilly"));
}

namespace {

// A store with the executable's positions, for laying out synthetic executables.
GameData& exe_game_data()
{
    // The store is built once, on the first call, with the executable and card data, apart from
    // the shared store.
    static GameData store = [] {
        GameData data;
        data.load_exe_data();
        data.load_card_data();
        return data;
    }();
    return store;
}

// The four files written for the executable, in the name order QDir lists them.
const QStringList MSD_NAMES{"battle_scans.msd", "card_names.msd", "card_texts.msd", "draw_point.msd"};
// Index of the executable entry in the file kind combo.
const int EXE_CHOICE = 3; // "FF8.exe/remaster.dat"

} // namespace

void PolletTranslatorTest::executable_texts_are_saved_as_msd_files_data()
{
    QTest::addColumn<LangType>("lang");
    QTest::addColumn<bool>("warned");
    QTest::newRow("english") << LangType::ENGLISH << false;
    // exe.json confirms only the English positions: the French file opens and saves, with the warning.
    QTest::newRow("french") << LangType::FRENCH << true;
}

void PolletTranslatorTest::executable_texts_are_saved_as_msd_files()
{
    QFETCH(LangType, lang);
    QFETCH(bool, warned);
    const testsupport::ExeFixture fixture =
        testsupport::ExeFixture::standard(exe_game_data(), exe_game_data().exe_data_json, lang);
    const QByteArray bytes = fixture.bytes();
    const QString exe = put_file(m_dir, "FF8_EN.exe", bytes);
    m_window->m_file_kind->setCurrentIndex(EXE_CHOICE);
    QVERIFY(m_window->boxes.isEmpty()); // the entry is available
    open(exe);
    QVERIFY(m_window->boxes.isEmpty());
    QCOMPARE(m_window->file_loaded_type(), FileType::EXE);

    QStringList titles;
    for (const SectionWidget* section : m_window->section_widget_list())
        titles.append(QStringLiteral("%1 %2").arg(section->section().id).arg(section->section().name));
    // Four views: each title is the section id and name, in the order shown.
    QCOMPARE(titles, (QStringList{"1 Draw text", "4 Card misc text data", "6 Card name", "7 Scan text"}));
    const QLabel* exe_warning = nullptr;
    // m_warnings pairs each file type with its label; this picks the executable's label.
    for (const auto& [type, label] : m_window->m_warnings)
        if (type == FileType::EXE)
            exe_warning = label;
    QVERIFY(exe_warning && !exe_warning->isHidden());
    // The kind warning label shows only when the positions for the language are not confirmed.
    QCOMPARE(!m_window->m_kind_warnings->isHidden(), warned);
    if (warned)
        QCOMPARE(m_window->m_kind_warnings->text(),
                 QStringLiteral("positions for this language are not confirmed; check the texts before saving"));

    // Cancelling the folder dialog saves nothing and says nothing.
    row(0, 1)->editor()->setPlainText("You found a draw point!\nDraw?");
    // folder_answer is still empty, so the folder dialog is cancelled: no box, but its caption is
    // recorded.
    m_window->save_file();
    QVERIFY(m_window->boxes.isEmpty());
    QCOMPARE(m_window->captions.last(), QStringLiteral("Save msd file"));

    // The folder does not exist yet; saving creates it.
    m_window->folder_answer = m_dir.filePath("direct/exe");
    m_window->save_file();
    QCOMPARE(m_window->boxes.size(), 1);
    QCOMPARE(m_window->boxes[0].title, QStringLiteral("PolletTranslator - Data saved"));
    QCOMPARE(m_window->boxes[0].text, QStringLiteral("Msd files saved to folder <b>%1</b>")
                                          .arg(QDir::toNativeSeparators(m_window->folder_answer)));
    QCOMPARE(QDir(m_window->folder_answer).entryList(QDir::Files), MSD_NAMES);
    QList<QByteArray> draw = fixture.draw_texts;
    // The edited draw text is expected as its encoding plus one terminating zero byte.
    draw[1] = exe_game_data().translate_str_to_hex("You found a draw point!\\nDraw?") + QByteArray(1, '\0');
    // Expected texts in MSD_NAMES order: scans, card names, card texts, draw.
    const QList<QList<QByteArray>> expected{fixture.scan_texts, fixture.card_names, fixture.card_misc_texts, draw};
    for (int k = 0; k < 4; ++k)
        QCOMPARE(testsupport::read_msd(testsupport::read_file(QDir(m_window->folder_answer).filePath(MSD_NAMES[k])))
                     .texts,
                 expected[k]);
    QCOMPARE(testsupport::read_file(exe), bytes); // only ever read
}

void PolletTranslatorTest::remastered_card_names_are_saved_in_place()
{
    // Count 3, offsets from the start of the file (entry 1 without text), then the names.
    const QByteArray geezard = zt("Geezard"), funguar = zt("Funguar");
    // A count of 3 as two little-endian bytes, then three two-byte offsets from the start of the
    // file. The header is 2 + 3 × 2 = 8 bytes, so the first name starts at 8. Entry 1's offset is
    // 0, and the third entry's points past the first name.
    QByteArray bytes = QByteArray::fromHex("0300") + QByteArray(1, char(8)) + QByteArray(3, '\0') +
                       QByteArray(1, char(8 + geezard.size())) + QByteArray(1, '\0') + geezard + funguar;
    const QString dat = put_file(m_dir, "off_cards_names_fr.dat", bytes);
    m_window->m_file_kind->setCurrentIndex(EXE_CHOICE);
    open(dat);
    QCOMPARE(m_window->file_loaded_type(), FileType::REMASTER_DAT);
    QCOMPARE(m_window->section_widget_list().size(), 1);
    QCOMPARE(m_window->section_widget_list()[0]->section().name, QStringLiteral("off_cards_names_fr.dat"));
    QCOMPARE(m_window->section_widget_list()[0]->nb_rows(), 2); // the entry without text has no row
    QVERIFY(m_window->m_kind_warnings->isHidden());

    m_window->save_file();
    QCOMPARE(m_window->boxes.last().text, QStringLiteral("Data saved to file <b>off_cards_names_fr.dat</b>"));
    // With no edit, a save reproduces the file byte for byte.
    QCOMPARE(testsupport::read_file(dat), bytes); // byte for byte without edits

    row(0, 0)->editor()->setPlainText("Gz");
    m_window->save_file();
    const QByteArray gz = zt("Gz");
    // The shorter name moves the following one: its offset becomes 8 plus the size of the new
    // name.
    QCOMPARE(testsupport::read_file(dat), QByteArray::fromHex("0300") + QByteArray(1, char(8)) + QByteArray(3, '\0') +
                                              QByteArray(1, char(8 + gz.size())) + QByteArray(1, '\0') + gz + funguar);

    // A file whose offsets point past its end is refused with the reason; nothing is written.
    const QByteArray broken = QByteArray::fromHex("0100") + QByteArray::fromHex("4000") + zt("a");
    const QString bad = put_file(m_dir, "off_cards_names_de.dat", broken);
    open(bad);
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - Error"));
    QVERIFY2(m_window->boxes.last().text.contains("entry 0 holds offset 0x40"), qPrintable(m_window->boxes.last().text));
    QCOMPARE(testsupport::read_file(bad), broken);
    // The refused file is left untouched, and the card file opened before stays loaded.
    QCOMPARE(m_window->m_file_loaded_label->text(), QStringLiteral("File loaded: off_cards_names_fr.dat"));
}

void PolletTranslatorTest::edits_are_unsaved_until_written_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("by_csv_export");
    QTest::newRow("typed text, save") << QStringLiteral("typed") << false;
    QTest::newRow("typed text, CSV export") << QStringLiteral("typed") << true;
    QTest::newRow("CSV import, save") << QStringLiteral("csv") << false;
    QTest::newRow("compress, save") << QStringLiteral("compress") << false;
}

void PolletTranslatorTest::edits_are_unsaved_until_written()
{
    QFETCH(QString, edit);
    QFETCH(bool, by_csv_export);
    WorkingFolder here(m_dir.path());
    open(m_path);
    // A freshly opened file is not modified and the document keeps its path.
    QCOMPARE(m_window->document().file_path(), m_path);
    QVERIFY(!m_window->document().is_modified());
    // A CSV that changes no text is no edit.
    const QString same = put_file(m_dir, "same.csv", "h|h|h|h\r\nx|0|0|line\r\n");
    m_window->open_answers.append(same);
    m_window->load_csv();
    QVERIFY(!m_window->document().is_modified());

    if (edit == QLatin1String("typed")) {
        row(0, 0)->editor()->setPlainText("Feu");
    } else if (edit == QLatin1String("csv")) {
        m_window->open_answers.append(put_file(m_dir, "edit.csv", "h|h|h|h\r\nx|0|0|Feu\r\n"));
        m_window->load_csv();
    } else {
        m_window->compress();
    }
    QVERIFY(m_window->document().is_modified());
    if (by_csv_export) {
        // With no save answer the export dialog is cancelled, returns false and leaves the
        // document modified.
        QVERIFY(!m_window->save_csv()); // dialog cancelled
        QVERIFY(m_window->document().is_modified());
        m_window->save_answer = m_dir.filePath("flag.csv");
        // A completed CSV export counts as writing the edits and clears the modified flag, just as
        // saving does.
        QVERIFY(m_window->save_csv());
    } else {
        QVERIFY(m_window->save_document());
    }
    QVERIFY(!m_window->document().is_modified());
}

void PolletTranslatorTest::opening_with_edits_asks_first_data()
{
    testsupport::add_save_question_rows();
}

void PolletTranslatorTest::opening_with_edits_asks_first()
{
    QFETCH(int, answer);
    QFETCH(bool, save_fails);
    // The outcome says whether the chosen answer, with or without a failing save, should write the
    // edit and whether the new file should open.
    const testsupport::SaveQuestionOutcome outcome = testsupport::save_question_outcome(answer, save_fails);
    QTemporaryDir folder;
    // A folder of its own, so it can be removed to make the save fail.
    const QString path = put_file(folder, "kernel.bin", m_file.bytes);
    open(path);
    row(0, 0)->editor()->setPlainText("Feu");
    // A folder gone since the opening: the save cannot write.
    if (save_fails)
        QVERIFY(QDir(folder.path()).removeRecursively());

    testsupport::SaveAskerSpy asker;
    asker.answer = static_cast<SaveChoice>(answer);
    // The same texts from another file: what reopens shows whether the edit was written first.
    const QString next = outcome.written ? path : m_path;
    m_window->boxes.clear();
    open(next);
    QVERIFY(testsupport::asked_once_to_save(asker, QStringLiteral("PolletTranslator"), QStringLiteral("kernel.bin")));
    // One box when the edit was written ("Data saved") or the save failed (the error); none when
    // the edit was discarded or the open cancelled.
    QCOMPARE(m_window->boxes.size(), outcome.written ? 1 : save_fails ? 1
                                                                      : 0); // "Data saved", or the error
    if (save_fails)
        QCOMPARE(m_window->boxes[0].title, QStringLiteral("PolletTranslator - Error"));
    // When nothing was reopened, the window still shows the unsaved "Feu", stays modified and
    // keeps the first path.
    QCOMPARE(row(0, 0)->translation()->get_str(), outcome.reopened && !outcome.written ? QStringLiteral("line")
                                                                                       : QStringLiteral("Feu"));
    QCOMPARE(m_window->document().is_modified(), !outcome.reopened);
    QCOMPARE(m_window->document().file_path(), outcome.reopened ? next : path);
}

void PolletTranslatorTest::monster_files_open_edit_save()
{
    // Builds a monster file under the given name with the given number of battle texts, each the
    // name followed by its index.
    auto monster = [](const QString& name, int texts) {
        testsupport::MonsterFixture fixture = testsupport::MonsterFixture::sample(game_data().translate_str_to_hex(name));
        fixture.battle_texts.clear();
        for (int t = 0; t < texts; ++t)
            fixture.battle_texts.append(game_data().translate_str_to_hex(QStringLiteral("%1 %2").arg(name).arg(t)));
        return fixture;
    };
    testsupport::MonsterFixture broken = monster("Broken", 1);
    // A section count of 10 makes this file garbage.
    broken.nb_section = 10;
    const QString first = put_file(m_dir, "c0m001.dat", monster("Bite Bug", 2).build());
    const QString garbage = put_file(m_dir, "c0m002.dat", broken.build());
    const QString third = put_file(m_dir, "c0m003.dat", monster("Funguar", 3).build());
    const QString ignored = put_file(m_dir, "c0m127.dat", monster("Nobody", 1).build());

    m_window->m_file_kind->setCurrentIndex(4);
    QVERIFY(m_window->boxes.isEmpty());
    // Four files in one dialog; the garbage file and c0m127.dat are not shown in the label, the
    // name or the views.
    open(QStringList{first, garbage, third, ignored}.join('|'));
    QVERIFY(m_window->boxes.isEmpty());
    QCOMPARE(m_window->file_loaded_type(), FileType::DAT);
    // Named by their files: the label, the hub's title and save question, the views, the save box.
    QCOMPARE(m_window->m_file_loaded_label->text(), QStringLiteral("File loaded: c0m001.dat, c0m003.dat"));
    QCOMPARE(m_window->document().display_name(), QStringLiteral("c0m001.dat, c0m003.dat"));
    QCOMPARE(m_window->section_widget_list().size(), 2);
    QCOMPARE(m_window->section_widget_list()[1]->findChild<QLabel*>()->text(),
             QStringLiteral("<b><u>Section text n°1:</u></b> Funguar (c0m003.dat)"));
    QCOMPARE(m_window->section_widget_list()[1]->first_line(), 2 + 3);
    QVERIFY(!m_window->m_warnings[1].second->isHidden());
    // The garbage file is named in the kind warning label and is neither read nor written.
    QCOMPARE(m_window->m_kind_warnings->text(), QStringLiteral("Skipped as garbage, neither read nor saved: c0m002.dat"));

    const QByteArray garbage_bytes = testsupport::read_file(garbage);
    row(1, 2)->editor()->setPlainText("Spores!");
    // Monster files are read and written on the worker, the window disabled meanwhile.
    QVERIFY(!m_window->save_file());
    QVERIFY(m_window->job_running());
    QVERIFY(!m_window->m_scroll_area->isEnabled());
    wait_for_job();
    QVERIFY(m_window->m_scroll_area->isEnabled());
    QCOMPARE(testsupport::read_file(garbage), garbage_bytes);
    QCOMPARE(m_window->boxes.last().text, QStringLiteral("Data saved to files <b>c0m001.dat, c0m003.dat</b>"));
    // The AI and stat data are loaded into the shared store once before a BattleManager reads the
    // saved file back.
    if (game_data().ai_data_json.isEmpty()) {
        game_data().load_ai_reference_data();
        game_data().load_stat_data();
    }
    BattleManager reread(game_data());
    QVERIFY(reread.add_file(third));
    // The reread file holds the edit in text 2.
    QCOMPARE(reread.get_section_list()[0].texts[2]->get_str(), QStringLiteral("Spores!"));
}

// What the progress window and the controls look like each time the window paints during a long run.
class BusyWatch {
public:
    // The zero-interval timer fires each time the event loop runs while the watch lives. Each time
    // the progress window is visible, it records the window's label and the controls that could be
    // used, namely Cancel when shown and the window's own enabled buttons by tooltip.
    explicit BusyWatch(ScriptedTranslator& window) : m_window(window)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const QDialog* dialog = m_window.job()->progress_window();
            if (!dialog || !dialog->isVisible())
                return;
            if (const auto* label = dialog->findChild<QLabel*>())
                labels.append(label->text());
            if (m_window.job()->cancel_button()->isVisible())
                enabled_controls.append(QStringLiteral("Cancel"));
            for (const QPushButton* button : m_window.findChildren<QPushButton*>())
                if (button->isEnabled() && button->parentWidget() == &m_window)
                    enabled_controls.append(button->toolTip());
        });
        m_timer.start(0);
        // Every label the window shows, also the last one when the run ends before the timer fires.
        QObject::connect(m_window.job(), &LongJob::progressed, &m_timer, [this] {
            if (const QDialog* dialog = m_window.job()->progress_window())
                if (const auto* label = dialog->findChild<QLabel*>())
                    labels.append(label->text());
        });
    }
    // Progress labels in the order seen.
    QStringList labels;
    // Names of controls found usable while the progress window was up; expected to stay empty.
    QStringList enabled_controls;

private:
    // The window must outlive the watch, which holds only a reference.
    ScriptedTranslator& m_window;
    QTimer m_timer;
};

void PolletTranslatorTest::archive_kind_runs_the_tool_and_reports_failures()
{
    WorkingFolder here(m_dir.path());
    const QString tool = m_dir.filePath("Quillane/fs/OstrikCli");
    // The test is skipped when the tool cannot be put in place.
    SKIP_WITHOUT_ARCHIVE_TOOL_STAND_IN();
    QVERIFY(testsupport::write_archive_tool_stand_in(tool));
    // The archive's three files; opening this kind reads none of them here and shows no views.
    const QString fs = put_file(m_dir, "field.fs", "x");
    put_file(m_dir, "field.fi", "x");
    put_file(m_dir, "field.fl", "x");
    m_window->m_file_kind->setCurrentIndex(5);
    open(fs);
    QVERIFY(m_window->boxes.isEmpty());
    QCOMPARE(m_window->file_loaded_type(), FileType::FIELD_FS);
    QVERIFY(m_window->section_widget_list().isEmpty());

    // A failing import is an error with the tool's last lines, never "Csv uploaded"; while the tool
    // ran, the busy dialog showed its output and every control was disabled.
    put_file(m_dir, "Quillane/fs/OstrikCli/exit_code", "3");
    const QString csv = put_file(m_dir, "texts.csv", "x");
    m_window->open_answers.append(csv);
    {
        // The watch lives only for this block, so its timer stops before the checks below.
        BusyWatch watch(*m_window);
        m_window->load_csv();
        QVERIFY(m_window->job_running());
        QVERIFY(!m_window->m_open_button->isEnabled());
        wait_for_job();
        QVERIFY(!watch.labels.isEmpty());
        // The last label shows the tool's output up to its fatal line.
        QVERIFY2(watch.labels.last().contains("fatal: the archive is broken"), qPrintable(watch.labels.join(" / ")));
        QVERIFY2(watch.enabled_controls.isEmpty(), qPrintable(watch.enabled_controls.join(", ")));
    }
    // The tool was run with the command, the archive and the CSV, in that order.
    QCOMPARE(testsupport::archive_tool_stand_in_arguments(tool), (QStringList{"import-texts", fs, csv}));
    QCOMPARE(m_window->boxes.size(), 1);
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - Error"));
    QVERIFY(m_window->boxes.last().text.contains("exit status 3"));
    // The error box holds the exit status and the tool's last lines, joined by "<br/>"; it never
    // claims that no text was changed.
    QVERIFY(m_window->boxes.last().text.contains("line 12<br/>fatal: the archive is broken"));
    QVERIFY(!m_window->boxes.last().text.contains("no text was changed"));
    QVERIFY(m_window->m_csv_upload_button->isEnabled());
    QVERIFY(m_window->m_file_kind->isEnabled());
    // After the run the controls are back and the progress window is gone.
    QVERIFY(m_window->job()->progress_window() == nullptr);

    // A failing save is an error too, and the destination is left alone.
    m_window->folder_answer = m_dir.filePath("dest");
    m_window->save_file();
    wait_for_job();
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - Error"));
    // A failing save leaves the destination without the field folder.
    QVERIFY(!QFileInfo::exists(m_dir.filePath("dest/field")));

    put_file(m_dir, "Quillane/fs/OstrikCli/exit_code", "0");
    m_window->open_answers.append(csv);
    m_window->load_csv();
    wait_for_job();
    QCOMPARE(m_window->boxes.last().text, QStringLiteral("Csv uploaded to the fs file ! (Thanks for your patience)"));
    // A successful import writes the archive, so the document is not left modified.
    QVERIFY(!m_window->document().is_modified());

    m_window->save_file();
    wait_for_job();
    QCOMPARE(m_window->captions.last(), QStringLiteral("Save field fs unpacked"));
    QCOMPARE(m_window->boxes.last().text, QStringLiteral("Msd files saved to folder <b>dest</b>"));
    // The save builds the field folder tree of .msd files under the chosen folder.
    QVERIFY(QFileInfo(m_dir.filePath("dest/field/mapdata/bc/bccent12/bccent12.msd")).isFile());
}

// No outside program in the working folder: the built-in tool exports the texts, imports the edited
// CSV into the archive and builds the loader folder.
void PolletTranslatorTest::archive_kind_with_the_builtin_tool()
{
    const QString fs = m_dir.filePath("game/field.fs");
    QVERIFY(QDir().mkpath(QFileInfo(fs).path()));
    QVERIFY(testsupport::write_fs_fixture(
        fs, testsupport::fs_fixture_field_archive({{"bccent12", {game_data().translate_str_to_hex("Hello there")}},
                                                   {"bggate_1", {game_data().translate_str_to_hex("Gate")}}})));
    // The .fl file is kept to check that the import leaves it byte for byte.
    const QByteArray fl_before = testsupport::read_file(m_dir.filePath("game/field.fl"));
    m_window->m_file_kind->setCurrentIndex(5);
    open(fs);
    QVERIFY(m_window->boxes.isEmpty());

    // The built-in tool can be stopped from the progress window: nothing is written.
    const QString csv = m_dir.filePath("field.csv");
    m_window->save_answer = csv;
    {
        // The worker waits at its first file until Cancel has been pressed.
        QSemaphore resume;
        // Ensures only the first step waits: exchange returns true for every later step.
        std::atomic<bool> held = false;
        // Qt::DirectConnection runs the slot in the thread that emits step_started, so the worker
        // blocks there until the semaphore is released.
        const QMetaObject::Connection hold = QObject::connect(
            m_window->job(), &LongJob::step_started, m_window->job(),
            [&](int, int) {
                if (held.exchange(true))
                    return;
                resume.acquire();
            },
            Qt::DirectConnection);
        // save_csv returns false because the export has only started on the worker.
        QVERIFY(!m_window->save_csv()); // started, not finished
        QVERIFY(m_window->job_running());
        // Waits until the worker is held at its first step, so Cancel is pressed while the job is
        // running.
        QTRY_VERIFY(held.load());
        QVERIFY(m_window->job()->cancel_button()->isVisible());
        m_window->job()->cancel_button()->click();
        // Releasing after the click lets the worker go on and see the cancel, and the connection
        // is dropped after the job ends.
        resume.release();
        wait_for_job();
        QObject::disconnect(hold);
    }
    // A cancelled export writes no CSV and says so in a box with the plain title.
    QVERIFY(!QFileInfo::exists(csv));
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator"));
    QCOMPARE(m_window->boxes.last().text, QStringLiteral("Cancelled: nothing was written"));

    m_window->save_csv();
    wait_for_job();
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - CSV exported"));
    QByteArray texts = testsupport::read_file(csv);
    QVERIFY2(texts.contains("Hello there"), texts.constData());

    // The CSV is edited in memory and saved as edited.csv for import.
    put_file(m_dir, "edited.csv", texts.replace("Hello there", "Bonjour"));
    m_window->open_answers.append(m_dir.filePath("edited.csv"));
    m_window->load_csv();
    wait_for_job();
    QCOMPARE(m_window->boxes.last().text, QStringLiteral("Csv uploaded to the fs file ! (Thanks for your patience)"));
    // The import leaves the .fl file unchanged.
    QCOMPARE(testsupport::read_file(m_dir.filePath("game/field.fl")), fl_before);

    m_window->folder_answer = m_dir.filePath("direct");
    m_window->save_file();
    wait_for_job();
    QCOMPARE(m_window->boxes.last().text, QStringLiteral("Msd files saved to folder <b>direct</b>"));
    const QString msd = m_dir.filePath("direct/field/mapdata/bc/bccent12/bccent12.msd");
    // The built .msd files carry the imported text and the untouched one.
    QVERIFY(testsupport::read_file(msd).contains(game_data().translate_str_to_hex("Bonjour")));
    QVERIFY(testsupport::read_file(m_dir.filePath("direct/field/mapdata/bg/bggate_1/bggate_1.msd"))
                .contains(game_data().translate_str_to_hex("Gate")));
}

// The field texts as views: read with the busy dialog up, edited in the rows, saved into the archive
// (old files kept as .bak); with nothing edited, Save builds the loader folder again.
void PolletTranslatorTest::archive_texts_are_edited_and_saved_into_the_archive()
{
    const QString fs = m_dir.filePath("game/field.fs");
    QVERIFY(QDir().mkpath(QFileInfo(fs).path()));
    const FsTriple before =
        testsupport::fs_fixture_field_archive({{"bccent12", {game_data().translate_str_to_hex("Hello there")}},
                                               {"bggate_1", {game_data().translate_str_to_hex("Gate"), game_data().translate_str_to_hex("Closed")}}});
    QVERIFY(testsupport::write_fs_fixture(fs, before));
    m_window->m_file_kind->setCurrentIndex(5);
    m_window->open_answers.append(fs);
    m_window->open_file();
    // Opening this kind reads the texts on the worker, with the open button disabled and the
    // progress label shown meanwhile.
    QVERIFY(m_window->job_running());
    QVERIFY(!m_window->m_open_button->isEnabled());
    QVERIFY(m_window->job()->progress_window()->findChild<QLabel*>()->text().startsWith(
        "Reading the texts with the archive tool..."));
    wait_for_job();
    QVERIFY(m_window->m_open_button->isEnabled());
    QVERIFY(m_window->boxes.isEmpty());
    QCOMPARE(m_window->section_widget_list().size(), 2);
    QCOMPARE(m_window->section_widget_list()[1]->section().name, QStringLiteral("bggate_1.msd"));
    QCOMPARE(row(1, 1)->editor()->toPlainText(), QStringLiteral("Closed"));
    QCOMPARE(row(1, 1)->line_number(), 4);

    // A character the font lacks is refused in the row: nothing edited, nothing to write.
    row(1, 0)->editor()->setPlainText(QStringLiteral("Gate €"));
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - Forbidden char"));
    QCOMPARE(row(1, 0)->translation()->get_str(), QStringLiteral("Gate"));

    row(1, 1)->editor()->setPlainText(QStringLiteral("Fermé\nfor now"));
    QVERIFY(m_window->document().is_modified());
    const int captions = int(m_window->captions.size());
    m_window->save_file();
    wait_for_job();
    // With edits, Save writes into the archive itself and asks no folder.
    QCOMPARE(m_window->captions.size(), captions); // no folder asked
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - Data saved"));
    QVERIFY2(m_window->boxes.last().text.endsWith("<b>field.fs</b>"), qPrintable(m_window->boxes.last().text));
    QVERIFY(!m_window->document().is_modified());
    // The old archive is kept next to it with a .bak suffix.
    QCOMPARE(testsupport::read_file(fs + ".bak"), before.fs);
    BuiltinArchiveTool tool(game_data());
    const QVector<FsTextRow> rows = tool.read_texts(fs);
    // Read back with the built-in tool, the edit holds the line-break marker and the other map's
    // text is unchanged.
    QCOMPARE(rows.last().text, QStringLiteral("Fermé\\nfor now"));
    QCOMPARE(rows.first().text, QStringLiteral("Hello there"));

    m_window->folder_answer = m_dir.filePath("direct");
    // With nothing edited, Save asks for a folder and builds the .msd files there.
    m_window->save_file();
    wait_for_job();
    QCOMPARE(m_window->captions.last(), QStringLiteral("Save field fs unpacked"));
    QCOMPARE(m_window->boxes.last().text, QStringLiteral("Msd files saved to folder <b>direct</b>"));
    QVERIFY(testsupport::read_file(m_dir.filePath("direct/field/mapdata/bg/bggate_1/bggate_1.msd"))
                .contains(game_data().translate_str_to_hex("Fermé")));
}

namespace {

// Sections of the kernel holding "Fire": the battle commands (view 0), magic (view 1), enemy attacks.
KernelLayout fire_layout(const QString& attack = QStringLiteral("Fire Breath"), const QString& firaga = QStringLiteral("Firaga"))
{
    // Slot 1 as in init, slot 2 with "Fire" and a second spell, slot 4 with one attack; the
    // defaults put "Fire" in three views.
    KernelLayout layout;
    layout.texts[1] = {zt("line"), zt("Fire\\nBlizzard")};
    layout.texts[2] = {zt("Fire"), zt(firaga)};
    layout.texts[4] = {zt(attack)};
    return layout;
}

// Shows a match as "view.text" without its place inside the text.
QString view_and_row(const TranslatorMatch& match)
{
    return QStringLiteral("%1.%2").arg(match.view).arg(match.text);
}

} // namespace

void PolletTranslatorTest::find_and_replace_across_views()
{
    const QString path = put_file(m_dir, "kernel.bin", build_kernel(game_data(), fire_layout()).bytes);
    open(path);
    // The count of texts is read from the search, so the expected status does not depend on the
    // kernel layout's total.
    const int texts = m_window->m_search.counts().texts;
    QCOMPARE(m_window->m_status_label->text(),
             QStringLiteral("0 of %1 texts edited, no reference open, width check off").arg(texts));
    m_window->resize(1000, 700);
    m_window->show();
    // The window is shown and exposed so focus and scrolling can be checked.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(m_window->m_find_bar->isHidden());
    m_window->activateWindow();
    m_window->section_widget_list()[0]->row(0)->editor()->setFocus();
    // Ctrl+F in an editor opens the find bar and moves the focus to its field.
    QTest::keyClick(m_window->section_widget_list()[0]->row(0)->editor(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(!m_window->m_find_bar->isHidden());
    QCOMPARE(QApplication::focusWidget(), m_window->m_find_edit);

    // Typing finds every match and goes to the first; the whole word leaves "Firaga" out.
    m_window->m_find_mode->setCurrentIndex(int(TranslatorSearchQuery::Mode::WholeWord));
    // Each keystroke searches again. With the whole word "fire", three rows match and the first is
    // highlighted: 0.1 "Fire\nBlizzard", 1.0 "Fire" and the attack "Fire Breath". "Firaga" stays
    // out.
    QTest::keyClicks(m_window->m_find_edit, "fire");
    QCOMPARE(m_window->m_matches.size(), 3);
    QCOMPARE(view_and_row(m_window->m_matches[0]), QStringLiteral("0.1"));
    QCOMPARE(view_and_row(m_window->m_matches[1]), QStringLiteral("1.0"));
    const SectionWidget* attacks = m_window->section_widget_list()[m_window->m_matches[2].view];
    QVERIFY(row(0, 1)->is_highlighted());
    QCOMPARE(row(0, 1)->editor()->extraSelections().value(0).cursor.selectedText(), QStringLiteral("Fire"));
    QCOMPARE(m_window->m_find_message->text(), QStringLiteral("1 of 3 (line 3)"));
    // Next goes to the last view, far below: its row is made and scrolled into view.
    QTest::keyClick(m_window->m_find_edit, Qt::Key_Return);
    QTest::keyClick(m_window->m_find_edit, Qt::Key_Return);
    // Asking for the row makes it if it was not made yet; after two Returns it must be lit and at
    // least partly inside the viewport.
    TranslationWidget* far_row = const_cast<SectionWidget*>(attacks)->row(m_window->m_matches[2].text);
    QVERIFY(far_row->is_highlighted());
    QVERIFY(!row(0, 1)->is_highlighted());
    QVERIFY(m_window->m_scroll_area->verticalScrollBar()->value() > 0);
    const QRect seen(far_row->mapTo(m_window->m_scroll_area->viewport(), QPoint(0, 0)), far_row->size());
    QVERIFY(m_window->m_scroll_area->viewport()->rect().intersects(seen));
    // Shift+Return goes back one match, to index 1.
    QTest::keyClick(m_window->m_find_edit, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(m_window->m_current_match, 1);

    // Case: "FIRE" with Match case finds nothing.
    m_window->m_match_case->setChecked(true);
    m_window->m_find_edit->setText("FIRE");
    QCOMPARE(m_window->m_find_message->text(), QStringLiteral("No match"));
    m_window->m_match_case->setChecked(false);

    // An invalid regular expression: said in the bar, nothing found, nothing replaced.
    m_window->m_find_mode->setCurrentIndex(int(TranslatorSearchQuery::Mode::RegularExpression));
    m_window->m_find_edit->setText("(fire");
    QVERIFY2(m_window->m_find_message->text().startsWith("Invalid regular expression: missing closing parenthesis"),
             qPrintable(m_window->m_find_message->text()));
    // With a broken pattern Replace all is disabled, and calling it anyway only repeats the error
    // and edits nothing.
    QVERIFY(!m_window->m_replace_all_button->isEnabled());
    m_window->m_replace_edit->setText("Feu");
    m_window->replace_all();
    QVERIFY(m_window->m_find_message->text().startsWith("Invalid regular expression"));
    QVERIFY(!m_window->document().is_modified());

    // Replace all: three rows, each counted as edited.
    m_window->m_find_mode->setCurrentIndex(int(TranslatorSearchQuery::Mode::WholeWord));
    m_window->m_find_edit->setText("fire");
    QVERIFY(m_window->m_replace_all_button->isEnabled());
    QTest::mouseClick(m_window->m_replace_all_button, Qt::LeftButton);
    // All three whole-word matches are replaced, one per text, without a box.
    QCOMPARE(m_window->m_find_message->text(), QStringLiteral("3 matches replaced in 3 texts"));
    QCOMPARE(row(0, 1)->editor()->toPlainText(), QStringLiteral("Feu\nBlizzard"));
    QCOMPARE(far_row->editor()->toPlainText(), QStringLiteral("Feu Breath"));
    QCOMPARE(row(1, 0)->translation()->get_str(), QStringLiteral("Feu"));
    QVERIFY(m_window->document().is_modified());
    // Each replaced text counts as edited in the status line.
    QVERIFY(m_window->m_status_label->text().startsWith(QStringLiteral("3 of %1 texts edited").arg(texts)));
    QVERIFY(m_window->boxes.isEmpty());

    // Replace one: the current match only, then the next; a replacement the font cannot encode is
    // refused for that row with the codec's reason.
    m_window->m_find_mode->setCurrentIndex(int(TranslatorSearchQuery::Mode::Plain));
    m_window->m_find_edit->setText("Feu");
    QCOMPARE(m_window->m_matches.size(), 3);
    m_window->m_replace_edit->setText("5€");
    m_window->replace_one();
    QCOMPARE(m_window->m_find_message->text(),
             QStringLiteral("Line 3 not replaced: the game's font has no character '€' (U+20AC)"));
    QCOMPARE(row(0, 1)->translation()->get_str(), QStringLiteral("Feu\\nBlizzard"));
    m_window->m_replace_edit->setText("Brasier");
    m_window->replace_one();
    QCOMPARE(row(0, 1)->translation()->get_str(), QStringLiteral("Brasier\\nBlizzard"));
    // After a replacement the search runs again: two "Feu" remain and the current match moves to
    // the next row, 1.0.
    QCOMPARE(m_window->m_matches.size(), 2);
    QCOMPARE(m_window->m_current_match, 0);
    QVERIFY(m_window->section_widget_list()[1]->row(0)->is_highlighted());
    // Replace all with the euro: every row refused, listed once in a box.
    m_window->m_replace_edit->setText("€");
    m_window->replace_all();
    // Both remaining rows are refused, and a single box lists each with its line and reason.
    QCOMPARE(m_window->m_find_message->text(), QStringLiteral("0 matches replaced in 0 texts; 2 texts not replaced"));
    QCOMPARE(m_window->boxes.size(), 1);
    QCOMPARE(m_window->boxes[0].title, QStringLiteral("PolletTranslator - Replace"));
    QVERIFY2(m_window->boxes[0].text.startsWith("These texts were left as they were:<br>Line "),
             qPrintable(m_window->boxes[0].text));
    QVERIFY(m_window->boxes[0].text.contains(": the game's font has no character '€' (U+20AC)<br>Line "));
    QCOMPARE(row(1, 0)->translation()->get_str(), QStringLiteral("Feu"));

    // The references are read-only: in them, nothing can be replaced.
    m_window->m_find_scope->setCurrentIndex(int(TranslatorSearchQuery::Scope::References));
    // With the references as scope, both replace buttons are disabled.
    QVERIFY(!m_window->m_replace_button->isEnabled());
    QVERIFY(!m_window->m_replace_all_button->isEnabled());
    // Escape closes the bar and the highlight.
    m_window->m_find_scope->setCurrentIndex(int(TranslatorSearchQuery::Scope::Texts));
    QVERIFY(m_window->m_highlighted_row);
    // The lit row is kept so its highlight can be checked after the bar closes.
    TranslationWidget* lit = m_window->m_highlighted_row;
    QTest::keyClick(row(1, 0)->editor(), Qt::Key_Escape);
    QVERIFY(m_window->m_find_bar->isHidden());
    QVERIFY(!lit->is_highlighted());
}

void PolletTranslatorTest::find_in_the_menu_archive_switches_tabs()
{
    const testsupport::mngrp::Archive archive = testsupport::mngrp::standard_archive(game_data());
    m_window->m_file_kind->setCurrentIndex(2);
    m_window->open_answers = {put_file(m_dir, "mngrp.bin", archive.mngrp), put_file(m_dir, "mngrphd.bin", archive.mngrphd)};
    m_window->open_file();
    TabHolderWidget* tabs = m_window->m_tab_holder;
    QCOMPARE(tabs->currentIndex(), 0);
    // A text of the last tab only.
    SectionWidget* misc = tabs->page(3)->section_list()[0];
    // The first text of the last tab's first view.
    const QString wanted = misc->section().texts[0]->get_str();
    m_window->show_find_bar();
    m_window->m_find_edit->setText(wanted);
    QVERIFY(!m_window->m_matches.isEmpty());
    // Finding it makes its tab current and highlights its row.
    QCOMPARE(tabs->currentIndex(), 3);
    QVERIFY(misc->row(0)->is_highlighted());
}

void PolletTranslatorTest::reference_beside_each_text_and_filters()
{
    WorkingFolder here(m_dir.path());
    // The English reference adds "{Squall}" to the second spell; the translation changes the
    // attack to "Souffle".
    const QString original =
        put_file(m_dir, "kernel_en.bin", build_kernel(game_data(), fire_layout("Fire Breath", "Firaga{Squall}")).bytes);
    const QString translated = put_file(m_dir, "kernel_fr.bin", build_kernel(game_data(), fire_layout("Souffle")).bytes);
    open(translated);
    // Before a reference: the filters that need one are offered disabled, with the reason.
    auto* model = qobject_cast<QStandardItemModel*>(m_window->m_filter_combo->model());
    QVERIFY(!model->item(int(TranslatorFilter::Untranslated))->isEnabled());
    QCOMPARE(model->item(int(TranslatorFilter::Untranslated))->toolTip(),
             QStringLiteral("Open a reference first (Open reference…)"));
    QVERIFY(!model->item(int(TranslatorFilter::CodeDifferences))->isEnabled());
    QVERIFY(!model->item(int(TranslatorFilter::TooWide))->isEnabled());
    QVERIFY(model->item(int(TranslatorFilter::TooWide))->toolTip().contains("sysfnt.tdw"));
    QVERIFY(!row(0, 1)->reference_label()->isVisibleTo(row(0, 1)));

    m_window->open_answers.append(original);
    m_window->open_reference();
    QCOMPARE(m_window->captions.last(), QStringLiteral("Find reference file"));
    // Same views and same counts: no box.
    QVERIFY(m_window->boxes.isEmpty()); // same views, same counts: nothing to report
    QCOMPARE(m_window->m_reference_label->text(), QStringLiteral("Reference: kernel_en.bin"));
    QVERIFY(model->item(int(TranslatorFilter::Untranslated))->isEnabled());
    QVERIFY(row(0, 1)->reference_label()->isVisibleTo(row(0, 1)));
    QCOMPARE(row(0, 1)->reference_label()->text(), QStringLiteral("Fire\\n\nBlizzard"));
    // Rows made later get theirs too.
    const int last = m_window->section_widget_list().size() - 1;
    // The last view's rows are made only now, and they still get their reference.
    QCOMPARE(m_window->section_widget_list()[last]->row(0)->reference()->isEmpty(), false);

    const int texts = m_window->m_search.counts().texts;
    row(0, 0)->editor()->setPlainText("ligne");
    m_window->refresh_status();
    // Three texts differ from their reference: "ligne", "Firaga" without the code and "Souffle".
    // Every other text is untranslated, giving N − 3; the missing code is the one code difference.
    QCOMPARE(m_window->m_status_label->text(),
             QStringLiteral("1 of %1 texts edited, %2 untranslated, 1 with code differences, width check off")
                 .arg(texts)
                 .arg(texts - 3));
    // The row whose code is missing is marked, with the reason.
    QVERIFY(row(1, 1)->problem_marker()->isVisibleTo(row(1, 1)));
    QCOMPARE(row(1, 1)->problem_marker()->toolTip(), QStringLiteral("{Squall} missing"));
    QVERIFY(!row(1, 0)->problem_marker()->isVisibleTo(row(1, 0)));
    m_window->m_filter_combo->setCurrentIndex(int(TranslatorFilter::CodeDifferences));
    // With the code filter, view 1 shows only row 1, and view 0, with no such row, is hidden
    // whole.
    QCOMPARE(m_window->section_widget_list()[1]->nb_shown_rows(), 1);
    QVERIFY(m_window->section_widget_list()[1]->is_row_shown(1));
    QVERIFY(m_window->section_widget_list()[0]->isHidden());

    // The width check with the game's character widths (6 px each here): 52 letters are 312 px.
    QVERIFY(!model->item(int(TranslatorFilter::TooWide))->isEnabled());
    // A table built with the fixture's default widths, 6 px each.
    m_window->open_answers.append(put_file(m_dir, "sysfnt.tdw", tdwfixture::build_tdw()));
    m_window->open_width_table();
    QVERIFY(model->item(int(TranslatorFilter::TooWide))->isEnabled());
    m_window->m_filter_combo->setCurrentIndex(int(TranslatorFilter::All));
    row(0, 1)->editor()->setPlainText(QString(52, 'a') + "\nBlizzard");
    QCOMPARE(row(0, 1)->problem_marker()->toolTip(), QStringLiteral("line 1: 312 px of 307"));
    m_window->refresh_status();
    QVERIFY2(m_window->m_status_label->text().endsWith(", 1 with code differences, 1 too wide"),
             qPrintable(m_window->m_status_label->text()));
    m_window->m_filter_combo->setCurrentIndex(int(TranslatorFilter::TooWide));
    QCOMPARE(m_window->section_widget_list()[0]->nb_shown_rows(), 1);
    QVERIFY(m_window->section_widget_list()[0]->is_row_shown(1));
    // A broken table: refused, the check stays on.
    m_window->open_answers.append(put_file(m_dir, "bad.tdw", QByteArray(3, '\0')));
    m_window->open_width_table();
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - Error"));
    QVERIFY(model->item(int(TranslatorFilter::TooWide))->isEnabled());
    m_window->boxes.clear();
    // The row is typed back to its first text, so it equals its reference again.
    row(0, 1)->editor()->setPlainText("Fire\nBlizzard");

    // Untranslated: every row equal to its reference; the attack that differs and the row typed in are out.
    const int attack_view = [&] {
        // Finds the attack's view by its translated text rather than a fixed index.
        for (int v = 0; v < m_window->section_widget_list().size(); ++v)
            for (int t = 0; t < m_window->section_widget_list()[v]->nb_rows(); ++t)
                if (m_window->section_widget_list()[v]->section().texts[t]->get_str() == QStringLiteral("Souffle"))
                    return v;
        return -1;
    }();
    QVERIFY(attack_view >= 0);
    m_window->m_filter_combo->setCurrentIndex(int(TranslatorFilter::Untranslated));
    QCOMPARE(m_window->m_filter, TranslatorFilter::Untranslated);
    // Row 0.0 now reads "ligne" and is out, row 0.1 equals its reference and is shown, and the
    // attack differs and is out.
    QVERIFY(!m_window->section_widget_list()[0]->is_row_shown(0));
    QVERIFY(m_window->section_widget_list()[0]->is_row_shown(1));
    QVERIFY(!m_window->section_widget_list()[attack_view]->is_row_shown(0));
    // A search covers the rows shown only.
    m_window->show_find_bar();
    m_window->m_find_scope->setCurrentIndex(int(TranslatorSearchQuery::Scope::Both));
    m_window->m_find_edit->setText("Souffle");
    // The search covers only the rows shown: the attack row is hidden, so neither its text nor its
    // reference is found.
    QCOMPARE(m_window->m_find_message->text(), QStringLiteral("No match"));
    m_window->m_find_edit->setText("Fire Breath"); // in the reference of the attack, which is not shown
    QCOMPARE(m_window->m_find_message->text(), QStringLiteral("No match"));

    // Edited: the typed row only; every section without an edited row is left out whole.
    m_window->m_filter_combo->setCurrentIndex(int(TranslatorFilter::Edited));
    // Only row 0.0 is edited; sections without an edited row, view 1 among them, are hidden whole.
    QCOMPARE(m_window->section_widget_list()[0]->nb_shown_rows(), 1);
    QVERIFY(m_window->section_widget_list()[0]->is_row_shown(0));
    QVERIFY(m_window->section_widget_list()[1]->isHidden());
    m_window->m_find_edit->setText("Fire Breath");
    QCOMPARE(m_window->m_find_message->text(), QStringLiteral("No match"));
    m_window->m_filter_combo->setCurrentIndex(int(TranslatorFilter::All));
    // Back to All, the search runs again and finds "Fire Breath" once, in the attack's reference.
    QCOMPARE(m_window->m_matches.size(), 1);
    QVERIFY(m_window->m_matches[0].in_reference);
    QCOMPARE(m_window->m_matches[0].view, attack_view);
    m_window->find_next();
    // Going to a reference match selects the found text in the reference label.
    QVERIFY(m_window->section_widget_list()[attack_view]->row(0)->reference_label()->hasSelectedText());
    QCOMPARE(m_window->section_widget_list()[attack_view]->row(0)->reference_label()->selectedText(),
             QStringLiteral("Fire Breath"));
    QVERIFY(!m_window->section_widget_list()[1]->isHidden());

    // A new file drops the reference.
    testsupport::SaveAskerSpy asker;
    // Discard lets the new file open without a save.
    asker.answer = SaveChoice::Discard;
    open(original);
    QCOMPARE(m_window->m_reference_label->text(), QStringLiteral("Reference: none"));
    QCOMPARE(m_window->m_filter, TranslatorFilter::All);
    // Opening another file drops the reference, resets the filter to All and disables the
    // reference filters again.
    QVERIFY(!model->item(int(TranslatorFilter::Untranslated))->isEnabled());
}

void PolletTranslatorTest::reference_with_other_counts_or_kind()
{
    using testsupport::mngrp::string_section;
    // The file has three names and its reference two, with a different second name.
    const QString names = put_file(m_dir, "namedic.bin", string_section({zt("Squall"), zt("Rinoa"), zt("Quistis")}));
    const QString english = put_file(m_dir, "namedic_en.bin", string_section({zt("Squall"), zt("Linoa")}));
    m_window->m_file_kind->setCurrentIndex(1);
    open(names);
    m_window->open_answers.append(english);
    m_window->open_reference();
    // Shown where both have texts; the difference said once.
    QCOMPARE(m_window->boxes.size(), 1);
    QCOMPARE(m_window->boxes[0].title, QStringLiteral("PolletTranslator - Reference"));
    QVERIFY2(m_window->boxes[0].text.startsWith("The reference namedic_en.bin differs from the open file; texts are "
                                                "matched where both have them:<br>section 0 "),
             qPrintable(m_window->boxes[0].text));
    // The box names the section and both counts: 3 texts in the file, 2 in the reference.
    QVERIFY(m_window->boxes[0].text.endsWith(": 3 texts, the reference 2"));
    QCOMPARE(row(0, 1)->reference_label()->text(), QStringLiteral("Linoa"));
    // The third row has no reference text, so its label stays hidden.
    QVERIFY(!row(0, 2)->reference_label()->isVisibleTo(row(0, 2)));
    m_window->m_filter_combo->setCurrentIndex(int(TranslatorFilter::Untranslated));
    // Untranslated shows only "Squall", equal in both files; row 2, without a reference, is not
    // counted.
    QCOMPARE(m_window->section_widget_list()[0]->nb_shown_rows(), 1);

    // A reference of another kind: refused with both kinds named, the reference shown stays.
    const QString kernel = put_file(m_dir, "kernel.bin", m_file.bytes);
    m_window->open_answers.append(kernel);
    m_window->open_reference();
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - Error"));
    // A kernel file as reference for a name file is refused, and both kinds are named.
    QVERIFY2(m_window->boxes.last().text.contains("the reference is a kernel file, the open file a namedic file"),
             qPrintable(m_window->boxes.last().text));
    QCOMPARE(m_window->m_reference_label->text(), QStringLiteral("Reference: namedic_en.bin"));
    QCOMPARE(row(0, 1)->reference_label()->text(), QStringLiteral("Linoa"));
    // A broken reference file: the same.
    m_window->open_answers.append(put_file(m_dir, "namedic_bad.bin", QByteArray("\xff\xff\xff", 3)));
    m_window->open_reference();
    QCOMPARE(m_window->boxes.last().title, QStringLiteral("PolletTranslator - Error"));
    QCOMPARE(m_window->m_reference_label->text(), QStringLiteral("Reference: namedic_en.bin"));
}

void PolletTranslatorTest::new_file_starts_at_its_first_row()
{
    m_window->resize(1000, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    open(m_path);
    QScrollBar* bar = m_window->m_scroll_area->verticalScrollBar();
    // Waits until layout has made the page long enough to scroll.
    QTRY_VERIFY(bar->maximum() > 1000);
    bar->setValue(bar->maximum());
    // Lets the scroll take effect before the next file opens.
    QCoreApplication::processEvents();
    open(put_file(m_dir, "kernel_de.bin", m_file.bytes));
    QCoreApplication::processEvents();
    // The new file starts at the top with its first row visible.
    QCOMPARE(bar->value(), 0);
    QVERIFY(row(0, 0)->isVisible());
}

void PolletTranslatorTest::dialogs_start_beside_the_file_last_opened()
{
    // A folder apart from the test folder, so the dialog folders can be told apart.
    QTemporaryDir game;
    const testsupport::mngrp::Archive archive = testsupport::mngrp::standard_archive(game_data());
    const QString mngrp = put_file(game, "mngrp.bin", archive.mngrp);
    const QString mngrphd = put_file(game, "mngrphd.bin", archive.mngrphd);
    m_window->m_file_kind->setCurrentIndex(2);
    m_window->open_answers = {mngrp, mngrphd};
    m_window->open_file();
    // The header dialog starts beside the chosen archive; the next open beside the file last opened.
    QCOMPARE(m_window->folders.size(), 2);
    // The header dialog starts in the chosen archive's folder.
    QCOMPARE(m_window->folders[1], QFileInfo(mngrp).absolutePath());
    m_window->open_answers = {QString()};
    m_window->open_file();
    // A later open dialog, here cancelled, starts beside the file last opened, the header.
    QCOMPARE(m_window->folders.last(), QFileInfo(mngrphd).absolutePath());
    m_window->open_answers = {QString()};
    m_window->load_csv();
    // The CSV import dialog starts there too.
    QCOMPARE(m_window->folders.last(), QFileInfo(mngrphd).absolutePath());
}

// QTEST_MAIN makes a full application, since these tests make and show widgets.
QTEST_MAIN(PolletTranslatorTest)
#include "pollettranslator_test.moc"
