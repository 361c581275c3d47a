#pragma once
// The shop editor: the sixteen entries of one of the twenty shops of shop.bin at a time, each an
// item chosen from the item list and a "Rare" flag, written back in place.
#include <QString>
#include <QWidget>
#include <array>
#include <memory>

#include "document.h"
#include "editorpage.h"
#include "garrowmanager.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class GarrowShop : public EditorPage {
    Q_OBJECT
public:
    static constexpr int NB_COLUMN_ITEM = 4;

    explicit GarrowShop(const QString& resource_folder = QStringLiteral("Resources"), QWidget* parent = nullptr);
    ~GarrowShop() override;

    const QString& resource_folder() const { return m_resource_folder; }
    // Why the editor could not start (its item list is missing or malformed); empty when it works.
    const QString& startup_error() const { return m_startup_error; }
    // Null when the editor could not start.
    GarrowManager* manager() const { return m_manager.get(); }
    const QString& file_path() const { return m_file_path; }
    // What the hub calls: the open button's action, a file given, the save button's action.
    void open_action() override { load_file(); }
    void open_path(const QString& path) override { load_file(path); }
    bool save_document() override { return save_file(); }
    int current_shop_index() const { return m_current_shop_index; }

    QPushButton* open_button() const { return m_open_button; }
    QPushButton* save_button() const { return m_save_button; }
    QComboBox* shop_combo() const { return m_shop_combo; }
    QComboBox* item_combo(int entry) const { return m_item_combos.at(static_cast<size_t>(entry)); }
    QCheckBox* rare_check(int entry) const { return m_rare_checks.at(static_cast<size_t>(entry)); }
    QLabel* image_label() const { return m_image_label; }

public slots:
    // Opens `path`, or the file picked in a dialog when it is empty.
    void load_file(const QString& path = QString());
    // Writes the shops over the open file; does nothing while no file is open. True when written.
    bool save_file();
    // Shows the shop chosen in the shop combo box.
    void reload_item();

protected:
    // The dialog and the message box, overridable so tests can drive the editor without them.
    virtual QString ask_shop_file();

private:
    void build_window();
    void show_startup_error();
    void store_item(int entry);
    void store_rare(int entry);
    void mark_modified();

    QString m_resource_folder;
    QString m_startup_error;
    std::unique_ptr<GarrowManager> m_manager;
    QString m_file_path;
    int m_current_shop_index = 0;

    QPushButton* m_open_button = nullptr;
    QPushButton* m_save_button = nullptr;
    QComboBox* m_shop_combo = nullptr;
    std::array<QComboBox*, Shop::NB_ITEM_PER_SHOP> m_item_combos{};
    std::array<QCheckBox*, Shop::NB_ITEM_PER_SHOP> m_rare_checks{};
    QLabel* m_image_label = nullptr;
};
