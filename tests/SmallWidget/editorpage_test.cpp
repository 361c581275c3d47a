/*
 * Tests the shared editor page base through SampleEditor, a subclass whose save succeeds or fails
 * on request and which makes the protected failure-reporting and icon-button helpers public. Where
 * boxes or log lines are expected, a test builds a BoxCatcher and an OutputCapture that collect
 * message box titles and texts and the printed output. The unsaved-edits test also builds a
 * SaveAskerSpy, which records each save question and supplies the answer. Each data-driven test
 * has a _data slot that lists rows and a slot that fetches them by column name, so the names and
 * types must match between the two.
 */
#include "editorpage.h"
#include "iconbutton.h"

#include "boxcatcher.h"
#include "outputcapture.h"
#include "saveaskerspy.h"

#include <QPushButton>
#include <QtTest>

namespace {

// The smallest editor: a document, a save that writes or fails as told, and its own failures.
class SampleEditor : public EditorPage {
public:
    SampleEditor() : EditorPage(QStringLiteral("Sample"), QStringLiteral("Resources")) {}
    void open_action() override {}
    // Opening marks the document clean at the given path. current_file_name then returns that
    // path, and the document has no edits until a test calls set_modified.
    void open_path(const QString& path) override { m_document.set_clean(path); }
    // Every call adds to saves. When save_writes is true, the document is marked clean at its own
    // path and true is returned. Otherwise it stays modified and false is returned, which is how
    // the "save fails" row keeps its edits.
    bool save_document() override
    {
        ++saves;
        if (save_writes)
            m_document.set_clean(m_document.file_path());
        return save_writes;
    }
    // Public wrappers let the tests reach the protected reporting and button helpers.
    void fail(const QString& action, const QString& message) { report_failure(action, message); }
    void error(const QString& text) { report_error(text); }
    QPushButton* icon_button(const QString& icon, const QString& tooltip, const QString& name)
    {
        return add_icon_button(icon, tooltip, name);
    }

    // saves counts calls to save_document, and save_writes decides whether the next save succeeds.
    int saves = 0;
    bool save_writes = true;
};

} // namespace

class EditorPageTest : public QObject {
    Q_OBJECT
private slots:
    // A failed action is answered at its slot: one "<tool> - Error" box in plain text (file names with
    // "<" show as written) and the same line in the log.
    void failures_are_shown_and_logged_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("action and message") << QStringLiteral("Cannot open <c0m012>.dat")
                                            << QStringLiteral("FileError: no such file")
                                            << QStringLiteral("Cannot open <c0m012>.dat: FileError: no such file");
        QTest::newRow("text alone") << QString() << QStringLiteral("Please first select .dat file")
                                    << QStringLiteral("Please first select .dat file");
    }
    void failures_are_shown_and_logged()
    {
        QFETCH(QString, action);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        SampleEditor editor;
        BoxCatcher boxes;
        OutputCapture capture;
        // The "text alone" row has an empty action, so it goes through report_error instead of
        // report_failure. Both paths must produce the same shown line.
        if (action.isEmpty())
            editor.error(message);
        else
            editor.fail(action, message);
        const QString log = capture.text();
        // The log must begin with the shown line and a newline, and anything after that is
        // allowed. If the check fails, the whole log is printed as the message.
        QVERIFY2(log.startsWith(shown + QLatin1Char('\n')), qPrintable(log));
        // There must be exactly one box, titled with the tool name plus " - Error". Its text is
        // the shown line as written, angle brackets included, which is what plain text display
        // gives.
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("Sample - Error")});
        QCOMPARE(boxes.texts, QStringList{shown});
    }

    void icon_buttons_are_square_and_named()
    {
        SampleEditor editor;
        QPushButton* open = editor.icon_button(QStringLiteral("folder.png"), QStringLiteral("Open a file"),
                                               QStringLiteral("open"));
        // Icon buttons are a fixed 40 by 40 with a 30 by 30 icon. The name passed in becomes the
        // key for button(), and a name that was never used returns null.
        QCOMPARE(open->size(), QSize(40, 40));
        QCOMPARE(open->iconSize(), QSize(30, 30));
        QCOMPARE(open->toolTip(), QStringLiteral("Open a file"));
        QCOMPARE(editor.button(QStringLiteral("open")), open);
        QVERIFY(editor.button(QStringLiteral("save")) == nullptr);
    }

    // The save icon is drawn on every build, with or without SVG support in Qt.
    void save_icon_is_drawn()
    {
        SampleEditor editor;
        QPushButton* save = editor.icon_button(QStringLiteral("save.svg"), QStringLiteral("Save to file"),
                                               QStringLiteral("save"));
        // The 30 pixel pixmap must not be null, whichever file the icon was finally loaded from.
        QVERIFY(!save->icon().pixmap(30, 30).isNull());
        // With SVG support off (false), save.svg becomes save.png but none.svg comes back
        // unchanged. With support on, or for a path that is already a PNG, the path is returned as
        // given.
        QCOMPARE(drawable_icon_file(QStringLiteral("Resources/save.svg"), false), QStringLiteral("Resources/save.png"));
        QCOMPARE(drawable_icon_file(QStringLiteral("Resources/save.svg"), true), QStringLiteral("Resources/save.svg"));
        QCOMPARE(drawable_icon_file(QStringLiteral("Resources/none.svg"), false), QStringLiteral("Resources/none.svg"));
        QCOMPARE(drawable_icon_file(QStringLiteral("Resources/folder.png"), false), QStringLiteral("Resources/folder.png"));
    }

    // Before the open file is replaced: no question without edits; with edits one question, and
    // the answer decides (a save that fails keeps the edits, as Cancel does).
    void unsaved_edits_are_asked_for_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("save_writes");
        QTest::addColumn<bool>("may_drop");
        QTest::addColumn<int>("saves");
        // The columns are: whether the document is modified, the spy's answer, whether the save
        // writes, the expected may_drop_edits result and the expected save count. With no edits,
        // even a Cancel answer allows dropping, because no question is asked.
        QTest::newRow("nothing unsaved") << false << int(SaveChoice::Cancel) << true << true << 0;
        QTest::newRow("cancel") << true << int(SaveChoice::Cancel) << true << false << 0;
        QTest::newRow("discard") << true << int(SaveChoice::Discard) << true << true << 0;
        QTest::newRow("save") << true << int(SaveChoice::Save) << true << true << 1;
        // Here Save is chosen but the write fails: there is one save attempt, the edits are kept,
        // and may_drop_edits returns false just as it does for Cancel.
        QTest::newRow("save fails") << true << int(SaveChoice::Save) << false << false << 1;
    }
    void unsaved_edits_are_asked_for()
    {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, save_writes);
        QFETCH(bool, may_drop);
        QFETCH(int, saves);
        SampleEditor editor;
        editor.open_path(QStringLiteral("/somewhere/shop.bin"));
        editor.document().set_modified(modified);
        editor.save_writes = save_writes;
        testsupport::SaveAskerSpy asker;
        // The spy answers with the row's choice and keeps every question it is asked, which the
        // size check below counts.
        asker.answer = static_cast<SaveChoice>(answer);
        QCOMPARE(editor.may_drop_edits(), may_drop);
        QCOMPARE(editor.saves, saves);
        QCOMPARE(asker.questions.size(), modified ? 1 : 0);
        // The one question must carry the tool name "Sample" and the bare file name shop.bin, not
        // the full path.
        if (modified)
            QVERIFY(testsupport::asked_once_to_save(asker, QStringLiteral("Sample"), QStringLiteral("shop.bin")));
        // Only a save clears the edits; after Discard the caller replaces them.
        QCOMPARE(editor.has_unsaved_edits(), modified && !(saves == 1 && save_writes));
        // The open path stays the same in every row, so may_drop_edits only decides and never
        // replaces the file. For example, the "save fails" row has modified true and saves 1 but
        // save_writes false, so its edits remain.
        QCOMPARE(editor.current_file_name(), QStringLiteral("/somewhere/shop.bin"));
    }
};

// QTEST_MAIN provides the application object that the widgets and message boxes in these tests
// need.
QTEST_MAIN(EditorPageTest)
#include "editorpage_test.moc"
