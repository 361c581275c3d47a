/*
 * A Draw Editor page that loads the game data once, keeps a DrawManager over it and shows that
 * manager's draw list in a DrawWidget table below a row of buttons. Each button handler follows
 * the same pattern: it turns the controls off, asks for a path through a file dialog, calls the
 * manager, reports any std::exception and turns the controls back on. m_document tracks the
 * unsaved state: table edits, CSV imports and patches that change draws mark it modified, while
 * opening a file and saving a hext or CSV file mark it clean. m_has_list decides whether the
 * buttons that need a shown list can be enabled.
 */
#include "draweditorwidget.h"

#include "csvtable.h"
#include "drawmanager.h"
#include "drawwidget.h"
#include "gamedata.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

DrawEditorWidget::DrawEditorWidget(const QString& icon_path, const QString& game_data_folder, QWidget* parent)
    : EditorPage(QStringLiteral("Draw Editor"), icon_path, parent), m_icon_path(icon_path),
      m_game_data_folder(game_data_folder)
{
    // All four loads finish before the DrawManager, and later the DrawWidget, are built from
    // *m_game_data.
    m_game_data = std::make_unique<GameData>(game_data_folder);
    m_game_data->load_field_data();
    m_game_data->load_exe_data();
    m_game_data->load_magic_data();
    m_game_data->load_draw_data();
    m_manager = std::make_unique<DrawManager>(*m_game_data);

    const QDir icons(icon_path);
    // The same icon is later put on the encoding-error message box.
    m_window_icon = QIcon(icons.filePath(QStringLiteral("icon.ico")));
    setWindowIcon(m_window_icon);

    m_open_button = add_icon_button(QStringLiteral("folder.png"), QStringLiteral("Open data file"), QStringLiteral("open"));
    m_hext_button = add_icon_button(QStringLiteral("save.svg"), QStringLiteral("Save to file"), QStringLiteral("save"));
    m_csv_import_button = add_icon_button(QStringLiteral("csv_upload.png"), QStringLiteral("Upload csv"),
                                          QStringLiteral("csv_import"));
    m_csv_export_button = add_icon_button(QStringLiteral("csv_save.png"), QStringLiteral("Save to csv"),
                                          QStringLiteral("csv_export"));
    m_patch_button = add_icon_button(QStringLiteral("hext_upload.png"), QStringLiteral("Open hext file"),
                                     QStringLiteral("patch"));
    connect(m_patch_button, &QPushButton::clicked, this, &DrawEditorWidget::open_patch);
    // A lambda is needed because clicked carries a bool; open_file is called with no path, so it
    // asks for one through the exe dialog.
    connect(m_open_button, &QPushButton::clicked, this, [this] { open_file(); });
    connect(m_hext_button, &QPushButton::clicked, this, &DrawEditorWidget::save_hext);
    connect(m_csv_import_button, &QPushButton::clicked, this, &DrawEditorWidget::import_csv);
    connect(m_csv_export_button, &QPushButton::clicked, this, &DrawEditorWidget::export_csv);
    m_version = new QComboBox(this);
    m_version->addItems(DrawManager::VERSION_LIST);
    m_version->setToolTip(QStringLiteral("Select version of the game"));

    auto* top = new QHBoxLayout;
    top->addWidget(m_open_button);
    top->addWidget(m_hext_button);
    top->addWidget(m_patch_button);
    top->addWidget(m_csv_import_button);
    top->addWidget(m_csv_export_button);
    top->addWidget(new QLabel(QStringLiteral("Game version"), this));
    top->addWidget(m_version);
    top->addStretch(1);

    m_table = new DrawWidget(*m_game_data, nullptr, this);
    // m_document is the context object, so the connection ends with it. Every table edit marks the
    // document modified.
    connect(m_table, &DrawWidget::edited, &m_document, [this] { m_document.set_modified(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);
    // m_has_list is still false at this point, so only open, version and CSV import start enabled.
    set_controls_enabled(true);
}

DrawEditorWidget::~DrawEditorWidget() = default;

QString DrawEditorWidget::ask_exe_file()
{
    return QFileDialog::getOpenFileName(this, QStringLiteral("Find FF8 exe"), QDir::currentPath(), QStringLiteral("*.exe"));
}

QString DrawEditorWidget::ask_hext_file(const QString& proposed)
{
    // The proposed name is joined to the current directory, so the dialog opens there with that
    // name filled in.
    return QFileDialog::getSaveFileName(this, QStringLiteral("Save hext file"), QDir::current().filePath(proposed),
                                        QStringLiteral("*.hext"));
}

QString DrawEditorWidget::ask_csv_save_file(const QString& proposed)
{
    // The proposed name goes to the dialog unchanged, unlike in ask_hext_file, where it is first
    // joined to the current directory.
    return QFileDialog::getSaveFileName(this, QStringLiteral("Find csv file"), proposed, QStringLiteral("*.csv"));
}

QString DrawEditorWidget::ask_csv_open_file()
{
    return QFileDialog::getOpenFileName(this, QStringLiteral("Find csv file (in UTF8 format only)"), QString(),
                                        QStringLiteral("*.csv"));
}

QString DrawEditorWidget::ask_patch_file()
{
    return QFileDialog::getOpenFileName(this, QStringLiteral("Open hext file"), QDir::currentPath(),
                                        QStringLiteral("*.hext"));
}

void DrawEditorWidget::show_notice(const QString& text)
{
    // Every notice gets the "Patch read" title; in this file only open_patch calls this.
    report_information(QStringLiteral("Patch read"), text);
}

void DrawEditorWidget::open_patch()
{
    // The controls are turned back on after the try/catch, so they return on success, on a
    // cancelled dialog and after an exception.
    set_controls_enabled(false);
    try {
        const QString path = ask_patch_file();
        if (!path.isEmpty()) {
            // Read and checked whole before a value changes: a bad line changes nothing.
            const QList<HexPatchWrite> writes = HexPatch::load(path);
            const DrawManager::PatchReport report = m_manager->apply_patch(writes);
            show_list();
            // A patch whose writes change no draw point leaves the document in its current clean
            // or modified state.
            if (report.draws_changed > 0)
                m_document.set_modified();
            // Each line is separated by a blank line, e.g. "fix.hext: 3 draw point(s) changed."
            // followed by each note from report.notes.
            QStringList lines{QStringLiteral("%1: %2 draw point(s) changed.")
                                  .arg(QFileInfo(path).fileName())
                                  .arg(report.draws_changed)};
            lines += report.notes;
            show_notice(lines.join(QStringLiteral("\n\n")));
        }
    } catch (const std::exception& error) {
        report_error(QStringLiteral("Cannot read the patch: ") + failure_text(error));
    }
    set_controls_enabled(true);
}

void DrawEditorWidget::show_encoding_error()
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Draw Editor - Wrong CSV encoding"),
                    QStringLiteral("Wrong <b>encoding</b>, please use <b>UTF8</b> formating only.<br>In excel, you can go "
                                   "to the \"Data tab\", \"Import text file\" and choose UTF8 encoding"),
                    QMessageBox::Ok, this);
    // Rich text is needed for the <b> and <br> marks in the message to render.
    box.setTextFormat(Qt::RichText);
    box.setWindowIcon(m_window_icon);
    box.exec();
}

void DrawEditorWidget::set_controls_enabled(bool enabled)
{
    // All controls are off while a handler runs; save, patch and CSV export also need a list to be
    // shown.
    m_open_button->setEnabled(enabled);
    m_version->setEnabled(enabled);
    m_csv_import_button->setEnabled(enabled);
    // Exports of an empty list would only write headers.
    m_hext_button->setEnabled(enabled && m_has_list);
    // A patch is read over a table.
    m_patch_button->setEnabled(enabled && m_has_list);
    m_csv_export_button->setEnabled(enabled && m_has_list);
}

void DrawEditorWidget::show_list()
{
    // Setting m_has_list lets the next set_controls_enabled(true) turn on save, patch and CSV
    // export.
    m_has_list = true;
    m_table->set_draw(&m_manager->draws());
}

void DrawEditorWidget::open_file(const QString& given)
{
    // If the user keeps the unsaved edits, the method returns before any control or state changes.
    if (!may_drop_edits())
        return;
    set_controls_enabled(false);
    try {
        // A given path skips the dialog; an empty one means ask.
        const QString path = given.isEmpty() ? ask_exe_file() : given;
        if (!path.isEmpty()) {
            // Read into a fresh table: a failed opening keeps the list shown.
            auto fresh = std::make_unique<DrawManager>(*m_game_data);
            fresh->load_file(path);
            // The table is detached first because the move below destroys the old manager, whose
            // list the table was showing.
            m_table->set_draw(nullptr);
            m_manager = std::move(fresh);
            // The opened exe becomes the document's path, and the document starts out clean.
            m_document.set_clean(path);
            show_list();
            // This signal is only emitted after a successful load; a failure or a cancelled dialog
            // never reaches it.
            emit file_opened(path);
        }
    } catch (const std::exception& error) {
        report_failure(QStringLiteral("Cannot open the draw point table"), failure_text(error));
    }
    set_controls_enabled(true);
}

bool DrawEditorWidget::save_hext()
{
    bool saved = false;
    set_controls_enabled(false);
    try {
        // The result is true only when a path was chosen and the manager wrote it; a cancelled
        // dialog gives false.
        const QString path = ask_hext_file(QStringLiteral("draw_data_injection.hext"));
        if (!path.isEmpty()) {
            m_manager->save_hext(path);
            saved = true;
        }
    } catch (const std::exception& error) {
        report_failure(QStringLiteral("Cannot save the patch"), failure_text(error));
    }
    // The executable is never written: the patch text holds the edits now.
    if (saved)
        m_document.set_clean(m_document.file_path());
    set_controls_enabled(true);
    return saved;
}

bool DrawEditorWidget::export_csv()
{
    bool saved = false;
    set_controls_enabled(false);
    try {
        // The proposed name has no extension; the dialog's *.csv filter is only a filter.
        const QString path = ask_csv_save_file(QStringLiteral("draw_data"));
        if (!path.isEmpty()) {
            m_manager->export_csv(path);
            saved = true;
        }
    } catch (const std::exception& error) {
        report_failure(QStringLiteral("Cannot export the CSV file"), failure_text(error));
    }
    // The CSV file holds the whole list, so it counts as a save.
    if (saved)
        m_document.set_clean(m_document.file_path());
    set_controls_enabled(true);
    return saved;
}

void DrawEditorWidget::import_csv()
{
    set_controls_enabled(false);
    try {
        const QString path = ask_csv_open_file();
        if (!path.isEmpty()) {
            // Every row is checked before the list changes.
            std::vector<Draw> draws = m_manager->read_csv(path);
            // The table is detached before its list is overwritten and then reattached by
            // show_list.
            m_table->set_draw(nullptr);
            // The manager's list is replaced in place by the rows that were read.
            m_manager->draws() = std::move(draws);
            m_document.set_modified();
            show_list();
        }
    } catch (const CsvEncodingError& error) {
        // The error text is logged because the dialog shows only fixed advice, not the error
        // itself.
        quillane_log(failure_text(error));
        show_encoding_error();
    } catch (const std::exception& error) {
        report_failure(QStringLiteral("Cannot import the CSV file"), failure_text(error));
    }
    set_controls_enabled(true);
}
