#include "commandwidget.h"

#include "braskmessage.h"
#include "commandanalyser.h"
#include "nowheelcombobox.h"
#include "nowheelspinbox.h"
#include "qspinhex.h"
#include "quillanelog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>

namespace {

const QString ERROR_TITLE = QStringLiteral("BraskAI - Error");

QFrame* make_vertical_line(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::VLine);
    frame->setLineWidth(2);
    return frame;
}

void retain_size_when_hidden(QWidget* widget, bool retain)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(retain);
    widget->setSizePolicy(policy);
}

NoWheelSpinBox* make_byte_spin_box(bool hex, QWidget* parent)
{
    NoWheelSpinBox* spin = hex ? new QSpinHex(parent) : new NoWheelSpinBox(parent);
    spin->setRange(CommandWidget::MIN_OP_CODE_VALUE, CommandWidget::MAX_OP_CODE_VALUE);
    return spin;
}

} // namespace

CommandWidget::CommandWidget(CommandAnalyser* command, int expert_chosen, bool print_hex, QWidget* parent)
    : CommandWidget([command] { return command; }, expert_chosen, print_hex, parent)
{
}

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
        m_layout->addWidget(placeholder);
    }
    m_frame_right = make_vertical_line(this);
    m_layout->addWidget(m_frame_right);
    m_indent = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_layout->addItem(m_indent);
    m_text_label = new QLabel(this);
    m_text_label->setTextFormat(Qt::RichText);
    m_layout->addWidget(m_text_label, 1);

    build_op_id_widget();
    build_param_widgets();
    set_text();
    apply_visibility();
}

void CommandWidget::set_text()
{
    m_text_label->setText(get_command()->get_text(true, false, false, true, true));
}

void CommandWidget::set_if_index(int level)
{
    get_command()->set_if_index(level);
    m_indent->changeSize(level * INDENT_PIXELS, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_layout->invalidate();
}

int CommandWidget::if_index_pixels() const
{
    return m_indent->sizeHint().width();
}

void CommandWidget::change_expert(int mode)
{
    m_expert = mode;
    build_op_id_widget();
    build_param_widgets();
    apply_visibility();
}

void CommandWidget::change_print_hex(bool hex)
{
    m_print_hex = hex;
    build_op_id_widget();
    build_param_widgets();
    apply_visibility();
}

CommandWidget::EmittingGuard::EmittingGuard(CommandWidget* row) : m_row(row)
{
    m_row->m_emitting_widget = qobject_cast<QWidget*>(m_row->sender());
}

CommandWidget::EmittingGuard::~EmittingGuard()
{
    m_row->m_emitting_widget = nullptr;
}

void CommandWidget::replace_widget(QWidget* old_widget, QWidget* new_widget)
{
    // The layout hands back the old widget's item, which is ours to delete.
    delete m_layout->replaceWidget(old_widget, new_widget);
    old_widget->hide();
    if (old_widget == m_emitting_widget) {
        // Its signal brought us here: it goes once that signal returned.
        old_widget->deleteLater();
    } else {
        delete old_widget;
    }
}

void CommandWidget::build_op_id_widget()
{
    QWidget* widget = nullptr;
    if (is_code_mode()) {
        // Hidden in the code modes: a plain box is enough until a row mode asks for the real one.
        widget = new NoWheelSpinBox(this);
        widget->setFixedSize(80, 30);
    } else if (m_expert != HEX_EDITOR) {
        auto* combo = new NoWheelComboBox(this);
        combo->setFixedSize(80, 30);
        int current = -1;
        QStringList texts;
        const CommandAnalyser* command = get_command();
        for (const ParamChoice& choice : command->id_possible_list) {
            if (choice.id == command->get_id() && current < 0)
                current = static_cast<int>(texts.size());
            texts.append(choice.data);
        }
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
        connect(spin, &QSpinBox::valueChanged, this, &CommandWidget::op_id_value_chosen);
        widget = spin;
    }
    replace_widget(m_op_id_widget, widget);
    m_op_id_widget = widget;
}

void CommandWidget::edit_command(const QString& action, const std::function<void()>& edit)
{
    const EmittingGuard guard(this);
    const CommandAnalyser before = *get_command();
    if (BraskMessage::run(this, ERROR_TITLE, action, edit, window()->windowIcon())) {
        const CommandAnalyser* after = get_command();
        if (after->get_id() != before.get_id() || after->get_op_code() != before.get_op_code())
            emit command_edited();
        return;
    }
    // The command stays as it was, and the row shows it so.
    BraskMessage::run(this, ERROR_TITLE, action, [this, &before] {
        *get_command() = before;
        build_op_id_widget();
        build_param_widgets();
        set_text();
        apply_visibility();
    });
}

void CommandWidget::op_id_text_chosen(const QString& text)
{
    edit_command(QStringLiteral("Cannot change the op code"), [this, &text] {
        for (const ParamChoice& choice : get_command()->id_possible_list) {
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
        if (value == get_command()->get_id())
            return;
        get_command()->set_op_id(value);
        after_op_id_change();
    });
}

void CommandWidget::after_op_id_change()
{
    build_param_widgets();
    set_text();
    apply_visibility();
    emit op_id_changed_signal_emitter->op_id_signal();
}

void CommandWidget::build_param_widgets()
{
    const QList<int>& bytes = get_command()->get_op_code();
    for (int i = 0; i < MAX_COMMAND_PARAM; ++i) {
        const int byte = i < bytes.size() ? bytes[i] : 0;
        const bool has_choices = i < get_command()->param_possible_list.size() && !get_command()->param_possible_list[i].isEmpty();
        QWidget* widget = nullptr;
        if (is_code_mode()) {
            widget = new NoWheelSpinBox(this);
        } else if (m_expert != HEX_EDITOR && has_choices) {
            auto* combo = new NoWheelComboBox(this);
            int shown = -1;
            const ParamChoiceList& choices = get_command()->param_possible_list[i];
            QStringList texts;
            for (int c = 0; c < choices.size(); ++c) {
                texts.append(choices[c].data);
                if (choices[c].id == byte)
                    shown = c; // the last choice with the byte's id is the one shown
            }
            combo->addItems(texts);
            combo->fit_popup_to_items(40);
            // Looked up by text like the reading does, so a duplicated text shows its first entry.
            combo->setCurrentIndex(shown < 0 ? -1 : combo->findText(choices[shown].data));
            connect(combo, &QComboBox::currentIndexChanged, this, &CommandWidget::param_changed);
            widget = combo;
        } else {
            NoWheelSpinBox* spin = make_byte_spin_box(m_print_hex, this);
            spin->setValue(byte);
            connect(spin, &QSpinBox::valueChanged, this, &CommandWidget::param_changed);
            widget = spin;
        }
        const bool wide = m_expert == USER_FRIENDLY && i != MAX_COMMAND_PARAM - 1;
        widget->setFixedSize(wide ? 80 : 50, 30);
        replace_widget(m_param_widgets[i], widget);
        m_param_widgets[i] = widget;
    }
}

void CommandWidget::param_changed()
{
    edit_command(QStringLiteral("Cannot change the parameter"), [this] { read_params(); });
}

void CommandWidget::read_params()
{
    const QList<int>& old_bytes = get_command()->get_op_code();
    QList<int> bytes;
    for (int i = 0; i < old_bytes.size() && i < MAX_COMMAND_PARAM; ++i) {
        int value = old_bytes[i];
        if (auto* spin = qobject_cast<QSpinBox*>(m_param_widgets[i])) {
            value = spin->value();
        } else if (auto* combo = qobject_cast<QComboBox*>(m_param_widgets[i])) {
            // A byte that no choice names shows no entry; it keeps its value.
            const QString text = combo->currentText();
            if (combo->currentIndex() >= 0 && i < get_command()->param_possible_list.size()) {
                for (const ParamChoice& choice : get_command()->param_possible_list[i]) {
                    if (choice.data == text) {
                        value = choice.id;
                        break;
                    }
                }
            }
        }
        bytes.append(value);
    }
    for (int i = MAX_COMMAND_PARAM; i < old_bytes.size(); ++i)
        bytes.append(old_bytes[i]);
    get_command()->set_op_code(bytes);
    set_text();
    build_param_widgets();
    apply_visibility();
}

void CommandWidget::apply_visibility()
{
    const bool code_mode = is_code_mode();
    const int nb_param = static_cast<int>(get_command()->get_op_code().size());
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
