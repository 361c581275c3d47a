// One command row: which widgets it shows in each mode, how big they are, and how a choice made in
// a widget reaches the command.
#include "command.h"
#include "commandchoices.h"
#include "commandrichtext.h"
#include "commandwidget.h"
#include "gamedata.h"
#include "nowheelcombobox.h"
#include "qspinhex.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>
#include <memory>

namespace {

// Lazily builds one GameData on the first call and keeps it for the life of the process, so
// load_all runs only once for all the tests. The function-local static makes the first
// initialization thread-safe.
GameData& game_data()
{
    static GameData* data = [] {
        auto* loaded = new GameData(QStringLiteral("Quillane"));
        loaded->load_all();
        return loaded;
    }();
    return *data;
}

// These ids are chosen for their parameter layouts, noted beside each; the tests count visible
// parameter widgets and zeroed bytes from them.
constexpr int OP_TARGET = 4;         // one target_basic byte
constexpr int OP_LOCAL_VAR = 14;     // local_var, local_var_param
constexpr int OP_TARGET_STATUS = 38; // four bytes
constexpr int OP_AUTO_STATUS = 39;   // status_ai, bool
constexpr int OP_GIVE_ITEM = 56;     // giveItem: one item byte

} // namespace

// Each test builds a CommandAnalyser over the shared game data and a CommandWidget that edits it,
// then drives the widgets and checks both the widgets and the command's bytes.
class CommandWidgetTest : public QObject {
    Q_OBJECT
private slots:
    void parameter_widgets_per_mode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<int>("wide_width");
        // Mode 0 is user-friendly and mode 1 is the hex editor; wide_width is the expected width
        // of every parameter box except the seventh.
        QTest::newRow("user-friendly") << 0 << false << 80;
        QTest::newRow("hex-editor") << 1 << false << 50;
        QTest::newRow("hex-editor in hex") << 1 << true << 50;
    }
    void parameter_widgets_per_mode()
    {
        QFETCH(int, mode);
        QFETCH(bool, hex);
        QFETCH(int, wide_width);
        // Local var takes two bytes, so only the first two of the parameter widgets should be
        // visible.
        CommandAnalyser command(OP_LOCAL_VAR, {3, 17}, game_data());
        CommandWidget row(&command, mode, hex);
        row.show();

        const QList<QWidget*>& params = row.param_widgets();
        QCOMPARE(params.size(), CommandWidget::MAX_COMMAND_PARAM);
        for (int i = 0; i < params.size(); ++i) {
            QCOMPARE(params[i]->isVisible(), i < 2);
            // Index 6 is 50 wide in every mode; for example, in mode 0 the others are 80, and in
            // mode 1 they are 50.
            QCOMPARE(params[i]->width(), i == 6 ? 50 : wide_width);
            QCOMPARE(params[i]->height(), 30);
            // Hidden ones keep their space so the rows stay aligned.
            QVERIFY(params[i]->sizePolicy().retainSizeWhenHidden());
        }
        // In the hex editor the op code is a spin box, and it is a QSpinHex only when hex is on;
        // 17 shows as "0x11" in hex and as "17" otherwise.
        if (mode == 1) {
            auto* op = qobject_cast<QSpinBox*>(row.op_id_widget());
            QVERIFY(op);
            QCOMPARE(op->size(), QSize(50, 30));
            QCOMPARE(op->maximum(), CommandWidget::MAX_OP_ID);
            QCOMPARE(op->value(), OP_LOCAL_VAR);
            QCOMPARE(qobject_cast<QSpinHex*>(op) != nullptr, hex);
            auto* second = qobject_cast<QSpinBox*>(params[1]);
            QVERIFY(second);
            QCOMPARE(second->value(), 17);
            QCOMPARE(second->text(), hex ? QStringLiteral("0x11") : QStringLiteral("17"));
        } else {
            // In user-friendly mode the op code is a combo box that shows the op's name.
            auto* op = qobject_cast<QComboBox*>(row.op_id_widget());
            QVERIFY(op);
            QCOMPARE(op->size(), QSize(80, 30));
            QCOMPARE(op->currentText(), QStringLiteral("Set local var"));
            // Both bytes of this op code offer choices in this mode.
            QVERIFY(qobject_cast<QComboBox*>(params[0]));
            QVERIFY(qobject_cast<QComboBox*>(params[1]));
        }
        // The label holds rich text, which is why it contains a span.
        QVERIFY(row.text_label()->text().contains(QStringLiteral("span")));
    }

    void code_modes_show_only_the_text_data()
    {
        QTest::addColumn<int>("mode");
        // Modes 2 and 3 show only the text.
        QTest::newRow("raw-code") << 2;
        QTest::newRow("braskai-code") << 3;
    }
    void code_modes_show_only_the_text()
    {
        QFETCH(int, mode);
        CommandAnalyser command(OP_LOCAL_VAR, {3, 17}, game_data());
        // The row is built in mode 0 and then switched, so the test covers hiding the widgets on a
        // switch and bringing them back. In these modes the hidden widgets give up their space.
        CommandWidget row(&command, 0);
        row.show();
        row.change_expert(mode);
        QVERIFY(!row.op_id_widget()->isVisible());
        for (QWidget* param : row.param_widgets()) {
            QVERIFY(!param->isVisible());
            QVERIFY(!param->sizePolicy().retainSizeWhenHidden());
        }
        QVERIFY(row.text_label()->isVisible());
        row.change_expert(0);
        QVERIFY(row.op_id_widget()->isVisible());
        QVERIFY(row.param_widgets()[1]->isVisible());
    }

    void op_code_choice_resets_parameters()
    {
        CommandAnalyser command(OP_TARGET, {200}, game_data());
        CommandWidget row(&command, 0);
        // The spy checks that a new op code is announced exactly once.
        QSignalSpy spy(row.op_id_changed_signal_emitter, &OpIdChangedEmitter::op_id_signal);
        auto* op = qobject_cast<QComboBox*>(row.op_id_widget());
        op->setCurrentIndex(op->findText(QStringLiteral("Target by status")));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(command.get_id(), OP_TARGET_STATUS);
        // Changing the op code resets the parameter bytes to zeros, one for each byte the new op
        // takes: four for OP_TARGET_STATUS.
        QCOMPARE(command.get_op_code(), QList<int>({0, 0, 0, 0}));
        QCOMPARE(row.text_label()->text(), CommandRichText::text(command));
        // Widgets replaced by the rebuild are only scheduled for deletion. Flushing them before
        // showing the row means only the current widgets are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int visible = 0;
        row.show();
        for (QWidget* param : row.param_widgets())
            visible += param->isVisible() ? 1 : 0;
        QCOMPARE(visible, 4);
    }

    void hex_editor_op_code_spin()
    {
        CommandAnalyser command(OP_TARGET, {200}, game_data());
        CommandWidget row(&command, 1);
        QSignalSpy spy(row.op_id_changed_signal_emitter, &OpIdChangedEmitter::op_id_signal);
        // Setting the spin box to a new op code likewise clears the bytes, to two zeros for local
        // var.
        qobject_cast<QSpinBox*>(row.op_id_widget())->setValue(OP_LOCAL_VAR);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(command.get_id(), OP_LOCAL_VAR);
        QCOMPARE(command.get_op_code(), QList<int>({0, 0}));
    }

    void parameter_edits_reach_the_command()
    {
        CommandAnalyser command(OP_LOCAL_VAR, {3, 17}, game_data());
        CommandWidget row(&command, 1);
        // In the hex editor a spin box value goes straight into byte 1; the label is then
        // regenerated from the new bytes.
        qobject_cast<QSpinBox*>(row.param_widgets()[1])->setValue(42);
        QCOMPARE(command.get_op_code(), QList<int>({3, 42}));
        QCOMPARE(row.text_label()->text(), CommandRichText::text(command));
        // The widgets were rebuilt from the new bytes.
        QCOMPARE(qobject_cast<QSpinBox*>(row.param_widgets()[1])->value(), 42);

        row.change_expert(0);
        auto* choice = qobject_cast<QComboBox*>(row.param_widgets()[1]);
        // Takes the sixth choice of parameter 1 from CommandChoices. Selecting it by text writes
        // its id into byte 1 and leaves byte 0 at 3.
        const ParamChoice wanted = CommandChoices::params(command)[1].at(5);
        choice->setCurrentIndex(choice->findText(wanted.data));
        QCOMPARE(command.get_op_code()[1], wanted.id);
        QCOMPARE(command.get_op_code()[0], 3);
    }

    // An edit keeps the fields that still show the same kind of value (the user may be on one);
    // a field that is replaced hands its focus on and goes only once the event is over.
    void rebuilds_keep_the_fields_and_their_focus()
    {
        // Focus only works in an active window, so the test waits for it before moving focus.
        CommandAnalyser command(OP_LOCAL_VAR, {3, 17}, game_data());
        CommandWidget row(&command, 1);
        row.show();
        row.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&row));
        const QList<QWidget*> fields = row.param_widgets();
        qobject_cast<QSpinBox*>(fields[1])->setValue(42);
        // A value edit leaves the same widget objects in place.
        QCOMPARE(row.param_widgets(), fields);

        fields[1]->setFocus();
        QVERIFY(fields[1]->hasFocus());
        // Turning hex on replaces the decimal spin box with a QSpinHex. The new box takes the
        // focus and the value 42; the old box is only hidden until deferred deletion runs.
        row.change_print_hex(true);
        QWidget* hex_field = row.param_widgets()[1];
        QVERIFY(qobject_cast<QSpinHex*>(hex_field));
        QVERIFY(hex_field->hasFocus());
        QCOMPARE(qobject_cast<QSpinBox*>(hex_field)->value(), 42);
        // QPointer turns null once the widget is deleted, which shows the deferred deletion really
        // happens.
        QPointer<QWidget> old_field(fields[1]);
        QVERIFY(old_field && old_field->isHidden());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!old_field);

        // Typing is announced at once; the value is taken when the field is left or committed.
        QSignalSpy typed(&row, &CommandWidget::value_typed);
        // Ctrl+A selects the current text, so the typed "0x2B" replaces it rather than being
        // appended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0x2B"));
        QVERIFY(typed.count() > 0);
        QCOMPARE(command.get_op_code(), QList<int>({3, 42}));
        // Only the commit writes the typed value: 0x2B is 43.
        row.commit_typed_value();
        QCOMPARE(command.get_op_code(), QList<int>({3, 0x2B}));
    }

    // A value the list lacks (as real files hold) shows as such and stays selectable; an edit of
    // another byte keeps it.
    void unknown_values_stay_as_they_are()
    {
        // Item 250 is not in the item list, so the combo shows it under an UNKNOWN label and holds
        // one extra entry beyond the table's items.
        CommandAnalyser command(OP_GIVE_ITEM, {250}, game_data());
        CommandWidget row(&command, 0);
        auto* combo = qobject_cast<QComboBox*>(row.param_widgets()[0]);
        QVERIFY(combo);
        QCOMPARE(combo->currentText(), QStringLiteral("UNKNOWN ITEM 250"));
        QCOMPARE(combo->count(), command.table().items.count() + 1);
        // The test expects index 1 to write the byte 1.
        combo->setCurrentIndex(1);
        QCOMPARE(command.get_op_code(), QList<int>({1}));

        CommandAnalyser status(OP_AUTO_STATUS, {200, 7}, game_data());
        CommandWidget status_row(&status, 0);
        // Byte 1 holds 7, which has no named choice, so it is shown as the plain number; changing
        // byte 0 keeps the 7.
        QCOMPARE(qobject_cast<QComboBox*>(status_row.param_widgets()[1])->currentText(), QStringLiteral("7"));
        qobject_cast<QComboBox*>(status_row.param_widgets()[0])->setCurrentIndex(0);
        QCOMPARE(status.get_op_code()[1], 7);
    }

    void drop_down_lists_fit_their_widest_item()
    {
        CommandAnalyser command(OP_TARGET, {200}, game_data());
        CommandWidget row(&command, 0);
        for (QWidget* widget : {row.op_id_widget(), row.param_widgets()[0]}) {
            auto* combo = qobject_cast<NoWheelComboBox*>(widget);
            QVERIFY(combo);
            const QFontMetrics metrics(combo->view()->font());
            int widest = 0;
            for (int i = 0; i < combo->count(); ++i)
                widest = qMax(widest, metrics.horizontalAdvance(combo->itemText(i)));
            // The popup is 40 pixels wider than the widest item text in the view's font, while the
            // closed combo stays at the fixed 80.
            QCOMPARE(combo->popup_minimum_width(), widest + 40);
            QVERIFY(combo->width() == 80);
        }
    }

    void indentation()
    {
        CommandAnalyser command(0, {}, game_data());
        CommandWidget row(&command, 0);
        row.set_if_index(2);
        QCOMPARE(command.get_if_index(), 2);
        // Indentation is 20 pixels per level: level 2 gives 40, and level 0 gives 0.
        QCOMPARE(row.if_index_pixels(), 40);
        row.set_if_index(0);
        QCOMPARE(row.if_index_pixels(), 0);
    }

    void wheel_changes_nothing()
    {
        CommandAnalyser command(OP_TARGET, {200}, game_data());
        CommandWidget row(&command, 0);
        // One notch down (angle delta -120), sent straight to each widget; neither the op id nor
        // the byte may change.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(row.op_id_widget(), &wheel);
        QApplication::sendEvent(row.param_widgets()[0], &wheel);
        QCOMPARE(command.get_id(), OP_TARGET);
        QCOMPARE(command.get_op_code(), QList<int>({200}));
    }
};

// QTEST_MAIN creates a QApplication, which these widget tests need.
QTEST_MAIN(CommandWidgetTest)
#include "commandwidget_test.moc"
