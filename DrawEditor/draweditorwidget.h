#pragma once
// The hub's draw point editor: reads the draw point table out of a game executable, shows it,
// exchanges it with a CSV file and exports it as a patch text (.hext). The executable is never
// written.
#include "document.h"
#include "editorpage.h"

#include <QIcon>
#include <QString>
#include <QWidget>
#include <memory>

class DrawManager;
class DrawWidget;
class GameData;
class QComboBox;
class QPushButton;

class DrawEditorWidget : public EditorPage {
    Q_OBJECT
public:
    explicit DrawEditorWidget(const QString& icon_path = QStringLiteral("Resources"),
                              const QString& game_data_folder = QStringLiteral("Quillane"), QWidget* parent = nullptr);
    ~DrawEditorWidget() override;

    const QString& icon_path() const { return m_icon_path; }
    const QString& game_data_folder() const { return m_game_data_folder; }
    DrawManager& manager() { return *m_manager; }
    DrawWidget* table() const { return m_table; }
    // What the hub calls: the open button's action, a file given, the save button's action. The
    // document is the executable read, modified while the list holds edits that no patch text or CSV
    // file has taken yet.
    void open_action() override { open_file(); }
    void open_path(const QString& path) override { open_file(path); }
    bool save_document() override { return save_hext(); }

public slots:
    // Reads the draw point table of `path`, or of the executable picked in a dialog when it is empty.
    void open_file(const QString& path = QString());
    // Both true when the file was written.
    bool save_hext();
    bool export_csv();
    void import_csv();
    // Reads a patch text back over the list shown, so the work goes on from it.
    void open_patch();

protected:
    // Dialogs and message boxes, overridable so the window can be driven without them.
    virtual QString ask_exe_file();
    virtual QString ask_hext_file(const QString& proposed);
    virtual QString ask_patch_file();
    // Plain text: what a patch changed and what of it was left out.
    virtual void show_notice(const QString& text);
    virtual QString ask_csv_save_file(const QString& proposed);
    virtual QString ask_csv_open_file();
    virtual void show_encoding_error();

private:
    friend class DrawEditorWidgetTest;

    void set_controls_enabled(bool enabled);
    void show_list();

    QString m_icon_path;
    QString m_game_data_folder;
    QIcon m_window_icon;
    std::unique_ptr<GameData> m_game_data;
    std::unique_ptr<DrawManager> m_manager;
    bool m_has_list = false;

    QPushButton* m_open_button = nullptr;
    QPushButton* m_hext_button = nullptr;
    QPushButton* m_patch_button = nullptr;
    QPushButton* m_csv_import_button = nullptr;
    QPushButton* m_csv_export_button = nullptr;
    QComboBox* m_version = nullptr;
    DrawWidget* m_table = nullptr;
};
