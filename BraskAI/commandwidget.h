#pragma once
// One row of the AI editor: the command's op code and parameter bytes as combo or spin boxes,
// then the indented rich-text rendering of the command. The row edits the command it is given
// (owned by the monster's section); it never builds bytes itself beyond handing the chosen values on.
#include "commandrichtext.h"
#include "opidchangedemitter.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <utility>

class CommandAnalyser;
class QFrame;
class QHBoxLayout;
class QLabel;
class QSpacerItem;

class CommandWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int MAX_COMMAND_PARAM = 7;
    static constexpr int MIN_OP_ID = 0;
    static constexpr int MAX_OP_ID = 61;
    static constexpr int MIN_OP_CODE_VALUE = 0;
    static constexpr int MAX_OP_CODE_VALUE = 255;
    static constexpr int INDENT_PIXELS = 20;

    enum Mode { USER_FRIENDLY = 0,
                HEX_EDITOR = 1,
                RAW_CODE = 2,
                BRASKAI_CODE = 3 };

    // Where the row finds its command each time it needs it. The window's rows look the command up in
    // the monster's section on every use instead of keeping a pointer into a list that may move.
    using CommandSource = std::function<CommandAnalyser*()>;

    // `command` must outlive the row.
    explicit CommandWidget(CommandAnalyser* command, int expert_chosen = USER_FRIENDLY, bool print_hex = false,
                           QWidget* parent = nullptr);
    CommandWidget(CommandSource command_source, int expert_chosen, bool print_hex, QWidget* parent = nullptr);
    ~CommandWidget() override;

    CommandAnalyser* get_command() const { return m_command_source(); }

    void set_text();
    // The colour of the values in the row's text.
    void set_color(const QString& color);
    const QString& color() const { return m_color; }
    void set_if_index(int level);
    int if_index_pixels() const;
    void change_expert(int mode);
    void change_print_hex(bool hex);
    int expert() const { return m_expert; }
    bool print_hex() const { return m_print_hex; }

    // Widgets, for the window's layout and for tests.
    QWidget* op_id_widget() const { return m_op_id_widget; }
    const QList<QWidget*>& param_widgets() const { return m_param_widgets; }
    QLabel* text_label() const { return m_text_label; }

    OpIdChangedEmitter* op_id_changed_signal_emitter;

    // Hands a value typed into a spin box but not taken yet (the box takes it when editing ends) to
    // the command, as leaving the box would.
    void commit_typed_value();

signals:
    // The user changed the command's op code or a parameter.
    void command_edited();
    // The user typed into a spin box of the row; the value is taken when editing ends.
    void value_typed();

private:
    // What a parameter slot shows: its widgets are kept across rebuilds while this stays the same.
    enum class ParamKind { NONE,
                           PLACEHOLDER,
                           SPIN,
                           HEX_SPIN,
                           COMBO };
    struct ParamShape {
        ParamKind kind = ParamKind::NONE;
        QStringList texts; // the combo box's entries
        bool wide = false;
        bool operator==(const ParamShape&) const = default;
    };

    // Rebuilds the widgets for the command and the mode, then shows the ones the mode shows.
    void refresh_widgets(bool with_op_id);
    void build_op_id_widget();
    void build_param_widgets();
    QWidget* make_param_widget(const ParamShape& shape);
    void apply_visibility();
    void op_id_text_chosen(const QString& text);
    void op_id_value_chosen(int value);
    void after_op_id_change();
    void param_changed();
    void read_params();
    // Runs one edit of the user at its slot: a failure is shown and the command left as it was.
    void edit_command(const QString& action, const std::function<void()>& edit);
    void replace_widget(QWidget* old_widget, QWidget* new_widget);
    void retire_replaced_widgets();
    bool is_code_mode() const { return m_expert == RAW_CODE || m_expert == BRASKAI_CODE; }

    CommandSource m_command_source;
    int m_expert;
    bool m_print_hex;
    QHBoxLayout* m_layout = nullptr;
    QWidget* m_op_id_widget = nullptr;
    QFrame* m_frame_left = nullptr;
    QFrame* m_frame_right = nullptr;
    QList<QWidget*> m_param_widgets;
    QList<ParamShape> m_param_shapes;
    // Replaced widgets and their replacements, until the rebuild is over.
    QList<std::pair<QWidget*, QWidget*>> m_replaced;
    QSpacerItem* m_indent = nullptr;
    QLabel* m_text_label = nullptr;
    QString m_color = CommandRichText::DEFAULT_COLOR;
};
