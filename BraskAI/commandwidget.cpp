/*
 * Builds one editor row for a command and keeps it in step with that command. The row is one
 * horizontal layout holding, in order, an op id widget, seven parameter slots between two
 * separators, an indent spacer and a rich-text label. Every user edit goes through edit_command,
 * which puts the old command back if the edit fails. After a change, refresh_widgets rebuilds only
 * the slots whose ParamShape changed and rerenders the text. Replaced widgets wait in m_replaced
 * until the rebuild ends; they are then hidden, hand on the focus and are deleted later. The
 * command is fetched through the CommandSource on every use.
 */
#include "commandwidget.h"

#include "braskmessage.h"
#include "command.h"
#include "commandchoices.h"
#include "commandrichtext.h"
#include "nowheelcombobox.h"
#include "nowheelspinbox.h"
#include "qspinhex.h"
#include "quillanelog.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpacerItem>

namespace {

const QString ERROR_TITLE = QStringLiteral("BraskAI - Error");

// A 2-pixel vertical separator, used on both sides of the parameter slots.
QFrame* make_vertical_line(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::VLine);
    frame->setLineWidth(2);
    return frame;
}

// With retain set, a hidden widget still takes its space in the layout, so a command with fewer
// bytes lines up with longer ones in the rows around it.
void retain_size_when_hidden(QWidget* widget, bool retain)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(retain);
    widget->setSizePolicy(policy);
}

// Parameter byte boxes, limited to MIN_OP_CODE_VALUE..MAX_OP_CODE_VALUE (0..255); hex picks
// QSpinHex, which is used here as a NoWheelSpinBox.
NoWheelSpinBox* make_byte_spin_box(bool hex, QWidget* parent)
{
    NoWheelSpinBox* spin = hex ? new QSpinHex(parent) : new NoWheelSpinBox(parent);
    spin->setRange(CommandWidget::MIN_OP_CODE_VALUE, CommandWidget::MAX_OP_CODE_VALUE);
    return spin;
}

} // namespace

// Wraps the pointer in a source that returns it on every call, so the row never looks the command
// up again.
CommandWidget::CommandWidget(CommandAnalyser* command, int expert_chosen, bool print_hex, QWidget* parent)
    : CommandWidget([command] { return command; }, expert_chosen, print_hex, parent)
{
}

// Every slot starts as a bare placeholder with a default ParamShape of kind NONE, so the first
// build_param_widgets finds every shape different and replaces each placeholder. The spacer starts
// at width 0 until set_if_index is called.
CommandWidget::CommandWidget(CommandSource command_source, int expert_chosen, bool print_hex, QWidget* parent)
    : QWidget(parent), op_id_changed_signal_emitter(new OpIdChangedEmitter(this)),
      m_command_source(std::move(command_source)), m_expert(expert_chosen), m_print_hex(print_hex)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);

    m_op_id_widget = new QWidget(this);
    m_layout->addWidget(m_op_id_widget);
    m_frame_left = make_vertical_line(this);
    m_layout->addWidget(m_frame_left);
    for (int i = 0; i < MAX_COMMAND_PARAM; ++i) {
        auto* placeholder = new QWidget(this);
        m_param_widgets.append(placeholder);
        m_param_shapes.append(ParamShape());
        m_layout->addWidget(placeholder);
    }
    m_frame_right = make_vertical_line(this);
    m_layout->addWidget(m_frame_right);
    m_indent = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_layout->addItem(m_indent);
    m_text_label = new QLabel(this);
    m_text_label->setTextFormat(Qt::RichText);
    // Stretch 1 gives the label all the remaining width, so the fixed-size boxes stay packed on
    // the left.
    m_layout->addWidget(m_text_label, 1);

    // The op id widget is built here too, since m_op_id_widget is still a bare placeholder at this
    // point.
    refresh_widgets(true);
    set_text();
}

CommandWidget::~CommandWidget()
{
    // A spin box that goes while the user is typing in it takes its value on the way out: the
    // row, half gone already by then, must not hear it.
    for (QObject* child : children())
        child->disconnect(this);
}

void CommandWidget::set_text()
{
    // The static text call reads the comparator forms again on each call; only the colour differs
    // from the default switches.
    m_text_label->setText(CommandRichText::text(*get_command(), m_color));
}

void CommandWidget::set_if_index(int level)
{
    get_command()->set_if_index(level);
    // The indent is level times INDENT_PIXELS, so level 3 gives 60 pixels. The layout is
    // invalidated because a spacer item's new size takes effect only after that.
    m_indent->changeSize(level * INDENT_PIXELS, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_layout->invalidate();
}

void CommandWidget::set_color(const QString& color)
{
    m_color = color;
    set_text();
}

int CommandWidget::if_index_pixels() const
{
    // Reads back the width that set_if_index gave the spacer.
    return m_indent->sizeHint().width();
}

void CommandWidget::change_expert(int mode)
{
    m_expert = mode;
    // A mode change can change the kind of every widget, so the op id widget is rebuilt as well.
    refresh_widgets(true);
}

void CommandWidget::change_print_hex(bool hex)
{
    m_print_hex = hex;
    refresh_widgets(true);
}

void CommandWidget::commit_typed_value()
{
    // The focus may sit on the spin box or on a child of it, such as its line edit; both count.
    QWidget* focus = QApplication::focusWidget();
    // Combo boxes fail the cast and are skipped. Only the first spin box holding the focus is
    // handled, and nothing happens when the focus is outside the row.
    for (QWidget* widget : m_param_widgets + QList<QWidget*>{m_op_id_widget}) {
        auto* spin = qobject_cast<QAbstractSpinBox*>(widget);
        if (spin && focus && (focus == spin || spin->isAncestorOf(focus))) {
            // If the value differs, the spin box emits valueChanged, which runs the same edit path
            // as leaving the box.
            spin->interpretText();
            return;
        }
    }
}

void CommandWidget::refresh_widgets(bool with_op_id)
{
    // The order matters. Widgets are built first, then visibility is set on the new ones. Only
    // after that are the old ones retired, so each replacement is already visible when it may take
    // over the focus.
    if (with_op_id)
        build_op_id_widget();
    build_param_widgets();
    apply_visibility();
    retire_replaced_widgets();
}

void CommandWidget::replace_widget(QWidget* old_widget, QWidget* new_widget)
{
    // The layout hands back the old widget's item, which is ours to delete.
    delete m_layout->replaceWidget(old_widget, new_widget);
    // The old widget stays alive and parented until retire_replaced_widgets runs at the end of the
    // rebuild.
    m_replaced.append(std::make_pair(old_widget, new_widget));
}

void CommandWidget::retire_replaced_widgets()
{
    // A rebuild may run while Qt moves the focus: leaving a spin box (Tab, a click on another field)
    // takes its value, and Qt then goes on with the widget it was giving the focus to. Old widgets
    // therefore outlive the event, and a replacement takes the focus its old widget had or was given.
    for (const auto& [old_widget, new_widget] : std::exchange(m_replaced, {})) {
        // The focus is read again for each pair, because an earlier pair's setFocus may have moved
        // it.
        QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == old_widget || old_widget->isAncestorOf(focus)) && new_widget->isVisible())
            new_widget->setFocus(Qt::OtherFocusReason);
        // Hidden at once so it leaves the screen, but deleted later from the event loop, so a
        // caller still inside one of its signals finds it alive.
        old_widget->hide();
        old_widget->deleteLater();
    }
}

void CommandWidget::build_op_id_widget()
{
    // There are three shapes. Code modes get a bare, unconnected spin box. The other modes except
    // HEX_EDITOR get a combo of op id names. HEX_EDITOR gets a spin box of the id,
    // MIN_OP_ID..MAX_OP_ID, in decimal or hex.
    QWidget* widget = nullptr;
    if (is_code_mode()) {
        // Hidden in the code modes: a plain box is enough until a row mode asks for the real one.
        widget = new NoWheelSpinBox(this);
        widget->setFixedSize(80, 30);
    } else if (m_expert != HEX_EDITOR) {
        auto* combo = new NoWheelComboBox(this);
        combo->setFixedSize(80, 30);
        // current stays -1 when no choice has the command's id, so the combo shows no entry. With
        // duplicate ids, the first match is selected.
        int current = -1;
        QStringList texts;
        const CommandAnalyser* command = get_command();
        for (const ParamChoice& choice : CommandChoices::op_ids(command->table())) {
            if (choice.id == command->get_id() && current < 0)
                current = static_cast<int>(texts.size());
            texts.append(choice.data);
        }
        // The items are added and selected before the signal is connected, so filling the box
        // starts no edit.
        combo->addItems(texts);
        combo->fit_popup_to_items(40);
        combo->setCurrentIndex(current);
        connect(combo, &QComboBox::currentTextChanged, this, &CommandWidget::op_id_text_chosen);
        widget = combo;
    } else {
        NoWheelSpinBox* spin = m_print_hex ? new QSpinHex(this) : new NoWheelSpinBox(this);
        spin->setFixedSize(50, 30);
        spin->setRange(MIN_OP_ID, MAX_OP_ID);
        spin->setValue(get_command()->get_id());
        // Connected after setValue for the same reason: setting the command's id must not count as
        // a user choice.
        connect(spin, &QSpinBox::valueChanged, this, &CommandWidget::op_id_value_chosen);
        // Typing only passes value_typed on; the command changes when the box takes the value.
        connect(spin, &NoWheelSpinBox::text_typed, this, &CommandWidget::value_typed);
        widget = spin;
    }
    replace_widget(m_op_id_widget, widget);
    m_op_id_widget = widget;
}

void CommandWidget::edit_command(const QString& action, const std::function<void()>& edit)
{
    // A full copy is taken so the command can be put back exactly if the edit throws.
    const CommandAnalyser before = *get_command();
    // When run returns true, command_edited is emitted only if the id or the bytes differ, so
    // choosing the current entry again emits nothing.
    if (BraskMessage::run(this, ERROR_TITLE, action, edit, window()->windowIcon())) {
        const CommandAnalyser* after = get_command();
        if (after->get_id() != before.get_id() || after->get_op_code() != before.get_op_code())
            emit command_edited();
        return;
    }
    // The command stays as it was, and the row shows it so.
    BraskMessage::run(this, ERROR_TITLE, action, [this, &before] {
        *get_command() = before;
        // The op id widget is rebuilt too, because the failed edit may have been an op id change
        // that its widget already shows.
        refresh_widgets(true);
        set_text();
    });
}

void CommandWidget::op_id_text_chosen(const QString& text)
{
    // The combo gives a name, so the id is found by matching the text against the op id choices;
    // the first match wins. Choosing the current id does nothing, and a text with no match is only
    // logged.
    edit_command(QStringLiteral("Cannot change the op code"), [this, &text] {
        for (const ParamChoice& choice : CommandChoices::op_ids(get_command()->table())) {
            if (choice.data == text) {
                if (choice.id != get_command()->get_id()) {
                    get_command()->set_op_id(choice.id);
                    after_op_id_change();
                }
                return;
            }
        }
        quillane_log(QStringLiteral("No data found for value: %1").arg(text));
    });
}

void CommandWidget::op_id_value_chosen(int value)
{
    edit_command(QStringLiteral("Cannot change the op code"), [this, value] {
        // An unchanged value returns before any change, so no rebuild or signal follows.
        if (value == get_command()->get_id())
            return;
        get_command()->set_op_id(value);
        after_op_id_change();
    });
}

void CommandWidget::after_op_id_change()
{
    // With false, the op id widget that sent the signal is kept, and only the parameter slots are
    // rebuilt for the new command's bytes. The emitter's signal goes out last, after the row
    // already shows the new command.
    refresh_widgets(false);
    set_text();
    emit op_id_changed_signal_emitter->op_id_signal();
}

void CommandWidget::build_param_widgets()
{
    // Each slot gets a shape: PLACEHOLDER in code modes; COMBO outside HEX_EDITOR when the slot's
    // choice list has entries; otherwise SPIN or HEX_SPIN. Slots past the command's byte count get
    // the byte 0 and are hidden later by apply_visibility.
    const CommandAnalyser* command = get_command();
    const QList<int>& bytes = command->get_op_code();
    // Only the rows that show combo boxes need the lists.
    const QList<ParamChoiceList> lists =
        is_code_mode() || m_expert == HEX_EDITOR ? QList<ParamChoiceList>() : CommandChoices::params(*command);
    for (int i = 0; i < MAX_COMMAND_PARAM; ++i) {
        const int byte = i < bytes.size() ? bytes[i] : 0;
        const bool has_choices = i < lists.size() && !lists[i].isEmpty();
        ParamShape shape;
        int shown = -1;
        if (is_code_mode()) {
            shape.kind = ParamKind::PLACEHOLDER;
        } else if (m_expert != HEX_EDITOR && has_choices) {
            shape.kind = ParamKind::COMBO;
            const ParamChoiceList& choices = lists[i];
            for (int c = 0; c < choices.size(); ++c) {
                shape.texts.append(choices[c].data);
                // Example: choices with ids 3, 5, 5 and the byte 5 give shown = 2.
                if (choices[c].id == byte)
                    shown = c; // the last choice with the byte's id is the one shown
            }
        } else {
            shape.kind = m_print_hex ? ParamKind::HEX_SPIN : ParamKind::SPIN;
        }
        // Wide means 80 pixels instead of 50. A slot is wide only in USER_FRIENDLY mode and only
        // when it is not the last slot.
        shape.wide = m_expert == USER_FRIENDLY && i != MAX_COMMAND_PARAM - 1;

        // A slot that shows the same kind of widget keeps it (the user may be on it): only its value
        // is updated.
        if (shape != m_param_shapes[i]) {
            QWidget* widget = make_param_widget(shape);
            replace_widget(m_param_widgets[i], widget);
            m_param_widgets[i] = widget;
            m_param_shapes[i] = shape;
        }
        QWidget* widget = m_param_widgets[i];
        // Blocked so that showing the command's bytes does not fire param_changed, which would
        // read the slots back as a new user edit.
        const QSignalBlocker blocker(widget);
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // Looked up by text like the reading does, so a duplicated text shows its first entry.
            combo->setCurrentIndex(shown < 0 ? -1 : combo->findText(shape.texts[shown]));
        } else if (auto* spin = qobject_cast<QSpinBox*>(widget); spin && shape.kind != ParamKind::PLACEHOLDER) {
            // Placeholder spin boxes are left as they are; only real spin boxes show the byte.
            spin->setValue(byte);
        }
    }
}

QWidget* CommandWidget::make_param_widget(const ParamShape& shape)
{
    QWidget* widget = nullptr;
    // New widgets start empty (combo at index -1, spin box at its default), since
    // build_param_widgets sets their value right after with signals blocked.
    switch (shape.kind) {
    case ParamKind::COMBO: {
        auto* combo = new NoWheelComboBox(this);
        combo->addItems(shape.texts);
        combo->fit_popup_to_items(40);
        combo->setCurrentIndex(-1);
        // Every slot reports to the same param_changed, which rereads all slots, not just the one
        // that changed.
        connect(combo, &QComboBox::currentIndexChanged, this, &CommandWidget::param_changed);
        widget = combo;
        break;
    }
    case ParamKind::SPIN:
    case ParamKind::HEX_SPIN: {
        NoWheelSpinBox* spin = make_byte_spin_box(shape.kind == ParamKind::HEX_SPIN, this);
        connect(spin, &QSpinBox::valueChanged, this, &CommandWidget::param_changed);
        connect(spin, &NoWheelSpinBox::text_typed, this, &CommandWidget::value_typed);
        widget = spin;
        break;
    }
    case ParamKind::NONE:
    case ParamKind::PLACEHOLDER:
        // NONE and PLACEHOLDER give a bare spin box with no connections, so it can never start an
        // edit.
        widget = new NoWheelSpinBox(this);
        break;
    }
    widget->setFixedSize(shape.wide ? 80 : 50, 30);
    return widget;
}

void CommandWidget::param_changed()
{
    edit_command(QStringLiteral("Cannot change the parameter"), [this] { read_params(); });
}

void CommandWidget::read_params()
{
    // Reads the first min(byte count, 7) slots back into bytes. A spin box gives its value. A
    // combo's text is looked up in that slot's choices, and the first id with that text is taken;
    // a combo with no entry, or with a text no choice has, keeps the old byte.
    const QList<int>& old_bytes = get_command()->get_op_code();
    // The choices are computed from the command as it is before this edit.
    const QList<ParamChoiceList> lists = CommandChoices::params(*get_command());
    QList<int> bytes;
    for (int i = 0; i < old_bytes.size() && i < MAX_COMMAND_PARAM; ++i) {
        int value = old_bytes[i];
        if (auto* spin = qobject_cast<QSpinBox*>(m_param_widgets[i])) {
            value = spin->value();
        } else if (auto* combo = qobject_cast<QComboBox*>(m_param_widgets[i])) {
            // A byte that no choice names shows no entry; it keeps its value.
            const QString text = combo->currentText();
            if (combo->currentIndex() >= 0 && i < lists.size()) {
                for (const ParamChoice& choice : lists[i]) {
                    if (choice.data == text) {
                        value = choice.id;
                        break;
                    }
                }
            }
        }
        bytes.append(value);
    }
    // Bytes past MAX_COMMAND_PARAM have no widget and are copied unchanged.
    for (int i = MAX_COMMAND_PARAM; i < old_bytes.size(); ++i)
        bytes.append(old_bytes[i]);
    get_command()->set_op_code(bytes);
    set_text();
    // Rebuilt without the op id widget, since the slots' choices are computed from the command and
    // may change with the new bytes.
    refresh_widgets(false);
}

void CommandWidget::apply_visibility()
{
    const bool code_mode = is_code_mode();
    // Slot i is shown only when the command has more than i bytes; for example, 3 bytes show slots
    // 0..2 and keep slots 3..6 as empty space.
    const int nb_param = static_cast<int>(get_command()->get_op_code().size());
    // In code modes the op id widget, both frames and all slots are hidden, and the slots give up
    // their space.
    m_op_id_widget->setVisible(!code_mode);
    m_frame_left->setVisible(!code_mode);
    m_frame_right->setVisible(!code_mode);
    for (int i = 0; i < MAX_COMMAND_PARAM; ++i) {
        QWidget* widget = m_param_widgets[i];
        // Rows stay aligned in the editing modes; in the code modes only the indented text remains.
        retain_size_when_hidden(widget, !code_mode);
        widget->setVisible(!code_mode && i < nb_param);
    }
}
