#include "pollettranslator.h"

#include "atomicfile.h"
#include "quillaneerrors.h"
#include "quillanelog.h"
#include "sectionwidget.h"
#include "tabholderwidget.h"
#include "translationwidget.h"
#include "translatorcsv.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString TITLE = QStringLiteral("PolletTranslator");
const QString ERROR_TITLE = QStringLiteral("PolletTranslator - Error");
const QString SAVED_TITLE = QStringLiteral("PolletTranslator - Data saved");
const QString CSV_EXPORTED_TITLE = QStringLiteral("PolletTranslator - CSV exported");
const QString CSV_IMPORTED_TITLE = QStringLiteral("PolletTranslator - CSV imported");
const QString INTERRUPTED_TITLE = QStringLiteral("PolletTranslator - Interrupted save");
const QString SUPPORT_URL = QStringLiteral("https://forums.qhimm.com/");

const QString COMPRESSED_WARNING =
    QStringLiteral("{x0...} are yet unknown text correspondence. Pls don't modify them.<br/>Value between {} are "
                   "\"compressed\" data. Pls don't remove bracket around.<br/>");

QString archive_warning(const QString& archive, const QString& what)
{
    return QStringLiteral("This tool use ostrik (please download with the button after canal), an external tool, "
                          "made by the author of ostrik, to manage all %1 text (%2). <br/> The texts are shown below, one view per "
                          "text file, and can be edited here; the csv buttons export and import them. <br/> The input is "
                          "the %1.fs file (need the .fi and .fl with same name and in same folder than %1.fs)<br/>It "
                          "will output a folder containing only the msd files which correspond to the file text.<br/>"
                          "Without ostrik, or on a system where it cannot start, the translator's own archive tool "
                          "does the same work.<br/><b>/!\\ When saving or uploading csv, there "
                          "is a lot of work being done, so be patient.</b><br/>With texts edited, the save writes them "
                          "into the %1.fs archive (the previous .fs, .fi and .fl are kept as .bak files). With no "
                          "text edited, the save put all files in a %1 folder "
                          "that can be directly put in the direct folder of FFNx.")
        .arg(archive, what);
}

const QList<QPair<FileType, QString>>& warning_texts()
{
    static const QList<QPair<FileType, QString>> texts{
        {FileType::KERNEL, COMPRESSED_WARNING + QStringLiteral("The file as a size max (40456?).<br/>If you wish to get "
                                                               "rid of parenthesis you can uncompress<br/>But pls "
                                                               "compress before saving to avoid size problem.")},
        {FileType::DAT, QStringLiteral("c0m127 and all files > 143 are garbage so they are ignored even if selected")},
        {FileType::MNGRP, COMPRESSED_WARNING},
        {FileType::EXE, QStringLiteral("/!\\ Only compatible with FFNx (2000 and 2013 version)<br/>When saving, this "
                                       "tool produce<br/>msd files that need to be put in the folder direct/exe/<br/>")},
        {FileType::FIELD_FS, archive_warning(QStringLiteral("field"), QStringLiteral("what character says"))},
        {FileType::WORLD_FS, archive_warning(QStringLiteral("world"), QStringLiteral("Draw point, aubel,..."))},
    };
    return texts;
}

QPushButton* square_button(QWidget* parent, const QString& icon_path, const QString& icon, const QString& tooltip)
{
    auto* button = new QPushButton(parent);
    button->setIcon(QIcon(QDir(icon_path).filePath(icon)));
    button->setIconSize(QSize(30, 30));
    button->setFixedSize(40, 40);
    button->setToolTip(tooltip);
    return button;
}

// While a kind runs its archive tool (minutes): a busy dialog with the tool's latest output line, and
// the window keeps painting. A Cancel button only when stopping midway leaves nothing half-written
// (not for an outside program, which could be killed in the middle of writing the archive).
class BusyProgress : public ProgressObserver {
public:
    BusyProgress(QWidget* parent, const QString& title, bool can_stop)
        : m_dialog(title, QString(), 0, 0, parent), m_title(title)
    {
        m_dialog.setWindowTitle(TITLE);
        m_dialog.setWindowModality(Qt::WindowModal);
        if (!can_stop)
            m_dialog.setCancelButton(nullptr);
        m_dialog.setMinimumDuration(0);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setMinimumWidth(500);
        m_dialog.show();
        QApplication::processEvents();
    }
    void set_maximum(int maximum) override
    {
        m_dialog.setMaximum(std::max(maximum, 0));
        QApplication::processEvents();
    }
    void set_value(int value, const QString& label) override
    {
        m_dialog.setLabelText(label.isEmpty() ? m_title : m_title + QStringLiteral("\n") + label);
        if (m_dialog.maximum() > 0)
            m_dialog.setValue(std::clamp(value, 0, m_dialog.maximum()));
        QApplication::processEvents();
    }
    bool cancelled() const override { return m_dialog.wasCanceled(); }

private:
    QProgressDialog m_dialog;
    QString m_title;
};

} // namespace

// For the duration of one long run of the kind: every control disabled and the busy dialog shown.
class PolletTranslator::LongRun {
public:
    LongRun(PolletTranslator& window, const QString& title) : LongRun(window, window.m_kind.get(), title) {}
    // For a kind that is not the loaded one yet (while it opens its file).
    LongRun(PolletTranslator& window, TranslatorKind* kind, const QString& title) : m_window(window), m_kind(kind)
    {
        if (!kind || !kind->runs_long())
            return;
        for (QPushButton* button : window.findChildren<QPushButton*>())
            button->setEnabled(false);
        window.m_file_kind->setEnabled(false);
        window.m_scroll_area->setEnabled(false);
        m_progress = std::make_unique<BusyProgress>(&window, title, kind->long_run_can_stop());
        kind->set_progress(m_progress.get());
    }
    ~LongRun()
    {
        if (!m_progress)
            return;
        m_kind->set_progress(nullptr);
        m_progress.reset();
        // refresh_controls, which every action ends with, sets the rest as the kind wants.
        m_window.m_file_kind->setEnabled(true);
        m_window.m_info_button->setEnabled(true);
        m_window.m_open_button->setEnabled(true);
    }
    LongRun(const LongRun&) = delete;
    LongRun& operator=(const LongRun&) = delete;

private:
    PolletTranslator& m_window;
    TranslatorKind* m_kind;
    std::unique_ptr<BusyProgress> m_progress;
};

PolletTranslator::PolletTranslator(const QString& icon_path, const QString& game_data_folder, QWidget* parent)
    : QWidget(parent), m_icon_path(icon_path), m_game_data_folder(game_data_folder), m_game_data(game_data_folder)
{
    setWindowTitle(TITLE);
    setMinimumHeight(600);
    m_window_icon = QIcon(QDir(icon_path).filePath(QStringLiteral("icon.ico")));
    setWindowIcon(m_window_icon);
    // The tables of the kinds; a missing one is reported when a file needing it is opened.
    for (void (GameData::*load)() : {&GameData::load_kernel_data, &GameData::load_mngrp_data})
        try {
            (m_game_data.*load)();
        } catch (const std::exception& error) {
            quillane_log(QStringLiteral("PolletTranslator: ") + QString::fromUtf8(error.what()));
        }

    auto* main_layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    m_open_button = square_button(this, icon_path, QStringLiteral("folder.png"),
                                  QStringLiteral("Open data file (choose a file type first"));
    m_save_button = square_button(this, icon_path, QStringLiteral("save.svg"), QStringLiteral("Save to file"));
    m_csv_save_button = square_button(this, icon_path, QStringLiteral("csv_save.png"), QStringLiteral("Save to csv"));
    m_csv_upload_button = square_button(this, icon_path, QStringLiteral("csv_upload.png"), QStringLiteral("Upload csv"));
    m_compress_button = square_button(this, icon_path, QStringLiteral("compress.png"), QStringLiteral("Compress data"));
    m_uncompress_button =
        square_button(this, icon_path, QStringLiteral("uncompress.png"), QStringLiteral("Uncompress data"));
    m_info_button = square_button(this, icon_path, QStringLiteral("info.png"), QStringLiteral("Show toolmaker info"));
    for (QPushButton* button : {m_open_button, m_save_button, m_csv_save_button, m_csv_upload_button, m_compress_button,
                                m_uncompress_button, m_info_button})
        top->addWidget(button);
    top->addWidget(new QLabel(QStringLiteral("File type to load:"), this));
    m_file_kind = new QComboBox(this);
    m_file_kind->setToolTip(QStringLiteral("Allow you to choose which file to load"));
    for (const TranslatorFileChoice& choice : translator_file_choices())
        m_file_kind->addItem(choice.label);
    top->addWidget(m_file_kind);
    top->addSpacing(20);
    m_file_loaded_label = new QLabel(QStringLiteral("File loaded: None"), this);
    m_file_loaded_label->setTextFormat(Qt::PlainText);
    m_file_loaded_label->hide();
    top->addWidget(m_file_loaded_label);
    top->addStretch(1);
    main_layout->addLayout(top);

    m_scroll_area = new QScrollArea(this);
    m_scroll_area->setWidgetResizable(true);
    m_scroll_content = new QWidget(m_scroll_area);
    auto* content_layout = new QVBoxLayout(m_scroll_content);
    for (const auto& [type, text] : warning_texts()) {
        auto* label = new QLabel(text, m_scroll_content);
        label->setTextFormat(Qt::RichText);
        label->setWordWrap(true);
        label->hide();
        content_layout->addWidget(label);
        m_warnings.append({type, label});
    }
    m_kind_warnings = new QLabel(m_scroll_content);
    m_kind_warnings->setTextFormat(Qt::PlainText);
    m_kind_warnings->setWordWrap(true);
    m_kind_warnings->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    m_kind_warnings->hide();
    content_layout->addWidget(m_kind_warnings);
    m_tab_holder = new TabHolderWidget(FileType::MNGRP, m_scroll_content);
    m_tab_holder->hide();
    content_layout->addWidget(m_tab_holder);
    m_section_layout = new QVBoxLayout();
    content_layout->addLayout(m_section_layout);
    content_layout->addStretch(1);
    m_scroll_area->setWidget(m_scroll_content);
    main_layout->addWidget(m_scroll_area, 1);

    connect(m_open_button, &QPushButton::clicked, this, &PolletTranslator::open_file);
    connect(m_save_button, &QPushButton::clicked, this, &PolletTranslator::save_file);
    connect(m_csv_save_button, &QPushButton::clicked, this, &PolletTranslator::save_csv);
    connect(m_csv_upload_button, &QPushButton::clicked, this, &PolletTranslator::load_csv);
    connect(m_compress_button, &QPushButton::clicked, this, &PolletTranslator::compress);
    connect(m_uncompress_button, &QPushButton::clicked, this, &PolletTranslator::uncompress);
    connect(m_info_button, &QPushButton::clicked, this, &PolletTranslator::show_info);
    connect(m_file_kind, &QComboBox::currentIndexChanged, this, &PolletTranslator::on_kind_chosen);
    connect(m_scroll_area->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &PolletTranslator::schedule_visible_rows);
    connect(m_scroll_area->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &PolletTranslator::schedule_visible_rows);
    connect(m_tab_holder, &QTabWidget::currentChanged, this, &PolletTranslator::schedule_visible_rows);
    m_scroll_area->viewport()->installEventFilter(this);
    refresh_controls();
}

PolletTranslator::~PolletTranslator()
{
    // The views point into the kind's texts: they go first.
    clear_views();
}

// ---- Dialogs and boxes ----

QStringList PolletTranslator::ask_open_files(const QString& caption, const QString& filter, bool multiple)
{
    QString patterns = filter;
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    if (multiple)
        return QFileDialog::getOpenFileNames(this, caption, QString(), patterns);
    const QString file = QFileDialog::getOpenFileName(this, caption, QString(), patterns);
    return file.isEmpty() ? QStringList() : QStringList{file};
}

QString PolletTranslator::ask_save_file(const QString& caption, const QString& default_path, const QString& filter)
{
    return QFileDialog::getSaveFileName(this, caption, default_path, filter);
}

QString PolletTranslator::ask_folder(const QString& caption)
{
    return QFileDialog::getExistingDirectory(this, caption);
}

void PolletTranslator::show_message(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, this);
    box.setWindowIcon(m_window_icon);
    box.setTextFormat(Qt::RichText);
    box.exec();
}

void PolletTranslator::show_error(const QString& action, const std::exception& error)
{
    // Stopped by the user from the busy dialog: not an error.
    if (const auto* cancelled = dynamic_cast<const CancelledError*>(&error)) {
        quillane_log(TITLE + QStringLiteral(": ") + cancelled->message());
        show_message(QMessageBox::Information, TITLE, cancelled->message().toHtmlEscaped());
        return;
    }
    const QString message = action + QStringLiteral(": ") + QString::fromUtf8(error.what());
    quillane_log(ERROR_TITLE + QStringLiteral(": ") + message);
    // Line breaks matter in a tool's quoted output.
    show_message(QMessageBox::Critical, ERROR_TITLE,
                 message.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>")));
}

bool PolletTranslator::refuse_without_file(const QString& action)
{
    if (m_kind)
        return false;
    const QString message = QStringLiteral("%1: no file is loaded. Open a file of a kind the translator knows first.")
                                .arg(action);
    quillane_log(ERROR_TITLE + QStringLiteral(": ") + message);
    show_message(QMessageBox::Warning, ERROR_TITLE, message);
    return true;
}

// ---- State ----

void PolletTranslator::refresh_controls()
{
    const bool loaded = m_kind != nullptr;
    m_save_button->setEnabled(loaded);
    m_csv_save_button->setEnabled(loaded);
    m_csv_upload_button->setEnabled(loaded);
    const bool compressible = loaded && m_kind->can_compress();
    m_compress_button->setVisible(compressible);
    m_uncompress_button->setVisible(compressible);
    m_compress_button->setEnabled(compressible);
    m_uncompress_button->setEnabled(compressible);
    for (const auto& [type, label] : m_warnings)
        label->setVisible(loaded && type == m_file_loaded_type);
    const QStringList kind_warnings = loaded ? m_kind->warnings() : QStringList();
    m_kind_warnings->setText(kind_warnings.join(QLatin1Char('\n')));
    m_kind_warnings->setVisible(!kind_warnings.isEmpty());
    m_tab_holder->setVisible(loaded && m_kind->shows_tabs());
    m_file_loaded_label->setVisible(loaded);
    m_open_button->setEnabled(true);
    m_scroll_area->setEnabled(true);
}

void PolletTranslator::clear_views()
{
    for (SectionWidget* section : m_section_widget_list)
        if (section->parentWidget() == m_scroll_content)
            delete section;
    m_tab_holder->clear_sections();
    m_section_widget_list.clear();
}

void PolletTranslator::build_views()
{
    // Built hidden, so that the layout runs once for all rows.
    m_scroll_content->setUpdatesEnabled(false);
    // Sections added to a shown parent are each shown later by a queued call, and each such show
    // lays out every section again: with the field archive's hundreds of views that took seconds.
    // Added to a hidden parent they are shown with it, in one pass.
    const bool hidden = m_scroll_content->isHidden();
    m_scroll_content->hide();
    int line = 2;
    for (const TranslatorView& view : m_kind->views()) {
        auto* section = new SectionWidget(view, line, m_scroll_content);
        connect(section, &SectionWidget::forbidden_character, this, &PolletTranslator::on_forbidden_character);
        connect(section, &SectionWidget::text_edited, &m_document, [this] { m_document.set_modified(); });
        line += section->nb_rows();
        if (m_kind->shows_tabs())
            m_tab_holder->add_section(section);
        else
            m_section_layout->addWidget(section);
        m_section_widget_list.append(section);
    }
    if (!hidden)
        m_scroll_content->show();
    m_scroll_content->setUpdatesEnabled(true);
    schedule_visible_rows();
}

bool PolletTranslator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll_area->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        schedule_visible_rows();
    return QWidget::eventFilter(watched, event);
}

void PolletTranslator::schedule_visible_rows()
{
    if (m_rows_pending)
        return;
    m_rows_pending = true;
    QTimer::singleShot(0, this, &PolletTranslator::make_visible_rows);
}

void PolletTranslator::make_visible_rows()
{
    m_rows_pending = false;
    QWidget* viewport = m_scroll_area->viewport();
    if (!viewport->isVisible())
        return;
    // Rows made in this pass can change the heights above the view: a few passes settle it.
    for (int pass = 0; pass < 4; ++pass) {
        int made = 0;
        for (SectionWidget* section : m_section_widget_list) {
            if (!section->isVisible())
                continue;
            // The view and one more screen below it, so that scrolling finds rows ready.
            const QPoint origin = section->mapFrom(viewport, QPoint(0, 0));
            const QRect area(origin, QSize(viewport->width(), 2 * viewport->height()));
            made += section->make_rows_in(area);
        }
        if (made == 0)
            break;
        m_scroll_content->layout()->activate();
    }
}

void PolletTranslator::refresh_rows()
{
    for (SectionWidget* section : m_section_widget_list)
        section->refresh_from_texts();
}

// ---- Actions ----

void PolletTranslator::on_kind_chosen(int index)
{
    if (translator_file_choice_available(index))
        return;
    show_message(QMessageBox::Information, TITLE + QStringLiteral(" - Not available"),
                 QStringLiteral("The file kind <b>%1</b> is not available yet in this version of the translator.")
                     .arg(translator_file_choices().value(index).label.toHtmlEscaped()));
}

void PolletTranslator::open_file()
{
    if (!may_drop_edits(this, TITLE))
        return;
    quillane_log(QStringLiteral("Loading file"));
    m_scroll_area->setEnabled(false);
    m_open_button->setEnabled(false);
    try {
        const TranslatorFileChoice choice = translator_file_choices().value(m_file_kind->currentIndex());
        const TranslatorChosenFiles chosen = translator_choose_files(
            ask_open_files(QStringLiteral("Find file"), choice.filter, choice.multiple_files), choice.multiple_files);
        if (!chosen.paths.isEmpty()) {
            // A fresh kind object: until it has opened the files, the loaded file stays as it was.
            std::unique_ptr<TranslatorKind> kind = translator_create_kind(m_game_data, chosen.display_name);
            TranslatorOpenRequest request{chosen.paths, QString()};
            if (const auto companion = kind->companion_file()) {
                const QStringList files = ask_open_files(companion->dialog_caption, companion->dialog_filter, false);
                request.companion_path = files.value(0);
            }
            // A set of files whose last save was killed between its renames is put right first.
            const QStringList repaired = recover_interrupted_writes(request.paths + QStringList{request.companion_path});
            if (!repaired.isEmpty()) {
                for (const QString& message : repaired)
                    quillane_log(TITLE + QStringLiteral(": ") + message);
                show_message(QMessageBox::Information, INTERRUPTED_TITLE,
                             repaired.join(QLatin1String("\n\n")).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>")));
            }
            {
                LongRun run(*this, kind.get(), QStringLiteral("Reading the texts with the archive tool..."));
                kind->open(request);
            }
            clear_views();
            m_kind = std::move(kind);
            m_file_loaded_type = m_kind->file_type();
            m_file_loaded = chosen.paths;
            m_file_loaded_name = chosen.display_name;
            m_file_loaded_label->setText(QStringLiteral("File loaded: ") + chosen.display_name);
            // Several monster files go by one name ("c0mxx.dat") in their folder.
            m_document.set_clean(QFileInfo(chosen.paths.first()).dir().filePath(chosen.display_name));
            build_views();
        }
    } catch (const std::exception& error) {
        show_error(QStringLiteral("Opening the file failed"), error);
    }
    refresh_controls();
}

bool PolletTranslator::save_file()
{
    if (refuse_without_file(QStringLiteral("Saving")))
        return false;
    bool saved = false;
    quillane_log(QStringLiteral("file loaded"));
    m_save_button->setDown(true);
    m_scroll_area->setEnabled(false);
    try {
        QString folder;
        bool go = true;
        if (const auto target = m_kind->save_folder()) {
            folder = ask_folder(target->dialog_caption);
            go = !folder.isEmpty();
        }
        if (go) {
            TranslatorSaveReport report;
            {
                // The archive kinds build a folder, or write the edited texts into the archive.
                LongRun run(*this, folder.isEmpty() ? QStringLiteral("Saving the texts into the archive...")
                                                    : QStringLiteral("Building the folder with the archive tool..."));
                report = m_kind->save(folder);
            }
            // Kinds that save into a folder (the executable's .msd files) never write the opened file.
            m_document.set_clean(m_document.file_path());
            saved = true;
            show_message(QMessageBox::Information, SAVED_TITLE,
                         report.lead.toHtmlEscaped() + QStringLiteral("<b>") + report.name.toHtmlEscaped() +
                             QStringLiteral("</b>"));
        }
    } catch (const std::exception& error) {
        show_error(QStringLiteral("Saving failed, nothing was written"), error);
    }
    m_save_button->setDown(false);
    refresh_controls();
    return saved;
}

bool PolletTranslator::save_csv()
{
    if (refuse_without_file(QStringLiteral("Exporting the CSV")))
        return false;
    bool saved = false;
    try {
        QDir().mkpath(QStringLiteral("csv"));
        const QString base = m_file_loaded_name.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".csv");
        const QString path = ask_save_file(QStringLiteral("Find csv file"), QDir(QStringLiteral("csv")).filePath(base),
                                           QStringLiteral("*.csv"));
        if (!path.isEmpty()) {
            m_scroll_area->setEnabled(false);
            TranslatorCsvExportReport report;
            {
                LongRun run(*this, QStringLiteral("Exporting the texts with the archive tool..."));
                report = m_kind->export_csv(path);
            }
            // The CSV holds every text, so it counts as a save.
            m_document.set_clean(m_document.file_path());
            saved = true;
            show_message(QMessageBox::Information, CSV_EXPORTED_TITLE,
                         translator_csv_export_answer(report, QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()))
                             .toHtmlEscaped());
        }
    } catch (const std::exception& error) {
        show_error(QStringLiteral("Exporting the CSV failed"), error);
    }
    refresh_controls();
    return saved;
}

void PolletTranslator::load_csv()
{
    if (refuse_without_file(QStringLiteral("Importing a CSV")))
        return;
    m_scroll_area->setEnabled(false);
    try {
        const QStringList files =
            ask_open_files(QStringLiteral("Find csv file (in UTF8 format only)"), QStringLiteral("*.csv"), false);
        if (!files.isEmpty()) {
            TranslatorCsvImportReport report;
            {
                LongRun run(*this, QStringLiteral("Importing the texts with the archive tool..."));
                report = m_kind->import_csv(files.first());
            }
            // The archive kinds' outside tool writes the archive itself: nothing is left unsaved.
            if (report.texts_changed > 0)
                m_document.set_modified();
            refresh_rows();
            if (!report.message.isEmpty())
                show_message(QMessageBox::Information, SAVED_TITLE, report.message.toHtmlEscaped());
            else if (!m_kind->import_saves())
                show_message(report.empty_cells.isEmpty() ? QMessageBox::Information : QMessageBox::Warning,
                             CSV_IMPORTED_TITLE,
                             translator_csv_import_answer(report).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
        }
    } catch (const CsvEncodingError&) {
        quillane_log(QStringLiteral("Wrong CSV encoding: the file is not UTF-8, nothing was imported"));
        show_message(QMessageBox::Critical, TITLE + QStringLiteral(" - Wrong CSV encoding"),
                     QStringLiteral("Wrong <b>encoding</b>, please use <b>UTF8</b> formating only.<br>In excel, you can "
                                    "go to the \"Data tab\", \"Import text file\" and choose UTF8 encoding"));
    } catch (const std::exception& error) {
        // An outside tool that failed may have written part of the archive: no promise then.
        show_error(m_kind && m_kind->import_saves() ? QStringLiteral("Importing the CSV failed")
                                                    : QStringLiteral("Importing the CSV failed, no text was changed"),
                   error);
    }
    refresh_controls();
}

void PolletTranslator::compress()
{
    if (refuse_without_file(QStringLiteral("Compressing")))
        return;
    m_scroll_area->setEnabled(false);
    try {
        m_kind->compress();
        m_document.set_modified();
    } catch (const std::exception& error) {
        show_error(QStringLiteral("Compressing failed"), error);
    }
    refresh_rows();
    refresh_controls();
}

void PolletTranslator::uncompress()
{
    if (refuse_without_file(QStringLiteral("Uncompressing")))
        return;
    m_scroll_area->setEnabled(false);
    try {
        m_kind->uncompress();
        m_document.set_modified();
    } catch (const std::exception& error) {
        show_error(QStringLiteral("Uncompressing failed"), error);
    }
    refresh_rows();
    refresh_controls();
}

void PolletTranslator::show_info()
{
    show_message(QMessageBox::Information, TITLE + QStringLiteral(" - Info"),
                 QStringLiteral("Tool done by <b>Tamsel</b>.<br/>If you wish to support the tool, you can visit "
                                "<a href=\"") + SUPPORT_URL + QStringLiteral("\">the support page</a>.<br/><br/>"
                                "Special thanks to :<br/>&nbsp;&nbsp;-<b>Hollin</b> for the beta testing<br/>"
                                "&nbsp;&nbsp;-<b>Melsk</b> for the reverse engineering"));
}

void PolletTranslator::on_forbidden_character(const QString& editor_text, const QString& reason)
{
    show_message(QMessageBox::Critical, TITLE + QStringLiteral(" - Forbidden char"),
                 QStringLiteral("Unknown character in sentence: <b>") + editor_text.toHtmlEscaped() +
                     QStringLiteral("</b><br>For the moment, the tool doesn't allow to just write a forbidden char like "
                                    "<b>{</b> or <b>}</b>.<br>If you want to write a character like <b>{HP}</b>, copy "
                                    "paste both bracket.<br>If you want to delete bracket, delete both bracket at same "
                                    "time.<br>Sorry for the inconvenience. The line will be reverted.") +
                     // The codec's own reason names the character or code (a backslash pair, an answer byte).
                     (reason.isEmpty() ? QString() : QStringLiteral("<br><br>") + reason.toHtmlEscaped()));
}
