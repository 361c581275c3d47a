#pragma once
// The hub's card value editor: reads the card table out of a game executable, shows one row per
// card and exports the edited values as a patch text (.hext). The executable is never written.
#include "document.h"
#include "editorpage.h"

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <memory>

class CardManager;
class CardWidget;
class GameData;
class QComboBox;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

class DrosselWidget : public EditorPage {
    Q_OBJECT
public:
    explicit DrosselWidget(const QString& icon_path = QStringLiteral("Resources"),
                           const QString& game_data_path = QStringLiteral("Quillane"), QWidget* parent = nullptr);
    ~DrosselWidget() override;

    const QString& icon_path() const { return m_icon_path; }
    const QString& game_data_path() const { return m_game_data_path; }
    CardManager& manager() { return *m_manager; }
    const QVector<CardWidget*>& rows() const { return m_rows; }
    // What the hub calls: the open button's action, a file given, the save button's action. The
    // document is the executable read, modified while the card values hold edits no patch text has
    // taken yet.
    void open_action() override { open_file(); }
    void open_path(const QString& path) override { open_file(path); }
    bool save_document() override { return save_file(); }

public slots:
    // Reads the card table of `path`, or of the executable picked in a dialog when it is empty.
    void open_file(const QString& path = QString());
    // True when the patch text was written.
    bool save_file();
    // Reads a patch text back over the open executable's table, so the work goes on from it.
    void open_patch();

protected:
    // Dialogs and message boxes, overridable so the window can be driven without them.
    virtual QString ask_exe_file();
    virtual QString ask_hext_file(const QString& proposed);
    virtual QString ask_patch_file();
    // Plain text: what a patch changed and what of it was left out.
    virtual void show_notice(const QString& text);
    // Whether to go on with a language whose positions exe.json does not confirm.
    virtual bool accept_unconfirmed_language(const QString& text);

private slots:
    void change_card_mod();

private:
    friend class DrosselWidgetTest;

    QString language() const;
    bool language_usable();
    void set_controls_enabled(bool enabled);
    void build_rows();
    // Names each picture sheet that failed to decode since the last call, once per sheet.
    void report_unreadable_sheets();

    QString m_icon_path;
    QString m_game_data_path;
    QIcon m_window_icon;
    std::unique_ptr<GameData> m_game_data;
    std::unique_ptr<CardManager> m_manager;
    QVector<CardWidget*> m_rows;
    QStringList m_reported_sheets;

    QPushButton* m_open_button = nullptr;
    QPushButton* m_save_button = nullptr;
    QPushButton* m_patch_button = nullptr;
    QComboBox* m_language = nullptr;
    QComboBox* m_mod = nullptr;
    QSpinBox* m_size = nullptr;
    QWidget* m_rows_widget = nullptr;
    QVBoxLayout* m_rows_layout = nullptr;
};
