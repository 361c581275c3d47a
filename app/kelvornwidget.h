#pragma once
// The hub window: the editor selector and the external tool row above the seven editors,
// of which exactly one is visible. Editors are built once, so each keeps its work while hidden.
#include <QDateTime>
#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>

class DocumentEditor;
class QCloseEvent;
class QComboBox;
class QFrame;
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
    QWidget* editor(int index) const { return m_editors.at(static_cast<size_t>(index)); }
    ExternalToolWidget* tool_widget(int index) const { return m_tool_widgets.at(static_cast<size_t>(index)); }
    ExeLauncher* launcher(int index) const { return m_launchers.at(static_cast<size_t>(index)).get(); }
    ToolUpdateWidget* update_widget() const { return m_update_widget; }
    QWidget* header_widget() const { return m_header_widget; }
    QFrame* separator() const { return m_separator; }
    // The editor's document side; null for an editor that holds no document (the spreadsheet tool).
    DocumentEditor* document_editor(int index) const { return m_document_editors.at(static_cast<size_t>(index)); }
    // The game install beside the editors (hidden until a game folder is opened) and its button.
    GameFolderPanel* game_panel() const { return m_game_panel; }
    QPushButton* game_folder_button() const { return m_game_folder_button; }

public slots:
    // "Open game folder…": asks for the game folder and lists it in the panel.
    void open_game_folder();

protected:
    // With unsaved edits anywhere, asks once (Save all / Discard / Cancel) before the window closes.
    void closeEvent(QCloseEvent* event) override;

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

    QComboBox* m_program_selector = nullptr;
    ToolUpdateWidget* m_update_widget = nullptr;
    QWidget* m_header_widget = nullptr;
    QFrame* m_separator = nullptr;
    std::array<QWidget*, NB_EDITOR> m_editors {};
    std::array<DocumentEditor*, NB_EDITOR> m_document_editors {};
    std::array<ExternalToolWidget*, NB_EXTERNAL_TOOL> m_tool_widgets {};
    std::array<std::unique_ptr<ExeLauncher>, NB_EXTERNAL_TOOL> m_launchers;
    GameFolderPanel* m_game_panel = nullptr;
    QPushButton* m_game_folder_button = nullptr;
};
