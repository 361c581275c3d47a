/*
 * The card editor page: it reads the card table of an executable into a CardManager, shows one
 * CardWidget per card, reads a patch text over the table and saves the cards as a patch text. The
 * card and executable data are loaded once into a GameData at construction and shared by every
 * manager made later. Each file action disables the controls for its duration, turns any
 * std::exception into a message box and enables the controls again; save and patch stay disabled
 * until a table is loaded. The document is marked clean after opening or saving and modified after
 * an edit or a patch that changed a card.
 */
#include "drosselwidget.h"

#include "cardmanager.h"
#include "cardsheet.h"
#include "cardwidget.h"
#include "quillaneerrors.h"
#include "gamedata.h"
#include "nowheel.h"
#include "quillanelog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

DrosselWidget::DrosselWidget(const QString& icon_path, const QString& game_data_path, QWidget* parent)
    : EditorPage(QStringLiteral("Drossel"), icon_path, parent), m_icon_path(icon_path), m_game_data_path(game_data_path)
{
    m_game_data = std::make_unique<GameData>(game_data_path);
    m_game_data->load_card_data();
    m_game_data->load_exe_data();
    // Built after the data are loaded, since the manager and the language list read them.
    m_manager = std::make_unique<CardManager>(*m_game_data);

    const QDir icons(icon_path);
    m_window_icon = QIcon(icons.filePath(QStringLiteral("icon.ico")));
    setWindowTitle(QStringLiteral("Drossel"));
    setWindowIcon(m_window_icon);

    m_open_button = add_icon_button(QStringLiteral("folder.png"), QStringLiteral("Open data file"), QStringLiteral("open"));
    m_save_button = add_icon_button(QStringLiteral("save.svg"), QStringLiteral("Save to file"), QStringLiteral("save"));
    m_save_button->setEnabled(false); // a patch without card lines is of no use
    m_patch_button = add_icon_button(QStringLiteral("hext_upload.png"), QStringLiteral("Open hext file"),
                                     QStringLiteral("patch"));
    m_patch_button->setEnabled(false); // read over an executable's table
    connect(m_open_button, &QPushButton::clicked, this, [this] { open_file(); });
    connect(m_save_button, &QPushButton::clicked, this, &DrosselWidget::save_file);
    connect(m_patch_button, &QPushButton::clicked, this, &DrosselWidget::open_patch);

    const QString lang_tooltip = QStringLiteral("The language you play on. It will affect the file output and the .exe to read");
    auto* lang_label = new QLabel(QStringLiteral("FF8 language: "), this);
    lang_label->setToolTip(lang_tooltip);
    m_language = new NoWheelComboBox(this);
    m_language->addItems(CardManager::available_languages(*m_game_data));
    m_language->setToolTip(lang_tooltip);

    m_mod = new NoWheelComboBox(this);
    m_mod->addItems(CardManager::MOD_LIST);
    m_mod->setToolTip(QStringLiteral("Change the design of the card"));
    // Both the design choice and the size redraw every row with the current design index and size;
    // the signals' values are not passed on.
    connect(m_mod, &QComboBox::currentIndexChanged, this, &DrosselWidget::change_card_mod);

    const QString size_tooltip = QStringLiteral("Change card size (Min:64, Max:256)");
    auto* size_label = new QLabel(QStringLiteral("Card size:"), this);
    size_label->setToolTip(size_tooltip);
    m_size = new NoWheelSpinBox(this);
    // Sizes 64 to 256, starting at 128.
    m_size->setRange(64, 256);
    m_size->setValue(128);
    m_size->setToolTip(size_tooltip);
    connect(m_size, &QSpinBox::valueChanged, this, &DrosselWidget::change_card_mod);

    auto* top = new QHBoxLayout;
    top->addWidget(m_open_button);
    top->addWidget(m_save_button);
    top->addWidget(m_patch_button);
    top->addWidget(lang_label);
    top->addWidget(m_language);
    top->addWidget(m_mod);
    top->addWidget(size_label);
    top->addWidget(m_size);
    top->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    m_rows_widget = new QWidget(scroll);
    m_rows_layout = new QVBoxLayout(m_rows_widget);
    // The stretch stays last: build_rows inserts each row before it, keeping the rows at the top.
    m_rows_layout->addStretch(1);
    scroll->setWidget(m_rows_widget);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(scroll, 1);
}

DrosselWidget::~DrosselWidget() = default;

QString DrosselWidget::language() const
{
    return m_language->currentText();
}

QString DrosselWidget::ask_exe_file()
{
    return QFileDialog::getOpenFileName(this, QStringLiteral("Find FF8 exe"), QDir::currentPath(), QStringLiteral("*.exe"));
}

QString DrosselWidget::ask_hext_file(const QString& proposed)
{
    return QFileDialog::getSaveFileName(this, QStringLiteral("Save hext file"), QDir::current().filePath(proposed),
                                        QStringLiteral("*.hext"));
}

bool DrosselWidget::accept_unconfirmed_language(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Drossel - Warning"), text, QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setWindowIcon(m_window_icon);
    // Only Ok accepts; Cancel or closing the box refuses.
    return box.exec() == QMessageBox::Ok;
}

QString DrosselWidget::ask_patch_file()
{
    return QFileDialog::getOpenFileName(this, QStringLiteral("Open hext file"), QDir::currentPath(),
                                        QStringLiteral("*.hext"));
}

void DrosselWidget::show_notice(const QString& text)
{
    report_information(QStringLiteral("Patch read"), text);
}

bool DrosselWidget::language_usable()
{
    const QString lang = language();
    // A confirmed language needs no question.
    if (CardManager::is_language_confirmed(*m_game_data, lang))
        return true;
    const QStringList confirmed =
        m_game_data->exe_data_json.value(QLatin1String("confirmed_languages")).toVariant().toStringList();
    // The message lists the confirmed languages, or "none" when exe.json names none.
    return accept_unconfirmed_language(
        QStringLiteral("The position of the card table in the \"%1\" executable is not confirmed (confirmed: %2).\n"
                       "The values read and the patch addresses may be wrong for this language.")
            .arg(lang, confirmed.isEmpty() ? QStringLiteral("none") : confirmed.join(QStringLiteral(", "))));
}

void DrosselWidget::set_controls_enabled(bool enabled)
{
    m_open_button->setEnabled(enabled);
    // Saving and reading a patch need a loaded table, whatever enabled says.
    m_save_button->setEnabled(enabled && m_manager->is_loaded());
    m_patch_button->setEnabled(enabled && m_manager->is_loaded());
    m_language->setEnabled(enabled);
    m_mod->setEnabled(enabled);
    m_size->setEnabled(enabled);
}

void DrosselWidget::open_file(const QString& given)
{
    // Stops before any dialog when may_drop_edits refuses.
    if (!may_drop_edits())
        return;
    set_controls_enabled(false);
    try {
        const QString path = given.isEmpty() ? ask_exe_file() : given;
        // A cancelled dialog gives an empty path and, like a refused language, changes nothing.
        if (!path.isEmpty() && language_usable()) {
            // Read into a fresh table: a failed opening keeps the rows of the previous executable.
            auto fresh = std::make_unique<CardManager>(*m_game_data);
            // Read with the current language, design and size, so the new rows show what the
            // controls show.
            fresh->load_file(path, language(), m_mod->currentIndex(), m_size->value());
            // The old rows reference the old manager's cards, so they are deleted before that
            // manager is replaced and destroyed.
            qDeleteAll(m_rows);
            m_rows.clear();
            m_manager = std::move(fresh);
            m_document.set_clean(path);
            build_rows();
            emit file_opened(path);
            // Each unreadable picture sheet is reported after the table is shown, since a sheet
            // that cannot be decoded does not stop the opening.
            report_unreadable_sheets();
        }
    } catch (const std::exception& error) {
        report_failure(QStringLiteral("Cannot open the card table"), failure_text(error));
    }
    set_controls_enabled(true);
}

void DrosselWidget::open_patch()
{
    set_controls_enabled(false);
    try {
        const QString path = ask_patch_file();
        if (!path.isEmpty() && language_usable()) {
            // Read and checked whole before a value changes: a bad line changes nothing.
            const QList<HexPatchWrite> writes = HexPatch::load(path);
            // The patch is read for the language chosen now, which is checked above like opening.
            const CardManager::PatchReport report = m_manager->apply_patch(writes, language());
            qDeleteAll(m_rows);
            m_rows.clear();
            // The rows are rebuilt from the manager's cards so they show the patched values.
            build_rows();
            // A patch that changes no card leaves the document clean.
            if (report.cards_changed > 0)
                m_document.set_modified();
            // The notice starts with the file name and the count, followed by the manager's notes,
            // separated by blank lines.
            QStringList lines{QStringLiteral("%1: %2 card(s) changed.")
                                  .arg(QFileInfo(path).fileName())
                                  .arg(report.cards_changed)};
            lines += report.notes;
            show_notice(lines.join(QStringLiteral("\n\n")));
        }
    } catch (const std::exception& error) {
        report_error(QStringLiteral("Cannot read the patch: ") + failure_text(error));
    }
    set_controls_enabled(true);
}

void DrosselWidget::build_rows()
{
    QVector<CardElement> elements;
    const QJsonArray types = m_game_data->card_data_json->value(QLatin1String("card_type")).toArray();
    for (qsizetype i = 0; i < types.size(); ++i) {
        const QJsonObject type = types[i].toObject();
        // The icon of a type is taken from the type picture at the same position; a null image
        // gives a combo item with no icon.
        const QImage image = m_game_data->card_images.card_type_img.value(i);
        elements.append({type.value(QLatin1String("id")).toInt(), type.value(QLatin1String("name")).toString(),
                         image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image))});
    }
    for (Card& card : m_manager->cards()) {
        auto* row = new CardWidget(card, elements, m_rows_widget);
        // Any edit in a row marks the document modified.
        connect(row, &CardWidget::edited, &m_document, [this] { m_document.set_modified(); });
        // Inserted before the trailing stretch added in the constructor.
        m_rows_layout->insertWidget(m_rows_layout->count() - 1, row);
        m_rows.append(row);
    }
}

void DrosselWidget::report_unreadable_sheets()
{
    const CardImages& images = m_game_data->card_images;
    QStringList errors;
    for (const CardTiles* tiles : {&images.card_type_img, &images.card_info_img, &images.card_info_img_remaster,
                                   &images.card_info_img_sundrel}) {
        const CardSheet* sheet = tiles->sheet();
        // A missing sheet is skipped, and a sheet already reported is skipped so each path is
        // named once per page.
        if (!sheet || m_reported_sheets.contains(sheet->path()))
            continue;
        const QString error = sheet->decode_error();
        if (error.isEmpty())
            continue;
        // Remembered so a later design or size change does not report the same sheet again.
        m_reported_sheets.append(sheet->path());
        errors.append(error);
    }
    if (!errors.isEmpty())
        report_failure(QStringLiteral("The card pictures of this set cannot be shown"), errors.join(QLatin1Char('\n')));
}

void DrosselWidget::change_card_mod()
{
    try {
        for (CardWidget* row : m_rows)
            row->change_card_mod(m_mod->currentIndex(), m_size->value());
        report_unreadable_sheets();
    } catch (const std::exception& error) {
        report_failure(QStringLiteral("Cannot show the cards"), failure_text(error));
    }
}

bool DrosselWidget::save_file()
{
    bool saved = false;
    set_controls_enabled(false);
    try {
        const QString lang = language();
        // The proposed name carries the language, for example
        // monster_card_injection_<language>.hext.
        const QString path = ask_hext_file(QStringLiteral("monster_card_injection_") + lang + QStringLiteral(".hext"));
        // The language is checked after the file is chosen, so refusing it writes nothing.
        if (!path.isEmpty() && language_usable()) {
            m_manager->save_hext(path, lang);
            // The executable is never written: the patch text holds the edits now.
            m_document.set_clean(m_document.file_path());
            saved = true;
        }
    } catch (const std::exception& error) {
        report_failure(QStringLiteral("Cannot save the patch"), failure_text(error));
    }
    set_controls_enabled(true);
    // True only when the patch text was written; a cancelled dialog, a refused language or an
    // error give false.
    return saved;
}
