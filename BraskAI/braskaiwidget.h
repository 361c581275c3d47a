#pragma once
// The AI editor: opens one monster battle file, shows one of its five AI sections as command rows
// and/or as code text in one of four editing modes, and saves the whole file. It also exchanges the
// sections with Markdown files of BraskAI code and refreshes the monster's stats from a workbook.
#include "braskmanager.h"
#include "commandrichtext.h"
#include "diagnostic.h"
#include "document.h"
#include "editorpage.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class BraskXlsxManager;
class CodeWidget;
class CommandWidget;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

class BraskAIWidget : public EditorPage {
    Q_OBJECT
public:
    static inline const QStringList EXPERT_SELECTOR_ITEMS = {
        QStringLiteral("User-friendly"), QStringLiteral("Hex-editor"), QStringLiteral("Raw-code"),
        QStringLiteral("BraskAI-code")};
    static constexpr int START_EXPERT = 3;
    static constexpr int START_SECTION = 1; // "Enemy turn"

    explicit BraskAIWidget(const QString& icon_path = QStringLiteral("Resources"),
                           const QString& game_data_folder = QStringLiteral("Quillane"), QWidget* parent = nullptr);
    ~BraskAIWidget() override;

    // The code view's hook: the current section becomes `command_list`.
    void code_expert_changed_hook(const QList<CommandAnalyser>& command_list);

    // Replaces the AI sections, in order, by the fenced code blocks of a Markdown file; what the
    // compiler finds is appended to diagnostics.
    static void create_ai_data_from_md(const QString& md_file, const GameData& game_data, MonsterAnalyser& monster,
                                       BraskManager::AISections& ai_sections, aisyntax::Diagnostics& diagnostics);
    // Writes every section but the last (empty) one as a heading and a fenced block of BraskAI code.
    static void create_md_from_ai_data(const QString& md_file, const GameData& game_data,
                                       const BraskManager::AISections& ai_sections);

    // User actions. A path given skips the file dialog (the scripted way in, as for the screenshots).
    void open_file(const QString& path = QString());
    void reload_file();
    // True when the file was written.
    bool save_file();
    void import_xlsx(const QString& path = QString());
    void import_md(const QString& path = QString());
    void export_md(const QString& path = QString());
    void apply_color(const QString& color_name);
    void change_expert(int mode);
    void change_section(int section_index);
    void set_hex(bool hex);
    void add_row_before(int row_index);
    void remove_row(int row_index);

    // What the hub calls: the open button's action, a file given, the save button's action.
    void open_action() override;
    void open_path(const QString& path) override;
    bool save_document() override;

    // State, for the hub and for tests.
    const QString& file_loaded() const { return m_file_loaded; }
    BraskManager& brask_manager() { return *m_brask_manager; }
    CodeWidget* code_widget() const { return m_code_widget; }
    const QList<CommandWidget*>& command_widgets() const { return m_command_widgets; }
    const QList<QPushButton*>& add_buttons() const { return m_add_buttons; }
    const QList<QPushButton*>& remove_buttons() const { return m_remove_buttons; }
    QComboBox* expert_selector() const { return m_expert_selector; }
    QComboBox* section_selector() const { return m_section_selector; }
    QCheckBox* hex_check() const { return m_hex_check; }
    QLabel* monster_label() const { return m_monster_label; }
    int current_expert() const;
    int current_section() const;
    // The commands of the section shown (empty before a file is open).
    QList<CommandAnalyser> current_commands();

private:
    QList<CommandAnalyser>* current_section_list();
    void remove_all_rows(bool remove_data);
    // The row's values show in `color`.
    void append_row(int index, const QString& color = CommandRichText::DEFAULT_COLOR);
    void renumber_rows();
    void build_rows();
    void restore_rows();
    void apply_mode();
    void refill_code_view();
    void compute_indentation();
    void update_monster_label();
    // Before the section's commands are saved or put away: a value typed into a row and code typed
    // into the code view are taken as their Compute or leaving the field would. False (the errors
    // shown, `failure_note` first, and the text kept) when the code does not compile.
    bool commit_typed_work(const QString& failure_note);
    void show_failure(const QString& action, const QString& message) override;
    // The error boundary of every user action: failures are shown and the rows show the model again.
    void run_action(const QString& action, const std::function<void()>& body);
    void show_info();
    void choose_color();

    QString m_icon_path;
    QString m_file_loaded;
    std::unique_ptr<BraskManager> m_brask_manager;
    std::unique_ptr<BraskXlsxManager> m_xlsx_manager;
    QString m_game_data_folder;
    QString m_color = GameData::ai_data().COLOR; // highlight colour chosen in this session

    QList<QPushButton*> m_add_buttons;
    QList<QPushButton*> m_remove_buttons;
    QList<CommandWidget*> m_command_widgets;
    QList<QHBoxLayout*> m_row_layouts;
    QList<std::shared_ptr<int>> m_row_keys; // each row's position, read by its command lookup

    QComboBox* m_expert_selector = nullptr;
    QComboBox* m_section_selector = nullptr;
    QCheckBox* m_hex_check = nullptr;
    QLabel* m_expert_label = nullptr;
    QLabel* m_monster_label = nullptr;
    QPushButton* m_save_button = nullptr;
    QPushButton* m_xlsx_import_button = nullptr;
    QPushButton* m_md_import_button = nullptr;
    QPushButton* m_md_export_button = nullptr;
    QScrollArea* m_scroll_area = nullptr;
    QVBoxLayout* m_command_column = nullptr;
    CodeWidget* m_code_widget = nullptr;
    int m_shown_section = START_SECTION; // the section the rows and the code view show
};
