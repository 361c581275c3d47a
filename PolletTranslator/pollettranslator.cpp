/*
 * Implements the translator page, where the user picks a file kind in the combo and opens one or
 * more text files through a TranslatorKind. Each view the kind exposes becomes a SectionWidget,
 * shown either in the scroll area or in the tab holder. Opening, saving and CSV export or import
 * all go through run_kind_work, which either runs the work inline or hands it to the LongJob, then
 * calls a continuation that reports errors and refreshes the controls. A reference file, a font
 * width table and the find bar all work through m_search, which holds the views' texts and drives
 * the row filter, the status counts, the per-row problems and the find and replace matches. Rows
 * are created lazily around the visible area by make_visible_rows, and refresh_controls recomputes
 * every button and label from m_kind after each action.
 */
#include "pollettranslator.h"

#include "atomicfile.h"
#include "quillaneerrors.h"
#include "quillanelog.h"
#include "ff8text.h"
#include "longjob.h"
#include "sectiontypetabwidget.h"
#include "sectionwidget.h"
#include "tabholderwidget.h"
#include "translationwidget.h"
#include "translatorcheck.h"
#include "translatorcodes.h"
#include "translatorcsv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

// Serves as the window title, the log prefix and the stem of the page's other message-box titles.
const QString TITLE = QStringLiteral("PolletTranslator");
const QString ERROR_TITLE = QStringLiteral("PolletTranslator - Error");
const QString SAVED_TITLE = QStringLiteral("PolletTranslator - Data saved");
const QString CSV_EXPORTED_TITLE = QStringLiteral("PolletTranslator - CSV exported");
const QString CSV_IMPORTED_TITLE = QStringLiteral("PolletTranslator - CSV imported");
const QString INTERRUPTED_TITLE = QStringLiteral("PolletTranslator - Interrupted save");
const QString SUPPORT_URL = QStringLiteral("https://forums.qhimm.com/");

// Shared lead-in text: the kernel warning appends its own lines to it, and the menu archive uses
// it alone.
const QString COMPRESSED_WARNING =
    QStringLiteral("{x0...} are yet unknown text correspondence. Pls don't modify them.<br/>Value between {} are "
                   "\"compressed\" data. Pls don't remove bracket around.<br/>");

// Builds the rich-text notice shown for the two archive kinds. %1 is the archive's base name,
// reused for its .fs file and for the output folder, so "field" reads as "field.fs" and a "field"
// folder; %2 describes what the texts are.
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

// The list is built on first call and kept for the program's life. The constructor makes one
// hidden label per entry, and refresh_controls shows only the entry whose type equals the loaded
// file's type; file types without an entry get no notice.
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

} // namespace

// Returns true when both the work and the continuation have already run by the time this returns,
// which happens with no kind or a kind that is not long-running. It returns false when the work is
// handed to m_job, in which case the continuation runs whenever the job ends.
bool PolletTranslator::run_kind_work(TranslatorKind* kind, const QString& title, const std::function<void()>& work,
                                     const std::function<void(std::exception_ptr)>& then)
{
    // The inline path turns any exception from the work into an exception_ptr, so the continuation
    // receives null on success and the error otherwise, just as it does on the job path.
    if (!kind || !kind->runs_long()) {
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        then(error);
        return true;
    }
    // A Cancel button only when stopping midway leaves nothing half-written (not for an outside
    // program, which could be killed in the middle of writing the archive).
    m_job->start(
        title, kind->long_run_can_stop(),
        [kind, work](ProgressObserver& progress) {
            // The kind reports progress only while this run lasts. The Detach guard clears the
            // pointer in its destructor, so it is reset even when the work throws and the kind
            // never keeps an observer that outlives the run.
            kind->set_progress(&progress);
            struct Detach {
                TranslatorKind* kind;
                ~Detach() { kind->set_progress(nullptr); }
            } detach{kind};
            work();
        },
        then);
    // The continuation has not necessarily run yet, so callers must not read its results here.
    return false;
}

bool PolletTranslator::job_running() const
{
    // Null-checked, so it can be asked before a job object exists.
    return m_job && m_job->running();
}

PolletTranslator::PolletTranslator(const QString& icon_path, const QString& game_data_folder, QWidget* parent)
    : EditorPage(TITLE, icon_path, parent), m_icon_path(icon_path), m_game_data_folder(game_data_folder),
      m_game_data(game_data_folder)
{
    // The job is created first, because every later open or save may hand work to it.
    m_job = new LongJob(this, TITLE);
    setWindowTitle(TITLE);
    setMinimumHeight(600);
    // The icon is kept in a member so that every message box opened by show_message can carry it
    // too.
    m_window_icon = QIcon(QDir(icon_path).filePath(QStringLiteral("icon.ico")));
    setWindowIcon(m_window_icon);
    // The tables of the kinds; a missing one is reported when a file needing it is opened.
    for (void (GameData::*load)() : {&GameData::load_kernel_data, &GameData::load_mngrp_data})
        try {
            (m_game_data.*load)();
        } catch (const std::exception& error) {
            // Each table loader sits in its own try, so a failing kernel table does not keep the
            // menu table from loading. The error is only logged and the page still opens.
            quillane_log(QStringLiteral("PolletTranslator: ") + QString::fromUtf8(error.what()));
        }

    auto* main_layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    m_open_button = add_icon_button(QStringLiteral("folder.png"),
                                    QStringLiteral("Open data file (choose a file type first"), QStringLiteral("open"));
    m_save_button = add_icon_button(QStringLiteral("save.svg"), QStringLiteral("Save to file"), QStringLiteral("save"));
    m_csv_save_button = add_icon_button(QStringLiteral("csv_save.png"), QStringLiteral("Save to csv"),
                                        QStringLiteral("csv_save"));
    m_csv_upload_button = add_icon_button(QStringLiteral("csv_upload.png"), QStringLiteral("Upload csv"),
                                          QStringLiteral("csv_upload"));
    m_compress_button = add_icon_button(QStringLiteral("compress.png"), QStringLiteral("Compress data"),
                                        QStringLiteral("compress"));
    m_uncompress_button = add_icon_button(QStringLiteral("uncompress.png"), QStringLiteral("Uncompress data"),
                                          QStringLiteral("uncompress"));
    m_info_button = add_icon_button(QStringLiteral("info.png"), QStringLiteral("Show toolmaker info"),
                                    QStringLiteral("info"));
    // The icon buttons go into the top row in the order top_buttons returns them.
    for (QPushButton* button : top_buttons())
        top->addWidget(button);
    top->addWidget(new QLabel(QStringLiteral("File type to load:"), this));
    m_file_kind = new QComboBox(this);
    m_file_kind->setToolTip(QStringLiteral("Allow you to choose which file to load"));
    // A combo index is the position in translator_file_choices; open_files, open_path, open_paths
    // and on_kind_chosen all rely on that correspondence.
    for (const TranslatorFileChoice& choice : translator_file_choices())
        m_file_kind->addItem(choice.label);
    top->addWidget(m_file_kind);
    top->addSpacing(20);
    // Plain text, so that file names are never read as markup. The label stays hidden until a file
    // is loaded.
    m_file_loaded_label = new QLabel(QStringLiteral("File loaded: None"), this);
    m_file_loaded_label->setTextFormat(Qt::PlainText);
    m_file_loaded_label->hide();
    top->addWidget(m_file_loaded_label);
    top->addStretch(1);
    main_layout->addLayout(top);

    // The translator's tools: the reference, the filter, the find bar and the status line.
    auto* tools = new QHBoxLayout();
    m_reference_button = new QPushButton(QStringLiteral("Open reference…"), this);
    m_reference_button->setToolTip(QStringLiteral("Open a second file of the same kind (the original language, or the "
                                                  "unmodified file) and show its texts beside these"));
    tools->addWidget(m_reference_button);
    m_reference_label = new QLabel(QStringLiteral("Reference: none"), this);
    m_reference_label->setTextFormat(Qt::PlainText);
    tools->addWidget(m_reference_label);
    m_width_button = new QPushButton(QStringLiteral("Character widths…"), this);
    m_width_button->setToolTip(QStringLiteral("Choose the game's sysfnt.tdw (or the main.fs holding it) to mark the "
                                              "lines too wide for the game's window"));
    tools->addWidget(m_width_button);
    tools->addSpacing(20);
    tools->addWidget(new QLabel(QStringLiteral("Show:"), this));
    m_filter_combo = new QComboBox(this);
    m_filter_combo->setToolTip(QStringLiteral("Show only some of the rows"));
    // The order of these entries must match the TranslatorFilter values: the combo index is cast
    // to a filter, and refresh_filter_choices finds each item by int(filter).
    for (const QString& label : {QStringLiteral("All rows"), QStringLiteral("Edited rows"),
                                 QStringLiteral("Untranslated rows (equal to the reference)"),
                                 QStringLiteral("Rows whose codes differ from the reference"),
                                 QStringLiteral("Rows with a line too wide")})
        m_filter_combo->addItem(label);
    tools->addWidget(m_filter_combo);
    m_find_button = new QPushButton(QStringLiteral("Find…"), this);
    m_find_button->setToolTip(QStringLiteral("Find and replace in every text (Ctrl+F)"));
    tools->addWidget(m_find_button);
    tools->addSpacing(20);
    m_status_label = new QLabel(this);
    m_status_label->setTextFormat(Qt::PlainText);
    // The line takes the room left and never widens the hub; its tooltip holds the whole line.
    m_status_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    tools->addWidget(m_status_label, 1);
    main_layout->addLayout(tools);
    // This has to run before refresh_controls at the end of the constructor, since that call hides
    // m_find_bar.
    build_find_bar(main_layout);
    // Single-shot and restarted by each edit, so a burst of keystrokes costs one recount 100 ms
    // after the last one instead of one recount per key.
    m_status_timer = new QTimer(this);
    m_status_timer->setSingleShot(true);
    m_status_timer->setInterval(100);
    connect(m_status_timer, &QTimer::timeout, this, &PolletTranslator::refresh_status);

    m_scroll_area = new QScrollArea(this);
    m_scroll_area->setWidgetResizable(true);
    m_scroll_content = new QWidget(m_scroll_area);
    auto* content_layout = new QVBoxLayout(m_scroll_content);
    // Each warning label is created hidden and remembered with its file type in m_warnings;
    // refresh_controls decides which one shows.
    for (const auto& [type, text] : warning_texts()) {
        auto* label = new QLabel(text, m_scroll_content);
        label->setTextFormat(Qt::RichText);
        label->setWordWrap(true);
        label->hide();
        content_layout->addWidget(label);
        m_warnings.append({type, label});
    }
    // The kind's own warnings, one per line, in bold red; the label hides itself when there are
    // none.
    m_kind_warnings = new QLabel(m_scroll_content);
    m_kind_warnings->setTextFormat(Qt::PlainText);
    m_kind_warnings->setWordWrap(true);
    m_kind_warnings->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    m_kind_warnings->hide();
    content_layout->addWidget(m_kind_warnings);
    // Used only by kinds whose shows_tabs is true. Other kinds put their sections straight into
    // m_section_layout below it.
    m_tab_holder = new TabHolderWidget(FileType::MNGRP, m_scroll_content);
    m_tab_holder->hide();
    content_layout->addWidget(m_tab_holder);
    m_section_layout = new QVBoxLayout();
    content_layout->addLayout(m_section_layout);
    // The stretch keeps the sections packed at the top when they are shorter than the viewport.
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
    // Any scroll or tab change can reveal rows not yet created, so each one asks for a creation
    // pass.
    connect(m_scroll_area->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &PolletTranslator::schedule_visible_rows);
    connect(m_scroll_area->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &PolletTranslator::schedule_visible_rows);
    connect(m_tab_holder, &QTabWidget::currentChanged, this, &PolletTranslator::schedule_visible_rows);
    connect(m_reference_button, &QPushButton::clicked, this, &PolletTranslator::open_reference);
    connect(m_width_button, &QPushButton::clicked, this, &PolletTranslator::open_width_table);
    // A text counts as having different codes only when the reference has a text at the same view
    // and index. With no reference loaded, or a reference shorter than the view, the answer is
    // false.
    m_search.set_code_check([this](int view, int text) {
        const FF8Text* reference = m_reference ? m_reference->text(view, text) : nullptr;
        return reference && translator_compare_codes(*m_search.views()[view].texts[text], *reference).differs();
    });
    connect(m_find_button, &QPushButton::clicked, this, &PolletTranslator::show_find_bar);
    // The combo index is cast straight to TranslatorFilter, which is why the entries above follow
    // the enum's order.
    connect(m_filter_combo, &QComboBox::currentIndexChanged, this,
            [this](int index) { set_filter(static_cast<TranslatorFilter>(index)); });
    // With WidgetWithChildrenShortcut, Ctrl+F fires only while focus is inside this page.
    auto* find_shortcut = new QShortcut(QKeySequence::Find, this);
    find_shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find_shortcut, &QShortcut::activated, this, &PolletTranslator::show_find_bar);
    // Viewport resizes and shows are caught in eventFilter, because they change which rows need
    // creating.
    m_scroll_area->viewport()->installEventFilter(this);
    // Starts with no kind, so the save and CSV buttons are disabled and every warning stays
    // hidden.
    refresh_controls();
}

PolletTranslator::~PolletTranslator()
{
    // A run still going uses the kind: it ends before anything goes.
    delete m_job;
    // The views point into the kind's texts: they go first.
    clear_views();
}

// ---- Dialogs and boxes ----

QStringList PolletTranslator::ask_open_files(const QString& caption, const QString& filter, bool multiple)
{
    // The choices keep their patterns separated by ';', while the dialog expects spaces, so
    // "sysfnt*.tdw;main*.fs;*.tdw" becomes "sysfnt*.tdw main*.fs *.tdw".
    QString patterns = filter;
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    if (multiple)
        return QFileDialog::getOpenFileNames(this, caption, m_dialog_folder, patterns);
    // A cancelled dialog yields an empty string, which becomes an empty list here, so callers only
    // need to test isEmpty.
    const QString file = QFileDialog::getOpenFileName(this, caption, m_dialog_folder, patterns);
    return file.isEmpty() ? QStringList() : QStringList{file};
}

QString PolletTranslator::ask_save_file(const QString& caption, const QString& default_path, const QString& filter)
{
    // Starts from the default path the caller builds, not from m_dialog_folder.
    return QFileDialog::getSaveFileName(this, caption, default_path, filter);
}

QString PolletTranslator::ask_folder(const QString& caption)
{
    return QFileDialog::getExistingDirectory(this, caption, m_dialog_folder);
}

// The box is modal and reads its text as rich text, so callers escape plain text with
// toHtmlEscaped and turn line breaks into <br>.
void PolletTranslator::show_message(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, this);
    box.setWindowIcon(m_window_icon);
    box.setTextFormat(Qt::RichText);
    box.exec();
}

// Stopping the busy dialog arrives as a CancelledError and is shown as information. Every other
// exception goes to report_failure, prefixed with the action that failed.
void PolletTranslator::report_exception(const QString& action, const std::exception& error)
{
    // Stopped by the user from the busy dialog: not an error.
    if (const auto* cancelled = dynamic_cast<const CancelledError*>(&error)) {
        quillane_log(TITLE + QStringLiteral(": ") + cancelled->message());
        show_message(QMessageBox::Information, TITLE, cancelled->message().toHtmlEscaped());
        return;
    }
    report_failure(action, QString::fromUtf8(error.what()));
}

void PolletTranslator::show_error(const QString& text)
{
    // Line breaks matter in a tool's quoted output.
    show_message(QMessageBox::Critical, ERROR_TITLE, text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>")));
}

// Returns true once it has warned that no file is loaded, and the caller then returns at once. It
// returns false whenever a kind is loaded.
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
    // Kinds that cannot compress have both buttons hidden, not just greyed out.
    const bool compressible = loaded && m_kind->can_compress();
    m_compress_button->setVisible(compressible);
    m_uncompress_button->setVisible(compressible);
    m_compress_button->setEnabled(compressible);
    m_uncompress_button->setEnabled(compressible);
    // At most the one label whose type matches the loaded type is shown, and none when nothing is
    // loaded.
    for (const auto& [type, label] : m_warnings)
        label->setVisible(loaded && type == m_file_loaded_type);
    const QStringList kind_warnings = loaded ? m_kind->warnings() : QStringList();
    m_kind_warnings->setText(kind_warnings.join(QLatin1Char('\n')));
    m_kind_warnings->setVisible(!kind_warnings.isEmpty());
    m_tab_holder->setVisible(loaded && m_kind->shows_tabs());
    m_file_loaded_label->setVisible(loaded);
    // A kind can load yet expose no views; the reference, width, find and filter controls need at
    // least one section.
    const bool has_texts = loaded && !m_section_widget_list.isEmpty();
    m_reference_button->setEnabled(has_texts);
    m_width_button->setEnabled(has_texts);
    m_reference_label->setText(m_reference_name.isEmpty() ? QStringLiteral("Reference: none")
                                                          : QStringLiteral("Reference: ") + m_reference_name);
    m_find_button->setEnabled(has_texts);
    if (!has_texts)
        m_find_bar->hide();
    // This may switch the filter back to All if the current one has lost what it needs, so it runs
    // before the status is recomputed.
    refresh_filter_choices();
    m_filter_combo->setEnabled(has_texts);
    refresh_status();
    // Actions disable the open button and the scroll area when they start and re-enable them only
    // here, which is why every path of those actions ends in refresh_controls.
    m_open_button->setEnabled(true);
    m_scroll_area->setEnabled(true);
}

void PolletTranslator::clear_views()
{
    // The highlighted row lives inside a section about to be deleted, so the pointer to it is
    // dropped first.
    clear_highlight();
    m_matches.clear();
    m_current_match = -1;
    // Only the sections parented to the scroll content are deleted here. The sections placed in
    // tab pages are left to m_tab_holder->clear_sections().
    for (SectionWidget* section : m_section_widget_list)
        if (section->parentWidget() == m_scroll_content)
            delete section;
    m_tab_holder->clear_sections();
    m_section_widget_list.clear();
}

// Expects m_kind to be set and the previous sections cleared. It also resets the search, the
// reference and the filter, because they belong to the file that was replaced.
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
    const QList<TranslatorView> views = m_kind->views();
    // The search gets the new views and loses the old references, since the previous reference
    // belonged to another file.
    m_search.set_views(views);
    m_search.set_references({});
    m_reference.reset();
    m_reference_name.clear();
    m_filter = TranslatorFilter::All;
    {
        // The blocker keeps the reset from emitting currentIndexChanged, which would call
        // set_filter while the views are still half-built.
        const QSignalBlocker blocker(m_filter_combo);
        m_filter_combo->setCurrentIndex(0);
    }
    m_matches.clear();
    m_current_match = -1;
    for (const TranslatorView& view : views) {
        auto* section = new SectionWidget(view, line, m_scroll_content);
        connect(section, &SectionWidget::forbidden_character, this, &PolletTranslator::on_forbidden_character);
        // m_document is the context object, so the connection ends with it. Each edit marks the
        // document modified and restarts the status timer instead of recounting at once.
        connect(section, &SectionWidget::text_edited, &m_document, [this] {
            m_document.set_modified();
            m_status_timer->start();
        });
        line += section->nb_rows();
        if (m_kind->shows_tabs())
            m_tab_holder->add_section(section);
        else
            m_section_layout->addWidget(section);
        m_section_widget_list.append(section);
    }
    // The content is shown again only if it was shown before the rebuild started.
    if (!hidden)
        m_scroll_content->show();
    refresh_problems();
    m_scroll_content->setUpdatesEnabled(true);
    // Newly built sections have no rows yet; this asks for the ones on screen to be made.
    schedule_visible_rows();
}

bool PolletTranslator::eventFilter(QObject* watched, QEvent* event)
{
    // A resize or a show changes which rows fall in view. The event is still passed on so the
    // viewport handles it as usual.
    if (watched == m_scroll_area->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        schedule_visible_rows();
    return QWidget::eventFilter(watched, event);
}

void PolletTranslator::schedule_visible_rows()
{
    // m_rows_pending merges every request made in one turn of the event loop into a single
    // make_visible_rows call, scheduled on a zero timer.
    if (m_rows_pending)
        return;
    m_rows_pending = true;
    QTimer::singleShot(0, this, &PolletTranslator::make_visible_rows);
}

void PolletTranslator::make_visible_rows()
{
    // The flag is cleared before the work starts, so a request made during this pass schedules
    // another one.
    m_rows_pending = false;
    QWidget* viewport = m_scroll_area->viewport();
    // A hidden viewport has no area to fill; the Show event seen in eventFilter asks again once it
    // appears.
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
        // Activating the layout makes the next pass see the heights of the rows just created. The
        // loop ends early once a pass creates nothing, and never runs more than four passes.
        m_scroll_content->layout()->activate();
    }
}

void PolletTranslator::refresh_rows()
{
    // Used after changes made at the kind level (import, compress, replace); the rows reread their
    // texts from the kind.
    for (SectionWidget* section : m_section_widget_list)
        section->refresh_from_texts();
}

// ---- Actions ----

void PolletTranslator::on_kind_chosen(int index)
{
    // Only informs the user; the combo is not moved back off the unavailable choice.
    if (translator_file_choice_available(index))
        return;
    show_message(QMessageBox::Information, TITLE + QStringLiteral(" - Not available"),
                 QStringLiteral("The file kind <b>%1</b> is not available yet in this version of the translator.")
                     .arg(translator_file_choices().value(index).label.toHtmlEscaped()));
}

namespace {

// The name the label and the hub show for the files opened: several are named by the files whose
// views are shown (a monster file skipped as garbage is not among them).
QString files_shown_name(TranslatorKind& kind, const TranslatorChosenFiles& chosen)
{
    // A single file keeps the display name the choice produced.
    if (chosen.paths.size() < 2)
        return chosen.display_name;
    QStringList sources;
    // Sources are collected in first-seen order without duplicates. If no view names a source, the
    // chosen paths are used instead.
    for (const TranslatorView& view : kind.views())
        if (!view.source.isEmpty() && !sources.contains(view.source))
            sources.append(view.source);
    return translator_file_names(sources.isEmpty() ? chosen.paths : sources);
}

} // namespace

void PolletTranslator::open_file()
{
    // An empty list makes open_files ask for the files with a dialog.
    open_files({});
}

void PolletTranslator::open_path(const QString& path)
{
    // The combo entry of the file's kind, so that the window reads as if it had been chosen there.
    if (const TranslatorKindEntry* entry = translator_kind_for_file(QFileInfo(path).fileName())) {
        const QList<TranslatorFileChoice>& choices = translator_file_choices();
        for (int i = 0; i < choices.size(); ++i)
            if (choices[i].file_types.contains(entry->file_type)) {
                m_file_kind->setCurrentIndex(i);
                break;
            }
    }
    open_files({path});
}

void PolletTranslator::open_files(const QStringList& given)
{
    // Nothing happens when may_drop_edits declines to discard the unsaved edits.
    if (!may_drop_edits())
        return;
    quillane_log(QStringLiteral("Loading file"));
    // Disabled until refresh_controls runs, which happens either in the continuation of
    // open_chosen or at the end of this method.
    m_scroll_area->setEnabled(false);
    m_open_button->setEnabled(false);
    try {
        // value() returns a default choice for an index outside the list, rather than failing.
        const TranslatorFileChoice choice = translator_file_choices().value(m_file_kind->currentIndex());
        const QStringList files =
            given.isEmpty() ? ask_open_files(QStringLiteral("Find file"), choice.filter, choice.multiple_files) : given;
        remember_folder(files);
        // An empty result, from a cancelled dialog or files rejected by translator_choose_files,
        // skips the open and falls through to the final refresh.
        const TranslatorChosenFiles chosen = translator_choose_files(files, choice.multiple_files);
        if (!chosen.paths.isEmpty()) {
            std::unique_ptr<TranslatorKind> kind = translator_create_kind(m_game_data, chosen.display_name);
            QString companion_path;
            // Some kinds need a second file; a cancelled companion dialog leaves the companion
            // path empty, and the kind decides what that means.
            if (const auto companion = kind->companion_file()) {
                // Beside the file just chosen, where the header usually is.
                remember_folder(chosen.paths);
                const QStringList companions = ask_open_files(companion->dialog_caption, companion->dialog_filter, false);
                remember_folder(companions);
                companion_path = companions.value(0);
            }
            // Returns without refreshing here, because the continuation inside open_chosen calls
            // refresh_controls once the open has ended.
            open_chosen(chosen, std::move(kind), companion_path);
            return;
        }
    } catch (const std::exception& error) {
        report_exception(QStringLiteral("Opening the file failed"), error);
    }
    refresh_controls();
}

// Returns whether the files were shown. For a kind whose read is handed to the job, this is false
// unless the continuation has already run.
bool PolletTranslator::open_paths(const QStringList& paths, const QString& companion_path)
{
    if (!may_drop_edits())
        return false;
    bool opened = false;
    m_scroll_area->setEnabled(false);
    m_open_button->setEnabled(false);
    try {
        // Several paths are never merged into one multi-file open here, unlike a choice that
        // allows multiple files.
        const TranslatorChosenFiles chosen = translator_choose_files(paths, false);
        if (!chosen.paths.isEmpty()) {
            std::unique_ptr<TranslatorKind> kind = translator_create_kind(m_game_data, chosen.display_name);
            const FileType type = kind->file_type();
            opened = open_chosen(chosen, std::move(kind), companion_path);
            // The file kind box names what is open, as after an open through it.
            const QList<TranslatorFileChoice>& choices = translator_file_choices();
            // The combo is updated only after a successful open, and under a blocker so
            // on_kind_chosen does not fire.
            for (int index = 0; opened && index < choices.size(); ++index)
                if (choices[index].file_types.contains(type)) {
                    const QSignalBlocker blocker(m_file_kind);
                    m_file_kind->setCurrentIndex(index);
                    break;
                }
        }
    } catch (const std::exception& error) {
        report_exception(QStringLiteral("Opening the file failed"), error);
    }
    refresh_controls();
    return opened;
}

bool PolletTranslator::open_chosen(const TranslatorChosenFiles& chosen, std::unique_ptr<TranslatorKind> kind,
                                   const QString& companion_path)
{
    const TranslatorOpenRequest request{chosen.paths, companion_path};
    // A set of files whose last save was killed between its renames is put right first.
    const QStringList repaired = recover_interrupted_writes(request.paths + QStringList{request.companion_path});
    if (!repaired.isEmpty()) {
        for (const QString& message : repaired)
            quillane_log(TITLE + QStringLiteral(": ") + message);
        show_message(QMessageBox::Information, INTERRUPTED_TITLE,
                     repaired.join(QLatin1String("\n\n")).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>")));
    }
    // A fresh kind object: until it has opened the files, the loaded file stays as it was. The
    // archive kinds read on the worker; the others have opened (or failed) when this returns.
    auto opened = std::make_shared<std::unique_ptr<TranslatorKind>>(std::move(kind));
    auto shown = std::make_shared<bool>(false);
    // The worker gets the raw pointer, while ownership stays in the holder that the continuation
    // captures.
    TranslatorKind* opening = opened->get();
    run_kind_work(
        opening, QStringLiteral("Reading the texts with the archive tool..."),
        [opening, request] { opening->open(request); },
        [this, opened, chosen, shown](const std::exception_ptr& error) {
            try {
                if (error)
                    std::rethrow_exception(error);
                // On success the kind moves out of the holder into m_kind. On error the holder
                // keeps it, and it is destroyed with the last copy of the continuation.
                show_opened(std::move(*opened), chosen);
                *shown = true;
            } catch (const std::exception& caught) {
                report_exception(QStringLiteral("Opening the file failed"), caught);
            }
            refresh_controls();
        });
    // Read right after run_kind_work, so it is true only if the continuation has already run and
    // succeeded.
    return *shown;
}

void PolletTranslator::show_opened(std::unique_ptr<TranslatorKind> kind, const TranslatorChosenFiles& chosen)
{
    // The old views point into the old kind's texts, so they are removed before m_kind is
    // replaced.
    clear_views();
    m_kind = std::move(kind);
    m_file_loaded_type = m_kind->file_type();
    m_file_loaded = chosen.paths;
    m_file_loaded_name = chosen.display_name;
    // Several monster files are named by their files ("c0m001.dat, c0m003.dat"), in the
    // label, the hub's title and the save question.
    const QString shown_name = files_shown_name(*m_kind, chosen);
    m_file_loaded_label->setText(QStringLiteral("File loaded: ") + shown_name);
    // The document path is the first file's folder joined with the shown name: "/data/c0m001.dat"
    // shown as "c0m001.dat, c0m003.dat" gives "/data/c0m001.dat, c0m003.dat".
    m_document.set_clean(QFileInfo(chosen.paths.first()).dir().filePath(shown_name));
    build_views();
    // file_opened is emitted only for a single file, since a set of files has no one path to name.
    if (chosen.paths.size() == 1)
        emit file_opened(chosen.paths.first());
    // A new file starts at its first row, whatever the last one showed.
    m_tab_holder->setCurrentIndex(0);
    m_scroll_area->verticalScrollBar()->setValue(0);
    m_scroll_area->horizontalScrollBar()->setValue(0);
}

bool PolletTranslator::save_file()
{
    if (refuse_without_file(QStringLiteral("Saving")))
        return false;
    quillane_log(QStringLiteral("file loaded"));
    // The button stays visibly pressed until the continuation or the early exit below releases it.
    m_save_button->setDown(true);
    m_scroll_area->setEnabled(false);
    auto saved = std::make_shared<bool>(false);
    try {
        QString folder;
        bool go = true;
        // Only kinds that write into a folder have a save_folder target. For the others the folder
        // stays empty and the save writes in place, as the busy dialog's title then says.
        if (const auto target = m_kind->save_folder()) {
            // A file opened from a game install saves into its mod folder's place without asking.
            const DocumentOrigin* origin = m_document.origin();
            folder = origin && !origin->save_folder().isEmpty() ? origin->save_folder() : ask_folder(target->dialog_caption);
            // A cancelled folder dialog gives an empty folder, which stops the save and falls
            // through to release the button.
            go = !folder.isEmpty();
        }
        if (go) {
            // The archive kinds build a folder, or write the edited texts into the archive, on the
            // worker; the save counts once it has ended (a save of the hub asked meanwhile says no).
            auto report = std::make_shared<TranslatorSaveReport>();
            TranslatorKind* kind = m_kind.get();
            run_kind_work(
                kind,
                folder.isEmpty() ? QStringLiteral("Saving the texts into the archive...")
                                 : QStringLiteral("Building the folder with the archive tool..."),
                [kind, folder, report] { *report = kind->save(folder); },
                [this, report, saved](const std::exception_ptr& error) {
                    try {
                        if (error)
                            std::rethrow_exception(error);
                        m_document.finish_write();
                        // Kinds that save into a folder (the executable's .msd files) never write the opened file.
                        m_document.set_clean(m_document.file_path());
                        *saved = true;
                        show_message(QMessageBox::Information, SAVED_TITLE,
                                     report->lead.toHtmlEscaped() + QStringLiteral("<b>") +
                                         report->name.toHtmlEscaped() + QStringLiteral("</b>"));
                    } catch (const std::exception& caught) {
                        report_exception(QStringLiteral("Saving failed, nothing was written"), caught);
                    }
                    m_save_button->setDown(false);
                    refresh_controls();
                });
            // Only meaningful when the continuation has already run; otherwise it is still false.
            return *saved;
        }
    } catch (const std::exception& error) {
        report_exception(QStringLiteral("Saving failed, nothing was written"), error);
    }
    m_save_button->setDown(false);
    refresh_controls();
    return *saved;
}

// Like save_file, this returns true only when the export has finished and succeeded before it
// returns.
bool PolletTranslator::save_csv()
{
    if (refuse_without_file(QStringLiteral("Exporting the CSV")))
        return false;
    auto saved = std::make_shared<bool>(false);
    try {
        // Relative to the current working directory, so the default export location is a csv
        // folder there.
        QDir().mkpath(QStringLiteral("csv"));
        // Keeps the text before the first dot: "kernel.bin" gives "kernel.csv" and "c0m001.dat"
        // gives "c0m001.csv".
        const QString base = m_file_loaded_name.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".csv");
        const QString path = ask_save_file(QStringLiteral("Find csv file"), QDir(QStringLiteral("csv")).filePath(base),
                                           QStringLiteral("*.csv"));
        if (!path.isEmpty()) {
            m_scroll_area->setEnabled(false);
            auto report = std::make_shared<TranslatorCsvExportReport>();
            TranslatorKind* kind = m_kind.get();
            // The reference pointer is captured once and read on the worker, so the reference must
            // stay loaded until the export ends.
            const TranslatorReference* reference = m_reference.get();
            run_kind_work(
                kind, QStringLiteral("Exporting the texts with the archive tool..."),
                [kind, reference, path, report] {
                    // With a reference open, its texts go in a Reference column beside each text.
                    *report = reference ? kind->export_csv(path, {reference, false}) : kind->export_csv(path);
                },
                [this, report, saved, path](const std::exception_ptr& error) {
                    try {
                        if (error)
                            std::rethrow_exception(error);
                        // The CSV holds every text, so it counts as a save.
                        m_document.set_clean(m_document.file_path());
                        *saved = true;
                        show_message(QMessageBox::Information, CSV_EXPORTED_TITLE,
                                     translator_csv_export_answer(
                                         *report, QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()))
                                         .toHtmlEscaped());
                    } catch (const std::exception& caught) {
                        report_exception(QStringLiteral("Exporting the CSV failed"), caught);
                    }
                    refresh_controls();
                });
            return *saved;
        }
    } catch (const std::exception& error) {
        report_exception(QStringLiteral("Exporting the CSV failed"), error);
    }
    refresh_controls();
    return *saved;
}

void PolletTranslator::load_csv()
{
    // Returns nothing, since the import may still be running when this method returns.
    if (refuse_without_file(QStringLiteral("Importing a CSV")))
        return;
    m_scroll_area->setEnabled(false);
    try {
        const QStringList files =
            ask_open_files(QStringLiteral("Find csv file (in UTF8 format only)"), QStringLiteral("*.csv"), false);
        if (!files.isEmpty()) {
            auto report = std::make_shared<TranslatorCsvImportReport>();
            TranslatorKind* kind = m_kind.get();
            // The lambda captures csv by value, so the path outlives the local list.
            const QString& csv = files.first();
            run_kind_work(
                kind, QStringLiteral("Importing the texts with the archive tool..."),
                [kind, csv, report] { *report = kind->import_csv(csv); },
                [this, report](const std::exception_ptr& error) {
                    try {
                        if (error)
                            std::rethrow_exception(error);
                        show_imported(*report);
                    } catch (const std::exception& caught) {
                        show_import_error(caught);
                    }
                    refresh_controls();
                });
            return;
        }
    } catch (const std::exception& error) {
        show_import_error(error);
    }
    refresh_controls();
}

void PolletTranslator::show_imported(const TranslatorCsvImportReport& report)
{
    // The archive kinds' outside tool writes the archive itself: nothing is left unsaved.
    if (report.texts_changed > 0)
        m_document.set_modified();
    refresh_rows();
    // A message from the kind takes the place of the summary. Otherwise the summary appears only
    // for kinds whose import does not save, with a warning icon when some cells were empty.
    if (!report.message.isEmpty())
        show_message(QMessageBox::Information, SAVED_TITLE, report.message.toHtmlEscaped());
    else if (!m_kind->import_saves())
        show_message(report.empty_cells.isEmpty() ? QMessageBox::Information : QMessageBox::Warning,
                     CSV_IMPORTED_TITLE,
                     translator_csv_import_answer(report).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
}

void PolletTranslator::show_import_error(const std::exception& error)
{
    // A file that is not UTF-8 gets its own explanation instead of the generic failure text.
    if (dynamic_cast<const CsvEncodingError*>(&error)) {
        quillane_log(QStringLiteral("Wrong CSV encoding: the file is not UTF-8, nothing was imported"));
        show_message(QMessageBox::Critical, TITLE + QStringLiteral(" - Wrong CSV encoding"),
                     QStringLiteral("Wrong <b>encoding</b>, please use <b>UTF8</b> formating only.<br>In excel, you can "
                                    "go to the \"Data tab\", \"Import text file\" and choose UTF8 encoding"));
        return;
    }
    // An outside tool that failed may have written part of the archive: no promise then.
    report_exception(m_kind && m_kind->import_saves() ? QStringLiteral("Importing the CSV failed")
                                                      : QStringLiteral("Importing the CSV failed, no text was changed"),
                     error);
}

void PolletTranslator::compress()
{
    if (refuse_without_file(QStringLiteral("Compressing")))
        return;
    m_scroll_area->setEnabled(false);
    try {
        // The document is marked modified only when the kind did not throw; the rows are reread
        // either way.
        m_kind->compress();
        m_document.set_modified();
    } catch (const std::exception& error) {
        report_exception(QStringLiteral("Compressing failed"), error);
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
        report_exception(QStringLiteral("Uncompressing failed"), error);
    }
    refresh_rows();
    refresh_controls();
}

void PolletTranslator::show_info()
{
    show_message(QMessageBox::Information, TITLE + QStringLiteral(" - Info"),
                 QStringLiteral("Tool done by <b>Tamsel</b>.<br/>If you wish to support the tool, you can visit "
                                "<a href=\"") +
                     SUPPORT_URL + QStringLiteral("\">the support page</a>.<br/><br/>"
                                                  "Special thanks to :<br/>&nbsp;&nbsp;-<b>Hollin</b> for the beta testing<br/>"
                                                  "&nbsp;&nbsp;-<b>Melsk</b> for the reverse engineering"));
}

namespace {

// Whether a text holds a brace without its partner: the codes are written whole between braces.
bool has_lone_brace(const QString& text)
{
    // Braces must pair without nesting: "{HP}" gives false, "a{b" true (still open at the end),
    // "}x" true, and "{{" true.
    bool open = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('{')) {
            if (open)
                return true;
            open = true;
        } else if (c == QLatin1Char('}')) {
            if (!open)
                return true;
            open = false;
        }
    }
    return open;
}

} // namespace

void PolletTranslator::on_forbidden_character(const QString& editor_text, const QString& reason)
{
    QString text = QStringLiteral("Unknown character in sentence: <b>") + editor_text.toHtmlEscaped() + QStringLiteral("</b>");
    // The bracket explanation covers a lone brace and also an empty reason, when the codec gave
    // nothing more specific.
    if (has_lone_brace(editor_text) || reason.isEmpty()) {
        text += QStringLiteral("<br>For the moment, the tool doesn't allow to just write a forbidden char like "
                               "<b>{</b> or <b>}</b>.<br>If you want to write a character like <b>{HP}</b>, copy "
                               "paste both bracket.<br>If you want to delete bracket, delete both bracket at same "
                               "time.<br>Sorry for the inconvenience. The line will be reverted.");
        // The codec's own reason names the character or code (a backslash pair, an answer byte).
        if (!reason.isEmpty())
            text += QStringLiteral("<br><br>") + reason.toHtmlEscaped();
    } else {
        // Not a bracket: the character the font lacks (a "€"), or a code the codec refuses, by name.
        QString sentence = reason;
        // This branch is reached only with a non-empty reason, so the first character exists. A
        // reason such as "missing glyph" becomes "Missing glyph.".
        sentence[0] = sentence[0].toUpper();
        if (!sentence.endsWith(QLatin1Char('.')))
            sentence += QLatin1Char('.');
        text += QStringLiteral("<br>") + sentence.toHtmlEscaped() + QStringLiteral("<br>The line will be reverted.");
    }
    show_message(QMessageBox::Critical, TITLE + QStringLiteral(" - Forbidden char"), text);
}

// ---- Dialog folders ----

void PolletTranslator::remember_folder(const QStringList& chosen)
{
    // Only the first path counts. An empty list or an empty path (a cancelled dialog) keeps the
    // previous folder.
    if (!chosen.isEmpty() && !chosen.first().isEmpty())
        m_dialog_folder = QFileInfo(chosen.first()).absolutePath();
}

// ---- Reference ----

namespace {

const QString REFERENCE_TITLE = QStringLiteral("PolletTranslator - Reference");

} // namespace

// The reference must be the same kind as the loaded file. It is only read, and it replaces the
// current reference only when everything succeeds.
void PolletTranslator::open_reference()
{
    if (refuse_without_file(QStringLiteral("Opening a reference")))
        return;
    try {
        // The choice whose file types include the loaded type is used, and the last match wins;
        // with no match, a default choice with its empty filter is used.
        TranslatorFileChoice choice;
        for (const TranslatorFileChoice& entry : translator_file_choices())
            if (entry.file_types.contains(m_file_loaded_type))
                choice = entry;
        const QStringList files =
            ask_open_files(QStringLiteral("Find reference file"), choice.filter, choice.multiple_files);
        remember_folder(files);
        const TranslatorChosenFiles chosen = translator_choose_files(files, choice.multiple_files);
        // A cancelled or rejected choice keeps the current reference.
        if (chosen.paths.isEmpty()) {
            refresh_controls();
            return;
        }
        // Another kind is refused before its companion is asked for.
        TranslatorReference::check_kind(*m_kind, chosen.display_name);
        TranslatorOpenRequest request{chosen.paths, QString()};
        if (const auto companion = m_kind->companion_file()) {
            const QStringList companions = ask_open_files(companion->dialog_caption, companion->dialog_filter, false);
            remember_folder(companions);
            request.companion_path = companions.value(0);
        }
        // Only read: a reference is never written, not even to complete an interrupted save.
        std::unique_ptr<TranslatorReference> reference = TranslatorReference::open(m_game_data, *m_kind, request);
        // Copies the reference strings view by view. The inner loop stops at the first missing
        // text, so a 10-text view whose reference has 7 gets a list of 7.
        QList<QStringList> texts;
        for (int v = 0; v < m_search.views().size(); ++v) {
            QStringList strings;
            for (int t = 0; t < m_search.views()[v].texts.size(); ++t) {
                const FF8Text* text = reference->text(v, t);
                if (!text)
                    break;
                strings.append(text->get_str());
            }
            texts.append(strings);
        }
        // Read before the move, since the pointer is empty afterwards.
        const QString differences = reference->mismatch_report();
        // The current reference is replaced only at this point, after everything that can throw
        // has run, so a failure leaves the old reference in place as the error message says.
        m_reference = std::move(reference);
        // Several reference files are named by their file names, and a single one by its display
        // name.
        m_reference_name = chosen.paths.size() > 1 ? translator_file_names(chosen.paths) : chosen.display_name;
        apply_references(texts);
        // Matched where both files have texts; the differences are told once.
        if (!differences.isEmpty())
            show_message(QMessageBox::Warning, REFERENCE_TITLE,
                         differences.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    } catch (const std::exception& error) {
        report_exception(QStringLiteral("Opening the reference failed, the reference shown stays"), error);
    }
    refresh_controls();
}

void PolletTranslator::open_width_table()
{
    try {
        const QStringList files = ask_open_files(QStringLiteral("Find sysfnt.tdw (or main.fs)"),
                                                 QStringLiteral("sysfnt*.tdw;main*.fs;*.tdw"), false);
        remember_folder(files);
        if (!files.isEmpty()) {
            const QString& path = files.first();
            // Ends in .fs, in any letter case: the table is read from inside the archive; any
            // other name is read as a table file.
            const FontWidthTable table = path.endsWith(QStringLiteral(".fs"), Qt::CaseInsensitive)
                                             ? translator_tdw_from_archive(path)
                                             : FontWidthTable::from_file(path);
            m_width_check = TranslatorWidthCheck(m_game_data, table);
            // The predicate checks the live text, so the too-wide flag follows edits without
            // rebuilding the check.
            m_search.set_width_check([this](int view, int text) {
                return m_width_check.check(*m_search.views()[view].texts[text]).too_wide();
            });
            m_width_button->setToolTip(QStringLiteral("Character widths from %1").arg(QDir::toNativeSeparators(path)));
            // Each section's problem callback is rebound so it uses the new width check.
            refresh_problems();
        }
    } catch (const std::exception& error) {
        report_exception(QStringLiteral("Reading the character widths failed, the width check stays as it was"), error);
    }
    refresh_controls();
}

QString PolletTranslator::row_problem(int view, int text) const
{
    // An index outside the views gives an empty string, meaning no problem for that row.
    if (view < 0 || view >= m_search.views().size() || text < 0 || text >= m_search.views()[view].texts.size())
        return QString();
    const FF8Text* reference = m_reference ? m_reference->text(view, text) : nullptr;
    // The reference is passed when it has a text at the same place and null otherwise, so the
    // check still runs without a reference.
    return translator_check_text(*m_search.views()[view].texts[text], reference, m_width_check).reason();
}

void PolletTranslator::refresh_problems()
{
    // Each section receives a callback bound to its own view index, so it asks row_problem with
    // its texts' indices.
    for (qsizetype v = 0; v < m_section_widget_list.size(); ++v)
        m_section_widget_list[v]->set_problem_source([this, v](int text) { return row_problem(int(v), text); });
}

// Clears the highlight first, because the filter and search below rebuild the matches and may hide
// the highlighted row.
void PolletTranslator::apply_references(const QList<QStringList>& references)
{
    clear_highlight();
    m_search.set_references(references);
    // value(v) gives an empty list for views past the end of the references, so those sections
    // show no reference.
    for (qsizetype v = 0; v < m_section_widget_list.size(); ++v)
        m_section_widget_list[v]->set_references(references.value(v));
    refresh_problems();
    apply_filter();
    run_search();
}

// ---- Filter and status line ----

namespace {

// Pairs a filter with the tooltip its combo item carries while the filter cannot run.
struct FilterChoice {
    TranslatorFilter filter;
    QString unavailable; // the tooltip while the filter cannot run
};

} // namespace

void PolletTranslator::refresh_filter_choices()
{
    // The combo's default model is a QStandardItemModel, whose items can be disabled one by one;
    // with any other model nothing is changed.
    auto* model = qobject_cast<QStandardItemModel*>(m_filter_combo->model());
    if (!model)
        return;
    const QList<FilterChoice> choices{
        {TranslatorFilter::All, QString()},
        {TranslatorFilter::Edited, QString()},
        {TranslatorFilter::Untranslated, QStringLiteral("Open a reference first (Open reference…)")},
        {TranslatorFilter::CodeDifferences, QStringLiteral("Open a reference first (Open reference…)")},
        {TranslatorFilter::TooWide, TranslatorWidthCheck::off_text() +
                                        QStringLiteral(" (choose it with Character widths…)")},
    };
    for (const FilterChoice& choice : choices) {
        // The item row equals int(filter), because the constructor added the labels in the enum's
        // order.
        QStandardItem* item = model->item(int(choice.filter));
        const bool available = m_search.can_filter(choice.filter);
        item->setEnabled(available);
        item->setToolTip(available ? QString() : choice.unavailable);
    }
    // When the current filter has lost what it needs, for instance a width check that is gone, the
    // page falls back to all rows.
    if (!m_search.can_filter(m_filter))
        set_filter(TranslatorFilter::All);
}

void PolletTranslator::set_filter(TranslatorFilter filter)
{
    // A filter that cannot run is replaced by All, and the combo always shows whatever filter ends
    // up in force.
    if (!m_search.can_filter(filter))
        filter = TranslatorFilter::All;
    {
        const QSignalBlocker blocker(m_filter_combo);
        m_filter_combo->setCurrentIndex(int(filter));
    }
    // Choosing the filter already in force changes nothing else, so the rows are not refiltered
    // needlessly.
    if (filter == m_filter)
        return;
    m_filter = filter;
    apply_filter();
    run_search();
    // The filtered rows start from the top, because the old scroll offset has no meaning among the
    // new rows.
    m_scroll_area->verticalScrollBar()->setValue(0);
}

void PolletTranslator::apply_filter()
{
    clear_highlight();
    // For All an empty list is passed to every section, and every section is kept visible.
    const QList<QList<bool>> shown =
        m_filter == TranslatorFilter::All ? QList<QList<bool>>() : m_search.shown_rows(m_filter);
    m_scroll_content->setUpdatesEnabled(false);
    for (qsizetype v = 0; v < m_section_widget_list.size(); ++v) {
        SectionWidget* section = m_section_widget_list[v];
        section->set_shown_rows(shown.value(v));
        // A section left without rows is left out whole (in a tab page too).
        section->setVisible(m_filter == TranslatorFilter::All || section->nb_shown_rows() > 0);
    }
    m_scroll_content->setUpdatesEnabled(true);
    // Hidden sections change the tab pages' size hints, so the holder is asked to recompute its
    // geometry.
    m_tab_holder->updateGeometry();
    schedule_visible_rows();
}

TranslatorSearch::RowPredicate PolletTranslator::shown_predicate() const
{
    // An empty predicate lets the search cover every row. Otherwise it asks the sections, so
    // apply_filter must have set their shown rows first.
    if (m_filter == TranslatorFilter::All)
        return {};
    return [this](int view, int text) { return m_section_widget_list[view]->is_row_shown(text); };
}

QString PolletTranslator::status_text() const
{
    if (m_section_widget_list.isEmpty())
        return QString();
    // The result reads like "12 of 340 texts edited, 3 untranslated, 1 with code differences, 2
    // too wide", or "…, no reference open, width check off" without a reference and a width table.
    const TranslatorTextCounts counts = m_search.counts();
    QString text = QStringLiteral("%1 of %2 texts edited").arg(counts.edited).arg(counts.texts);
    if (m_search.has_references()) {
        text += QStringLiteral(", %1 untranslated").arg(counts.untranslated);
        if (m_search.has_code_check())
            text += QStringLiteral(", %1 with code differences").arg(counts.code_differences);
    } else {
        text += QStringLiteral(", no reference open");
    }
    text += m_search.has_width_check() ? QStringLiteral(", %1 too wide").arg(counts.too_wide)
                                       : QStringLiteral(", width check off");
    return text;
}

void PolletTranslator::refresh_status()
{
    // Stopping the timer drops a recount that may still be pending, since this call counts now.
    m_status_timer->stop();
    m_status_label->setText(status_text());
    m_status_label->setToolTip(m_status_label->text());
}

// ---- Find bar ----

void PolletTranslator::build_find_bar(QVBoxLayout* layout)
{
    m_find_bar = new QWidget(this);
    auto* rows = new QVBoxLayout(m_find_bar);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* find_row = new QHBoxLayout();
    find_row->addWidget(new QLabel(QStringLiteral("Find:"), m_find_bar));
    m_find_edit = new QLineEdit(m_find_bar);
    m_find_edit->setObjectName(QStringLiteral("find_text"));
    m_find_edit->setPlaceholderText(QStringLiteral("Text to find"));
    m_find_edit->setClearButtonEnabled(true);
    find_row->addWidget(m_find_edit, 1);
    // The entry order must match TranslatorSearchQuery::Mode, because query() casts the index.
    m_find_mode = new QComboBox(m_find_bar);
    m_find_mode->addItems({QStringLiteral("Plain text"), QStringLiteral("Whole word"), QStringLiteral("Regular expression")});
    find_row->addWidget(m_find_mode);
    m_match_case = new QCheckBox(QStringLiteral("Match case"), m_find_bar);
    find_row->addWidget(m_match_case);
    // The entry order must match TranslatorSearchQuery::Scope, which refresh_replace_controls
    // compares against too.
    m_find_scope = new QComboBox(m_find_bar);
    m_find_scope->addItems({QStringLiteral("In texts"), QStringLiteral("In references"),
                            QStringLiteral("In texts and references")});
    find_row->addWidget(m_find_scope);
    m_find_previous_button = new QPushButton(QStringLiteral("Previous"), m_find_bar);
    m_find_previous_button->setToolTip(QStringLiteral("Previous match (Shift+Enter)"));
    m_find_next_button = new QPushButton(QStringLiteral("Next"), m_find_bar);
    m_find_next_button->setToolTip(QStringLiteral("Next match (Enter)"));
    find_row->addWidget(m_find_previous_button);
    find_row->addWidget(m_find_next_button);
    auto* close = new QPushButton(QStringLiteral("Close"), m_find_bar);
    close->setToolTip(QStringLiteral("Close the find bar (Escape)"));
    find_row->addWidget(close);
    rows->addLayout(find_row);

    auto* replace_row = new QHBoxLayout();
    replace_row->addWidget(new QLabel(QStringLiteral("Replace with:"), m_find_bar));
    m_replace_edit = new QLineEdit(m_find_bar);
    m_replace_edit->setToolTip(QStringLiteral("With a regular expression, \\1 … \\9 are its groups; \\n is a line break"));
    replace_row->addWidget(m_replace_edit, 1);
    m_replace_button = new QPushButton(QStringLiteral("Replace"), m_find_bar);
    m_replace_button->setToolTip(QStringLiteral("Replace the current match and go to the next"));
    m_replace_all_button = new QPushButton(QStringLiteral("Replace all"), m_find_bar);
    m_replace_all_button->setToolTip(QStringLiteral("Replace every match in the texts shown"));
    replace_row->addWidget(m_replace_button);
    replace_row->addWidget(m_replace_all_button);
    m_find_message = new QLabel(m_find_bar);
    m_find_message->setTextFormat(Qt::PlainText);
    m_find_message->setMinimumWidth(200);
    replace_row->addWidget(m_find_message, 1);
    rows->addLayout(replace_row);
    m_find_bar->hide();
    layout->addWidget(m_find_bar);

    // Any change to the query searches again and jumps to the first match, so the view follows the
    // typing.
    const auto search_again = [this] {
        run_search();
        if (!m_matches.isEmpty())
            go_to_match(0);
    };
    connect(m_find_edit, &QLineEdit::textChanged, this, search_again);
    for (QComboBox* combo : {m_find_mode, m_find_scope})
        connect(combo, &QComboBox::currentIndexChanged, this, search_again);
    connect(m_match_case, &QCheckBox::toggled, this, search_again);
    connect(m_find_edit, &QLineEdit::returnPressed, this, &PolletTranslator::find_next);
    // Plain Return moves forward through returnPressed, and Shift+Return moves back, but only
    // while the find field has focus.
    auto* previous_shortcut = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Return), m_find_edit);
    previous_shortcut->setContext(Qt::WidgetShortcut);
    connect(previous_shortcut, &QShortcut::activated, this, &PolletTranslator::find_previous);
    connect(m_find_next_button, &QPushButton::clicked, this, &PolletTranslator::find_next);
    connect(m_find_previous_button, &QPushButton::clicked, this, &PolletTranslator::find_previous);
    connect(m_replace_button, &QPushButton::clicked, this, &PolletTranslator::replace_one);
    connect(m_replace_all_button, &QPushButton::clicked, this, &PolletTranslator::replace_all);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    // Hiding the bar removes the highlight but keeps the matches; the next run_search clears them
    // anyway while the bar is hidden.
    const auto hide_bar = [this] {
        if (m_find_bar->isHidden())
            return;
        clear_highlight();
        m_find_bar->hide();
    };
    connect(escape, &QShortcut::activated, this, hide_bar);
    connect(close, &QPushButton::clicked, this, hide_bar);
    // Sets the replace buttons' initial state with no matches yet.
    refresh_replace_controls();
}

void PolletTranslator::show_find_bar()
{
    // Does nothing until some views exist, matching the find button being disabled then.
    if (m_section_widget_list.isEmpty())
        return;
    m_find_bar->show();
    m_find_edit->setFocus(Qt::ShortcutFocusReason);
    m_find_edit->selectAll();
    run_search();
}

TranslatorSearchQuery PolletTranslator::query() const
{
    // The combo indices are cast straight to the query's enums.
    TranslatorSearchQuery query;
    query.pattern = m_find_edit->text();
    query.mode = static_cast<TranslatorSearchQuery::Mode>(m_find_mode->currentIndex());
    query.match_case = m_match_case->isChecked();
    query.scope = static_cast<TranslatorSearchQuery::Scope>(m_find_scope->currentIndex());
    return query;
}

void PolletTranslator::show_find_message(const QString& text, bool problem)
{
    m_find_message->setText(text);
    m_find_message->setStyleSheet(problem ? QStringLiteral("color: #c00000;") : QString());
}

void PolletTranslator::refresh_replace_controls()
{
    // Replacing needs the texts in scope, and Replace also needs the current match to lie in a
    // text. With the scope set to references only, both buttons are disabled and the tooltip says
    // why.
    const bool texts = m_find_scope->currentIndex() != int(TranslatorSearchQuery::Scope::References);
    const bool current_in_text = m_current_match >= 0 && m_current_match < m_matches.size() &&
                                 !m_matches[m_current_match].in_reference;
    m_replace_button->setEnabled(texts && current_in_text);
    m_replace_all_button->setEnabled(texts && std::any_of(m_matches.cbegin(), m_matches.cend(),
                                                          [](const TranslatorMatch& m) { return !m.in_reference; }));
    const QString read_only = texts ? QString() : QStringLiteral("The reference texts are read-only");
    m_replace_button->setToolTip(texts ? QStringLiteral("Replace the current match and go to the next") : read_only);
    m_replace_all_button->setToolTip(texts ? QStringLiteral("Replace every match in the texts shown") : read_only);
    m_find_previous_button->setEnabled(!m_matches.isEmpty());
    m_find_next_button->setEnabled(!m_matches.isEmpty());
}

void PolletTranslator::run_search()
{
    clear_highlight();
    m_matches.clear();
    m_current_match = -1;
    // With the bar hidden the matches stay empty, so navigating or replacing finds nothing until
    // the bar is shown.
    if (m_find_bar->isHidden()) {
        refresh_replace_controls();
        return;
    }
    // Restricted to the rows the filter shows, so matches never land on hidden rows.
    const TranslatorFindResult result = m_search.find(query(), shown_predicate());
    m_matches = result.matches;
    if (!result.error.isEmpty())
        show_find_message(result.error, true);
    else if (m_find_edit->text().isEmpty())
        show_find_message(QString(), false);
    else if (m_matches.isEmpty())
        show_find_message(QStringLiteral("No match"), true);
    else
        show_find_message(m_matches.size() == 1 ? QStringLiteral("1 match") : QStringLiteral("%1 matches").arg(m_matches.size()),
                          false);
    refresh_replace_controls();
}

int PolletTranslator::line_of(int view, int text) const
{
    return m_section_widget_list.value(view) ? m_section_widget_list[view]->first_line() + text : 0;
}

void PolletTranslator::clear_highlight()
{
    if (m_highlighted_row)
        m_highlighted_row->clear_match();
    m_highlighted_row = nullptr;
}

void PolletTranslator::go_to_match(int index)
{
    if (m_matches.isEmpty())
        return;
    // Wraps the index both ways: with 5 matches, -1 becomes 4 and 5 becomes 0.
    index = (index % int(m_matches.size()) + int(m_matches.size())) % int(m_matches.size());
    clear_highlight();
    m_current_match = index;
    const TranslatorMatch& match = m_matches[index];
    SectionWidget* section = m_section_widget_list.value(match.view);
    if (!section)
        return;
    // A view in the menu archive's tabs: its tab first.
    if (m_kind && m_kind->shows_tabs())
        for (int t = 0; t < m_tab_holder->count(); ++t)
            if (m_tab_holder->page(t) && m_tab_holder->page(t)->section_list().contains(section))
                m_tab_holder->setCurrentIndex(t);
    // The layout is activated so the row's geometry is current before the scroll area is asked to
    // bring it into view.
    m_scroll_content->layout()->activate();
    TranslationWidget* row = section->row(match.text);
    // A row that does not exist yet leaves the match current but highlights nothing.
    if (!row)
        return;
    row->show_match(match.in_reference, match.start, match.length);
    m_highlighted_row = row;
    // The margins keep some space around the row instead of putting it right at the viewport's
    // edge.
    m_scroll_area->ensureWidgetVisible(row, 20, 40);
    schedule_visible_rows();
    show_find_message(QStringLiteral("%1 of %2 (line %3%4)")
                          .arg(index + 1)
                          .arg(m_matches.size())
                          .arg(line_of(match.view, match.text))
                          .arg(match.in_reference ? QStringLiteral(", reference") : QString()),
                      false);
    refresh_replace_controls();
}

void PolletTranslator::find_next()
{
    if (m_matches.isEmpty())
        run_search();
    // With no current match (-1) this moves to the first match.
    go_to_match(m_current_match + 1);
}

void PolletTranslator::find_previous()
{
    if (m_matches.isEmpty())
        run_search();
    // With no current match this asks for -1, which go_to_match wraps to the last match; from the
    // first match it wraps to the last as well.
    go_to_match(m_current_match < 0 ? -1 : m_current_match - 1);
}

void PolletTranslator::replace_one()
{
    if (m_current_match < 0 || m_current_match >= m_matches.size())
        return;
    // Copied, because run_search below replaces m_matches.
    const TranslatorMatch match = m_matches[m_current_match];
    const int index = m_current_match;
    const std::optional<QString> refused = m_search.replace_one(query(), match, m_replace_edit->text());
    // A refusal leaves the text and the matches as they were, and the reason is shown in the find
    // bar.
    if (refused) {
        show_find_message(QStringLiteral("Line %1 not replaced: %2").arg(line_of(match.view, match.text)).arg(*refused),
                          true);
        return;
    }
    m_section_widget_list[match.view]->refresh_from_texts();
    m_document.set_modified();
    refresh_status();
    run_search();
    // The match replaced is gone: the one at its place is the next.
    if (!m_matches.isEmpty()) {
        // Matches are ordered by view, text, in_reference and start, so this finds the first match
        // at or after the replaced one.
        int next = 0;
        while (next < m_matches.size() &&
               std::tie(m_matches[next].view, m_matches[next].text, m_matches[next].in_reference, m_matches[next].start) <
                   std::tie(match.view, match.text, match.in_reference, match.start))
            ++next;
        // Past the replaced text (a replacement that matches again is not found again and again).
        while (next < m_matches.size() && m_matches[next].view == match.view && m_matches[next].text == match.text &&
               !m_matches[next].in_reference && m_matches[next].start < match.start + m_replace_edit->text().size())
            ++next;
        // When no match is left after it, the old index is used and go_to_match wraps it: with 3
        // matches left and index 3, the first match is shown.
        go_to_match(next < m_matches.size() ? next : index);
    }
}

void PolletTranslator::replace_all()
{
    // Covers only the rows the filter shows, like the find itself.
    const TranslatorReplaceReport report = m_search.replace_all(query(), m_replace_edit->text(), shown_predicate());
    if (!report.error.isEmpty()) {
        show_find_message(report.error, true);
        return;
    }
    // Replacements can touch any view, so every section rereads its texts.
    for (SectionWidget* section : m_section_widget_list)
        section->refresh_from_texts();
    if (report.texts_changed > 0)
        m_document.set_modified();
    refresh_status();
    run_search();
    // Reads like "3 matches replaced in 2 texts", with a "; 1 text not replaced" suffix when some
    // texts were refused.
    QString message = QStringLiteral("%1 replaced in %2")
                          .arg(report.replacements == 1 ? QStringLiteral("1 match")
                                                        : QStringLiteral("%1 matches").arg(report.replacements))
                          .arg(report.texts_changed == 1 ? QStringLiteral("1 text")
                                                         : QStringLiteral("%1 texts").arg(report.texts_changed));
    if (!report.refused.isEmpty())
        message += QStringLiteral("; %1 not replaced").arg(report.refused.size() == 1 ? QStringLiteral("1 text") : QStringLiteral("%1 texts").arg(report.refused.size()));
    show_find_message(message, !report.refused.isEmpty());
    // Each refused text is listed with its line and reason in a warning box, on top of the short
    // message in the bar.
    if (!report.refused.isEmpty()) {
        QStringList lines;
        for (const TranslatorReplaceRefusal& refusal : report.refused)
            lines.append(QStringLiteral("Line %1: %2").arg(line_of(refusal.view, refusal.text)).arg(refusal.reason));
        show_message(QMessageBox::Warning, TITLE + QStringLiteral(" - Replace"),
                     (QStringLiteral("These texts were left as they were:\n") + lines.join(QLatin1Char('\n')))
                         .toHtmlEscaped()
                         .replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    }
}
