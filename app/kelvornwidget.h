#pragma once
// The hub window: a menu bar, the editor selector and the external tool row above the seven editors,
// of which exactly one is visible. Editors are built once, so each keeps its work while hidden. The
// window keeps the size the user gives it: an editor larger than the window scrolls inside it. Size,
// position and the recent files are kept in the settings between starts.
#include <QDateTime>
#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>

class EditorPage;
class QAction;
class QCloseEvent;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QMenu;
class QMenuBar;
class QScrollArea;
class QStackedWidget;
class ExeLauncher;
class ExternalToolWidget;
class GameFolderPanel;
class QPushButton;
class ToolUpdateWidget;

class KelvornWidget : public QWidget {
    Q_OBJECT
public:
    // Selector labels; the index of a label is the index of the editor it shows.
    static inline const QStringList TAMSEL_OPTION_ITEMS = {
        QStringLiteral("BraskAI (AI editor)"),
        QStringLiteral("BraskXlsx (Stat editor)"),
        QStringLiteral("PolletTranslator(All text editor)"),
        QStringLiteral("GarrowShop (Shop editor)"),
        QStringLiteral("Drossel (Card value editor)"),
        QStringLiteral("BraskSeq (Anim seq editor)"),
        QStringLiteral("Draw editor"),
    };
    static constexpr int NB_EDITOR = 7;
    static constexpr int NB_EXTERNAL_TOOL = 9;
    // Files kept in File > Open recent, the newest first, over all editors.
    static constexpr int NB_RECENT_FILE = 8;

    explicit KelvornWidget(const QString& resources_path = QStringLiteral("Resources"),
                           const QString& game_data_path = QStringLiteral("Quillane"), QWidget* parent = nullptr);
    ~KelvornWidget() override;

    // Update names of the tools whose update box is checked, in row order.
    QStringList tools_to_update() const;

    // Sends standard output and standard error to one new file in "logs" (packaged build only).
    static void setup_logging(const QDateTime& start = QDateTime::currentDateTime());
    // "logs/Kelvorn_<yyyyMMdd_HHmmss>.log" for a start at local time `start`.
    static QString log_file_name(const QDateTime& start);
    // The packaged entry point turns this on before building the window; development builds keep the console.
    static void set_log_to_file(bool enabled);

    QComboBox* program_selector() const { return m_program_selector; }
    EditorPage* editor(int index) const { return m_editors.at(static_cast<size_t>(index)); }
    // The index of the editor shown.
    int current_editor() const { return m_current_editor; }
    // Shows editor `index` as choosing it in the selector does.
    void show_editor(int index);
    ExternalToolWidget* tool_widget(int index) const { return m_tool_widgets.at(static_cast<size_t>(index)); }
    ExeLauncher* launcher(int index) const { return m_launchers.at(static_cast<size_t>(index)).get(); }
    ToolUpdateWidget* update_widget() const { return m_update_widget; }
    QWidget* header_widget() const { return m_header_widget; }
    QFrame* separator() const { return m_separator; }
    // The editor as a holder of a document; null for an editor that holds none (the spreadsheet tool).
    EditorPage* document_editor(int index) const;

    QMenuBar* menu_bar() const { return m_menu_bar; }
    QAction* open_action() const { return m_open_action; }
    QAction* save_action() const { return m_save_action; }
    QAction* save_all_action() const { return m_save_all_action; }
    QAction* quit_action() const { return m_quit_action; }
    QAction* readme_action() const { return m_readme_action; }
    QMenu* recent_menu() const { return m_recent_menu; }
    // The recent files, the newest first.
    QStringList recent_files() const;

    // Opens each file in the editor of its kind (the shown one when it opens that kind): what a drop
    // on the window does. A file no editor opens is answered in a box.
    void open_files(const QStringList& paths);

    // The window's size on a first start: every editor's wish, within the screen's free area.
    QSize first_start_size() const;
    // The game install beside the editors (hidden until a game folder is opened) and its button.
    GameFolderPanel* game_panel() const { return m_game_panel; }
    QPushButton* game_folder_button() const { return m_game_folder_button; }

public slots:
    // "Open game folder…": asks for the game folder and lists it in the panel.
    void open_game_folder();

protected:
    // With unsaved edits anywhere, asks once (Save all / Discard / Cancel) before the window closes;
    // a window that closes keeps its size and position for the next start.
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void _program_option_change();

private:
    // Starts tool `index` of the row; a Windows tool without Wine is explained in a box.
    void launch_tool(int index);
    // Marks the selector entries of editors with unsaved edits and names the shown editor's file in the title.
    void refresh_document_marks();
    // Shows the editor `editor` as if chosen in the selector.
    void show_editor(QWidget* editor);
    // Saves every modified editor, each shown while it saves; false at the first that did not write.
    bool save_all_documents();
    void build_menus();
    // Tab goes from the selector to the shown editor's controls, then to the tool row.
    void order_focus_chain();
    // Focus on the first control of the shown editor.
    void focus_editor();
    void refresh_actions();
    void remember_file(int editor, const QString& path);
    void refresh_recent_menu();
    void open_recent(int editor, const QString& path);
    void show_about();
    void show_readme();
    void refuse(const QString& text);

    QComboBox* m_program_selector = nullptr;
    ToolUpdateWidget* m_update_widget = nullptr;
    QWidget* m_header_widget = nullptr;
    QFrame* m_separator = nullptr;
    std::array<EditorPage*, NB_EDITOR> m_editors{};
    std::array<QScrollArea*, NB_EDITOR> m_pages{};
    QStackedWidget* m_stack = nullptr;
    int m_current_editor = 0;
    QMenuBar* m_menu_bar = nullptr;
    QAction* m_open_action = nullptr;
    QAction* m_save_action = nullptr;
    QAction* m_save_all_action = nullptr;
    QAction* m_quit_action = nullptr;
    QAction* m_readme_action = nullptr;
    QMenu* m_recent_menu = nullptr;
    std::array<ExternalToolWidget*, NB_EXTERNAL_TOOL> m_tool_widgets{};
    std::array<std::unique_ptr<ExeLauncher>, NB_EXTERNAL_TOOL> m_launchers;
    GameFolderPanel* m_game_panel = nullptr;
    QPushButton* m_game_folder_button = nullptr;
};
