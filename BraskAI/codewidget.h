#pragma once
// The code view of the AI editor: a whole section as editable text, either raw function lines or
// BraskAI code, with a Compute button that hands the text to the compiler (or the raw-code reader)
// and the resulting commands to the window.
#include "command.h"
#include "commandrichtext.h"
#include "diagnostic.h"

#include <QList>
#include <QWidget>
#include <functional>

class GameData;
class MonsterAnalyser;
class QPushButton;
class CodeHighlighter;
class QTextEdit;

class CodeWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int IF_INDENT_SIZE = 3;
    using CodeChangedHook = std::function<void(const QList<CommandAnalyser>&)>;

    // `ennemy_data` may be swapped later with set_monster (the window loads each file into a fresh model).
    CodeWidget(const GameData& game_data, MonsterAnalyser* ennemy_data, int expert_level = 2,
               const QList<CommandAnalyser>& command_list = {}, CodeChangedHook code_changed_hook = {},
               bool hex_chosen = false, QWidget* parent = nullptr);

    void set_monster(MonsterAnalyser* ennemy_data) { m_monster = ennemy_data; }
    void change_expert_level(int mode);
    void change_hex(bool hex);
    void set_text_from_command(const QList<CommandAnalyser>& command_list);
    void set_brask_ai_code_from_command(const QList<CommandAnalyser>& command_list);
    // Keeps diagnostics (logging them) to be shown in the next error box: after a Markdown import,
    // or with the next compile report when the import stopped on another failure.
    void keep_diagnostics(const aisyntax::Diagnostics& diagnostics);
    const aisyntax::Diagnostics& kept_diagnostics() const { return m_kept; }
    // Shows the kept diagnostics in one box, then forgets them; nothing when there are none.
    void show_ai_errors();
    // True once the user typed into the view since it was last filled or computed.
    bool has_typed_text() const { return m_typed; }
    // Computes typed text the way the Compute button does. True when nothing typed is left
    // uncomputed (or the mode computes nothing); otherwise the errors were shown, `failure_note`
    // first, and the text is kept.
    bool compute_typed_text(const QString& failure_note);

    int expert_level() const { return m_expert_level; }
    bool hex() const { return m_hex; }
    // The colour of the values from the next filling with BraskAI code on.
    void set_values_color(const QString& color) { m_values_color = color; }
    QPushButton* compute_button() const { return m_compute_button; }
    QTextEdit* text_edit() const { return m_text_edit; }
    const QList<CommandAnalyser>& command_list() const { return m_command_list; }

signals:
    // The user typed into the view (filling it from commands is no typing).
    void text_typed();

private:
    void _compute_text_to_command();
    void _compute_brask_ai_code();
    void show_error(const QString& title, const QString& text);
    // Replaces the text without counting it as typed.
    void fill(const std::function<void()>& set_text);

    const GameData& m_game_data;
    MonsterAnalyser* m_monster;
    QList<CommandAnalyser> m_command_list;
    CodeChangedHook m_hook;
    int m_expert_level = 2;
    bool m_hex = false;
    QString m_values_color = CommandRichText::DEFAULT_COLOR;
    bool m_typed = false;
    bool m_filling = false;
    QString m_failure_note;
    aisyntax::Diagnostics m_kept; // not shown yet
    QPushButton* m_compute_button = nullptr;
    QTextEdit* m_text_edit = nullptr;
    CodeHighlighter* m_highlighter = nullptr; // colours the values of BraskAI code
    QMetaObject::Connection m_compute_connection;
};
