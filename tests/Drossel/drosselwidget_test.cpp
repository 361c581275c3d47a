// The card editor window: opening, editing a row, art set and size, saving and failed openings.
#include "drosselwidget.h"

#include "cardfixture.h"
#include "cardmanager.h"
#include "cardwidget.h"
#include "saveaskerspy.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;

// The window with its dialogs and message boxes replaced by recorders.
class ScriptedDrossel : public DrosselWidget {
public:
    using DrosselWidget::DrosselWidget;

    // Returned by ask_exe_file; the test sets it to the executable the next open_file() call
    // should read.
    QString exe_answer;
    // Counts how often the window asked for an executable, which tells whether an opening went on
    // past the save question.
    int exe_asked = 0;
    // Returned by ask_hext_file; left empty it acts as a cancelled save dialog, as
    // edits_are_unsaved_until_the_patch_is_written shows.
    QString hext_answer;
    // Collects each file name the window proposed in its save dialog.
    QStringList proposed;
    // The answer given when the window warns about a language that is not confirmed.
    bool accept_language = true;
    QStringList warnings;
    // Each error message the window shows is kept here, so tests can count them and check their
    // text.
    QStringList errors;
    QString patch_answer;
    // Collects each notice the window shows, such as the report of a patch that was read.
    QStringList notices;

protected:
    QString ask_patch_file() override { return patch_answer; }
    void show_notice(const QString& text) override { notices << text; }
    QString ask_exe_file() override
    {
        ++exe_asked;
        return exe_answer;
    }
    QString ask_hext_file(const QString& name) override
    {
        proposed << name;
        return hext_answer;
    }
    bool accept_unconfirmed_language(const QString& text) override
    {
        warnings << text;
        return accept_language;
    }
    void show_error(const QString& text) override { errors << text; }
};

class DrosselWidgetTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void edit_and_save_from_the_window();
    void failed_opening_keeps_the_rows_data();
    void failed_opening_keeps_the_rows();
    void unconfirmed_language_warns_first();
    void edits_are_unsaved_until_the_patch_is_written_data();
    void edits_are_unsaved_until_the_patch_is_written();
    void opening_with_edits_asks_first_data();
    void opening_with_edits_asks_first();
    void unreadable_sheet_is_reported_once();

private:
    // These accessors give the tests direct access to the window's buttons, language list, art set
    // list and size box.
    static QPushButton* save_button(DrosselWidget& w) { return w.m_save_button; }
    static QPushButton* open_button(DrosselWidget& w) { return w.m_open_button; }
    static QComboBox* language(DrosselWidget& w) { return w.m_language; }
    static QComboBox* art_set(DrosselWidget& w) { return w.m_mod; }
    static QSpinBox* card_size(DrosselWidget& w) { return w.m_size; }

    QuillaneFolder m_folder;
    QTemporaryDir m_dir;
    QString m_exe;
};

void DrosselWidgetTest::initTestCase()
{
    prepare_card_folder(m_folder);
    QVERIFY(m_folder.isValid());
    m_exe = m_dir.filePath(QStringLiteral("FF8_EN.exe"));
    // The card executable is written once and opened by every test that reads the card table.
    QVERIFY(write_file(m_exe, card_exe()));
}

void DrosselWidgetTest::edit_and_save_from_the_window()
{
    ScriptedDrossel w(QStringLiteral("Resources"), m_folder.path());
    // Two languages are on offer before any file is opened, and saving stays disabled until a
    // table is loaded.
    QCOMPARE(language(w)->count(), 2);
    QVERIFY(!save_button(w)->isEnabled());
    w.exe_answer = m_exe;
    w.open_file();
    QVERIFY(w.errors.isEmpty());
    QVERIFY(w.warnings.isEmpty());
    QCOMPARE(w.rows().size(), 3);
    QVERIFY(save_button(w)->isEnabled());

    // Card 2's type byte is not in card.json: shown as it is, kept as it is.
    QCOMPARE(w.rows()[2]->element_combo()->currentText(), QStringLiteral("42:UNKNOWN"));
    QCOMPARE(w.rows()[0]->element_combo()->currentText(), QStringLiteral("Thunder"));
    // With the starting size the pictures come out 128 by 128.
    QCOMPARE(w.rows()[0]->picture_label()->pixmap().size(), QSize(128, 128));

    CardWidget* row = w.rows()[1];
    row->top_spin()->setValue(1);
    row->down_spin()->setValue(2);
    row->left_spin()->setValue(3);
    row->right_spin()->setValue(4);
    row->power_spin()->setValue(9);
    row->element_combo()->setCurrentIndex(row->element_combo()->findText(QStringLiteral("Fire")));

    art_set(w)->setCurrentIndex(2);
    card_size(w)->setValue(200);
    // Art set index 2 changes the name shown, and the size box scales the picture to 200 by 200.
    QCOMPARE(row->name_label()->text(), QStringLiteral("Fungar (S)"));
    QCOMPARE(row->picture_label()->pixmap().size(), QSize(200, 200));

    w.hext_answer = m_dir.filePath(QStringLiteral("out.hext"));
    w.save_file();
    QVERIFY(w.errors.isEmpty());
    // The window proposes a file name of its own, while the file is written to hext_answer.
    QCOMPARE(w.proposed, QStringList{QStringLiteral("monster_card_injection_en.hext")});
    const QStringList lines = QString::fromLocal8Bit(read_file(w.hext_answer)).split(QLatin1Char('\n'));
    // Each header and record line appears twice, once per card table the patch writes; element
    // Fire is stored as type byte 01.
    QCOMPARE(lines.count(QStringLiteral("#Address To Do Le Ri Ty Po for monster Fungar (S) with id 1")), 2);
    QCOMPARE(lines.count(QStringLiteral("108 = 01 02 03 04 01 09 00 00")), 2);
    // Card 2's unknown type 0x2A is written back unchanged.
    QCOMPARE(lines.count(QStringLiteral("110 = 03 03 03 03 2A 07 00 00")), 2);

    // Next session: the executable again, then the patch, and the rows show the work saved.
    ScriptedDrossel next(QStringLiteral("Resources"), m_folder.path());
    QVERIFY(!next.m_patch_button->isEnabled()); // nothing to read it over yet
    next.exe_answer = m_exe;
    next.open_file();
    QVERIFY(next.m_patch_button->isEnabled());
    next.patch_answer = w.hext_answer;
    next.open_patch();
    QCOMPARE(next.errors, QStringList{});
    QCOMPARE(next.notices, QStringList{QStringLiteral("out.hext: 1 card(s) changed.")});
    QCOMPARE(next.rows()[1]->top_spin()->value(), 1);
    QCOMPARE(next.rows()[1]->right_spin()->value(), 4);
    QCOMPARE(next.rows()[1]->power_spin()->value(), 9);
    QCOMPARE(next.rows()[1]->element_combo()->currentText(), QStringLiteral("Fire"));
    // Values read from a patch are not saved yet, so the document counts as modified.
    QVERIFY(next.document().is_modified());

    // A broken line changes nothing and names its line.
    const QString broken = m_dir.filePath(QStringLiteral("broken.hext"));
    QVERIFY(write_file(broken, "+400000\n108 = 05 05\nnot a line\n"));
    next.patch_answer = broken;
    next.open_patch();
    QCOMPARE(next.errors.size(), 1);
    QVERIFY2(next.errors[0].startsWith(QStringLiteral("Cannot read the patch: ValueError: line 3: 'not a line'")),
             qPrintable(next.errors[0]));
    QCOMPARE(next.rows()[1]->top_spin()->value(), 1);
}

void DrosselWidgetTest::failed_opening_keeps_the_rows_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("missing file") << QStringLiteral("missing.exe") << QByteArray();
    // 0x110 bytes are too few for the three card records, so this opening fails at reading the
    // table.
    QTest::newRow("too short for the table") << QStringLiteral("short.exe") << QByteArray(0x110, '\1');
}

void DrosselWidgetTest::failed_opening_keeps_the_rows()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    ScriptedDrossel w(QStringLiteral("Resources"), m_folder.path());
    w.exe_answer = m_exe;
    w.open_file();
    QCOMPARE(w.rows().size(), 3);
    // The edit leaves the document modified, so the next opening asks about saving; answering
    // Discard lets it go on to the failing read.
    w.rows()[0]->top_spin()->setValue(7);
    SaveAskerSpy asker;
    asker.answer = SaveChoice::Discard;

    w.exe_answer = m_dir.filePath(file);
    if (!bytes.isEmpty())
        QVERIFY(write_file(w.exe_answer, bytes));
    w.open_file();
    QCOMPARE(w.errors.size(), 1);
    QVERIFY(w.errors[0].startsWith(QLatin1String("Cannot open the card table: ")));
    QCOMPARE(w.rows().size(), 3);
    // The failed opening keeps both the rows and the edited value, and every control below is
    // enabled again.
    QCOMPARE(w.manager().cards()[0].top_value, 7);
    for (QWidget* control : std::initializer_list<QWidget*>{open_button(w), save_button(w), language(w), art_set(w), card_size(w)})
        QVERIFY(control->isEnabled());
}

void DrosselWidgetTest::unconfirmed_language_warns_first()
{
    ScriptedDrossel w(QStringLiteral("Resources"), m_folder.path());
    // This executable holds its table at 0x200, where the fr offset points.
    QVERIFY(write_file(m_dir.filePath(QStringLiteral("FF8_FR.exe")), card_exe(0x200)));
    w.exe_answer = m_dir.filePath(QStringLiteral("FF8_FR.exe"));
    language(w)->setCurrentText(QStringLiteral("fr"));
    w.accept_language = false;
    w.open_file();
    QCOMPARE(w.warnings.size(), 1);
    QVERIFY(w.warnings[0].contains(QLatin1String("\"fr\"")));
    // Declining the warning opens nothing: no rows, and saving stays disabled.
    QVERIFY(w.rows().isEmpty());
    QVERIFY(!save_button(w)->isEnabled());

    w.accept_language = true;
    w.open_file();
    // The warning is shown again on the next opening; accepting it reads the table at the fr
    // position.
    QCOMPARE(w.warnings.size(), 2);
    QCOMPARE(w.rows().size(), 3);
    QCOMPARE(w.manager().cards()[0].record(), hex("01 05 0A 02 04 0D 00 00"));
}

void DrosselWidgetTest::edits_are_unsaved_until_the_patch_is_written_data()
{
    QTest::addColumn<int>("control");
    QTest::newRow("top value") << 0;
    QTest::newRow("power") << 1;
    QTest::newRow("element") << 2;
}

void DrosselWidgetTest::edits_are_unsaved_until_the_patch_is_written()
{
    QFETCH(int, control);
    ScriptedDrossel w(QStringLiteral("Resources"), m_folder.path());
    w.exe_answer = m_exe;
    w.open_file();
    QCOMPARE(w.document().file_path(), m_exe);
    QVERIFY(!w.document().is_modified());
    // Showing another art set or size changes no value.
    art_set(w)->setCurrentIndex(1);
    card_size(w)->setValue(100);
    QVERIFY(!w.document().is_modified());

    CardWidget* row = w.rows()[1];
    if (control == 0)
        row->top_spin()->setValue(1);
    else if (control == 1)
        row->power_spin()->setValue(9);
    else
        row->element_combo()->setCurrentIndex(row->element_combo()->findText(QStringLiteral("Fire")));
    QVERIFY(w.document().is_modified());

    // A cancelled save dialog writes nothing and keeps the flag.
    QVERIFY(!w.save_document());
    QVERIFY(w.document().is_modified());
    w.hext_answer = m_dir.filePath(QStringLiteral("flag.hext"));
    QVERIFY(w.save_document());
    QVERIFY(QFile::exists(w.hext_answer));
    QVERIFY(!w.document().is_modified());
    // Writing the patch clears the flag but keeps the executable as the document's path.
    QCOMPARE(w.document().file_path(), m_exe);
}

void DrosselWidgetTest::opening_with_edits_asks_first_data()
{
    // The rows give the answer to the save question and whether the save fails;
    // save_question_outcome gives the expected results for each pair.
    add_save_question_rows();
}

void DrosselWidgetTest::opening_with_edits_asks_first()
{
    QFETCH(int, answer);
    QFETCH(bool, save_fails);
    const SaveQuestionOutcome outcome = save_question_outcome(answer, save_fails);
    ScriptedDrossel w(QStringLiteral("Resources"), m_folder.path());
    w.exe_answer = m_exe;
    w.open_file();
    w.rows()[0]->top_spin()->setValue(7);
    // A file in a directory that does not exist makes the save fail.
    const QString hext = m_dir.filePath(save_fails ? QStringLiteral("missing/asked.hext") : QStringLiteral("asked.hext"));
    // Removing any file left by an earlier row lets the existence check below reflect only this
    // opening.
    QFile::remove(hext);
    w.hext_answer = hext;

    SaveAskerSpy asker;
    asker.answer = static_cast<SaveChoice>(answer);
    w.open_file();
    QVERIFY(asked_once_to_save(asker, QStringLiteral("Drossel"), QStringLiteral("FF8_EN.exe")));
    // Only when the opening goes on is the executable asked for a second time.
    QCOMPARE(w.exe_asked, outcome.reopened ? 2 : 1);
    QCOMPARE(QFile::exists(hext), outcome.written);
    QCOMPARE(w.errors.size(), save_fails ? 1 : 0);
    // A reopened table shows the executable's top value 1 again; otherwise the edited 7 stays.
    QCOMPARE(w.manager().cards()[0].top_value, outcome.reopened ? 1 : 7);
    QCOMPARE(w.document().is_modified(), !outcome.reopened);
}

// A sheet whose header reads but whose pixels don't is found out when its set is shown: the user
// is told once which file it is, and the rows stay usable.
void DrosselWidgetTest::unreadable_sheet_is_reported_once()
{
    QuillaneFolder folder;
    prepare_card_folder(folder);
    QVERIFY(folder.isValid());
    const QString sheet = folder.file(QStringLiteral("Resources/image/cards_00_sundrel.png"));
    const QByteArray whole = read_file(sheet);
    QVERIFY(whole.size() > 200);
    // The first 200 bytes keep the header, so the sheet only fails once its pixels are read.
    QVERIFY(write_file(sheet, whole.left(200)));

    ScriptedDrossel w(QStringLiteral("Resources"), folder.path());
    w.exe_answer = m_exe;
    w.open_file();
    // Opening shows the first art set, so the broken sheet causes no error yet.
    QVERIFY(w.errors.isEmpty());
    art_set(w)->setCurrentIndex(2);
    QCOMPARE(w.errors.size(), 1);
    QVERIFY2(w.errors[0].contains(QStringLiteral("Cannot read image '%1'").arg(sheet)), qPrintable(w.errors[0]));
    QVERIFY(w.rows()[0]->picture_label()->pixmap().isNull());
    art_set(w)->setCurrentIndex(0);
    art_set(w)->setCurrentIndex(2);
    card_size(w)->setValue(100);
    // Switching away and back and changing the size add no second error, and names are still
    // shown.
    QCOMPARE(w.errors.size(), 1);
    QCOMPARE(w.rows()[1]->name_label()->text(), QStringLiteral("Fungar (S)"));
}

QTEST_MAIN(DrosselWidgetTest)
#include "drosselwidget_test.moc"
