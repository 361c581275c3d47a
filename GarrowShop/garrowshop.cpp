/*
 * Builds the shop editor page around a GarrowManager that holds the item list and the shop bytes.
 * The constructor creates the manager, then either lays out the widgets or shows why it could not.
 * The widgets are views of one shop at a time: reload_item() copies the shop chosen in the shop
 * combo into the sixteen item combos and rare boxes. Edits flow back through store_item() and
 * store_rare(), which write into the shop at m_current_shop_index. Until a file opens, the save
 * button stays disabled and edits are not flagged.
 */
#include "garrowshop.h"

#include "quillaneerrors.h"
#include "quillanelog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QString TITLE = QStringLiteral("GarrowShop");

} // namespace

GarrowShop::GarrowShop(const QString& resource_folder, QWidget* parent)
    : EditorPage(TITLE, resource_folder, parent), m_resource_folder(resource_folder)
{
    setWindowTitle(TITLE);
    setWindowIcon(QIcon(QDir(m_resource_folder).filePath(QStringLiteral("icon.png"))));
    // Without its item list the editor cannot work; the hub still starts with the other editors.
    try {
        m_manager = std::make_unique<GarrowManager>(m_resource_folder);
    } catch (const std::exception& error) {
        m_startup_error = failure_text(error);
    }
    if (m_manager)
        build_window();
    else
        show_startup_error();
}

GarrowShop::~GarrowShop() = default;

void GarrowShop::show_startup_error()
{
    const QString text = QStringLiteral("GarrowShop cannot start: ") + m_startup_error;
    quillane_log(text);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    // Plain text, because the error may quote an item-list line, and its "<" separators must show
    // as typed instead of being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    // Disabling the page greys out all of it; in this state build_window() never ran, so only the
    // label exists.
    setEnabled(false);
}

void GarrowShop::build_window()
{
    auto* main_layout = new QVBoxLayout(this);

    auto* top_row = new QHBoxLayout;
    m_open_button = add_icon_button(QStringLiteral("folder.png"), QStringLiteral("Open a shop.bin file"),
                                    QStringLiteral("open"));
    m_save_button = add_icon_button(QStringLiteral("save.svg"),
                                    QStringLiteral("Save the shops in the open shop.bin (irreversible)"),
                                    QStringLiteral("save"));
    connect(m_open_button, &QPushButton::clicked, this, [this] { load_file(); });
    m_save_button->setEnabled(false); // nothing to save into before a file is open
    connect(m_save_button, &QPushButton::clicked, this, &GarrowShop::save_file);
    m_shop_combo = new QComboBox(this);
    m_shop_combo->addItems(GarrowManager::SHOP_NAME_LIST);
    // reload_item reads the index from the combo itself, so the signal's int argument is dropped.
    connect(m_shop_combo, &QComboBox::currentIndexChanged, this, &GarrowShop::reload_item);
    top_row->addWidget(m_open_button);
    top_row->addWidget(m_save_button);
    top_row->addWidget(m_shop_combo);
    top_row->addStretch(1);
    main_layout->addLayout(top_row);

    // Entries 4c to 4c + 3 in column c, the columns separated by vertical lines.
    auto* entry_row = new QHBoxLayout;
    // Sixteen entries over four columns gives four rows per column; column 2, for example, holds
    // entries 8 to 11, labelled n°9 to n°12.
    const int per_column = Shop::NB_ITEM_PER_SHOP / NB_COLUMN_ITEM;
    for (int column = 0; column < NB_COLUMN_ITEM; ++column) {
        if (column > 0) {
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::VLine);
            line->setLineWidth(2);
            entry_row->addWidget(line);
        }
        auto* column_layout = new QVBoxLayout;
        for (int entry = column * per_column; entry < (column + 1) * per_column; ++entry) {
            auto* row = new QHBoxLayout;
            row->addWidget(new QLabel(QStringLiteral("Item n°%1: ").arg(entry + 1), this));
            auto* rare = new QCheckBox(QStringLiteral("Rare"), this);
            // Right to left puts the box after its "Rare" text, next to the item combo that
            // follows it in the row.
            rare->setLayoutDirection(Qt::RightToLeft);
            auto* item = new QComboBox(this);
            // The id rides along as item data: two items of the same name still save apart.
            for (const GarrowManager::ItemEntry& value : m_manager->item_values())
                item->addItem(value.name, static_cast<int>(value.id));
            // Each lambda captures its entry number, so one slot serves all sixteen rows; the shop
            // index is read when the slot runs.
            connect(item, &QComboBox::currentIndexChanged, this, [this, entry] { store_item(entry); });
            connect(rare, &QCheckBox::toggled, this, [this, entry] { store_rare(entry); });
            row->addWidget(rare);
            row->addWidget(item, 1);
            column_layout->addLayout(row);
            m_item_combos[static_cast<size_t>(entry)] = item;
            m_rare_checks[static_cast<size_t>(entry)] = rare;
        }
        entry_row->addLayout(column_layout);
    }
    main_layout->addLayout(entry_row);

    m_image_label = new QLabel(this);
    main_layout->addWidget(m_image_label, 0, Qt::AlignCenter);
    main_layout->addStretch(1);

    // Fills the rows from shop 0 of the manager's blank shops before any file opens: id 0 with
    // ordinary rare bytes, so entries show "0:UNKNOWN" unless the item list has id 0.
    reload_item();
}

QString GarrowShop::ask_shop_file()
{
    return QFileDialog::getOpenFileName(this, QStringLiteral("Search shop.bin file"), QDir::currentPath(),
                                        QStringLiteral("*.bin"));
}

void GarrowShop::load_file(const QString& path)
{
    // may_drop_edits() is asked before the dialog, so a refusal never shows the file picker.
    if (!m_manager || !may_drop_edits())
        return;
    const QString file = path.isEmpty() ? ask_shop_file() : path;
    // An empty result from the dialog is a cancel: nothing changes.
    if (file.isEmpty())
        return;
    // The manager takes the new file only when all of it decodes: a failed opening changes nothing,
    // and Save still writes the file opened before.
    try {
        m_manager->read_shop_file(file);
    } catch (const std::exception& error) {
        report_failure(QStringLiteral("Cannot open %1").arg(QFileInfo(file).fileName()), failure_text(error));
        return;
    }
    // The path, document state, save button and rows change only after a successful read, and
    // file_opened is emitted last.
    m_file_path = file;
    m_document.set_clean(file);
    m_save_button->setEnabled(true);
    reload_item();
    emit file_opened(file);
}

bool GarrowShop::save_file()
{
    // m_file_path is set only by a successful load_file, so this also covers a page that has no
    // file yet.
    if (!m_manager || m_file_path.isEmpty()) {
        quillane_log(QStringLiteral("No shop file open, nothing saved"));
        return false;
    }
    try {
        m_manager->write_shop_file(m_file_path);
        m_document.finish_write();
    } catch (const std::exception& error) {
        // Written atomically: the file on disk is still the previous one.
        report_failure(QStringLiteral("Cannot save %1").arg(QFileInfo(m_file_path).fileName()), failure_text(error));
        return false;
    }
    // Reached only after both the write and finish_write returned without throwing.
    m_document.set_clean(m_file_path);
    quillane_log(QStringLiteral("Shop file saved: ") + m_file_path);
    return true;
}

void GarrowShop::reload_item()
{
    if (!m_manager)
        return;
    // qBound turns the -1 of a combo with no current item into 0 and caps the index at 19, so
    // shop() and IMAGE_LIST stay in range.
    m_current_shop_index = qBound(0, m_shop_combo->currentIndex(), GarrowManager::NB_SHOP - 1);
    const Shop& shop = m_manager->shop(m_current_shop_index);
    const int known_count = static_cast<int>(m_manager->item_values().size());
    for (int entry = 0; entry < Shop::NB_ITEM_PER_SHOP; ++entry) {
        QComboBox* combo = m_item_combos[static_cast<size_t>(entry)];
        QCheckBox* rare = m_rare_checks[static_cast<size_t>(entry)];
        // Blocking both widgets keeps the changes made below from calling store_item or
        // store_rare, which would write back and flag the document as modified.
        const QSignalBlocker block_combo(combo);
        const QSignalBlocker block_rare(rare);
        // An id the item list lacks gets its own choice for as long as this shop is shown.
        while (combo->count() > known_count)
            combo->removeItem(combo->count() - 1);
        // Example: if entry 1 holds id 200 and the list lacks it, findData gives -1, "200:UNKNOWN"
        // is appended at index known_count, and the trimming loop drops it when another shop is
        // shown.
        const int id = shop.item[static_cast<size_t>(entry)];
        int index = combo->findData(id);
        if (index < 0) {
            combo->addItem(GarrowManager::unknown_item_name(id), id);
            index = combo->count() - 1;
        }
        combo->setCurrentIndex(index);
        rare->setChecked(shop.rare(entry));
    }
    // An empty name means no picture; the label gets an empty pixmap so the previous shop's
    // picture does not linger.
    const QString& image = GarrowManager::IMAGE_LIST[m_current_shop_index];
    m_image_label->setPixmap(image.isEmpty() ? QPixmap() : QPixmap(QDir(m_resource_folder).filePath(image)));
}

void GarrowShop::store_item(int entry)
{
    // currentData() is invalid only when the combo has no current item, and then there is no id to
    // store.
    const QVariant id = m_item_combos[static_cast<size_t>(entry)]->currentData();
    if (!id.isValid())
        return;
    uint8_t& item = m_manager->shop(m_current_shop_index).item[static_cast<size_t>(entry)];
    // Choosing the id the entry already holds changes nothing and leaves the document unflagged.
    if (item == static_cast<uint8_t>(id.toInt()))
        return;
    item = static_cast<uint8_t>(id.toInt());
    mark_modified();
}

void GarrowShop::store_rare(int entry)
{
    Shop& shop = m_manager->shop(m_current_shop_index);
    const bool rare = m_rare_checks[static_cast<size_t>(entry)]->isChecked();
    // Ticking the box back to the flag the entry already has keeps its byte, even an unusual one,
    // and flags nothing.
    if (shop.rare(entry) == rare)
        return;
    shop.set_rare(entry, rare);
    mark_modified();
}

void GarrowShop::mark_modified()
{
    // Before a file is open there is nothing a save could write the shops to.
    if (!m_file_path.isEmpty())
        m_document.set_modified();
}
