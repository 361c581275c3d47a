/*
 * Builds the hub window: a selector over seven editors, each in its own scroll area inside a
 * stack, a row of external tool launchers with an update panel, the game folder panel, and the
 * File and Help menus. m_current_editor names the shown editor, and every menu action works on it.
 * show_editor moves the selector and runs _program_option_change, which swaps the stacked page.
 * Each editor's document signals lead to refresh_document_marks, which renews the selector marks,
 * the window title, the panel's shown line and the enabled state of the actions. Recent files and
 * the window geometry are kept in QSettings.
 */
#include "kelvornwidget.h"

#include "braskaiwidget.h"
#include "braskseqwidget.h"
#include "braskxlsxwidget.h"
#include "draweditorwidget.h"
#include "drosselwidget.h"
#include "editorpage.h"
#include "externaltoolwidget.h"
#include "gamefolderpanel.h"
#include "garrowshop.h"
#include "hubfilekind.h"
#include "kelvornlauncher.h"
#include "kelvornversion.h"
#include "platformfile.h"
#include "pollettranslator.h"
#include "quillanelog.h"
#include "runtimepaths.h"
#include "saveasker.h"
#include "toolupdatewidget.h"
#include "windowsprogram.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

// Only the constructor reads this, so set_log_to_file must run before the window is built for the
// standard streams to go to a log file.
bool g_log_to_file = false;

// One button of the tool row: its icon file, its tooltip, the names ticked for download (one tool
// may bring several), and where its program lives.
struct ExternalTool {
    const char* icon;
    const char* tooltip;
    QStringList update_names;
    // The program in "ExternalTools/<folder>/<file>"; no folder: this program itself.
    const char* folder;
    const char* file;
};

// The tool row, left to right; the launchers are created in the same order.
const ExternalTool EXTERNAL_TOOLS[KelvornWidget::NB_EXTERNAL_TOOL] = {
    {"tamsel.ico", "Launch Kelvorn", {QStringLiteral("Self")}, nullptr, nullptr},
    {"braskGui.ico", "Launch original brask soft", {QStringLiteral("BraskGui")}, "BraskGui", "Brask.exe"},
    {"Vintor.ico", "Launch Vintor (init.out editor)", {QStringLiteral("Vintor")}, "Vintor", "Vintor.exe"},
    {"melsk.ico", "Launch melsk (price.bin editor)", {QStringLiteral("Melsk")}, "Melsk", "Melsk.exe"},
    {"pardle.ico", "Launch pardle (mweapon.bin editor)", {QStringLiteral("Pardle")}, "Pardle", "Pardle.exe"},
    {"hollin.ico", "Launch hollin (kernel.bin editor)", {QStringLiteral("Hollin")}, "Hollin", "Hollin.exe"},
    {"fenwold.ico", "Launch Fenwold (Scene.out editor)", {QStringLiteral("Fenwold")}, "Fenwold", "Fenwold.exe"},
    {"lurvin.ico", "Launch lurvin (Save editor)", {QStringLiteral("Lurvin")}, "Lurvin", "Lurvin.exe"},
    {"ostrik.ico", "Launch ostrik (Archive editor)", {QStringLiteral("Ostrik"), QStringLiteral("OstrikCli")}, "Ostrik", "Ostrik.exe"},
};

// A tool without a folder relaunches Kelvorn itself; the others run an .exe under ExternalTools,
// found through writable_path.
std::unique_ptr<ExeLauncher> make_launcher(const ExternalTool& tool)
{
    if (!tool.folder)
        return std::make_unique<KelvornLauncher>();
    return std::make_unique<ExeLauncher>(writable_path(QStringLiteral("ExternalTools/") + QLatin1String(tool.folder) +
                                                       QLatin1Char('/') + QLatin1String(tool.file)));
}

// Where each editor's part of the README starts (the selector's labels differ from it in places).
const QStringList README_ENTRIES = {
    QStringLiteral("BraskAI (AI editor)"),
    QStringLiteral("BraskXlsx (Stat editor)"),
    QStringLiteral("PolletTranslator (All text editor)"),
    QStringLiteral("GarrowShop (Shop editor)"),
    QStringLiteral("Drossel (Card value editor)"),
    QStringLiteral("BraskSeq (Anim seq editor)"),
    QStringLiteral("Draw point editor"),
};

// Settings keys.
const QString GEOMETRY_KEY = QStringLiteral("hub/geometry");
const QString RECENT_KEY = QStringLiteral("hub/recent_files");
const QString ERROR_TITLE = QStringLiteral("Kelvorn - Error");

// One recent file is kept as "<editor tool>\t<path>": the tool name stays right if the selector's
// order ever changes.
QString recent_entry(const QString& tool, const QString& path)
{
    return tool + QLatin1Char('\t') + path;
}

// The first control of `editor` that Tab reaches, or null.
QWidget* first_focusable(QWidget* editor)
{
    // Walks the window's focus chain from just after the editor. It stops at the first widget
    // outside the editor, or when the chain wraps back to it; only visible, enabled widgets that
    // Tab reaches count.
    for (QWidget* widget = editor->nextInFocusChain(); widget && widget != editor; widget = widget->nextInFocusChain()) {
        if (!editor->isAncestorOf(widget))
            break;
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(editor) && widget->isEnabled())
            return widget;
    }
    return nullptr;
}

} // namespace

KelvornWidget::KelvornWidget(const QString& resources_path, const QString& game_data_path, QWidget* parent)
    : QWidget(parent)
{
    // This runs before anything else, so output from building the editors already goes to the log.
    if (g_log_to_file)
        setup_logging();

    const QDir resources(resources_path);
    setWindowTitle(QStringLiteral("Kelvorn"));
    setWindowIcon(QIcon(resources.filePath(QStringLiteral("tamsel.ico"))));
    auto* main_layout = new QVBoxLayout(this);

    // Editor selector
    auto* selector_layout = new QHBoxLayout;
    selector_layout->addWidget(new QLabel(QStringLiteral("Tamsel tools:"), this));
    m_program_selector = new QComboBox(this);
    // The selector's labels come from TAMSEL_OPTION_ITEMS, index for index with m_editors below.
    m_program_selector->addItems(TAMSEL_OPTION_ITEMS);
    m_program_selector->setCurrentIndex(0);
    m_program_selector->setToolTip(QStringLiteral("Choose which program to edit your c0m file"));
    // activated fires only on a user's choice; show_editor sets the index itself and then calls
    // the slot directly.
    connect(m_program_selector, &QComboBox::activated, this, &KelvornWidget::_program_option_change);
    selector_layout->addWidget(m_program_selector);
    m_game_folder_button = new QPushButton(QStringLiteral("Open game folder…"), this);
    m_game_folder_button->setToolTip(QStringLiteral("List the files of your game folder and open them in the editors; "
                                                    "edits are saved to a mod folder, never into the game"));
    connect(m_game_folder_button, &QPushButton::clicked, this, &KelvornWidget::open_game_folder);
    // Under the selector, so the header stays as wide as before and fits a 1280-pixel screen.
    auto* selector_column = new QVBoxLayout;
    selector_column->addLayout(selector_layout);
    selector_column->addWidget(m_game_folder_button, 0, Qt::AlignLeft);

    // External tool row. The update panel always reads its icon from the default "Resources".
    auto* tool_layout = new QHBoxLayout;
    // The lambda is asked at download time, so it reads the tick boxes as they are then.
    m_update_widget =
        new ToolUpdateWidget([this] { return tools_to_update(); }, resource_path(QStringLiteral("Resources")), this);
    tool_layout->addWidget(m_update_widget, 0, Qt::AlignCenter);
    tool_layout->addWidget(new QLabel(QStringLiteral("External program:"), this), 0, Qt::AlignCenter);
    for (int i = 0; i < NB_EXTERNAL_TOOL; ++i) {
        const ExternalTool& tool = EXTERNAL_TOOLS[i];
        // i is captured by value, giving each button its own launcher index.
        auto* widget = new ExternalToolWidget(
            resources.filePath(QLatin1String(tool.icon)),
            [this, i] { launch_tool(i); },
            QLatin1String(tool.tooltip), this);
        m_tool_widgets[static_cast<size_t>(i)] = widget;
        tool_layout->addWidget(widget, 0, Qt::AlignCenter);
    }
    tool_layout->addStretch(1);

    // Header and separator
    m_header_widget = new QWidget(this);
    auto* header_layout = new QHBoxLayout(m_header_widget);
    header_layout->addLayout(selector_column);
    header_layout->addLayout(tool_layout);
    header_layout->addStretch(1);
    m_separator = new QFrame(this);
    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setLineWidth(1);

    // Editors, in selector order
    m_editors = {
        new BraskAIWidget(resources_path, game_data_path, this),
        new BraskXlsxWidget(resources_path, game_data_path, this),
        new PolletTranslator(resources_path, game_data_path, this),
        new GarrowShop(resources_path, this),
        new DrosselWidget(resources_path, game_data_path, this),
        new BraskSeqWidget(resources_path, game_data_path, this),
        new DrawEditorWidget(resources_path, game_data_path, this),
    };
    // Every editor reports the files it opens, for the recent list. Only editors holding a
    // document also report modified, path and origin changes, and each of these renews the marks
    // and the title.
    for (int i = 0; i < NB_EDITOR; ++i) {
        EditorPage* editor = m_editors[static_cast<size_t>(i)];
        connect(editor, &EditorPage::file_opened, this, [this, i](const QString& path) { remember_file(i, path); });
        if (!editor->holds_document())
            continue;
        connect(&editor->document(), &Document::modified_changed, this, &KelvornWidget::refresh_document_marks);
        connect(&editor->document(), &Document::file_path_changed, this, &KelvornWidget::refresh_document_marks);
        connect(&editor->document(), &Document::origin_changed, this, &KelvornWidget::refresh_document_marks);
    }
    GameFolderPanel::Hub hub;
    // Indices 0, 2 and 3 are the AI editor, the translator and the shop editor in the list above;
    // the casts rely on that order.
    hub.ai_editor = static_cast<BraskAIWidget*>(m_editors[0]);
    hub.translator = static_cast<PolletTranslator*>(m_editors[2]);
    hub.shop_editor = static_cast<GarrowShop*>(m_editors[3]);
    hub.show_editor = [this](QWidget* editor) { show_editor(editor); };
    // Gives null when the shown editor holds no document, so the panel sees no file then.
    hub.shown_editor = [this] {
        const int index = m_program_selector->currentIndex();
        return index >= 0 && index < NB_EDITOR ? document_editor(index) : nullptr;
    };
    m_game_panel = new GameFolderPanel(hub, this);
    m_game_panel->hide();

    // Launchers, in row order
    for (int i = 0; i < NB_EXTERNAL_TOOL; ++i)
        m_launchers[static_cast<size_t>(i)] = make_launcher(EXTERNAL_TOOLS[i]);

    // Each editor in its own scroll area: one taller or wider than the window scrolls inside it, and
    // the window keeps the size the user gave it whichever editor is shown.
    m_stack = new QStackedWidget(this);
    for (int i = 0; i < NB_EDITOR; ++i) {
        auto* page = new QScrollArea(m_stack);
        page->setWidgetResizable(true);
        page->setFrameShape(QFrame::NoFrame);
        // The scroll area takes no focus itself, so Tab passes straight into the editor.
        page->setFocusPolicy(Qt::NoFocus);
        page->setWidget(m_editors[static_cast<size_t>(i)]);
        m_pages[static_cast<size_t>(i)] = page;
        m_stack->addWidget(page);
    }
    // Hidden once in their pages (a page shows its editor when it takes it).
    for (int i = 1; i < NB_EDITOR; ++i)
        m_editors[static_cast<size_t>(i)]->hide();

    main_layout->addWidget(m_header_widget);
    main_layout->addWidget(m_separator);
    // The game folder's tree, when open, on the left of the editors.
    auto* body_layout = new QHBoxLayout;
    body_layout->addWidget(m_game_panel);
    // A stretch of 1 gives the stack all the width left over beside the panel.
    body_layout->addWidget(m_stack, 1);
    main_layout->addLayout(body_layout, 1);

    // Keep room for the update bars, so showing them during a download doesn't move the editors.
    m_update_widget->progress()->show();
    m_update_widget->progress_current_download()->show();
    m_header_widget->setFixedHeight(m_header_widget->sizeHint().height());
    m_update_widget->progress()->hide();
    m_update_widget->progress_current_download()->hide();

    // Menus are built before first_start_size and refresh_document_marks, since both read
    // m_menu_bar or the actions that build_menus creates.
    build_menus();
    main_layout->setMenuBar(m_menu_bar);
    // This runs after all widgets exist, because it reorders the finished focus chain.
    order_focus_chain();
    setAcceptDrops(true);

    // The size and place the window had when it last closed, or one that fits the screen.
    QSettings settings;
    // restoreGeometry fails on the first start, when nothing is stored. The window then takes
    // first_start_size, centred on its screen's free area.
    if (!restoreGeometry(settings.value(GEOMETRY_KEY).toByteArray())) {
        resize(first_start_size());
        if (const QScreen* shown_on = screen()) {
            QRect frame(QPoint(0, 0), size());
            frame.moveCenter(shown_on->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    // Sets the title and the action states once, since no document signal has fired yet.
    refresh_document_marks();
    focus_editor();
}

// The width is the widest editor plus the left margin on both sides. The height is the tallest
// editor plus the menu bar, header, separator, top and bottom margins and the two spacings between
// header, separator and body. The screen bound then applies: a wanted height of 1100 on a screen
// with 1040 free pixels becomes 1040 - 48 = 992, never below minimumSizeHint.
QSize KelvornWidget::first_start_size() const
{
    QSize wanted = minimumSizeHint();
    int editor_height = 0;
    for (EditorPage* editor : m_editors) {
        wanted.setWidth(std::max(wanted.width(), editor->sizeHint().width() + 2 * layout()->contentsMargins().left()));
        editor_height = std::max(editor_height, editor->sizeHint().height());
    }
    const int frame_height = m_menu_bar->sizeHint().height() + m_header_widget->height() + m_separator->sizeHint().height() +
                             layout()->contentsMargins().top() + layout()->contentsMargins().bottom() +
                             2 * layout()->spacing();
    wanted.setHeight(std::max(wanted.height(), editor_height + frame_height));
    const QScreen* shown_on = screen();
    if (!shown_on)
        return wanted;
    // Room for the window frame the desktop adds around it.
    const QSize room = shown_on->availableGeometry().size() - QSize(16, 48);
    return wanted.boundedTo(room).expandedTo(minimumSizeHint());
}

// Gives null for an editor that holds no document, so marks, saving and closing skip that editor.
EditorPage* KelvornWidget::document_editor(int index) const
{
    EditorPage* editor = m_editors.at(static_cast<size_t>(index));
    return editor->holds_document() ? editor : nullptr;
}

void KelvornWidget::build_menus()
{
    m_menu_bar = new QMenuBar(this);
    QMenu* file = m_menu_bar->addMenu(QStringLiteral("&File"));
    m_open_action = file->addAction(QStringLiteral("&Open…"));
    m_open_action->setShortcut(QKeySequence::Open);
    m_open_action->setToolTip(QStringLiteral("Open a file in the editor shown"));
    // The lambda reads m_current_editor when it is triggered, so it always opens a file in the
    // editor shown at that moment.
    connect(m_open_action, &QAction::triggered, this, [this] { m_editors[static_cast<size_t>(m_current_editor)]->open_action(); });
    m_recent_menu = file->addMenu(QStringLiteral("Open &recent"));
    QAction* game_folder = file->addAction(QStringLiteral("Open &game folder…"));
    connect(game_folder, &QAction::triggered, this, &KelvornWidget::open_game_folder);
    m_save_action = file->addAction(QStringLiteral("&Save"));
    m_save_action->setShortcut(QKeySequence::Save);
    connect(m_save_action, &QAction::triggered, this,
            [this] { m_editors[static_cast<size_t>(m_current_editor)]->save_document(); });
    m_save_all_action = file->addAction(QStringLiteral("Save &all"));
    m_save_all_action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(m_save_all_action, &QAction::triggered, this, [this] {
        // The shown index is taken before saving because save_all_documents changes which editor
        // is current.
        const int shown = m_current_editor;
        // Each editor is shown while it saves; the one the user was in comes back unless a save failed.
        if (save_all_documents())
            show_editor(shown);
    });
    file->addSeparator();
    m_quit_action = file->addAction(QStringLiteral("&Quit"));
    m_quit_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(m_quit_action, &QAction::triggered, this, &QWidget::close);

    QMenu* help = m_menu_bar->addMenu(QStringLiteral("&Help"));
    m_readme_action = help->addAction(QStringLiteral("Kelvorn &README"));
    m_readme_action->setShortcut(QKeySequence(Qt::Key_F1));
    connect(m_readme_action, &QAction::triggered, this, &KelvornWidget::show_readme);
    QAction* about = help->addAction(QStringLiteral("&About Kelvorn"));
    connect(about, &QAction::triggered, this, &KelvornWidget::show_about);

    // Shortcuts work wherever the focus is in the window, menu bar shown or not.
    addActions({m_open_action, m_save_action, m_save_all_action, m_quit_action, m_readme_action});
    for (EditorPage* editor : m_editors)
        if (editor->holds_document())
            connect(&editor->document(), &Document::modified_changed, this, &KelvornWidget::refresh_actions);
    // Fills the recent menu from the settings at start.
    refresh_recent_menu();
}

// Open follows whether the shown editor is enabled. Save all is enabled whenever any editor
// holding a document, shown or not, has unsaved edits.
void KelvornWidget::refresh_actions()
{
    EditorPage* editor = m_editors[static_cast<size_t>(m_current_editor)];
    const bool usable = editor->isEnabled();
    m_open_action->setEnabled(usable);
    // Save writes the open file: nothing to write before one is open.
    m_save_action->setEnabled(usable && editor->holds_document() && !editor->current_file_name().isEmpty());
    bool any_modified = false;
    for (EditorPage* page : m_editors)
        any_modified = any_modified || (page->holds_document() && page->has_unsaved_edits());
    m_save_all_action->setEnabled(any_modified);
}

void KelvornWidget::order_focus_chain()
{
    // Built header first, so Tab crossed the whole tool row before reaching an editor. The tool row
    // goes to the end: the selector, then the shown editor, then the tool row.
    QList<QWidget*> tool_row;
    // Gathers every header widget that Tab reaches, except the selector, in the chain's current
    // order.
    for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain())
        if (m_header_widget->isAncestorOf(widget) && widget != m_program_selector && (widget->focusPolicy() & Qt::TabFocus))
            tool_row.append(widget);
    // Qt orders only widgets that take the focus: the last such one outside the header.
    QWidget* last = previousInFocusChain();
    // Walks back from the end of the chain to the last focusable widget outside the header; the
    // tool row is chained after it.
    while (last != this && (m_header_widget->isAncestorOf(last) || last->focusPolicy() == Qt::NoFocus))
        last = last->previousInFocusChain();
    // With no such widget, the chain is left as it is.
    if (last == this)
        return;
    for (QWidget* widget : tool_row) {
        // Each setTabOrder moves one tool widget right after the previous one, keeping the row's
        // left-to-right order.
        setTabOrder(last, widget);
        last = widget;
    }
}

void KelvornWidget::focus_editor()
{
    if (QWidget* first = first_focusable(m_editors[static_cast<size_t>(m_current_editor)]))
        first->setFocus(Qt::OtherFocusReason);
}

void KelvornWidget::show_editor(int index)
{
    // setCurrentIndex does not emit activated, so the slot is called by hand to switch the page.
    m_program_selector->setCurrentIndex(index);
    _program_option_change();
}

KelvornWidget::~KelvornWidget() = default;

void KelvornWidget::launch_tool(int index)
{
    ExeLauncher& launcher = *m_launchers[static_cast<size_t>(index)];
    const ExeLauncher::LaunchStatus status = launcher.launch();
    if (status == ExeLauncher::LaunchStatus::Started)
        return;
    // Any status other than Started ends in a warning box carrying the launcher's message.
    QString text = launcher.last_message();
    if (status == ExeLauncher::LaunchStatus::NotFound) {
        // Entry 0's update name is "Self", so it is given the program's name instead.
        const QString name = index == 0 ? QStringLiteral("Kelvorn") : EXTERNAL_TOOLS[index].update_names.first();
        text += QStringLiteral("\n\n%1 is not installed. To install it, tick the box above its button and click "
                               "\"Download all tools\" (left of the tool row).")
                    .arg(name);
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kelvorn - Error"), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QStringList KelvornWidget::tools_to_update() const
{
    QStringList names;
    // When Ostrik's box is ticked, both of its names go to the download list.
    for (int i = 0; i < NB_EXTERNAL_TOOL; ++i)
        if (m_tool_widgets[static_cast<size_t>(i)]->update_selected())
            names += EXTERNAL_TOOLS[i].update_names;
    return names;
}

void KelvornWidget::_program_option_change()
{
    const int index = m_program_selector->currentIndex();
    // An index outside the editors, such as -1 from an empty selector, is only logged and the page
    // stays as it was; the marks are renewed either way.
    if (index >= 0 && index < NB_EDITOR) {
        // The window keeps its size: the editor fits into it, scrolling when larger.
        m_current_editor = index;
        m_stack->setCurrentIndex(index);
        // Only the shown editor is visible, so the hidden editors drop out of the Tab order.
        for (int i = 0; i < NB_EDITOR; ++i)
            m_editors[static_cast<size_t>(i)]->setVisible(i == index);
    } else {
        quillane_log(QStringLiteral("Unexpected program option index:%1 and name %2")
                         .arg(index)
                         .arg(m_program_selector->currentText()));
    }
    refresh_document_marks();
}

void KelvornWidget::open_game_folder()
{
    m_game_panel->open_game_folder();
}

void KelvornWidget::show_editor(QWidget* editor)
{
    // A widget that is none of the editors changes nothing.
    for (int i = 0; i < NB_EDITOR; ++i)
        if (m_editors[static_cast<size_t>(i)] == editor) {
            show_editor(i);
            return;
        }
}

void KelvornWidget::refresh_document_marks()
{
    // An editor with unsaved edits gets " *" after its selector label. The title names the shown
    // document only once it has a path or edits: "Kelvorn - ", then its display name, its origin
    // note, and "*" when it is modified.
    for (int i = 0; i < NB_EDITOR; ++i) {
        EditorPage* editor = document_editor(i);
        const bool modified = editor && editor->has_unsaved_edits();
        m_program_selector->setItemText(i, TAMSEL_OPTION_ITEMS[i] + (modified ? QStringLiteral(" *") : QString()));
    }
    QString title = QStringLiteral("Kelvorn");
    const int index = m_program_selector->currentIndex();
    if (index >= 0 && index < NB_EDITOR) {
        if (EditorPage* editor = document_editor(index)) {
            const Document& document = editor->document();
            if (!document.file_path().isEmpty() || document.is_modified())
                title += QStringLiteral(" - ") + document.display_name() + document.origin_note() + (document.is_modified() ? QStringLiteral("*") : QString());
        }
    }
    setWindowTitle(title);
    // The panel is null until the constructor has created it.
    if (m_game_panel)
        m_game_panel->refresh_shown();
    refresh_actions();
}

bool KelvornWidget::save_all_documents()
{
    // Returns false at the first save that fails, leaving that editor shown and the later ones
    // unsaved. It returns true when every save succeeded or none was needed.
    for (int i = 0; i < NB_EDITOR; ++i) {
        EditorPage* editor = document_editor(i);
        if (!editor || !editor->has_unsaved_edits())
            continue;
        // Shown while it saves, so its dialogs and error box belong to what the user sees.
        show_editor(i);
        if (!editor->save_document())
            return false;
    }
    return true;
}

void KelvornWidget::closeEvent(QCloseEvent* event)
{
    QStringList unsaved;
    // Each unsaved document is listed as "selector label: path", or as its display name when it
    // has no path yet.
    for (int i = 0; i < NB_EDITOR; ++i) {
        EditorPage* editor = document_editor(i);
        if (!editor || !editor->has_unsaved_edits())
            continue;
        const Document& document = editor->document();
        const QString file = document.file_path().isEmpty() ? document.display_name()
                                                            : QDir::toNativeSeparators(document.file_path());
        unsaved << TAMSEL_OPTION_ITEMS[i] + QStringLiteral(": ") + file;
    }
    // With nothing unsaved, the window closes at once and its geometry is remembered.
    if (unsaved.isEmpty()) {
        event->accept();
        QSettings().setValue(GEOMETRY_KEY, saveGeometry());
        return;
    }
    const SaveQuestion question{QStringLiteral("Kelvorn - Unsaved changes"),
                                QStringLiteral("These editors have unsaved changes. Save them before closing?"),
                                unsaved.join(QLatin1Char('\n')), true};
    bool close = false;
    // Discard closes without saving; Cancel, and a Save that fails, keep the window open with its
    // edits.
    switch (ask_to_save(this, question)) {
    case SaveChoice::Save:
        // A save that did not write keeps the window, and every edit not yet saved, open.
        close = save_all_documents();
        break;
    case SaveChoice::Discard:
        close = true;
        break;
    case SaveChoice::Cancel:
        break;
    }
    if (close)
        event->accept();
    else
        event->ignore();
    // The geometry is stored only when the window really closes.
    if (event->isAccepted())
        QSettings().setValue(GEOMETRY_KEY, saveGeometry());
}

// ---- Recent files, dropped files, help ----

QStringList KelvornWidget::recent_files() const
{
    QStringList paths;
    for (const QString& entry : QSettings().value(RECENT_KEY).toStringList())
        paths << entry.section(QLatin1Char('\t'), 1);
    return paths;
}

void KelvornWidget::remember_file(int editor, const QString& path)
{
    // Paths are stored absolute, so the same file reached through different relative paths counts
    // once.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QSettings settings;
    QStringList entries = settings.value(RECENT_KEY).toStringList();
    // A file is kept once, with the editor that opened it last.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const QString& entry) { return entry.section(QLatin1Char('\t'), 1) == absolute; }),
                  entries.end());
    entries.prepend(recent_entry(m_editors[static_cast<size_t>(editor)]->tool(), absolute));
    // The oldest entries drop off once the list grows past NB_RECENT_FILE.
    while (entries.size() > NB_RECENT_FILE)
        entries.removeLast();
    settings.setValue(RECENT_KEY, entries);
    refresh_recent_menu();
}

void KelvornWidget::refresh_recent_menu()
{
    m_recent_menu->clear();
    const QStringList entries = QSettings().value(RECENT_KEY).toStringList();
    int number = 0;
    for (const QString& entry : entries) {
        // Entries are matched to editors by tool name, not by index. An entry whose tool no editor
        // reports, or whose path is empty, is skipped and not numbered.
        const QString tool = entry.section(QLatin1Char('\t'), 0, 0);
        const QString path = entry.section(QLatin1Char('\t'), 1);
        int editor = -1;
        for (int i = 0; i < NB_EDITOR; ++i)
            if (m_editors[static_cast<size_t>(i)]->tool() == tool)
                editor = i;
        if (editor < 0 || path.isEmpty())
            continue;
        ++number;
        // number gives each listed entry a 1-based & accelerator, counting only the entries
        // actually shown.
        QAction* action = m_recent_menu->addAction(
            QStringLiteral("&%1 %2 (%3)").arg(number).arg(QDir::toNativeSeparators(path), TAMSEL_OPTION_ITEMS[editor]));
        connect(action, &QAction::triggered, this, [this, editor, path] { open_recent(editor, path); });
    }
    if (number == 0) {
        m_recent_menu->addAction(QStringLiteral("No recent files"))->setEnabled(false);
        return;
    }
    m_recent_menu->addSeparator();
    connect(m_recent_menu->addAction(QStringLiteral("Clear the list")), &QAction::triggered, this, [this] {
        QSettings().remove(RECENT_KEY);
        refresh_recent_menu();
    });
}

void KelvornWidget::open_recent(int editor, const QString& path)
{
    // A file gone from disk is dropped from the list by its exact stored entry, and the user is
    // told why.
    if (!QFileInfo(path).isFile()) {
        QSettings settings;
        QStringList entries = settings.value(RECENT_KEY).toStringList();
        entries.removeAll(recent_entry(m_editors[static_cast<size_t>(editor)]->tool(), path));
        settings.setValue(RECENT_KEY, entries);
        refresh_recent_menu();
        refuse(QStringLiteral("%1 is not there any more; it is taken off the recent files.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    // The editor is shown before opening, so its dialogs appear over the visible page.
    show_editor(editor);
    m_editors[static_cast<size_t>(editor)]->open_path(path);
}

void KelvornWidget::open_files(const QStringList& paths)
{
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        // Folders and missing paths are refused one at a time; the remaining paths still open.
        if (!QFileInfo(path).isFile()) {
            refuse(QStringLiteral("%1 is not a file Kelvorn can open.").arg(QDir::toNativeSeparators(path)));
            continue;
        }
        // hub_file_kind reads the file's first bytes, so a monster file under another name still
        // finds its editors.
        const HubFileKind kind = hub_file_kind(path);
        const QList<int> editors = hub_editors_for(kind, name);
        if (editors.isEmpty()) {
            refuse(hub_refusal(kind, name));
            continue;
        }
        // The shown editor wins when it takes the kind. For example, a c0mNNN.dat dropped while
        // the translator is shown opens there; otherwise it opens in the AI editor, the first one
        // for monster files.
        const int target = editors.contains(m_current_editor) ? m_current_editor : editors.first();
        show_editor(target);
        m_editors[static_cast<size_t>(target)]->open_path(path);
    }
}

void KelvornWidget::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // A drag is accepted only when every URL is a local file; one remote URL refuses the whole
    // drag.
    const bool files = !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
    if (files)
        event->acceptProposedAction();
    else
        event->ignore();
}

void KelvornWidget::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->acceptProposedAction();
    // Opened once the drop is over: a question box inside the drop would hold the source program.
    QMetaObject::invokeMethod(
        this, [this, paths] { open_files(paths); }, Qt::QueuedConnection);
}

void KelvornWidget::refuse(const QString& text)
{
    // Refusals are logged as well as shown in a box.
    quillane_log(text);
    QMessageBox box(QMessageBox::Warning, ERROR_TITLE, text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void KelvornWidget::show_about()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Kelvorn - About"),
                    QStringLiteral("Kelvorn\n%1\n\nA modding workbench for Final Fantasy VIII: the AI, stat, text, "
                                   "shop, card, animation sequence and draw point editors in one window.")
                        .arg(kelvorn_version_text()),
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.setIconPixmap(windowIcon().pixmap(64, 64));
    box.exec();
}

void KelvornWidget::show_readme()
{
    // Beside the program (an installation or the build folder), else in the working folder.
    QString path;
    // applicationDirPath is tried first; the working folder is used only when no README lies
    // beside the program.
    for (const QString& folder : {QCoreApplication::applicationDirPath(), QDir::currentPath()}) {
        const QString candidate = QDir(folder).filePath(QStringLiteral("README.md"));
        if (QFileInfo(candidate).isFile()) {
            path = candidate;
            break;
        }
    }
    QFile file(path);
    // path is empty when neither folder holds the file; the message names only the program's
    // folder.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        refuse(QStringLiteral("The README (README.md) was not found beside Kelvorn in %1.")
                   .arg(QDir::toNativeSeparators(QCoreApplication::applicationDirPath())));
        return;
    }
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Kelvorn - README"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QTextBrowser(&dialog);
    text->setObjectName(QStringLiteral("readme"));
    // As written: Qt's Markdown reader drops parts of it (the " *" and "*" it quotes open emphasis).
    text->setPlainText(QString::fromUtf8(file.readAll()));
    // Opened at the shown editor's part, once the dialog is laid out.
    text->find(README_ENTRIES.value(m_current_editor));
    QMetaObject::invokeMethod(
        text, [text] { text->ensureCursorVisible(); }, Qt::QueuedConnection);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // The dialog is no larger than the hub window, nor larger than 900 by 700 pixels.
    dialog.resize(std::min(width(), 900), std::min(height(), 700));
    dialog.exec();
}

QString KelvornWidget::log_file_name(const QDateTime& start)
{
    // Returns a relative path under logs/, with the start time written as year, month, day, then
    // hour, minute, second; setup_logging resolves it with writable_path.
    return QStringLiteral("logs/Kelvorn_") + start.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".log");
}

void KelvornWidget::set_log_to_file(bool enabled)
{
    // Only a window built after this call reads the flag.
    g_log_to_file = enabled;
}

void KelvornWidget::setup_logging(const QDateTime& start)
{
    // Beside the program, or in the user's data folder when the program's folder is read-only.
    const QString name = writable_path(log_file_name(start));
    // Creates the log's folder first, since a file cannot be opened in a folder that does not
    // exist.
    QDir().mkpath(QFileInfo(name).absolutePath());
    // Both streams share the one file, so lines stay in the order they were written.
    const QString error = redirect_standard_streams(name);
    if (!error.isEmpty()) {
        // Keep the console rather than lose the output.
        const QByteArray message = (QStringLiteral("Cannot open the log file ") + name + QStringLiteral(": ") + error + QLatin1Char('\n'))
                                       .toUtf8();
        std::fwrite(message.constData(), 1, static_cast<size_t>(message.size()), stderr);
    }
}
