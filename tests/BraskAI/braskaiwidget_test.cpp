// The AI editor window on a synthetic monster file: opening, sections and modes, row edits, code
// view results, Markdown exchange, saving, and what a failed opening must leave alone.
#include "braskaitestutil.h"
#include "braskaiwidget.h"
#include "braskxlsxmanager.h"
#include "codewidget.h"
#include "commandwidget.h"
#include "daterrors.h"
#include "monsteranalyser.h"
#include "saveaskerspy.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <memory>

using namespace braskaitest;

namespace {

// Lists the command id of each shown row, top to bottom; for the fixture's enemy turn that is {4,
// 2, 3, 35, 0, 0, 0, 0, 0}: target, the if, prepare magic, the closing jump (0x23), then one stop
// for each zero byte that enemy_turn_block appends.
QList<int> row_ops(const BraskAIWidget& editor)
{
    QList<int> out;
    for (CommandWidget* row : editor.command_widgets())
        out.append(row->get_command()->get_id());
    return out;
}

// Shown and active, so that the focus moves as it does for a user.
bool show_active(QWidget* window)
{
    window->show();
    window->activateWindow();
    // Returns false when the window does not become active in time, and callers turn that into a
    // failed QVERIFY rather than sending keys to a window without keyboard focus.
    return QTest::qWaitForWindowActive(window);
}

// Selects the field's text and types `text` over it, as a user does.
void type_into(QWidget* field, const QString& text)
{
    // The click gives the field focus; the key presses then go to whichever widget Qt focused,
    // which for a spin box can be an inner editor rather than `field` itself.
    QTest::mouseClick(field, Qt::LeftButton);
    // Ctrl+A selects the existing text, so the typed characters replace the old value instead of
    // adding to it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), text);
}

} // namespace

// QtTest runs each private slot as a case and calls init before each one, so every case starts
// from a freshly written fixture file in the shared temporary folder.
class BraskAIWidgetTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the fixture monster file, rewritten by init; cases that open other files keep it as
    // the previous file to fall back on or compare against.
    QString m_path;

    // The editor is on the heap and owned by the caller, so the window goes away when the case
    // returns; it opens in the default BraskAI-code mode on the enemy turn, as
    // starts_empty_in_braskai_code_on_enemy_turn shows.
    std::unique_ptr<BraskAIWidget> open_editor()
    {
        auto editor = std::make_unique<BraskAIWidget>();
        editor->open_file(m_path);
        return editor;
    }

private slots:
    void init()
    {
        // Writing the file again here undoes any save an earlier case made to it.
        m_path = m_dir.filePath(QStringLiteral("c0m012.dat"));
        write_file(m_path, monster_fixture().build());
    }

    // With nothing opened, every control that needs a file is disabled and save_file returns false
    // without writing.
    void starts_empty_in_braskai_code_on_enemy_turn()
    {
        BraskAIWidget editor;
        QCOMPARE(editor.windowTitle(), QStringLiteral("BraskAI"));
        QCOMPARE(editor.expert_selector()->currentText(), QStringLiteral("BraskAI-code"));
        QCOMPARE(editor.section_selector()->currentText(), QStringLiteral("Enemy turn"));
        QVERIFY(editor.command_widgets().isEmpty());
        QVERIFY(editor.monster_label()->isHidden());
        QVERIFY(!editor.hex_check()->isEnabled());
        QVERIFY(!editor.hex_check()->isChecked());
        for (const char* name : {"xlsx_import", "md_import", "md_export"})
            QVERIFY(!editor.button(QString::fromLatin1(name))->isEnabled());
        QCOMPARE(editor.button(QStringLiteral("open"))->toolTip(), QStringLiteral("Open a .dat file"));
        QCOMPARE(editor.button(QStringLiteral("reload"))->toolTip(),
                 QStringLiteral("Reload the file. /!\\ This will delete any local unsaved change made"));
        QCOMPARE(editor.button(QStringLiteral("save"))->size(), QSize(40, 40));
        QVERIFY(editor.expert_selector()->toolTip().startsWith(
            QStringLiteral("BraskAI offer 4 different mod of editing:<br/>User-friendly: For modifying")));
        // Saving with nothing open writes nothing, and the button says so beforehand.
        QVERIFY(!editor.button(QStringLiteral("save"))->isEnabled());
        QVERIFY(!editor.save_file());
    }

    void save_is_enabled_once_a_file_is_open()
    {
        BraskAIWidget editor;
        MessageCatcher catcher;
        // The missing file is refused with exactly one box, and since nothing was open before,
        // Save stays disabled.
        editor.open_file(m_dir.filePath(QStringLiteral("c0m099.dat"))); // missing
        QCOMPARE(catcher.messages.size(), 1);
        QVERIFY(!editor.button(QStringLiteral("save"))->isEnabled());
        editor.open_file(m_path);
        QVERIFY(editor.button(QStringLiteral("save"))->isEnabled());
        editor.open_file(m_dir.filePath(QStringLiteral("c0m099.dat"))); // the open file stays
        QVERIFY(editor.button(QStringLiteral("save"))->isEnabled());
    }

    // Leaving a row's field takes the typed value while Qt moves the focus to the next field: the
    // rows must not be taken down under it (this crashed), and the focus lands where the user sent it.
    void typing_into_a_row_then_leaving_the_field_data()
    {
        // Four combinations: mode 0 (user-friendly) or 1 (hex-editor), both of which show editable
        // rows, and leaving the field by the Tab key or by a click on the next field.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("tab");
        QTest::newRow("user-friendly, tab") << 0 << true;
        QTest::newRow("user-friendly, click") << 0 << false;
        QTest::newRow("hex-editor, tab") << 1 << true;
        QTest::newRow("hex-editor, click") << 1 << false;
    }
    void typing_into_a_row_then_leaving_the_field()
    {
        QFETCH(int, mode);
        QFETCH(bool, tab);
        auto editor = open_editor();
        editor->change_expert(mode);
        QVERIFY(show_active(editor.get()));
        CommandWidget* row = editor->command_widgets()[1]; // the if: bytes 4 to 6 are plain numbers
        // Parameter 4 of the if is 0 in the fixture; the cast checks that the row built a spin box
        // for it in both modes.
        auto* field = qobject_cast<QSpinBox*>(row->param_widgets()[4]);
        QVERIFY(field);
        QWidget* next = row->param_widgets()[5];
        // The typed 3 is checked in the model only after the field is left.
        type_into(field, QStringLiteral("3"));
        if (tab)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        else
            QTest::mouseClick(next, Qt::LeftButton);
        // Runs pending deleteLater calls now: if leaving the field had rebuilt the rows, the old
        // widgets would be destroyed here and the pointers kept above would no longer match.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // The if's parameters were {2, 2, 0, 0, 0, 5, 0}, bytes 3 to 9 of the block; only index 4
        // changes, to 3.
        QCOMPARE(editor->brask_manager().ai_data()[1][1].get_op_code(), QList<int>({2, 2, 0, 0, 3, 5, 0}));
        QVERIFY(editor->document().is_modified());
        // The same widget object as before the edit, so the row kept its fields instead of being
        // built anew.
        QCOMPARE(row->param_widgets()[4], field);
        QCOMPARE(qobject_cast<QSpinBox*>(field)->value(), 3);
        // The focus reached the field the user aimed at, whether by Tab or by click.
        QVERIFY(row->param_widgets()[5]->hasFocus());
        // And once more from there: the next field takes its value too.
        type_into(row->param_widgets()[5], QStringLiteral("6"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Index 5 goes from 5 to 6, and index 4 keeps the 3 typed before.
        QCOMPARE(editor->brask_manager().ai_data()[1][1].get_op_code(), QList<int>({2, 2, 0, 0, 3, 6, 0}));
        QVERIFY(row->param_widgets()[6]->hasFocus());
    }

    // A value typed into a row, the field not left yet: the editor has an edit, and Save takes it.
    void typed_row_value_is_saved_without_leaving_the_field()
    {
        auto editor = open_editor();
        editor->change_expert(1);
        QVERIFY(show_active(editor.get()));
        // Row 0 is the target command; its only parameter is byte 1 of the enemy-turn block, 200
        // in the fixture.
        type_into(editor->command_widgets()[0]->param_widgets()[0], QStringLiteral("203"));
        QVERIFY(editor->document().is_modified());
        // The model still holds 200: typing alone has not reached it, yet the document already
        // counts as modified.
        QCOMPARE(editor->brask_manager().ai_data()[1][0].get_op_code(), QList<int>({200}));
        // save_document takes the pending 203 from the field before writing, so the file gets it
        // although the field was never left.
        QVERIFY(editor->save_document());
        testsupport::MonsterFixture expected = monster_fixture();
        // Byte 1 of the block is the target parameter, 0xC8 (200) in the fixture, now 203.
        expected.ai_blocks[1][1] = char(203);
        QCOMPARE(read_file(m_path), expected.build());
        QVERIFY(!editor->document().is_modified());
    }

    // Code typed but not computed is the user's work: it marks the editor, and Save computes it.
    void typed_code_is_saved_data()
    {
        // Mode 3 (braskai-code), and mode 2 (raw-code) in decimal and in hex; each text replaces
        // the whole enemy turn by one target 201, written 0xC9 in hex.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QString>("code");
        QTest::newRow("braskai-code") << 3 << false << QStringLiteral("target: [201]");
        QTest::newRow("raw-code") << 2 << false << QStringLiteral("target(201)");
        QTest::newRow("raw-code in hex") << 2 << true << QStringLiteral("target(0xC9)");
    }
    void typed_code_is_saved()
    {
        QFETCH(int, mode);
        QFETCH(bool, hex);
        QFETCH(QString, code);
        auto editor = open_editor();
        editor->change_expert(mode);
        editor->set_hex(hex);
        QVERIFY(!editor->document().is_modified());
        // Shown and active so the key clicks reach the text edit.
        QVERIFY(show_active(editor.get()));
        QTextEdit* text = editor->code_widget()->text_edit();
        text->setFocus();
        // Ctrl+A then typing replaces the generated code of the whole section.
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(text, code);
        QTest::keyClick(text, Qt::Key_Return);
        // Typing marks the document although nothing was computed yet.
        QVERIFY(editor->document().is_modified());

        MessageCatcher catcher;
        // Save is clicked rather than called, so the button's slot computes the typed code before
        // writing; no box means it compiled.
        QTest::mouseClick(editor->button(QStringLiteral("save")), Qt::LeftButton);
        QVERIFY(catcher.messages.isEmpty());
        QVERIFY(!editor->document().is_modified());
        testsupport::MonsterFixture expected = monster_fixture();
        // The enemy turn in the file becomes the same padded "04 c9" block the counter-attack
        // holds.
        expected.ai_blocks[1] = testsupport::padded_block(testsupport::hex("04 c9"));
        QCOMPARE(read_file(m_path), expected.build());
        // The rows are rebuilt from the computed section: a target and two stops, the same layout
        // as the counter-attack.
        QCOMPARE(row_ops(*editor), (QList<int>{4, 0, 0}));
    }

    // Code that does not compile: Save and a section switch show why, and keep the text, the section
    // and the file as they were.
    void typed_code_that_does_not_compile_is_kept_data()
    {
        // Each mode's failing input and the title of its box: braskai-code reports through "AI
        // code Errors", raw-code through the general error title.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::newRow("braskai-code") << 3 << QStringLiteral("target: [NOBODY AT ALL]\n")
                                      << QStringLiteral("AI code Errors");
        QTest::newRow("raw-code") << 2 << QStringLiteral("target(1, 2)\n") << QStringLiteral("BraskAI - Error");
    }
    void typed_code_that_does_not_compile_is_kept()
    {
        QFETCH(int, mode);
        QFETCH(QString, code);
        QFETCH(QString, title);
        // Read before opening, so the final comparison shows Save wrote nothing.
        const QByteArray original = read_file(m_path);
        auto editor = open_editor();
        editor->change_expert(mode);
        // The enemy turn's commands before the typed code, to show the model untouched after each
        // refusal.
        const QList<QList<int>> before = bytes_of(editor->brask_manager().ai_data()[1]);
        QTextEdit* text = editor->code_widget()->text_edit();
        // setPlainText counts as typing here: the document becomes modified without any key press.
        text->setPlainText(code);
        QVERIFY(editor->document().is_modified());

        MessageCatcher catcher;
        // save_document returns false and shows a single box whose text begins with the fixed
        // "Nothing was saved" sentence, followed by the compiler's report.
        QVERIFY(!editor->save_document());
        QCOMPARE(catcher.messages.size(), 1);
        QCOMPARE(catcher.messages[0].title, title);
        QVERIFY2(catcher.messages[0].text.startsWith(
                     QStringLiteral("Nothing was saved: the code in the code view does not compile.<br/>")),
                 qPrintable(catcher.messages[0].text));
        QCOMPARE(read_file(m_path), original);
        QCOMPARE(text->toPlainText(), code);
        // Still modified, since the typed text remains unsaved.
        QVERIFY(editor->document().is_modified());

        // The section chosen stays unshown, and the typed code stays with its own section.
        editor->section_selector()->setCurrentIndex(2);
        // setCurrentIndex alone does not emit activated, which only user choices send; emitting it
        // by hand runs the editor's section slot as a user pick would.
        emit editor->section_selector()->activated(2);
        QCOMPARE(catcher.messages.size(), 2);
        QVERIFY(catcher.messages[1].text.startsWith(QStringLiteral("The section was not changed:")));
        // The selector is set back to section 1, the one whose code is still in the view.
        QCOMPARE(editor->section_selector()->currentIndex(), 1);
        QCOMPARE(bytes_of(editor->brask_manager().ai_data()[1]), before);
        QCOMPARE(editor->command_widgets().size(), before.size());
        QCOMPARE(text->toPlainText(), code);
        // The compile report was shown, not kept for a later box.
        QVERIFY(editor->code_widget()->kept_diagnostics().isEmpty());

        // Nor does the mode change under it.
        editor->expert_selector()->setCurrentIndex(0);
        // The mode selector gets the same treatment: the switch is refused with a third box and
        // the mode stays.
        emit editor->expert_selector()->activated(0);
        QCOMPARE(catcher.messages.size(), 3);
        QCOMPARE(editor->current_expert(), mode);
        QCOMPARE(text->toPlainText(), code);
    }

    // A section switch computes the typed code into the section it was typed in.
    void section_switch_computes_the_typed_code()
    {
        auto editor = open_editor();
        // Opened in the default braskai-code mode, so this text is BraskAI code for the enemy
        // turn.
        editor->code_widget()->text_edit()->setPlainText(QStringLiteral("target: [201]\nprepareMagic: [1]\n"));
        MessageCatcher catcher;
        editor->section_selector()->setCurrentIndex(0);
        // Choosing section 0 compiles the text into section 1 first, then shows section 0.
        emit editor->section_selector()->activated(0);
        QVERIFY(catcher.messages.isEmpty());
        QCOMPARE(editor->section_selector()->currentIndex(), 0);
        // Two typed commands followed by four stops replace the enemy turn's nine commands.
        QCOMPARE(bytes_of(editor->brask_manager().ai_data()[1]),
                 (QList<QList<int>>{{4, 201}, {3, 1}, {0}, {0}, {0}, {0}}));
        // Section 0 (init code) stays four stops, and its rows are what the editor now shows.
        QCOMPARE(bytes_of(editor->brask_manager().ai_data()[0]), (QList<QList<int>>{{0}, {0}, {0}, {0}}));
        QCOMPARE(row_ops(*editor), (QList<int>{0, 0, 0, 0}));
        // Modified because section 1 changed, although the view now shows section 0.
        QVERIFY(editor->document().is_modified());
        // The new section's code was filled in, not typed.
        QVERIFY(!editor->code_widget()->has_typed_text());
    }

    void open_shows_the_enemy_turn()
    {
        auto editor = open_editor();
        QCOMPARE(editor->file_loaded(), m_path);
        // The label shows the name from the fixture record and the bare file name, without its
        // folder.
        QCOMPARE(editor->monster_label()->text(), QStringLiteral("Monster : Bomb, file: c0m012.dat"));
        QVERIFY(!editor->monster_label()->isHidden());
        // Nine rows: four commands, then one stop for each of the five zero bytes that
        // enemy_turn_block appends.
        QCOMPARE(row_ops(*editor), (QList<int>{4, 2, 3, 35, 0, 0, 0, 0, 0}));
        for (const char* name : {"xlsx_import", "md_import", "md_export"})
            QVERIFY(editor->button(QString::fromLatin1(name))->isEnabled());
        // The body of the if is indented by one level.
        QCOMPARE(editor->command_widgets()[2]->if_index_pixels(), 20);
        // The closing jump ends the body and sits back at level 0.
        QCOMPARE(editor->command_widgets()[3]->if_index_pixels(), 0);
        // The code view is filled on opening too, with the if written out.
        QVERIFY(editor->code_widget()->text_edit()->toPlainText().contains(QStringLiteral("if:")));
    }

    void sections_switch_and_stay_across_files()
    {
        auto editor = open_editor();
        // Section 2 is the counter-attack: target 201 and the two stops of its padded block.
        editor->change_section(2);
        QCOMPARE(row_ops(*editor), (QList<int>{4, 0, 0}));
        // Reopening the same file keeps the chosen section rather than going back to the enemy
        // turn.
        editor->open_file(m_path);
        QCOMPARE(editor->section_selector()->currentText(), QStringLiteral("Counter-attack"));
        QCOMPARE(row_ops(*editor), (QList<int>{4, 0, 0}));
        editor->change_section(0);
        // Section 0 of the fixture holds four stops.
        QCOMPARE(row_ops(*editor), (QList<int>{0, 0, 0, 0}));
    }

    // For each mode: whether the rows, the code view and the plus/minus buttons are visible, and
    // whether the hex check can be used; only braskai-code hides the rows and disables hex.
    void mode_table_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<bool>("code_view");
        QTest::addColumn<bool>("buttons");
        QTest::addColumn<bool>("hex_enabled");
        QTest::newRow("user-friendly") << 0 << true << false << true << true;
        QTest::newRow("hex-editor") << 1 << true << false << true << true;
        QTest::newRow("raw-code") << 2 << true << true << false << true;
        QTest::newRow("braskai-code") << 3 << false << true << false << false;
    }
    void mode_table()
    {
        QFETCH(int, mode);
        QFETCH(bool, rows);
        QFETCH(bool, code_view);
        QFETCH(bool, buttons);
        QFETCH(bool, hex_enabled);
        auto editor = open_editor();
        // Shown first, because isVisible is false for every child of a hidden window.
        editor->show();
        editor->change_expert(mode);
        QCOMPARE(editor->command_widgets()[0]->isVisible(), rows);
        QCOMPARE(editor->code_widget()->isVisible(), code_view);
        QCOMPARE(editor->add_buttons()[0]->isVisible(), buttons);
        QCOMPARE(editor->remove_buttons()[0]->isVisible(), buttons);
        QCOMPARE(editor->hex_check()->isEnabled(), hex_enabled);
        // Each row is given the current mode.
        QCOMPARE(editor->command_widgets()[0]->expert(), mode);
        if (mode == 2)
            QVERIFY(editor->code_widget()->text_edit()->toPlainText().startsWith(QStringLiteral("target(200)\n")));
        if (mode == 3)
            QVERIFY(editor->code_widget()->text_edit()->toPlainText().startsWith(QStringLiteral("target:")));
    }

    void hex_editor_byte_edit_is_saved()
    {
        auto editor = open_editor();
        editor->change_expert(1);
        auto* spin = qobject_cast<QSpinBox*>(editor->command_widgets()[0]->param_widgets()[0]);
        QVERIFY(spin);
        // setValue reaches the model at once, unlike keyboard typing, which waits until the field
        // is left or the document is saved.
        spin->setValue(203);
        QCOMPARE(editor->brask_manager().ai_data()[1][0].get_op_code(), QList<int>({203}));
        // save_file's result is not checked; the file bytes below are.
        editor->save_file();

        testsupport::MonsterFixture expected = monster_fixture();
        // Byte 1 of the enemy-turn block holds the target parameter.
        expected.ai_blocks[1][1] = char(203);
        QCOMPARE(read_file(m_path), expected.build());
    }

    void plus_and_minus_rows()
    {
        auto editor = open_editor();
        editor->change_expert(0);
        // The plus button of row 0 inserts a stop (id 0) before the target.
        QTest::mouseClick(editor->add_buttons()[0], Qt::LeftButton);
        QCOMPARE(row_ops(*editor), (QList<int>{0, 4, 2, 3, 35, 0, 0, 0, 0, 0}));
        QCOMPARE(bytes_of(editor->brask_manager().ai_data()[1]).first(), QList<int>({0}));
        // Inserting shifts every command of the section list, so each row must point at the
        // command now at its own index, with line_index renumbered to match.
        for (int i = 0; i < editor->command_widgets().size(); ++i) {
            QCOMPARE(editor->command_widgets()[i]->get_command(), &editor->brask_manager().ai_data()[1][i]);
            QCOMPARE(editor->command_widgets()[i]->get_command()->line_index, i);
        }
        // The if body moved down with it and is still indented.
        QCOMPARE(editor->command_widgets()[3]->if_index_pixels(), 20);

        // With the if gone, prepare magic and the closing jump have no if around them, so no row
        // is indented any more.
        QTest::mouseClick(editor->remove_buttons()[2], Qt::LeftButton); // the if
        QCOMPARE(row_ops(*editor), (QList<int>{0, 4, 3, 35, 0, 0, 0, 0, 0}));
        // Ten commands less the removed if leaves nine.
        QCOMPARE(editor->brask_manager().ai_data()[1].size(), 9);
        for (int i = 0; i < editor->command_widgets().size(); ++i) {
            QCOMPARE(editor->command_widgets()[i]->get_command(), &editor->brask_manager().ai_data()[1][i]);
            QCOMPARE(editor->command_widgets()[i]->get_command()->line_index, i);
            QCOMPARE(editor->command_widgets()[i]->if_index_pixels(), 0);
        }
    }

    void braskai_compute_replaces_the_section()
    {
        auto editor = open_editor();
        MessageCatcher catcher;
        // The default mode is braskai-code, so compute reads this as BraskAI code for the enemy
        // turn.
        editor->code_widget()->text_edit()->setPlainText(QStringLiteral("target: [201]\nprepareMagic: [1]\n"));
        QTest::mouseClick(editor->code_widget()->compute_button(), Qt::LeftButton);
        QVERIFY(catcher.messages.isEmpty());
        // Two commands then four stops, the same result a section switch gives in
        // section_switch_computes_the_typed_code.
        const QList<QList<int>> expected{{4, 201}, {3, 1}, {0}, {0}, {0}, {0}};
        QCOMPARE(bytes_of(editor->brask_manager().ai_data()[1]), expected);
        QCOMPARE(row_ops(*editor), (QList<int>{4, 3, 0, 0, 0, 0}));
        // After computing, the view is generated again from the new section.
        QVERIFY(editor->code_widget()->text_edit()->toPlainText().startsWith(QStringLiteral("target:")));
        // The compiled rows show up when switching to rows.
        editor->change_expert(0);
        QCOMPARE(row_ops(*editor), (QList<int>{4, 3, 0, 0, 0, 0}));
        // The first row points at the model's own command, not at a copy.
        QCOMPARE(editor->command_widgets()[0]->get_command(), &editor->brask_manager().ai_data()[1][0]);
    }

    void compile_error_leaves_the_section()
    {
        auto editor = open_editor();
        const QList<QList<int>> before = bytes_of(editor->brask_manager().ai_data()[1]);
        MessageCatcher catcher;
        // No target goes by that name, so the compile fails.
        editor->code_widget()->text_edit()->setPlainText(QStringLiteral("target: [NOBODY AT ALL]\n"));
        QTest::mouseClick(editor->code_widget()->compute_button(), Qt::LeftButton);
        QCOMPARE(catcher.messages.size(), 1);
        QCOMPARE(catcher.messages[0].title, QStringLiteral("AI code Errors"));
        // The section and its rows are as before, and the report was shown once, not held back for
        // a later box.
        QCOMPARE(bytes_of(editor->brask_manager().ai_data()[1]), before);
        QCOMPARE(editor->command_widgets().size(), before.size());
        QVERIFY(editor->code_widget()->kept_diagnostics().isEmpty());
    }

    void raw_code_round_trip_in_both_bases()
    {
        auto editor = open_editor();
        const QList<QList<int>> before = bytes_of(editor->brask_manager().ai_data()[1]);
        editor->change_expert(2);
        // Computing the code generated from the unchanged section gives back the same commands.
        QTest::mouseClick(editor->code_widget()->compute_button(), Qt::LeftButton);
        QCOMPARE(bytes_of(editor->brask_manager().ai_data()[1]), before);
        // Checking hex rewrites the view with hexadecimal parameters, so target 200 becomes
        // target(0xC8).
        editor->hex_check()->setChecked(true);
        QVERIFY(editor->code_widget()->text_edit()->toPlainText().startsWith(QStringLiteral("target(0xC8)\n")));
        // The hex text compiles back to the same commands as well.
        QTest::mouseClick(editor->code_widget()->compute_button(), Qt::LeftButton);
        QCOMPARE(bytes_of(editor->brask_manager().ai_data()[1]), before);
        QCOMPARE(editor->command_widgets().size(), before.size());
    }

    void raw_code_bad_value_changes_nothing()
    {
        auto editor = open_editor();
        editor->change_expert(2);
        const QList<QList<int>> before = bytes_of(editor->brask_manager().ai_data()[1]);
        MessageCatcher catcher;
        // A target with no parameter does not compile: one box, and the section and rows stay as
        // they were.
        editor->code_widget()->text_edit()->setPlainText(QStringLiteral("target()\n"));
        QTest::mouseClick(editor->code_widget()->compute_button(), Qt::LeftButton);
        QCOMPARE(catcher.messages.size(), 1);
        QCOMPARE(bytes_of(editor->brask_manager().ai_data()[1]), before);
        QCOMPARE(editor->command_widgets().size(), before.size());
    }

    void colour_applies_to_the_rows()
    {
        auto editor = open_editor();
        editor->change_expert(0);
        // The row label's rich text carries the colour.
        editor->apply_color(QStringLiteral("#ff0000"));
        QVERIFY(editor->command_widgets()[0]->text_label()->text().contains(QStringLiteral("#ff0000")));
        // Kept for the session: another section, a save and a reload show it too.
        editor->change_section(1);
        // Section 1 is the enemy turn, the section already shown, so its rows are built again with
        // the colour.
        QVERIFY(editor->command_widgets()[0]->text_label()->text().contains(QStringLiteral("#ff0000")));
        editor->save_file();
        QVERIFY(editor->command_widgets()[0]->text_label()->text().contains(QStringLiteral("#ff0000")));
        // Reloading through the button builds the rows from the file once more, still in the
        // colour.
        QTest::mouseClick(editor->button(QStringLiteral("reload")), Qt::LeftButton);
        QVERIFY(editor->command_widgets()[0]->text_label()->text().contains(QStringLiteral("#ff0000")));
        editor->change_expert(3);
        // In braskai-code the colour turns up among the foreground colours of the code view's
        // formatted ranges.
        QVERIFY(braskaitest::code_view_colours(editor->code_widget()->text_edit()).contains(QColor(QStringLiteral("#ff0000"))));
    }

    // The slot is the error boundary: a failing action shows the box, the buttons stay usable and
    // the model is the one before the action.
    void failing_action_shows_the_error_and_keeps_the_model()
    {
        auto editor = open_editor();
        const QList<int> before = row_ops(*editor);
        // The file on disk is replaced by bytes that do not parse as a monster, so the reload
        // fails.
        write_file(m_path, QByteArray("no monster <here>"));
        MessageCatcher catcher;
        // The button's slot catches the failure and shows it in a box.
        QTest::mouseClick(editor->button(QStringLiteral("reload")), Qt::LeftButton);
        QCOMPARE(catcher.messages.size(), 1);
        QCOMPARE(catcher.messages[0].title, QStringLiteral("BraskAI - Error"));
        QCOMPARE(catcher.messages[0].icon, QMessageBox::Critical);
        // Rows and file path are those from before the reload.
        QCOMPARE(row_ops(*editor), before);
        QCOMPARE(editor->file_loaded(), m_path);
        // No button was left disabled by the failed action.
        for (QPushButton* button : editor->findChildren<QPushButton*>())
            QVERIFY(button->isEnabled());

        // Whatever an action throws stays at its slot, shown as written.
        QVERIFY(!BraskMessage::run(editor.get(), QStringLiteral("BraskAI - Error"), QStringLiteral("Cannot <act>"),
                                   [] { throw std::runtime_error("a < b"); }));
        // run returned false and showed one box; its text escapes HTML in both the action title
        // and the exception message and joins them with ":<br/>", so "<act>" becomes
        // "&lt;act&gt;".
        QCOMPARE(catcher.messages.size(), 2);
        QCOMPARE(catcher.messages[1].text, QStringLiteral("Cannot &lt;act&gt;:<br/>a &lt; b"));
        // An action that returns normally makes run return true and shows no box.
        QVERIFY(BraskMessage::run(editor.get(), QStringLiteral("BraskAI - Error"), QStringLiteral("Fine"), [] {}));
        QCOMPARE(catcher.messages.size(), 2);
    }

    void markdown_export_then_import()
    {
        auto editor = open_editor();
        const QString md = m_dir.filePath(QStringLiteral("c0m012.md"));
        // The export writes one Markdown heading and fenced block per section, starting with
        // section 0 as "Init code".
        editor->export_md(md);
        const QString text = QString::fromUtf8(read_file(md));
        QVERIFY(text.startsWith(QStringLiteral("# Init code\n```\n")));
        QVERIFY(text.contains(QStringLiteral("# Before dying or taking a hit\n```\n")));
        // Plain text only: neither non-breaking space entities nor span tags from the view's
        // highlighting.
        QVERIFY(!text.contains(QStringLiteral("&nbsp;")));
        QVERIFY(!text.contains(QStringLiteral("<span")));

        // A copy of all five sections as opened.
        const BraskManager::AISections before = editor->brask_manager().ai_data();
        editor->code_widget()->text_edit()->setPlainText(QStringLiteral("target: [201]\n"));
        // Computing a one-command text shrinks the enemy turn to three commands, so the import
        // below has something to undo.
        QTest::mouseClick(editor->code_widget()->compute_button(), Qt::LeftButton);
        QCOMPARE(editor->brask_manager().ai_data()[1].size(), 3);

        // The import replaces every section from the file's fenced blocks.
        editor->import_md(md);
        for (int section = 0; section < 5; ++section) {
            MonsterAnalyser& monster = editor->brask_manager().enemy();
            QList<CommandAnalyser> imported = editor->brask_manager().ai_data()[section];
            // Each imported section is passed, as a copy, through the monster's
            // update_stop_on_list before it is compared with the section as first opened.
            monster.update_stop_on_list(game_data(), imported);
            QCOMPARE(bytes_of(imported), bytes_of(before[section]));
        }
        // The rows show the enemy turn's four commands again.
        QCOMPARE(row_ops(*editor).mid(0, 4), (QList<int>{4, 2, 3, 35}));
    }

    void spreadsheet_import_refreshes_the_record()
    {
        // A workbook made from a "Bomb" file; the editor then opens another c0m012.dat. Plain
        // records: every id in them names something in the workbook's reference lists.
        auto plain = [](const QString& name, uint8_t hp) {
            // Builds a fixture with the given name and a default record whose first stats entry
            // starts with `hp`, so the two monsters differ in name and in that value.
            testsupport::MonsterFixture fixture = monster_fixture(name);
            fixture.record = testsupport::MonsterRecordFixture();
            fixture.record.name = game_data().translate_str_to_hex(name);
            fixture.record.stats[0] = {hp, 2, 3, 4};
            return fixture;
        };
        const QString bomb_folder = m_dir.filePath(QStringLiteral("bomb"));
        QVERIFY(QDir().mkpath(bomb_folder));
        // Each monster gets its own folder so that both can be c0m012.dat.
        write_file(bomb_folder + QStringLiteral("/c0m012.dat"), plain(QStringLiteral("Bomb"), 1).build());
        const QString xlsx = m_dir.filePath(QStringLiteral("stats.xlsx"));
        {
            // The manager lives only in this block, so it is destroyed before the editor reads the
            // workbook.
            BraskXlsxManager manager;
            manager.create_file(xlsx);
            QVERIFY(manager.dat_to_xlsx({bomb_folder + QStringLiteral("/c0m012.dat")}));
        }
        testsupport::MonsterFixture other = plain(QStringLiteral("Other"), 9);
        const QString other_folder = m_dir.filePath(QStringLiteral("other"));
        QVERIFY(QDir().mkpath(other_folder));
        const QString other_path = other_folder + QStringLiteral("/c0m012.dat");
        write_file(other_path, other.build());

        BraskAIWidget editor;
        editor.open_file(other_path);
        editor.change_expert(0);
        QTest::mouseClick(editor.add_buttons()[0], Qt::LeftButton); // unsaved, dropped by the import
        QCOMPARE(editor.monster_label()->text(), QStringLiteral("Monster : Other, file: c0m012.dat"));
        // The workbook has a sheet for c0m012, so importing it replaces the open record with
        // Bomb's.
        editor.import_xlsx(xlsx);
        QCOMPARE(editor.monster_label()->text(), QStringLiteral("Monster : Bomb, file: c0m012.dat"));
        // The four values set in stats[0] for Bomb, whose hp was 1.
        QCOMPARE(editor.brask_manager().enemy().info_stat_data.hp, QList<int>({1, 2, 3, 4}));
        // The added stop is gone: the rows are the file's enemy turn again.
        QCOMPARE(row_ops(editor), (QList<int>{4, 2, 3, 35, 0, 0, 0, 0, 0}));
        // The rows point into the refreshed model.
        QCOMPARE(editor.command_widgets()[0]->get_command(), &editor.brask_manager().ai_data()[1][0]);

        // A workbook without a sheet for this monster changes nothing.
        const QString other13 = m_dir.filePath(QStringLiteral("c0m013.dat"));
        // Made from c0m013.dat, so this workbook's sheet is for another monster number than the
        // open c0m012.
        write_file(other13, plain(QStringLiteral("Thirteen"), 5).build());
        const QString xlsx13 = m_dir.filePath(QStringLiteral("stats13.xlsx"));
        {
            BraskXlsxManager manager;
            manager.create_file(xlsx13);
            QVERIFY(manager.dat_to_xlsx({other13}));
        }
        // No sheet matches the open file, so the label still names Bomb.
        editor.import_xlsx(xlsx13);
        QCOMPARE(editor.monster_label()->text(), QStringLiteral("Monster : Bomb, file: c0m012.dat"));
    }

    void markdown_import_edge_cases()
    {
        auto editor = open_editor();
        const BraskManager::AISections before = editor->brask_manager().ai_data();
        MessageCatcher catcher;

        // No fenced block: nothing changes.
        const QString plain = m_dir.filePath(QStringLiteral("plain.md"));
        // A heading but no fenced block.
        write_file(plain, QByteArray("# Enemy turn\njust words\n"));
        editor->import_md(plain);
        for (int section = 0; section < 5; ++section)
            QCOMPARE(bytes_of(editor->brask_manager().ai_data()[section]), bytes_of(before[section]));
        // The rows shown are still section 1's.
        QCOMPARE(editor->command_widgets().size(), before[1].size());

        // A block that cannot compile: nothing changes, and the user is told.
        const QString broken = m_dir.filePath(QStringLiteral("broken.md"));
        // Two fenced blocks, the second of which does not compile; no section may change, not even
        // the one the first block is for.
        write_file(broken, QByteArray("```\nstop: Stop\n```\n```\nif: [2] [3] [==] [0]\n```\n"));
        const QString typed = QStringLiteral("target: [201]\n");
        // Text typed but not computed before the import; the failed import must leave it in the
        // view.
        editor->code_widget()->text_edit()->setPlainText(typed);
        editor->import_md(broken);
        QCOMPARE(catcher.messages.size(), 1);
        QCOMPARE(catcher.messages[0].title, QStringLiteral("AI code Errors"));
        for (int section = 0; section < 5; ++section)
            QCOMPARE(bytes_of(editor->brask_manager().ai_data()[section]), bytes_of(before[section]));
        QCOMPARE(editor->command_widgets().size(), before[1].size());
        QCOMPARE(editor->code_widget()->text_edit()->toPlainText(), typed);
        QVERIFY(editor->code_widget()->kept_diagnostics().isEmpty());
    }

    // What the compiler lists during an import is shown after it; when the import stops on another
    // failure, it comes with the next compile report.
    void markdown_import_diagnostics_reach_the_box()
    {
        auto editor = open_editor();
        MessageCatcher catcher;
        const QString unknown = m_dir.filePath(QStringLiteral("unknown.md"));
        write_file(unknown, QByteArray("# Init code\n```\nnosuchfunc: x\nstop: Stop\n```\n"));
        editor->import_md(unknown);
        // Shown as one compile box after the import.
        QCOMPARE(catcher.messages.size(), 1);
        QCOMPARE(catcher.messages[0].title, QStringLiteral("AI code Errors"));
        QVERIFY2(catcher.messages[0].text.contains(QStringLiteral("• line 3: <i>FuncNameNotFound</i>")),
                 qPrintable(catcher.messages[0].text));
        // Shown, so nothing is kept.
        QVERIFY(editor->code_widget()->kept_diagnostics().isEmpty());

        const QString stopped = m_dir.filePath(QStringLiteral("stopped.md"));
        write_file(stopped, QByteArray("```\nnosuchfunc: x\n```\n```\nprepareAnim: [three]\n```\n"));
        const BraskManager::AISections before = editor->brask_manager().ai_data();
        editor->import_md(stopped);
        QCOMPARE(catcher.messages.size(), 2);
        // The stopping failure comes in a general error box, not as a compile report.
        QVERIFY(catcher.messages[1].title != QStringLiteral("AI code Errors"));
        for (int section = 0; section < 5; ++section)
            QCOMPARE(bytes_of(editor->brask_manager().ai_data()[section]), bytes_of(before[section]));
        // The line-2 report from the first block is kept rather than shown.
        QCOMPARE(editor->code_widget()->kept_diagnostics().size(), 1);

        editor->code_widget()->text_edit()->setPlainText(QStringLiteral("target: [201]\n"));
        // The next compile's box carries the kept report, and the list is empty again afterwards.
        QTest::mouseClick(editor->code_widget()->compute_button(), Qt::LeftButton);
        QCOMPARE(catcher.messages.size(), 3);
        QCOMPARE(catcher.messages[2].title, QStringLiteral("AI code Errors"));
        QVERIFY2(catcher.messages[2].text.contains(QStringLiteral("• line 2: <i>FuncNameNotFound</i>")),
                 qPrintable(catcher.messages[2].text));
        QVERIFY(editor->code_widget()->kept_diagnostics().isEmpty());
    }

    void save_then_reload_gives_the_same_bytes()
    {
        const QByteArray original = read_file(m_path);
        auto editor = open_editor();
        // Saving an unedited file writes it back byte for byte.
        editor->save_file();
        QCOMPARE(read_file(m_path), original);
        editor->change_expert(0);
        QTest::mouseClick(editor->add_buttons()[0], Qt::LeftButton);
        // SaveAskerSpy records each save question and answers with `answer`, here Discard.
        testsupport::SaveAskerSpy asker;
        asker.answer = SaveChoice::Discard;
        editor->reload_file(); // unsaved change dropped, once the user said so
        // The unsaved plus row makes the reload ask once.
        QCOMPARE(asker.questions.size(), 1);
        QCOMPARE(row_ops(*editor), (QList<int>{4, 2, 3, 35, 0, 0, 0, 0, 0}));
    }

    void repaired_form_is_announced_on_opening()
    {
        MessageCatcher catcher;
        // The fixture opens without any box.
        auto editor = open_editor();
        QVERIFY(catcher.messages.isEmpty());

        testsupport::MonsterFixture odd = monster_fixture();
        odd.ai_blocks[2] = testsupport::padded_block(testsupport::hex("04 c9 50")); // byte 80 is no command
        const QString odd_path = m_dir.filePath(QStringLiteral("c0m014.dat"));
        write_file(odd_path, odd.build());
        // A file with an unknown op code in the counter-attack brings one warning and is still
        // opened.
        editor->open_file(odd_path);
        QCOMPARE(catcher.messages.size(), 1);
        QCOMPARE(catcher.messages[0].icon, QMessageBox::Warning);
        QCOMPARE(catcher.messages[0].title, QStringLiteral("BraskAI - Warning"));
        QVERIFY2(catcher.messages[0].text.contains(QStringLiteral(
                     "c0m014.dat:<br/>this file will be saved in a repaired form: unknown op code byte 80 at byte 2 of "
                     "AI code block 2 (Counter-attack) skipped")),
                 qPrintable(catcher.messages[0].text));
        // The file is open all the same.
        QCOMPARE(editor->file_loaded(), odd_path);
    }

    void failed_opening_keeps_the_previous_file()
    {
        auto editor = open_editor();
        editor->change_expert(1);
        // Three kinds of unsaved state before the failing open: a byte edit, a colour and typed
        // code.
        qobject_cast<QSpinBox*>(editor->command_widgets()[0]->param_widgets()[0])->setValue(203);
        editor->apply_color(QStringLiteral("#ff0000"));
        // Code typed but not computed yet is the user's work too.
        const QString typed = QStringLiteral("target: [201]\n");
        editor->code_widget()->text_edit()->setPlainText(typed);

        // A header that declares 10 sections: the file cannot be split.
        testsupport::MonsterFixture broken = monster_fixture(QStringLiteral("Other"));
        broken.nb_section = 10;
        const QString broken_path = m_dir.filePath(QStringLiteral("c0m013.dat"));
        const QByteArray broken_bytes = broken.build();
        write_file(broken_path, broken_bytes);

        MessageCatcher catcher;
        testsupport::SaveAskerSpy asker;
        asker.answer = SaveChoice::Discard;
        // The opening asks about the unsaved edits first; the answer is Discard, yet since the
        // opening then fails, the edits stay.
        editor->open_file(broken_path);
        QCOMPARE(asker.questions.size(), 1);
        QCOMPARE(catcher.messages.size(), 1);
        QCOMPARE(catcher.messages[0].icon, QMessageBox::Critical);
        QVERIFY(catcher.messages[0].text.contains(QStringLiteral("c0m013.dat")));
        // The previous file, label, rows, edited byte, colour, typed text and if indent all
        // remain.
        QCOMPARE(editor->file_loaded(), m_path);
        QCOMPARE(editor->monster_label()->text(), QStringLiteral("Monster : Bomb, file: c0m012.dat"));
        QCOMPARE(editor->command_widgets().size(), 9);
        QCOMPARE(editor->command_widgets()[0]->get_command()->get_op_code(), QList<int>({203}));
        QVERIFY(editor->command_widgets()[0]->text_label()->text().contains(QStringLiteral("#ff0000")));
        QCOMPARE(editor->code_widget()->text_edit()->toPlainText(), typed);
        QCOMPARE(editor->command_widgets()[2]->if_index_pixels(), 20);

        // Still editable and saveable, into the right file only.
        qobject_cast<QSpinBox*>(editor->command_widgets()[2]->param_widgets()[0])->setValue(7);
        // Saves into m_path, the file still loaded.
        editor->save_file();
        testsupport::MonsterFixture expected = monster_fixture();
        expected.ai_blocks[1][1] = char(203);
        // Row 2 is prepare magic, whose parameter is byte 11 of the block: the target takes bytes
        // 0 and 1, the if bytes 2 to 9, prepare magic bytes 10 and 11.
        expected.ai_blocks[1][11] = char(7);
        QCOMPARE(read_file(m_path), expected.build());
        // The file that failed to open is left as it was written.
        QCOMPARE(read_file(broken_path), broken_bytes);

        // A missing file is refused the same way.
        editor->open_file(m_dir.filePath(QStringLiteral("c0m099.dat")));
        QCOMPARE(catcher.messages.size(), 2);
        QCOMPARE(editor->file_loaded(), m_path);
    }

    // One row per kind of edit; each must mark the document, and save_document must clear the
    // mark.
    void edits_are_unsaved_until_saved_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("row byte") << QStringLiteral("byte");
        QTest::newRow("plus row") << QStringLiteral("plus");
        QTest::newRow("minus row") << QStringLiteral("minus");
        QTest::newRow("typed code") << QStringLiteral("typed");
        QTest::newRow("compute") << QStringLiteral("compute");
        QTest::newRow("markdown import") << QStringLiteral("markdown");
    }

    void edits_are_unsaved_until_saved()
    {
        QFETCH(QString, edit);
        auto editor = open_editor();
        QCOMPARE(editor->document().file_path(), m_path);
        QVERIFY(!editor->document().is_modified());
        // Looking at the monster differently is no edit.
        const QString md = m_dir.filePath(QStringLiteral("flag.md"));
        // Export, section, mode, hex and colour are all view changes; none of them marks the
        // document.
        editor->export_md(md);
        editor->change_section(2);
        editor->change_expert(1);
        editor->set_hex(true);
        editor->apply_color(QStringLiteral("#00ff00"));
        QVERIFY(!editor->document().is_modified());

        MessageCatcher catcher;
        if (edit == QLatin1String("byte")) {
            // In mode 1 on section 2, row 0 is the counter-attack's target.
            qobject_cast<QSpinBox*>(editor->command_widgets()[0]->param_widgets()[0])->setValue(203);
        } else if (edit == QLatin1String("plus")) {
            QTest::mouseClick(editor->add_buttons()[0], Qt::LeftButton);
        } else if (edit == QLatin1String("minus")) {
            QTest::mouseClick(editor->remove_buttons()[0], Qt::LeftButton);
        } else if (edit == QLatin1String("typed")) {
            editor->change_expert(3);
            editor->code_widget()->text_edit()->setPlainText(QStringLiteral("target: [201]\n"));
        } else if (edit == QLatin1String("compute")) {
            editor->change_expert(3);
            editor->code_widget()->text_edit()->setPlainText(QStringLiteral("target: [201]\n"));
            QTest::mouseClick(editor->code_widget()->compute_button(), Qt::LeftButton);
        } else {
            // Importing the Markdown just exported, whose content equals what is loaded, still
            // counts as an edit.
            editor->import_md(md);
        }
        QVERIFY(catcher.messages.isEmpty());
        QVERIFY(editor->document().is_modified());
        QVERIFY(editor->save_document());
        QVERIFY(!editor->document().is_modified());
    }

    void opening_with_edits_asks_first_data()
    {
        // The rows come from testsupport and supply the answer and save_fails columns read below.
        testsupport::add_save_question_rows();
    }

    void opening_with_edits_asks_first()
    {
        QFETCH(int, answer);
        QFETCH(bool, save_fails);
        // For this answer and whether saving fails, outcome tells if the edit gets written and if
        // the new file gets opened.
        const testsupport::SaveQuestionOutcome outcome = testsupport::save_question_outcome(answer, save_fails);
        // A folder of its own, so save_fails can remove it without touching m_dir.
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(QStringLiteral("c0m012.dat"));
        const QByteArray original = monster_fixture().build();
        write_file(path, original);
        BraskAIWidget editor;
        editor.open_file(path);
        editor.change_expert(1);
        // The unsaved edit: target 200 becomes 203.
        qobject_cast<QSpinBox*>(editor.command_widgets()[0]->param_widgets()[0])->setValue(203);
        // A folder gone since the opening: the save cannot write.
        if (save_fails)
            QVERIFY(QDir(folder.path()).removeRecursively());

        MessageCatcher catcher;
        testsupport::SaveAskerSpy asker;
        asker.answer = static_cast<SaveChoice>(answer);
        // The same monster from another file: what reopens shows whether the edit was written first.
        const QString next = outcome.written ? path : m_path;
        editor.open_file(next);
        QVERIFY(testsupport::asked_once_to_save(asker, QStringLiteral("BraskAI"), QStringLiteral("c0m012.dat")));
        // A failing save shows exactly one box.
        QCOMPARE(catcher.messages.size(), save_fails ? 1 : 0);
        // When written, `path` is reopened and now holds 203; when reopened but not written,
        // m_path is loaded, the untouched fixture with 200; when not reopened, the edited 203
        // stays in memory.
        QCOMPARE(editor.brask_manager().ai_data()[1][0].get_op_code(),
                 QList<int>({outcome.reopened && !outcome.written ? 200 : 203}));
        // The file differs from the original only if the edit was written, and it must still
        // exist.
        QCOMPARE(read_file(path) != original && QFile::exists(path), outcome.written);
        // Reopening drops the edit; otherwise it stays unsaved.
        QCOMPARE(editor.document().is_modified(), !outcome.reopened);
        QCOMPARE(editor.file_loaded(), outcome.reopened ? next : path);
    }
};

QTEST_MAIN(BraskAIWidgetTest)
#include "braskaiwidget_test.moc"
