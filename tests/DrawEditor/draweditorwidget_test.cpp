// The draw point editor window: opening, editing, the CSV exchange, the patch text and failures.
#include "draweditorwidget.h"

#include "centeredcheckbox.h"
#include "drawfixture.h"
#include "drawmanager.h"
#include "drawwidget.h"
#include "saveaskerspy.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;

// The window with its dialogs and message boxes replaced by recorders.
class ScriptedDrawEditor : public DrawEditorWidget {
public:
    using DrawEditorWidget::DrawEditorWidget;

    // The path returned when the window asks for the executable; the open helper sets it, and
    // exe_asked counts how often the window asked.
    QString exe_answer;
    int exe_asked = 0;
    // The path returned by the patch dialog. Left empty, it acts as a cancelled dialog, and
    // save_document then returns false.
    QString hext_answer;
    QString csv_save_answer;
    QString csv_open_answer;
    // The names the window proposes to its save dialogs, in the order asked: draw_data for the CSV
    // and draw_data_injection.hext for the patch.
    QStringList proposed;
    // The text of each error box, recorded instead of shown; encoding errors are counted
    // separately in encoding_boxes.
    QStringList errors;
    int encoding_boxes = 0;

protected:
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
    QString ask_csv_save_file(const QString& name) override
    {
        proposed << name;
        return csv_save_answer;
    }
    QString ask_csv_open_file() override { return csv_open_answer; }
    void show_error(const QString& text) override { errors << text; }
    void show_encoding_error() override { ++encoding_boxes; }
};

class DrawEditorWidgetTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void edit_exchange_and_patch_from_the_window();
    void bad_csv_changes_nothing_data();
    void bad_csv_changes_nothing();
    void failed_opening_keeps_the_table();
    void edits_are_unsaved_until_written_data();
    void edits_are_unsaved_until_written();
    void opening_with_edits_asks_first_data();
    void opening_with_edits_asks_first();

private:
    // These read the window's buttons directly, so the tests can check whether each one is
    // enabled.
    static QPushButton* hext_button(DrawEditorWidget& w) { return w.m_hext_button; }
    static QPushButton* open_button(DrawEditorWidget& w) { return w.m_open_button; }
    // The magic column holds a combo box in each row; qobject_cast returns null if that cell holds
    // another widget.
    static QComboBox* magic_box(DrawEditorWidget& w, int row)
    {
        return qobject_cast<QComboBox*>(w.table()->cellWidget(row, DrawWidget::COL_MAGIC));
    }
    static CenteredCheckBox* flag_box(DrawEditorWidget& w, int row, int column)
    {
        return qobject_cast<CenteredCheckBox*>(w.table()->cellWidget(row, column));
    }
    // Opens the prepared executable through the scripted dialog and checks that no error was
    // shown.
    void open(ScriptedDrawEditor& w)
    {
        w.exe_answer = m_exe;
        w.open_file();
        QVERIFY(w.errors.isEmpty());
    }

    QuillaneFolder m_folder;
    QTemporaryDir m_dir;
    // The executable built from draw_exe() in initTestCase and opened by every slot.
    QString m_exe;
};

void DrawEditorWidgetTest::initTestCase()
{
    prepare_draw_folder(m_folder);
    QVERIFY(m_folder.isValid());
    m_exe = m_dir.filePath(QStringLiteral("FF8_EN.exe"));
    QVERIFY(write_file(m_exe, draw_exe()));
}

void DrawEditorWidgetTest::edit_exchange_and_patch_from_the_window()
{
    ScriptedDrawEditor w(QStringLiteral("Resources"), m_folder.path());
    // The table shows 256 rows before any file is open, but the patch button stays disabled until
    // draws are loaded.
    QCOMPARE(w.table()->rowCount(), 256);
    QVERIFY(!hext_button(w)->isEnabled());
    open(w);
    QVERIFY(hext_button(w)->isEnabled());
    QCOMPARE(w.table()->item(0, DrawWidget::COL_ID)->text(), QStringLiteral("1"));
    QCOMPARE(w.table()->item(0, DrawWidget::COL_LOCATION)->text(), QStringLiteral("B-Garden - Front Gate"));
    QCOMPARE(magic_box(w, 0)->count(), 64);
    QCOMPARE(magic_box(w, 0)->currentIndex(), 5);
    QVERIFY(flag_box(w, 0, DrawWidget::COL_HIGH_YIELD)->isChecked());

    // Three edits: draw 1's magic becomes index 9, draw 1's refill is toggled, and draw 2's high
    // yield is toggled.
    magic_box(w, 0)->setCurrentIndex(9);
    flag_box(w, 0, DrawWidget::COL_REFILL)->check_box()->click();
    flag_box(w, 1, DrawWidget::COL_HIGH_YIELD)->check_box()->click();

    w.csv_save_answer = m_dir.filePath(QStringLiteral("draw_data.csv"));
    w.export_csv();
    // The CSV is pipe-separated with CRLF line endings and a header. Each row holds the draw ID,
    // the magic index and the two flags as 0 or 1.
    QVERIFY(read_file(w.csv_save_answer).startsWith("Draw ID|Magic ID|High Yield|Refill\r\n1|9|1|0\r\n2|42|0|1\r\n"));

    // The CSV read back into a fresh window gives the same table and the same patch.
    ScriptedDrawEditor other(QStringLiteral("Resources"), m_folder.path());
    other.csv_open_answer = w.csv_save_answer;
    other.import_csv();
    QVERIFY(other.errors.isEmpty());
    QCOMPARE(other.encoding_boxes, 0);
    QCOMPARE(magic_box(other, 0)->currentIndex(), 9);
    QVERIFY(!flag_box(other, 0, DrawWidget::COL_REFILL)->isChecked());
    QVERIFY(hext_button(other)->isEnabled());

    w.hext_answer = m_dir.filePath(QStringLiteral("mine.hext"));
    w.save_hext();
    other.hext_answer = m_dir.filePath(QStringLiteral("theirs.hext"));
    other.save_hext();
    // Only w's proposals are compared: the CSV dialog was offered draw_data, and the patch dialog
    // draw_data_injection.hext.
    QCOMPARE(w.proposed, (QStringList{QStringLiteral("draw_data"), QStringLiteral("draw_data_injection.hext")}));
    const QByteArray patch = read_file(w.hext_answer);
    QCOMPARE(read_file(other.hext_answer), patch);
    QVERIFY(patch.contains("#Address  MM HY RF for draw ID 1\n#1000 = 09 01 00\n 1000 = 89\n\n"));
}

void DrawEditorWidgetTest::bad_csv_changes_nothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding_boxes");
    // Magic index 64 is past the combo's 64 entries, 0 to 63. The second row is short by one cell.
    // Byte E9 on its own is not valid UTF-8, so it raises the encoding box instead of an error.
    QTest::newRow("magic index 64") << QByteArray("Draw ID|Magic ID|High Yield|Refill\r\n1|9|0|0\r\n2|64|0|0\r\n") << 0;
    QTest::newRow("missing cell") << QByteArray("Draw ID|Magic ID|High Yield|Refill\r\n1|9|0|0\r\n2|4|0\r\n") << 0;
    QTest::newRow("Latin-1") << QByteArray("Draw ID|Magic ID|High Yield|Refill\r\n1|9|0|0\r\n2|4|0|0|Caf\xE9\r\n") << 1;
}

void DrawEditorWidgetTest::bad_csv_changes_nothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding_boxes);
    ScriptedDrawEditor w(QStringLiteral("Resources"), m_folder.path());
    open(w);
    w.csv_open_answer = m_dir.filePath(QStringLiteral("bad.csv"));
    QVERIFY(write_file(w.csv_open_answer, bytes));
    w.import_csv();
    QCOMPARE(w.encoding_boxes, encoding_boxes);
    // Each bad file produces exactly one box, either an encoding box or an error, never both.
    QCOMPARE(w.errors.size(), 1 - encoding_boxes);
    if (!encoding_boxes)
        QVERIFY(w.errors[0].contains(QLatin1String("Row 3")));
    // Nothing from the bad file is kept: the first draw keeps index 5 and its encoded value, all
    // 256 draws remain, and Open is enabled again.
    QCOMPARE(magic_box(w, 0)->currentIndex(), 5);
    QCOMPARE(w.manager().draws().size(), size_t(256));
    QCOMPARE(int(w.manager().draws()[0].encode()), 0xC5);
    QVERIFY(open_button(w)->isEnabled());
}

void DrawEditorWidgetTest::failed_opening_keeps_the_table()
{
    ScriptedDrawEditor w(QStringLiteral("Resources"), m_folder.path());
    open(w);
    w.exe_answer = m_dir.filePath(QStringLiteral("short.exe"));
    // 0x1080 zero bytes are reported as too short, and the draws already loaded stay in the table.
    QVERIFY(write_file(w.exe_answer, QByteArray(0x1080, '\0')));
    w.open_file();
    QCOMPARE(w.errors.size(), 1);
    QVERIFY(w.errors[0].contains(QLatin1String("too short")));
    QCOMPARE(magic_box(w, 0)->currentIndex(), 5);
    QCOMPARE(w.manager().draws().size(), size_t(256));
    QVERIFY(open_button(w)->isEnabled());
    QVERIFY(hext_button(w)->isEnabled());
}

void DrawEditorWidgetTest::edits_are_unsaved_until_written_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<bool>("by_csv_export");
    QTest::newRow("magic, patch text") << 0 << false;
    QTest::newRow("high yield, patch text") << 1 << false;
    QTest::newRow("refill, CSV export") << 2 << true;
    QTest::newRow("CSV import, patch text") << 3 << false;
}

void DrawEditorWidgetTest::edits_are_unsaved_until_written()
{
    QFETCH(int, edit);
    QFETCH(bool, by_csv_export);
    ScriptedDrawEditor w(QStringLiteral("Resources"), m_folder.path());
    open(w);
    QCOMPARE(w.document().file_path(), m_exe);
    QVERIFY(!w.document().is_modified());
    const QString csv = m_dir.filePath(QStringLiteral("flag.csv"));
    // The import case first exports the table so it has a file to read back; exporting unedited
    // data leaves the flag clear.
    if (edit == 3) {
        w.csv_save_answer = csv;
        QVERIFY(w.export_csv());
        QVERIFY(!w.document().is_modified());
    }

    if (edit == 0)
        magic_box(w, 3)->setCurrentIndex(1);
    else if (edit == 1)
        flag_box(w, 3, DrawWidget::COL_HIGH_YIELD)->check_box()->click();
    else if (edit == 2)
        flag_box(w, 3, DrawWidget::COL_REFILL)->check_box()->click();
    else {
        w.csv_open_answer = csv;
        w.import_csv();
    }
    // Every edit marks the document modified, including an import that brings back the same
    // values.
    QVERIFY(w.document().is_modified());

    // A cancelled dialog writes nothing and keeps the flag.
    QVERIFY(by_csv_export ? !w.export_csv() : !w.save_document());
    QVERIFY(w.document().is_modified());
    const QString out = m_dir.filePath(by_csv_export ? QStringLiteral("flag_out.csv") : QStringLiteral("flag.hext"));
    QFile::remove(out);
    // Writing either the CSV export or the patch clears the flag, while the document path stays
    // the executable.
    if (by_csv_export) {
        w.csv_save_answer = out;
        QVERIFY(w.export_csv());
    } else {
        w.hext_answer = out;
        QVERIFY(w.save_document());
    }
    QVERIFY(QFile::exists(out));
    QVERIFY(!w.document().is_modified());
    QCOMPARE(w.document().file_path(), m_exe);
}

void DrawEditorWidgetTest::opening_with_edits_asks_first_data()
{
    // Adds the answer and save_fails columns fetched below.
    add_save_question_rows();
}

void DrawEditorWidgetTest::opening_with_edits_asks_first()
{
    QFETCH(int, answer);
    QFETCH(bool, save_fails);
    // For the chosen answer, the outcome tells whether the patch gets written and whether the file
    // is opened again.
    const SaveQuestionOutcome outcome = save_question_outcome(answer, save_fails);
    ScriptedDrawEditor w(QStringLiteral("Resources"), m_folder.path());
    open(w);
    magic_box(w, 0)->setCurrentIndex(9);
    // A path under a missing folder makes the save fail.
    const QString hext = m_dir.filePath(save_fails ? QStringLiteral("missing/asked.hext") : QStringLiteral("asked.hext"));
    QFile::remove(hext);
    w.hext_answer = hext;

    SaveAskerSpy asker;
    asker.answer = static_cast<SaveChoice>(answer);
    w.open_file();
    QVERIFY(asked_once_to_save(asker, QStringLiteral("Draw Editor"), QStringLiteral("FF8_EN.exe")));
    // Reopening asks for the executable a second time.
    QCOMPARE(w.exe_asked, outcome.reopened ? 2 : 1);
    QCOMPARE(QFile::exists(hext), outcome.written);
    QCOMPARE(w.errors.size(), save_fails ? 1 : 0);
    // A reopened file shows magic index 5 again; otherwise the edit to 9 stays and the document
    // remains modified.
    QCOMPARE(magic_box(w, 0)->currentIndex(), outcome.reopened ? 5 : 9);
    QCOMPARE(w.document().is_modified(), !outcome.reopened);
}

QTEST_MAIN(DrawEditorWidgetTest)
#include "draweditorwidget_test.moc"
