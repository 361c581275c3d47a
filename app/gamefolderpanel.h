#pragma once
// The game folder beside the editors: every file of the install listed by kind with a filter box,
// the mod folder edits go to, and the way into the editors. A file double-clicked is made ready by
// InstallEdit (its mod copy, or the game's bytes staged) and opened in the editor that takes it;
// the editor's document then carries the file's origin, so its saves go on to the mod folder and
// the hub's title says where the shown file comes from.
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>

class BraskAIWidget;
class EditorPage;
class GameInstall;
class GarrowShop;
class InstallEdit;
class PolletTranslator;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QThread;
class QTreeView;
struct GameFolderListing;
struct GameFile;

class GameFolderPanel : public QWidget {
    Q_OBJECT
public:
    // What the panel needs from the hub: the editors it opens files in, a way to show one of them,
    // and the editor shown now (for the revert action).
    struct Hub {
        PolletTranslator* translator = nullptr;
        BraskAIWidget* ai_editor = nullptr;
        GarrowShop* shop_editor = nullptr;
        std::function<void(QWidget* editor)> show_editor;
        std::function<EditorPage*()> shown_editor;
    };

    // The tree's group of each kind, in tree order ("Kernel", "Monster files" ...).
    static QString group_label(int group);
    static constexpr int NB_GROUP = 9;
    // The title note of a file opened from the install.
    static inline const QString FROM_GAME_NOTE = QStringLiteral(" (from the game)");
    static inline const QString FROM_MOD_NOTE = QStringLiteral(" (mod folder)");

    explicit GameFolderPanel(const Hub& hub, QWidget* parent = nullptr);
    ~GameFolderPanel() override;

    // Null until a listing has finished.
    const GameInstall* install() const { return m_install.get(); }
    // True while a folder is being listed.
    bool listing() const { return m_thread != nullptr; }
    // The mod folder edits go to (absolute); empty while no install is open.
    QString mod_folder() const;
    bool language_only() const;

    QTreeView* tree() const { return m_tree; }
    QLineEdit* filter_edit() const { return m_filter; }
    QSortFilterProxyModel* filtered_model() const { return m_proxy; }
    QStandardItemModel* model() const { return m_model; }
    QLineEdit* mod_folder_edit() const { return m_mod_edit; }
    QCheckBox* language_only_check() const { return m_language_only; }
    QPushButton* revert_button() const { return m_revert_button; }
    QLabel* shown_label() const { return m_shown_label; }
    QLabel* status_label() const { return m_status_label; }

signals:
    // A listing finished: `install()` holds it (or the folder held no game data and a box said so).
    void listing_finished(bool listed);

public slots:
    // Asks for the game folder (starting at the last one) and lists it.
    void open_game_folder();
    // Lists `folder` on a worker; the tree shows it when done.
    void load_game_folder(const QString& folder);
    // Asks for the mod folder.
    void choose_mod_folder();
    void set_mod_folder(const QString& folder);
    // Opens an install file (its install path) in the editor that takes it. True when it opened.
    bool open_install_file(const QString& install_path);
    // With the shown editor's file a mod copy of an install file: asks, removes the copy and shows the game's file.
    void revert_to_game_file();
    // The shown editor changed, or its file: the "Shown:" line and the revert action follow.
    void refresh_shown();

private:
    void cancel_listing();
    void listing_done();
    void show_install();
    bool open_prepared(const std::shared_ptr<const GameInstall>& install, const GameFile& file, InstallEdit edit);
    QString next_stage_folder();
    void show_box(int icon, const QString& title, const QString& text);

    Hub m_hub;
    std::shared_ptr<const GameInstall> m_install;
    std::shared_ptr<GameFolderListing> m_listing;
    QThread* m_thread = nullptr;
    std::unique_ptr<QTemporaryDir> m_stage;
    int m_stage_count = 0;
    QString m_mod_folder; // as chosen; empty: the install's default

    QLabel* m_game_label = nullptr;
    QLineEdit* m_filter = nullptr;
    QTreeView* m_tree = nullptr;
    QStandardItemModel* m_model = nullptr;
    QSortFilterProxyModel* m_proxy = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel_button = nullptr;
    QLineEdit* m_mod_edit = nullptr;
    QPushButton* m_mod_button = nullptr;
    QCheckBox* m_language_only = nullptr;
    QLabel* m_shown_label = nullptr;
    QPushButton* m_revert_button = nullptr;
    QLabel* m_status_label = nullptr;
};
