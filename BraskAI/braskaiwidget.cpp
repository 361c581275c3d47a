/*
 * Runs the AI editor page. It loads one monster battle file through a BraskManager, shows the
 * current AI section as rows of CommandWidgets beside a CodeWidget, and writes the file back.
 * Every button, selector and code-view callback goes through run_action, which reports a failure
 * and then rebuilds the rows from the model. Each row reaches its command through a shared
 * position key that renumber_rows keeps equal to the row's index, so the five parallel row lists
 * and the section's command list must change together. Rows are taken down before any call that
 * replaces the manager's sections, and are rebuilt afterwards.
 */
#include "braskaiwidget.h"

#include "markdown.h"
#include "atomicfile.h"
#include "braskabout.h"
#include "braskmessage.h"
#include "braskxlsxmanager.h"
#include "codewidget.h"
#include "commandwidget.h"
#include "daterrors.h"
#include "monsteranalyser.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString TOOL = QStringLiteral("BraskAI");
const QString ERROR_TITLE = QStringLiteral("BraskAI - Error");
const QString WARNING_TITLE = QStringLiteral("BraskAI - Warning");
// Op ids the page reads. A new row starts as a stop command, an if command opens one indentation
// level, and some jumps close one.
constexpr int STOP_OP_ID = 0;
constexpr int IF_OP_ID = 2;
constexpr int JUMP_OP_ID = 35;

// The path given, or one picked in an open-file dialog (empty when the dialog is cancelled).
QString given_or_picked(QWidget* parent, const QString& path, const QString& caption, const QString& filter)
{
    return path.isEmpty() ? QFileDialog::getOpenFileName(parent, caption, QString(), filter) : path;
}

// Pairs each entry of EXPERT_SELECTOR_ITEMS with the description at the same index. The
// descriptions must stay in the order of the selector items, and the items must have at least as
// many entries as the descriptions.
QString expert_tooltip()
{
    // Built once, on the first call, and then reused by both tooltips.
    static const QStringList descriptions = {
        QStringLiteral(": For modifying having a set of expected value<br/>"),
        QStringLiteral(": For modifying directly the hex<br/>"),
        QStringLiteral(": For getting raw function with list of value<br/>"),
        QStringLiteral(": AI editor with BraskAI language.")};
    QString text = QStringLiteral("BraskAI offer 4 different mod of editing:<br/>");
    for (int i = 0; i < descriptions.size(); ++i)
        text += BraskAIWidget::EXPERT_SELECTOR_ITEMS[i] + descriptions[i];
    return text;
}

} // namespace

// Builds the top row of buttons and selectors, then the scroll area holding the code view and the
// command column. Buttons that act on a loaded monster start disabled, and open_file enables them.
BraskAIWidget::BraskAIWidget(const QString& icon_path, const QString& game_data_folder, QWidget* parent)
    : EditorPage(TOOL, icon_path, parent), m_icon_path(icon_path), m_brask_manager(std::make_unique<BraskManager>(game_data_folder)),
      m_game_data_folder(game_data_folder)
{
    setWindowTitle(QStringLiteral("BraskAI"));
    setWindowIcon(QIcon(QDir(m_icon_path).filePath(QStringLiteral("icon.ico"))));
    setMinimumHeight(600);

    auto* main_layout = new QVBoxLayout(this);
    auto* top_row = new QHBoxLayout();
    main_layout->addLayout(top_row);

    QPushButton* open_button = add_icon_button(QStringLiteral("folder.png"), QStringLiteral("Open a .dat file"),
                                               QStringLiteral("open"));
    connect(open_button, &QPushButton::clicked, this, &BraskAIWidget::open_action);
    m_save_button = add_icon_button(QStringLiteral("save.svg"),
                                    QStringLiteral("Save all modification in the .dat (irreversible)"),
                                    QStringLiteral("save"));
    m_save_button->setEnabled(false); // nothing to save into before a file is open
    connect(m_save_button, &QPushButton::clicked, this, [this] { run_action(QStringLiteral("Cannot save the file"), [this] { save_file(); }); });
    QPushButton* reload_button = add_icon_button(
        QStringLiteral("reset.png"),
        QStringLiteral("Reload the file. /!\\ This will delete any local unsaved change made"), QStringLiteral("reload"));
    connect(reload_button, &QPushButton::clicked, this, [this] { run_action(QStringLiteral("Cannot reload the file"), [this] { reload_file(); }); });
    QPushButton* info_button = add_icon_button(QStringLiteral("info.png"), QStringLiteral("Show toolmaker info"),
                                               QStringLiteral("info"));
    connect(info_button, &QPushButton::clicked, this, [this] { run_action(QStringLiteral("Cannot show the info"), [this] { show_info(); }); });

    auto* color_button = new QPushButton(QStringLiteral("Color"), this);
    color_button->setToolTip(QStringLiteral("To choose which color to highlight the variable"));
    connect(color_button, &QPushButton::clicked, this, [this] { run_action(QStringLiteral("Cannot change the colour"), [this] { choose_color(); }); });
    add_top_button(color_button, QStringLiteral("color"));

    m_xlsx_import_button = add_icon_button(QStringLiteral("csv_upload.png"),
                                           QStringLiteral("This allow to import XLSX file to update abilities"),
                                           QStringLiteral("xlsx_import"));
    connect(m_xlsx_import_button, &QPushButton::clicked, this, [this] { run_action(QStringLiteral("Cannot import the workbook"), [this] { import_xlsx(); }); });
    m_md_import_button = add_icon_button(QStringLiteral("md_upload.png"),
                                         QStringLiteral("This allow to import AI from md files"),
                                         QStringLiteral("md_import"));
    connect(m_md_import_button, &QPushButton::clicked, this, [this] { run_action(QStringLiteral("Cannot import the Markdown file"), [this] { import_md(); }); });
    m_md_export_button = add_icon_button(QStringLiteral("md_save.png"),
                                         QStringLiteral("This allow to export AI to md files"),
                                         QStringLiteral("md_export"));
    connect(m_md_export_button, &QPushButton::clicked, this, [this] { run_action(QStringLiteral("Cannot export the Markdown file"), [this] { export_md(); }); });
    // Without a loaded monster these three actions would have no sections to read or replace.
    for (QPushButton* button : {m_xlsx_import_button, m_md_import_button, m_md_export_button})
        button->setEnabled(false);

    m_expert_label = new QLabel(QStringLiteral("Expert mode: "), this);
    m_expert_label->setToolTip(expert_tooltip());
    m_expert_selector = new QComboBox(this);
    m_expert_selector->addItems(EXPERT_SELECTOR_ITEMS);
    // The page starts in mode 3, the BraskAI-code view. apply_mode at the end of the constructor
    // sets the widget visibility for it.
    m_expert_selector->setCurrentIndex(START_EXPERT);
    m_expert_selector->setToolTip(expert_tooltip());
    // QComboBox::activated fires only on a user's choice, not on setCurrentIndex. change_expert
    // can therefore move the selector itself without re-entering this handler.
    connect(m_expert_selector, &QComboBox::activated, this,
            [this](int mode) { run_action(QStringLiteral("Cannot change the mode"), [this, mode] { change_expert(mode); }); });

    m_hex_check = new QCheckBox(QStringLiteral("Hex value"), this);
    m_hex_check->setLayoutDirection(Qt::RightToLeft); // text left of the box
    m_hex_check->setChecked(false);
    m_hex_check->setEnabled(false);
    m_hex_check->setToolTip(QStringLiteral("Change all int value to hex value. Doesn't work on BraskAI code"));
    // Unlike activated, toggled also fires when setChecked is called from code. set_hex relies on
    // this to reach its body a second time.
    connect(m_hex_check, &QCheckBox::toggled, this,
            [this](bool hex) { run_action(QStringLiteral("Cannot change the base"), [this, hex] { set_hex(hex); }); });

    m_section_selector = new QComboBox(this);
    m_section_selector->addItems(GameData::ai_data().AI_SECTION_LIST);
    m_section_selector->setCurrentIndex(START_SECTION);
    m_section_selector->setToolTip(
        QStringLiteral("Enemy AI as 5 section, you can choose which one you want to edit there"));
    // Same pattern as the mode selector: activated fires only on a user's choice, so
    // change_section can reset the selector without looping.
    connect(m_section_selector, &QComboBox::activated, this, [this](int section) {
        run_action(QStringLiteral("Cannot show the section"), [this, section] { change_section(section); });
    });

    m_monster_label = new QLabel(this);
    m_monster_label->hide();

    for (QPushButton* button : top_buttons())
        top_row->addWidget(button);
    top_row->addWidget(m_expert_label);
    top_row->addWidget(m_expert_selector);
    top_row->addWidget(m_hex_check);
    top_row->addWidget(m_section_selector);
    top_row->addWidget(m_monster_label);
    top_row->addStretch(1);

    // Code view and command rows side by side, in one scroll area.
    m_scroll_area = new QScrollArea(this);
    m_scroll_area->setWidgetResizable(true);
    auto* content = new QWidget(m_scroll_area);
    auto* content_layout = new QHBoxLayout(content);
    // The code view starts with no monster. open_file gives it one through set_monster once a file
    // is decoded. Its hook receives the commands compiled from typed text and replaces the current
    // section with them.
    m_code_widget = new CodeWidget(
        m_brask_manager->game_data, nullptr, START_EXPERT, {},
        [this](const QList<CommandAnalyser>& list) {
            run_action(QStringLiteral("Cannot take the computed commands"),
                       [this, &list] { code_expert_changed_hook(list); });
        },
        false, content);
    // Typing before any file is open does not mark the document modified, since there is nothing
    // to save into.
    connect(m_code_widget, &CodeWidget::text_typed, this, [this] {
        if (!m_file_loaded.isEmpty())
            m_document.set_modified();
    });
    content_layout->addWidget(m_code_widget);
    m_command_column = new QVBoxLayout();
    // The stretch stays the last item. append_row inserts each row layout at its own index, which
    // is always before the stretch.
    m_command_column->addStretch(1);
    content_layout->addLayout(m_command_column);
    m_scroll_area->setWidget(content);
    main_layout->addWidget(m_scroll_area, 1);

    apply_mode();
}

BraskAIWidget::~BraskAIWidget()
{
    // Rows point into the monster's sections: they go first.
    remove_all_rows(false);
}

// The selector index is the mode: 0 user-friendly, 1 hex-editor, 2 raw-code, 3 BraskAI-code, in
// the order of EXPERT_SELECTOR_ITEMS.
int BraskAIWidget::current_expert() const
{
    return m_expert_selector->currentIndex();
}

int BraskAIWidget::current_section() const
{
    // Looked up by text in AI_SECTION_LIST. The result is -1 when the selector text is not in the
    // list.
    return static_cast<int>(GameData::ai_data().AI_SECTION_LIST.indexOf(m_section_selector->currentText()));
}

QList<CommandAnalyser>* BraskAIWidget::current_section_list()
{
    BraskManager::AISections& sections = m_brask_manager->ai_data();
    const int section = current_section();
    // A negative index, or one past the sections the manager holds (for example when it holds
    // none), yields nullptr. Callers test for this rather than indexing.
    if (section < 0 || section >= sections.size())
        return nullptr;
    return &sections[section];
}

QList<CommandAnalyser> BraskAIWidget::current_commands()
{
    QList<CommandAnalyser>* section = current_section_list();
    // A copy, so callers cannot change the section through it.
    return section ? *section : QList<CommandAnalyser>();
}

// ---- Files ----

void BraskAIWidget::show_failure(const QString& action, const QString& message)
{
    BraskMessage::show_failure_box(this, ERROR_TITLE, action, message, windowIcon());
}

void BraskAIWidget::open_action()
{
    run_action(QStringLiteral("Cannot open the file"), [this] { open_file(); });
}

void BraskAIWidget::open_path(const QString& path)
{
    // path is captured by reference. This is sound only because run_action calls the body before
    // returning.
    run_action(QStringLiteral("Cannot open the file"), [this, &path] { open_file(path); });
}

// BraskMessage::run returns true when the body finished. Otherwise the failure has already been
// shown, and the rows are rebuilt from the model. That rebuild is wrapped in its own guarded run,
// so a failure while rebuilding is reported too rather than escaping the slot.
void BraskAIWidget::run_action(const QString& action, const std::function<void()>& body)
{
    if (BraskMessage::run(this, ERROR_TITLE, action, body, windowIcon()))
        return;
    // The rows may have been taken down part-way: show the section as the model holds it.
    BraskMessage::run(
        this, ERROR_TITLE, QStringLiteral("Cannot show the section again"), [this] { restore_rows(); },
        windowIcon());
}

// An empty path opens a file dialog, and cancelling it leaves everything as it was.
void BraskAIWidget::open_file(const QString& path)
{
    // Nothing is touched, not even the dialog, when the pending edits may not be dropped.
    if (!may_drop_edits())
        return;
    const QString file = given_or_picked(this, path, QStringLiteral("Search dat file"), QStringLiteral("*.dat"));
    if (file.isEmpty())
        return;
    // Decoded into a fresh monster first: a file that fails part-way changes nothing here.
    // A batch of monster files whose last write was killed midway is put right before it is read.
    const QStringList repaired = recover_interrupted_writes({file});
    // Each message is logged and also shown. It is HTML-escaped because the box renders rich text.
    for (const QString& message : repaired) {
        quillane_log(message);
        BraskMessage::show(this, QMessageBox::Information, TOOL + QStringLiteral(" - Interrupted save"),
                           message.toHtmlEscaped(), windowIcon());
    }
    QString failure;
    // Rows are removed before decoding, since their lookups index into the sections that
    // init_from_file replaces.
    remove_all_rows(false);
    try {
        m_brask_manager->init_from_file(file);
    } catch (const std::exception& error) {
        failure = failure_text(error);
    }
    if (!failure.isEmpty()) {
        // The manager still holds the previous monster, if any, so the rows come back as they were
        // before the open.
        restore_rows();
        report_failure(QStringLiteral("Cannot open %1").arg(QFileInfo(file).fileName()), failure);
        return;
    }
    for (QPushButton* button : {m_save_button, m_xlsx_import_button, m_md_import_button, m_md_export_button})
        button->setEnabled(true);
    m_code_widget->set_monster(&m_brask_manager->enemy());
    // m_file_loaded is set before update_monster_label, which reads it for the file name. Rows are
    // built only after the code view has the new monster.
    m_file_loaded = file;
    m_document.set_clean(file);
    update_monster_label();
    build_rows();
    emit file_opened(file);
    BraskMessage::show_repaired_form(this, WARNING_TITLE, QFileInfo(file).fileName(),
                                     m_brask_manager->enemy().repaired_form_message(), windowIcon());
}

void BraskAIWidget::update_monster_label()
{
    m_monster_label->setText(QStringLiteral("Monster : %1, file: %2")
                                 .arg(m_brask_manager->enemy().info_stat_data.monster_name.get_str(),
                                      QFileInfo(m_file_loaded).fileName()));
    m_monster_label->show();
}

// With no file loaded the path is empty, so this shows the open dialog like a first open.
void BraskAIWidget::reload_file()
{
    open_file(m_file_loaded);
}

bool BraskAIWidget::save_document()
{
    bool saved = false;
    // saved stays false when save_file throws, because run_action catches the throw and the
    // assignment never happens.
    run_action(QStringLiteral("Cannot save the file"), [this, &saved] { saved = save_file(); });
    return saved;
}

bool BraskAIWidget::save_file()
{
    // Reports false rather than throwing, so save_document tells its caller that nothing was
    // written.
    if (m_file_loaded.isEmpty() || !m_brask_manager->has_monster()) {
        quillane_log(QStringLiteral("No file loaded, nothing saved"));
        return false;
    }
    // Values typed into rows and code typed into the code view are folded into the model first, so
    // the save writes what is on screen. A compile failure leaves the file untouched.
    if (!commit_typed_work(QStringLiteral("Nothing was saved: the code in the code view does not compile.")))
        return false;
    try {
        m_brask_manager->save_file(m_file_loaded);
        // Only QuillaneError is caught here. Any other exception reaches run_action's boundary,
        // which restores the rows.
        m_document.finish_write();
    } catch (const QuillaneError& error) {
        // Written atomically: the file on disk is still the previous one.
        build_rows();
        report_failure(QStringLiteral("Cannot save %1").arg(QFileInfo(m_file_loaded).fileName()), failure_text(error));
        return false;
    }
    m_document.set_clean(m_file_loaded);
    // The save rewrote the stop commands.
    remove_all_rows(false);
    build_rows();
    quillane_log(QStringLiteral("File saved"));
    return true;
}

bool BraskAIWidget::commit_typed_work(const QString& failure_note)
{
    // Each row commits its pending value before the code view compiles. The code view's compile
    // result alone decides the return value.
    for (CommandWidget* widget : m_command_widgets)
        widget->commit_typed_value();
    return m_code_widget->compute_typed_text(failure_note);
}

// ---- Rows ----

void BraskAIWidget::remove_all_rows(bool remove_data)
{
    // With remove_data, each row's command is removed from the model as the row goes. Without it,
    // only the widgets are destroyed.
    QList<CommandAnalyser>* section = remove_data ? current_section_list() : nullptr;
    // Rows are taken from the end, so the index of each remaining row and command stays valid.
    // With 3 rows and remove_data, commands 2, 1 and 0 are removed in that order.
    while (!m_command_widgets.isEmpty()) {
        const int last = static_cast<int>(m_command_widgets.size()) - 1;
        // A row whose index is past the end of the section removes no command.
        if (section && last < section->size())
            m_brask_manager->enemy().remove_command(current_section(), last);
        m_row_keys.removeLast();
        QHBoxLayout* row = m_row_layouts.takeLast();
        m_command_column->removeItem(row);
        delete m_add_buttons.takeLast();
        delete m_remove_buttons.takeLast();
        // Deleted at once, unlike remove_row, which defers deletion. None of these widgets is the
        // sender of the click being handled here.
        delete m_command_widgets.takeLast();
        delete row;
    }
}

// Creates a row at index and inserts it at the same position in all five parallel lists and in the
// command column. Rows after it are renumbered so they read the following commands.
void BraskAIWidget::append_row(int index, const QString& color)
{
    auto* row = new QHBoxLayout();
    auto* add_button = new QPushButton(QStringLiteral("+"), this);
    add_button->setFixedSize(40, 40);
    auto* remove_button = new QPushButton(QStringLiteral("-"), this);
    remove_button->setFixedSize(40, 40);
    // The row looks its command up by position each time: the section's list may be reallocated or
    // detached from a copy at any edit, so no pointer into it is kept.
    auto row_key = std::make_shared<int>(index);
    const int section = current_section();
    // section is captured by value, so the row keeps reading the section it was built for. row_key
    // is shared with m_row_keys, so renumbering moves what the row reads.
    auto* command_widget = new CommandWidget(
        [this, section, row_key] { return &m_brask_manager->ai_data()[section][*row_key]; }, current_expert(),
        m_hex_check->isChecked(), this);
    command_widget->set_color(color);
    row->addWidget(add_button);
    row->addWidget(remove_button);
    row->addWidget(command_widget, 1);

    // The button finds its own position with indexOf on each click rather than capturing index. A
    // row created at 2 is at 3 after a row is added before row 0.
    connect(add_button, &QPushButton::clicked, this, [this, add_button] {
        run_action(QStringLiteral("Cannot add a command"),
                   [this, add_button] { add_row_before(static_cast<int>(m_add_buttons.indexOf(add_button))); });
    });
    connect(remove_button, &QPushButton::clicked, this, [this, remove_button] {
        run_action(QStringLiteral("Cannot remove the command"),
                   [this, remove_button] { remove_row(static_cast<int>(m_remove_buttons.indexOf(remove_button))); });
    });
    // A row that changes its op id triggers a full indentation pass, since an if or a jump shifts
    // the levels of every row after it.
    connect(command_widget->op_id_changed_signal_emitter, &OpIdChangedEmitter::op_id_signal, this,
            &BraskAIWidget::compute_indentation);
    connect(command_widget, &CommandWidget::command_edited, &m_document, [this] { m_document.set_modified(); });
    connect(command_widget, &CommandWidget::value_typed, &m_document, [this] { m_document.set_modified(); });

    m_add_buttons.insert(index, add_button);
    m_remove_buttons.insert(index, remove_button);
    m_command_widgets.insert(index, command_widget);
    m_row_layouts.insert(index, row);
    m_row_keys.insert(index, row_key);
    // Renumbered before the layout goes in. For example, with keys 0, 1, 2 and a row inserted at
    // 1, the keys become 0, 1, 1, 2 and then 0, 1, 2, 3, so the old row 1 now reads command 2.
    renumber_rows();
    m_command_column->insertLayout(index, row);

    // Same visibility rules as apply_mode, applied to the new row alone.
    const bool buttons_shown = current_expert() == 0 || current_expert() == 1;
    add_button->setVisible(buttons_shown);
    remove_button->setVisible(buttons_shown);
    command_widget->setVisible(current_expert() != 3);
}

void BraskAIWidget::renumber_rows()
{
    // Row i always shows command i of the section.
    for (int i = 0; i < m_row_keys.size(); ++i)
        *m_row_keys[i] = i;
}

// Rebuilds every row of the selected section from the model and refreshes the code view from it.
// Colours reset to the session colour.
void BraskAIWidget::build_rows()
{
    remove_all_rows(false);
    // Records which section the rows show, so change_section can put the selector back while typed
    // code is committed.
    m_shown_section = m_section_selector->currentIndex();
    if (QList<CommandAnalyser>* section = current_section_list()) {
        for (int i = 0; i < section->size(); ++i) {
            CommandAnalyser& command = (*section)[i];
            // line_index is renumbered to the list position before the command is decoded again.
            command.line_index = i;
            // Decoded again: the rows show the monster's data as it is now.
            command.refresh();
            append_row(i, m_color);
        }
    }
    // Filled after the rows exist. In mode 3 the code view takes its value colour from the first
    // row.
    refill_code_view();
    apply_mode();
    compute_indentation();
}

void BraskAIWidget::restore_rows()
{
    // After an action that changed nothing: the rows come back as they were (colours included) and
    // the code view keeps the text the user may not have computed yet.
    QStringList colors;
    // Colours are read before the rows go. Rows beyond the old count take the session colour: with
    // 2 old rows and 4 commands, rows 2 and 3 get m_color.
    for (const CommandWidget* widget : m_command_widgets)
        colors.append(widget->color());
    remove_all_rows(false);
    m_shown_section = m_section_selector->currentIndex();
    if (QList<CommandAnalyser>* section = current_section_list())
        for (int i = 0; i < section->size(); ++i)
            append_row(i, colors.value(i, m_color));
    // refill_code_view is not called, so text typed in the code view stays.
    apply_mode();
    compute_indentation();
}

void BraskAIWidget::add_row_before(int row_index)
{
    QList<CommandAnalyser>* section = current_section_list();
    // row_index may equal the section size, which appends after the last command. Anything outside
    // 0 to size is ignored.
    if (!section || row_index < 0 || row_index > section->size())
        return;
    // The stored line indices of the commands at or after the insertion point move down by one, to
    // make room for the new one.
    for (CommandAnalyser& command : *section)
        if (command.line_index >= row_index)
            ++command.line_index;
    MonsterAnalyser& monster = m_brask_manager->enemy();
    // The new command is a stop with no operands, inserted into the model before its row is built.
    // The row looks its command up at the same index.
    monster.insert_command(current_section(), monster.make_command(m_brask_manager->game_data, STOP_OP_ID, {}, row_index),
                           row_index);
    m_document.set_modified();
    append_row(row_index);
    compute_indentation();
}

void BraskAIWidget::remove_row(int row_index)
{
    QList<CommandAnalyser>* section = current_section_list();
    // The bound is the number of rows, not the number of commands in the section.
    if (!section || row_index < 0 || row_index >= m_command_widgets.size())
        return;
    for (CommandAnalyser& command : *section)
        if (command.line_index > row_index)
            --command.line_index;
    // The row's widgets go before the command they point to.
    m_row_keys.removeAt(row_index);
    QHBoxLayout* row = m_row_layouts.takeAt(row_index);
    m_command_column->removeItem(row);
    // Deletion is deferred with deleteLater, because this runs inside the clicked handler of the
    // remove button being destroyed.
    m_add_buttons.takeAt(row_index)->deleteLater();
    m_remove_buttons.takeAt(row_index)->deleteLater();
    CommandWidget* widget = m_command_widgets.takeAt(row_index);
    // Hidden at once, since its deletion waits for the event loop.
    widget->hide();
    widget->deleteLater();
    delete row;
    // The command is removed after its row is gone. The rows that follow are then renumbered so
    // each reads the command that moved up into its place.
    m_brask_manager->enemy().remove_command(current_section(), row_index);
    m_document.set_modified();
    renumber_rows();
    compute_indentation();
}

// Walks the rows in order and gives each an indentation level. An if raises the level for the rows
// after it. A jump whose first op-code byte is 0 or 3 lowers the level for itself and the rows
// after it.
void BraskAIWidget::compute_indentation()
{
    int level = 0;
    for (CommandWidget* widget : m_command_widgets) {
        const CommandAnalyser* command = widget->get_command();
        // Trace for if, stop, jump(0), stop: the levels are 0, 1, 0, 0. qMax keeps a jump with no
        // open if at level 0.
        if (command->get_id() == JUMP_OP_ID && !command->get_op_code().isEmpty() && (command->get_op_code()[0] == 0 || command->get_op_code()[0] == 3))
            level = qMax(0, level - 1);
        widget->set_if_index(level);
        if (command->get_id() == IF_OP_ID)
            ++level;
    }
}

// ---- Modes, sections, base, colour ----

void BraskAIWidget::apply_mode()
{
    const int mode = current_expert();
    const bool buttons_shown = mode == 0 || mode == 1;
    for (QPushButton* button : m_add_buttons)
        button->setVisible(buttons_shown);
    for (QPushButton* button : m_remove_buttons)
        button->setVisible(buttons_shown);
    for (CommandWidget* widget : m_command_widgets)
        widget->setVisible(mode != 3);
    m_code_widget->setVisible(mode == 2 || mode == 3);
    m_hex_check->setEnabled(mode != 3);
}

void BraskAIWidget::refill_code_view()
{
    const int mode = current_expert();
    // A copy of the section, passed to the code view, which rebuilds its text from it.
    const QList<CommandAnalyser> commands = current_commands();
    if (mode == 2) {
        m_code_widget->set_text_from_command(commands);
        m_code_widget->change_expert_level(2);
    } else if (mode == 3) {
        // The values take the colour of the rows (the editor gives them all the same one).
        m_code_widget->set_values_color(m_command_widgets.isEmpty() ? m_color : m_command_widgets.first()->color());
        m_code_widget->set_brask_ai_code_from_command(commands);
        m_code_widget->change_expert_level(3);
    } else {
        // Modes 0 and 1 only tell the code view the level, because it is hidden in those modes.
        m_code_widget->change_expert_level(mode);
    }
}

void BraskAIWidget::change_expert(int mode)
{
    // The selector shows the new mode already; typed code is read in the mode it was typed in.
    if (m_code_widget->has_typed_text() && !m_file_loaded.isEmpty()) {
        // The code view's own level is restored on the selector first, so commit_typed_work
        // compiles the text in the mode it was typed in. On a compile failure the selector stays
        // on that old mode.
        m_expert_selector->setCurrentIndex(m_code_widget->expert_level());
        if (!commit_typed_work(QStringLiteral("The mode was not changed: the code in the code view does not compile.")))
            return;
    }
    // Re-selected only when it differs. setCurrentIndex does not fire activated, so this does not
    // re-enter.
    if (m_expert_selector->currentIndex() != mode)
        m_expert_selector->setCurrentIndex(mode);
    for (CommandWidget* widget : m_command_widgets)
        widget->change_expert(mode);
    apply_mode();
    refill_code_view();
    compute_indentation();
}

void BraskAIWidget::change_section(int section_index)
{
    // The selector shows the new section already; typed code belongs to the section shown.
    if (m_code_widget->has_typed_text() && !m_file_loaded.isEmpty()) {
        // The selector goes back to the section the rows show, so the compiled code replaces that
        // section's commands rather than the newly chosen one's.
        m_section_selector->setCurrentIndex(m_shown_section);
        if (!commit_typed_work(
                QStringLiteral("The section was not changed: the code in the code view does not compile.")))
            return;
    }
    if (m_section_selector->currentIndex() != section_index)
        m_section_selector->setCurrentIndex(section_index);
    remove_all_rows(false);
    build_rows();
}

void BraskAIWidget::set_hex(bool hex)
{
    // Called directly with a value different from the checkbox: setChecked emits toggled, which
    // calls set_hex again with matching values, and that call does the work. Returning here keeps
    // it from running twice.
    if (m_hex_check->isChecked() != hex) {
        m_hex_check->setChecked(hex); // comes back here through toggled
        return;
    }
    m_code_widget->change_hex(hex);
    for (CommandWidget* widget : m_command_widgets)
        widget->change_print_hex(hex);
}

void BraskAIWidget::choose_color()
{
    // QColorDialog returns an invalid colour when cancelled, so a cancel changes nothing.
    const QColor color = QColorDialog::getColor(QColor(m_color), this);
    if (color.isValid())
        apply_color(color.name());
}

void BraskAIWidget::apply_color(const QString& color_name)
{
    // Kept for the session: rows built later (another section, a reload, a save) take it too.
    m_color = color_name;
    for (CommandWidget* widget : m_command_widgets)
        widget->set_color(color_name);
}

// ---- Code view ----

void BraskAIWidget::code_expert_changed_hook(const QList<CommandAnalyser>& command_list)
{
    // Before a file is open there is no section to replace.
    if (!current_section_list())
        return;
    // Removes every row along with its command in the model, then appends the compiled commands in
    // order, each numbered by its position.
    remove_all_rows(true);
    MonsterAnalyser& monster = m_brask_manager->enemy();
    for (int i = 0; i < command_list.size(); ++i) {
        CommandAnalyser command = command_list[i];
        command.line_index = i;
        monster.append_command(current_section(), command);
    }
    m_document.set_modified();
    // The row count is read back from the model after the appends. Every new row takes the session
    // colour.
    const int count = static_cast<int>(current_section_list()->size());
    for (int i = 0; i < count; ++i)
        append_row(i, m_color);
    // The rows were built in the current mode already.
    apply_mode();
    refill_code_view();
    compute_indentation();
}

// ---- About box ----

void BraskAIWidget::show_info()
{
    BraskAbout::show(this, windowIcon());
}

// ---- Spreadsheet and Markdown ----

void BraskAIWidget::import_xlsx(const QString& path)
{
    // Nothing happens without a loaded monster.
    if (m_file_loaded.isEmpty() || !m_brask_manager->has_monster())
        return;
    const QString file = given_or_picked(this, path, QStringLiteral("Xlsx file"), QStringLiteral("*.xlsx"));
    if (file.isEmpty())
        return;
    const QString dat_name = QFileInfo(m_file_loaded).fileName();
    const QRegularExpressionMatch digits = QRegularExpression(QStringLiteral("\\d{3}")).match(dat_name);
    // The first run of three digits in the file name picks the monster: a name such as ab045.dat
    // gives 45. A name with no such run gives -1.
    const int monster_id = digits.hasMatch() ? digits.captured().toInt() : -1;

    std::map<QString, std::unique_ptr<MonsterAnalyser>> monsters;
    try {
        // The workbook manager is created on the first import and kept for later ones.
        if (!m_xlsx_manager)
            m_xlsx_manager = std::make_unique<BraskXlsxManager>(m_game_data_folder);
        m_xlsx_manager->load_file(file);
        monsters = m_xlsx_manager->get_monster_data_from_xlsx(true, false, monster_id);
    } catch (const QuillaneError& error) {
        report_failure(QStringLiteral("Cannot import %1").arg(QFileInfo(file).fileName()), failure_text(error));
        return;
    }
    // A workbook with no matching monster is only logged, not reported as an error.
    if (monsters.empty()) {
        quillane_log(QStringLiteral("Monster not found in xlsx file"));
        return;
    }
    // The sheets are keyed by the name of the file they were made from, so the loaded file's name
    // selects the entry.
    const auto entry = monsters.find(dat_name);
    if (entry == monsters.end()) {
        report_failure(QStringLiteral("Cannot import %1").arg(QFileInfo(file).fileName()),
                       QStringLiteral("The workbook has no sheet made from %1").arg(dat_name));
        return;
    }
    // The rows point into the AI lists that the re-reading replaces.
    remove_all_rows(false);
    // Only the stats are taken from the workbook entry. update_from_xlsx then re-reads the AI
    // lists from the manager's own data.
    m_brask_manager->enemy().info_stat_data = entry->second->info_stat_data;
    m_brask_manager->update_from_xlsx();
    m_document.set_modified();
    update_monster_label();
    build_rows();
}

void BraskAIWidget::import_md(const QString& path)
{
    if (m_file_loaded.isEmpty() || !m_brask_manager->has_monster())
        return;
    const QString file = given_or_picked(this, path, QStringLiteral("Md file to import"), QStringLiteral("*.md"));
    if (file.isEmpty())
        return;
    // Rows go first, since the import replaces the sections their lookups index into.
    remove_all_rows(false);
    aisyntax::Diagnostics found;
    try {
        create_ai_data_from_md(file, m_brask_manager->game_data, m_brask_manager->enemy(), m_brask_manager->ai_data(),
                               found);
    } catch (const AICodeError&) {
        // Nothing was replaced; the diagnostics say why.
        restore_rows();
        m_code_widget->keep_diagnostics(found);
        m_code_widget->show_ai_errors();
        return;
    } catch (const QuillaneError& error) {
        // What the compiler listed before the failure is shown with the next compile report.
        m_code_widget->keep_diagnostics(found);
        restore_rows();
        report_failure(QStringLiteral("Cannot import %1").arg(QFileInfo(file).fileName()), failure_text(error));
        return;
    }
    m_code_widget->keep_diagnostics(found);
    m_document.set_modified();
    build_rows();
    // Names the compiler did not know became stops: say so now rather than at some later Compute.
    m_code_widget->show_ai_errors();
}

void BraskAIWidget::export_md(const QString& path)
{
    if (m_file_loaded.isEmpty() || !m_brask_manager->has_monster())
        return;
    QString file = path;
    if (file.isEmpty()) {
        // Only the extension changes: a folder named "x.dat" or "mods.database" stays as it is.
        QString proposed = m_file_loaded;
        // The extension test ignores case, so enemy.DAT proposes enemy.md, while enemy.bin
        // proposes enemy.bin.md.
        if (proposed.endsWith(QStringLiteral(".dat"), Qt::CaseInsensitive))
            proposed.chop(4);
        proposed += QStringLiteral(".md");
        file = QFileDialog::getSaveFileName(this, QStringLiteral("Md file to save"), proposed);
        if (file.isEmpty())
            return;
    }
    try {
        create_md_from_ai_data(file, m_brask_manager->game_data, m_brask_manager->ai_data());
    } catch (const QuillaneError& error) {
        // A failed export leaves the model and the rows untouched, so nothing needs rebuilding.
        report_failure(QStringLiteral("Cannot export %1").arg(QFileInfo(file).fileName()), failure_text(error));
    }
}

void BraskAIWidget::create_ai_data_from_md(const QString& md_file, const GameData& game_data, MonsterAnalyser& monster,
                                           BraskManager::AISections& ai_sections, aisyntax::Diagnostics& diagnostics)
{
    // The monster is passed to the Markdown reader wrapped by CodeMonsterData::of.
    AIMarkdown::create_ai_data_from_md(md_file, game_data, CodeMonsterData::of(monster), ai_sections, diagnostics);
}

void BraskAIWidget::create_md_from_ai_data(const QString& md_file, const GameData& game_data,
                                           const BraskManager::AISections& ai_sections)
{
    AIMarkdown::create_md_from_ai_data(md_file, game_data, ai_sections);
}
