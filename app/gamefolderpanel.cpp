/*
 * Lists a game folder on a worker thread and opens its files in the hub's editors, with saves
 * redirected to a mod folder. load_game_folder shares a GameFolderListing with a QThread; the
 * worker builds the GameInstall and the tree's items and reports progress to the bar by queued
 * calls, and listing_done then moves those results into the model on the GUI thread. Opening a
 * file prepares an InstallEdit staged in a temporary folder, hands its paths to the editor chosen
 * by file kind, and attaches an InstallOrigin to the document only when that editor really opened
 * the staged path. refresh_shown and revert_to_game_file read that origin back from the shown
 * editor. The mod folder and the language-only choice persist in QSettings; the mod folder is
 * reused only for the game folder it was chosen for.
 */
#include "gamefolderpanel.h"

#include "braskaiwidget.h"
#include "document.h"
#include "editorpage.h"
#include "gameinstall.h"
#include "garrowshop.h"
#include "installedit.h"
#include "pollettranslator.h"
#include "progressobserver.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>

#include <atomic>

namespace {

const QString TITLE = QStringLiteral("Kelvorn - Game folder");
const QString ERROR_TITLE = QStringLiteral("Kelvorn - Error");
// Set only on file rows; group heads lack it, so activating a head yields an empty path and opens
// nothing.
const int PATH_ROLE = Qt::UserRole + 1;

// The folder the open dialog starts in, updated after each successful listing.
const QString LAST_FOLDER_KEY = QStringLiteral("game/last_folder");
const QString MOD_FOLDER_KEY = QStringLiteral("game/mod_folder");
const QString MOD_FOLDER_GAME_KEY = QStringLiteral("game/mod_folder_game"); // the game folder it was chosen for
const QString LANGUAGE_ONLY_KEY = QStringLiteral("game/language_only");

// The tree's top-level row for a file kind, also the index into group_label; both menu kinds share
// group 2, and OTHER falls through to 8, "Other files".
int group_of(GameFileKind kind)
{
    switch (kind) {
    case GameFileKind::KERNEL: return 0;
    case GameFileKind::NAMEDIC: return 1;
    case GameFileKind::MENU_ARCHIVE:
    case GameFileKind::MENU_HEADER: return 2;
    case GameFileKind::MONSTER: return 3;
    case GameFileKind::SHOP: return 4;
    case GameFileKind::FIELD_TEXTS: return 5;
    case GameFileKind::WORLD_TEXTS: return 6;
    case GameFileKind::EXECUTABLE: return 7;
    case GameFileKind::OTHER: break;
    }
    return 8;
}

enum class Target { NONE,
                    TRANSLATOR,
                    AI_EDITOR,
                    SHOP_EDITOR };

// The editor that opens a kind; WORLD_TEXTS and OTHER have none, so open_install_file answers them
// with a box pointing to the command line.
Target target_of(GameFileKind kind)
{
    switch (kind) {
    case GameFileKind::KERNEL:
    case GameFileKind::NAMEDIC:
    case GameFileKind::MENU_ARCHIVE:
    case GameFileKind::MENU_HEADER:
    case GameFileKind::FIELD_TEXTS:
    case GameFileKind::EXECUTABLE: return Target::TRANSLATOR;
    case GameFileKind::MONSTER: return Target::AI_EDITOR;
    case GameFileKind::SHOP: return Target::SHOP_EDITOR;
    case GameFileKind::WORLD_TEXTS:
    case GameFileKind::OTHER: break;
    }
    return Target::NONE;
}

// Groups are shown through their files only: a filter never shows an empty group.
class FileFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        // A row with an invalid parent is a group head; it is rejected on its own, and recursive
        // filtering then keeps it only while one of its files matches, so a group with no files
        // stays hidden.
        return parent.isValid() && QSortFilterProxyModel::filterAcceptsRow(row, parent);
    }
};

// The tree's rows for the install's files, built on the worker (items are no objects of a thread).
QList<QList<QStandardItem*>> build_groups(const GameInstall& install)
{
    // Each group is a two-column row of head and empty size cell; heads are made for every group,
    // files or not, so a group's top-level row equals its number.
    QList<QList<QStandardItem*>> groups;
    QVector<QStandardItem*> heads;
    for (int g = 0; g < GameFolderPanel::NB_GROUP; ++g) {
        auto* head = new QStandardItem(GameFolderPanel::group_label(g));
        head->setEditable(false);
        auto* size = new QStandardItem();
        size->setEditable(false);
        heads.append(head);
        groups.append(QList<QStandardItem*>{head, size});
    }
    QVector<int> counts(GameFolderPanel::NB_GROUP, 0);
    for (const GameFile& file : install.files()) {
        const int g = group_of(file.kind);
        auto* name = new QStandardItem(file.path);
        name->setData(file.path, PATH_ROLE);
        name->setEditable(false);
        // The tooltip gives where the file lies inside its archive.
        name->setToolTip(file.archive_path);
        auto* size = new QStandardItem(QString::number(file.size));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        size->setEditable(false);
        heads[g]->appendRow({name, size});
        ++counts[g];
    }
    for (int g = 0; g < GameFolderPanel::NB_GROUP; ++g)
        heads[g]->setText(QStringLiteral("%1 (%2)").arg(GameFolderPanel::group_label(g)).arg(counts[g]));
    return groups;
}

// A file of the install as an editor's document stands for it: the saves go on to the mod folder.
class InstallOrigin : public DocumentOrigin {
public:
    InstallOrigin(std::shared_ptr<const GameInstall> install, InstallEdit edit)
        : m_install(std::move(install)), m_edit(std::move(edit))
    {
    }
    QString note() const override
    {
        // A mod copy of the executable is never reported as such: the && is evaluated before the
        // ?:, so both conditions must hold for the mod note.
        return m_edit.kind() != GameFileKind::EXECUTABLE && m_edit.from_mod() ? GameFolderPanel::FROM_MOD_NOTE
                                                                              : GameFolderPanel::FROM_GAME_NOTE;
    }
    QString save_folder() const override { return m_edit.save_folder(); }
    // Each write of the document is followed by the edit's publish, run against the install the
    // file came from.
    void after_write() override { m_edit.publish(*m_install); }

    const GameInstall& install() const { return *m_install; }
    const std::shared_ptr<const GameInstall>& shared_install() const { return m_install; }
    InstallEdit& edit() { return m_edit; }
    // The revert action: a mod copy of one of the install's files is shown.
    bool can_revert() const { return m_edit.kind() != GameFileKind::EXECUTABLE && m_edit.from_mod(); }

private:
    // Shared with the panel, so an open document keeps its install even after a new listing
    // replaces the panel's one.
    std::shared_ptr<const GameInstall> m_install;
    InstallEdit m_edit;
};

} // namespace

// Shared by the panel and its worker; progress goes to the bar by queued calls.
struct GameFolderListing : ProgressObserver {
    QString folder;
    QProgressBar* bar = nullptr;
    // Written on the GUI thread by cancel_listing and the panel's destructor, read by the worker
    // through cancelled().
    std::atomic<bool> stop{false};
    // Set by the worker, read once it has finished.
    std::unique_ptr<GameInstall> install;
    // Owned here until listing_done appends them to the model and clears the list; rows still held
    // when the listing dies, after a cancel for instance, are deleted here.
    QList<QList<QStandardItem*>> groups;
    QString error;
    bool was_cancelled = false;

    ~GameFolderListing() override
    {
        for (const QList<QStandardItem*>& row : groups)
            qDeleteAll(row);
    }
    void set_maximum(int maximum) override
    {
        QProgressBar* target = bar;
        // The worker must not touch a widget; the bar as context runs the call on its thread and
        // drops it if the bar is gone first.
        QMetaObject::invokeMethod(
            target, [target, maximum] { target->setMaximum(maximum); }, Qt::QueuedConnection);
    }
    void set_value(int value, const QString& label) override
    {
        QProgressBar* target = bar;
        QMetaObject::invokeMethod(
            target, [target, value, label] {
                target->setValue(value);
                // An empty label falls back to "%p%", the bar's percentage text.
                target->setFormat(label.isEmpty() ? QStringLiteral("%p%") : label);
            },
            Qt::QueuedConnection);
    }
    bool cancelled() const override { return stop; }
};

QString GameFolderPanel::group_label(int group)
{
    static const QStringList labels{QStringLiteral("Kernel"), QStringLiteral("Namedic"),
                                    QStringLiteral("Menu archive"), QStringLiteral("Monster files"),
                                    QStringLiteral("Shop"), QStringLiteral("Field texts"),
                                    QStringLiteral("World texts"), QStringLiteral("Executable"),
                                    QStringLiteral("Other files")};
    // An out-of-range group gives an empty string instead of failing.
    return labels.value(group);
}

GameFolderPanel::GameFolderPanel(const Hub& hub, QWidget* parent) : QWidget(parent), m_hub(hub)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_game_label = new QLabel(QStringLiteral("Game folder: none"), this);
    m_game_label->setTextFormat(Qt::PlainText);
    m_game_label->setWordWrap(true);
    layout->addWidget(m_game_label);

    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(QStringLiteral("Filter (part of a path)"));
    m_filter->setClearButtonEnabled(true);
    layout->addWidget(m_filter);

    m_model = new QStandardItemModel(this);
    m_proxy = new FileFilter(this);
    m_proxy->setSourceModel(m_model);
    // Lets a group head stay visible when one of its files matches, which FileFilter relies on.
    m_proxy->setRecursiveFilteringEnabled(true);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_proxy->setFilterKeyColumn(0);
    m_tree = new QTreeView(this);
    m_tree->setModel(m_proxy);
    m_tree->setUniformRowHeights(true);
    // Long paths are cut in the middle rather than at their end.
    m_tree->setTextElideMode(Qt::ElideMiddle); // the file's name stays in view
    m_tree->setToolTip(QStringLiteral("Double-click a file to open it in its editor"));
    m_tree->setMinimumWidth(320);
    layout->addWidget(m_tree, 1);
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_proxy->setFilterFixedString(text);
        // Matches inside collapsed groups are expanded into view; clearing the filter leaves the
        // tree expanded.
        if (!text.isEmpty())
            m_tree->expandAll();
    });
    connect(m_tree, &QTreeView::activated, this, [this](const QModelIndex& index) {
        // Activation can come from the size column; the path is read from the row's name cell,
        // where PATH_ROLE is set.
        const QString path = index.siblingAtColumn(0).data(PATH_ROLE).toString();
        if (!path.isEmpty())
            open_install_file(path);
    });

    auto* progress_row = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(true);
    progress_row->addWidget(m_progress, 1);
    m_cancel_button = new QPushButton(QStringLiteral("Cancel"), this);
    progress_row->addWidget(m_cancel_button);
    layout->addLayout(progress_row);
    m_progress->hide();
    m_cancel_button->hide();
    connect(m_cancel_button, &QPushButton::clicked, this, &GameFolderPanel::cancel_listing);

    auto* mod_row = new QHBoxLayout;
    mod_row->addWidget(new QLabel(QStringLiteral("Mod folder:"), this));
    m_mod_edit = new QLineEdit(this);
    m_mod_edit->setReadOnly(true);
    m_mod_edit->setToolTip(QStringLiteral("Where saving a file of the game folder writes it (the game folder itself "
                                          "is never written)"));
    mod_row->addWidget(m_mod_edit, 1);
    m_mod_button = new QPushButton(QStringLiteral("Choose…"), this);
    m_mod_button->setToolTip(QStringLiteral("Choose another mod folder"));
    mod_row->addWidget(m_mod_button);
    layout->addLayout(mod_row);
    m_language_only = new QCheckBox(QStringLiteral("Language-only mod"), this);
    m_language_only->setToolTip(QStringLiteral("Keep the language folder in the mod folder (<mod>/eng/...): the edit "
                                               "then applies to that language only"));
    // The box keeps its saved state even while disabled; language_only() also requires a listed,
    // non-Remaster install.
    m_language_only->setChecked(QSettings().value(LANGUAGE_ONLY_KEY, false).toBool());
    layout->addWidget(m_language_only);
    connect(m_mod_button, &QPushButton::clicked, this, &GameFolderPanel::choose_mod_folder);
    connect(m_language_only, &QCheckBox::toggled, this,
            [](bool checked) { QSettings().setValue(LANGUAGE_ONLY_KEY, checked); });

    auto* shown_row = new QHBoxLayout;
    m_shown_label = new QLabel(this);
    m_shown_label->setTextFormat(Qt::PlainText);
    m_shown_label->setWordWrap(true);
    shown_row->addWidget(m_shown_label, 1);
    m_revert_button = new QPushButton(QStringLiteral("Revert to the game's file"), this);
    m_revert_button->setToolTip(QStringLiteral("Remove the mod folder's copy of the shown file and show the game's file again"));
    shown_row->addWidget(m_revert_button);
    layout->addLayout(shown_row);
    connect(m_revert_button, &QPushButton::clicked, this, &GameFolderPanel::revert_to_game_file);

    m_status_label = new QLabel(this);
    m_status_label->setTextFormat(Qt::PlainText);
    m_status_label->setWordWrap(true);
    layout->addWidget(m_status_label);

    // These stay disabled until a listing succeeds; show_install enables them.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_mod_button, m_language_only, m_filter})
        widget->setEnabled(false);
    // With no document origin yet, this shows "no file of the game folder" and disables revert.
    refresh_shown();
}

GameFolderPanel::~GameFolderPanel()
{
    // Stopping and waiting ensures the worker has finished before the panel's widgets, the bar
    // among them, are destroyed.
    if (m_thread) {
        m_listing->stop = true;
        m_thread->wait();
    }
}

QString GameFolderPanel::mod_folder() const
{
    if (!m_install)
        return QString();
    // With no chosen folder, the install's default mod folder is used; e.g. after listing another
    // game folder, m_mod_folder is empty.
    return QDir::cleanPath(m_mod_folder.isEmpty() ? m_install->default_mod_folder() : m_mod_folder);
}

bool GameFolderPanel::language_only() const
{
    // On the 2019 Remaster this is false whatever the box shows.
    return m_language_only->isChecked() && m_install && m_install->release() != GameRelease::REMASTER_2019;
}

void GameFolderPanel::show_box(int icon, const QString& title, const QString& text)
{
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), title, text, QMessageBox::Ok, this);
    // Plain text, so paths and error messages containing "<" show as written.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// ---- Listing ----

void GameFolderPanel::open_game_folder()
{
    const QString start = QSettings().value(LAST_FOLDER_KEY).toString();
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Open game folder"), start);
    if (!folder.isEmpty())
        load_game_folder(folder);
}

void GameFolderPanel::load_game_folder(const QString& folder)
{
    // Only one listing runs at a time; a second request is refused, not queued.
    if (m_thread) {
        show_box(QMessageBox::Information, TITLE, QStringLiteral("A game folder is being listed: wait for it or cancel it first."));
        return;
    }
    show();
    m_listing = std::make_shared<GameFolderListing>();
    m_listing->folder = QDir(folder).absolutePath();
    m_listing->bar = m_progress;
    // A 0-0 range shows a busy bar until the worker's first set_maximum.
    m_progress->setRange(0, 0);
    m_progress->setFormat(QStringLiteral("Listing %1…").arg(QDir::toNativeSeparators(m_listing->folder)));
    m_progress->show();
    m_cancel_button->show();
    m_status_label->setText(QStringLiteral("Listing %1…").arg(QDir::toNativeSeparators(m_listing->folder)));
    // The worker holds its own reference, so the listing outlives the panel's m_listing being
    // moved away in listing_done.
    const std::shared_ptr<GameFolderListing> listing = m_listing;
    m_thread = QThread::create([listing] {
        try {
            // The listing is the install's progress observer, which is how the bar and the stop
            // flag reach the listing.
            auto install = std::make_unique<GameInstall>(listing->folder, listing.get());
            listing->groups = build_groups(*install);
            // The install is kept only once the groups are built too, so any failure leaves it
            // null and listing_done reports an error.
            listing->install = std::move(install);
        } catch (const CancelledError&) {
            listing->was_cancelled = true;
        } catch (const std::exception& error) {
            listing->error = QString::fromUtf8(error.what());
        }
    });
    // finished is emitted from the worker thread, so listing_done runs later on the panel's
    // thread, where the model and widgets may be touched.
    connect(m_thread, &QThread::finished, this, &GameFolderPanel::listing_done);
    m_thread->start();
}

void GameFolderPanel::cancel_listing()
{
    // Only raises the flag; the worker stops at its next cancelled() check and listing_done then
    // reports the cancel.
    if (m_listing)
        m_listing->stop = true;
}

void GameFolderPanel::listing_done()
{
    // Deleted later because this slot runs from that thread's own finished signal.
    m_thread->deleteLater();
    m_thread = nullptr;
    // Taking the listing clears m_listing, so Cancel does nothing once the listing has ended.
    const std::shared_ptr<GameFolderListing> listing = std::move(m_listing);
    m_progress->hide();
    m_cancel_button->hide();
    // Without a cancel, a missing install means the worker caught an error, and its message goes
    // into the text.
    if (listing->was_cancelled || !listing->install) {
        const QString text = listing->was_cancelled ? QStringLiteral("Listing cancelled: the tree is as it was.")
                                                    : QStringLiteral("Cannot open the game folder: ") + listing->error;
        m_status_label->setText(text);
        if (!listing->was_cancelled) {
            quillane_log(ERROR_TITLE + QStringLiteral(": ") + text);
            show_box(QMessageBox::Warning, ERROR_TITLE, text);
        }
        emit listing_finished(false);
        return;
    }
    // Replaces the panel's install only on success; a failed or cancelled listing keeps the
    // previous tree and install.
    m_install = std::shared_ptr<const GameInstall>(std::move(listing->install));
    QSettings settings;
    settings.setValue(LAST_FOLDER_KEY, m_install->folder());
    // The saved mod folder applies only to the game folder it was chosen for; listing another
    // folder gives an empty choice and so the default.
    m_mod_folder = settings.value(MOD_FOLDER_GAME_KEY).toString() == m_install->folder()
                       ? settings.value(MOD_FOLDER_KEY).toString()
                       : QString();
    // clear() also removes the header labels, so they are set again.
    m_model->clear();
    m_model->setHorizontalHeaderLabels({QStringLiteral("File"), QStringLiteral("Size (bytes)")});
    for (const QList<QStandardItem*>& row : listing->groups)
        m_model->appendRow(row);
    // Without clearing, the listing's destructor would delete items the model now owns.
    listing->groups.clear(); // the model owns them now
    show_install();
    emit listing_finished(true);
}

void GameFolderPanel::show_install()
{
    const QStringList languages = m_install->languages();
    m_game_label->setText(QStringLiteral("Game folder: %1 (%2%3)")
                              .arg(QDir::toNativeSeparators(m_install->folder()), game_release_name(m_install->release()),
                                   languages.isEmpty() ? QString() : QStringLiteral(", ") + languages.join(QStringLiteral(", "))));
    m_mod_edit->setText(QDir::toNativeSeparators(mod_folder()));
    m_mod_button->setEnabled(true);
    m_filter->setEnabled(true);
    // The Remaster's mod folder mirrors the container's paths, language folders included.
    m_language_only->setEnabled(m_install->release() != GameRelease::REMASTER_2019);
    // Applies the current filter text to the new rows.
    m_proxy->setFilterFixedString(m_filter->text());
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(false);
    QString status = QStringLiteral("%1 files listed.").arg(m_install->files().size());
    const QStringList& problems = m_install->problems();
    if (!problems.isEmpty()) {
        // For three problems the status reads " 3 problems, the first: " then that problem; every
        // problem is logged and the tooltip lists them all.
        status += problems.size() == 1 ? QStringLiteral(" 1 problem: ") : QStringLiteral(" %1 problems, the first: ").arg(problems.size());
        status += problems.first();
        for (const QString& problem : problems)
            quillane_log(TITLE + QStringLiteral(": ") + problem);
    }
    m_status_label->setText(status);
    m_status_label->setToolTip(problems.join(QLatin1Char('\n')));
    refresh_shown();
}

void GameFolderPanel::choose_mod_folder()
{
    // Before any listing there is no default to start from and nothing to save beside.
    if (!m_install)
        return;
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Choose the mod folder"), mod_folder());
    if (!folder.isEmpty())
        set_mod_folder(folder);
}

void GameFolderPanel::set_mod_folder(const QString& folder)
{
    if (!m_install)
        return;
    m_mod_folder = QDir::cleanPath(QDir(folder).absolutePath());
    QSettings settings;
    settings.setValue(MOD_FOLDER_KEY, m_mod_folder);
    // Storing the game folder too is what lets listing_done ignore this choice for another folder.
    settings.setValue(MOD_FOLDER_GAME_KEY, m_install->folder());
    m_mod_edit->setText(QDir::toNativeSeparators(mod_folder()));
    // Documents already open keep the mod folder they were prepared with.
    m_status_label->setText(QStringLiteral("Files opened from now on are saved below %1.").arg(QDir::toNativeSeparators(mod_folder())));
}

// ---- Opening, saving, reverting ----

QString GameFolderPanel::next_stage_folder()
{
    // The temporary folder is created on first use, or again when the previous one is unusable,
    // and lives as long as the panel member.
    if (!m_stage || !m_stage->isValid())
        m_stage = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("kelvorn-game-XXXXXX")));
    if (!m_stage->isValid())
        throw FileAccessError(QStringLiteral("Cannot create a temporary folder: %1").arg(m_stage->errorString()));
    // One folder per opening: an editor never sees the same staged path for two files.
    return m_stage->filePath(QString::number(++m_stage_count));
}

bool GameFolderPanel::open_install_file(const QString& install_path)
{
    // Returns true only when an editor actually took the file.
    if (!m_install)
        return false;
    const GameFile* file = m_install->find(install_path);
    if (!file) {
        show_box(QMessageBox::Warning, ERROR_TITLE, QStringLiteral("%1 is not a file of the game folder.").arg(install_path));
        return false;
    }
    if (target_of(file->kind) == Target::NONE) {
        show_box(QMessageBox::Information, TITLE,
                 QStringLiteral("No editor of Kelvorn opens %1 (%2). `kelvorn-cli game extract` copies it out.")
                     .arg(file->path, game_file_kind_name(file->kind)));
        return false;
    }
    try {
        // The mod folder and language-only choice in effect now are fixed into the edit; a failed
        // staging folder ends up in the catch below too.
        return open_prepared(m_install, *file, InstallEdit::prepare(*m_install, *file, {mod_folder(), language_only()}, next_stage_folder()));
    } catch (const std::exception& error) {
        const QString text = QStringLiteral("Cannot open %1: %2").arg(file->path, QString::fromUtf8(error.what()));
        quillane_log(ERROR_TITLE + QStringLiteral(": ") + text);
        show_box(QMessageBox::Warning, ERROR_TITLE, text);
    }
    return false;
}

bool GameFolderPanel::open_prepared(const std::shared_ptr<const GameInstall>& install, const GameFile& file,
                                    InstallEdit edit)
{
    auto origin = std::make_shared<InstallOrigin>(install, std::move(edit));
    // The translator may take a second path (empty when there is none); the other editors take the
    // first only.
    const QStringList paths = origin->edit().open_paths();
    QWidget* widget = nullptr;
    EditorPage* editor = nullptr;
    switch (target_of(file.kind)) {
    case Target::TRANSLATOR:
        widget = m_hub.translator;
        editor = m_hub.translator;
        break;
    case Target::AI_EDITOR:
        widget = m_hub.ai_editor;
        editor = m_hub.ai_editor;
        break;
    case Target::SHOP_EDITOR:
        widget = m_hub.shop_editor;
        editor = m_hub.shop_editor;
        break;
    case Target::NONE:
        return false;
    }
    // Shown first, so that its questions and boxes belong to what the user sees.
    if (m_hub.show_editor)
        m_hub.show_editor(widget);
    if (widget == m_hub.translator)
        m_hub.translator->open_paths({paths.first()}, paths.value(1));
    else if (widget == m_hub.ai_editor)
        m_hub.ai_editor->open_file(paths.first());
    else
        m_hub.shop_editor->load_file(paths.first());
    // The editor said why when it did not open the file (or the user kept its unsaved edits).
    if (QFileInfo(editor->document().file_path()).absoluteFilePath() != QFileInfo(paths.first()).absoluteFilePath())
        return false;
    // From here on the document's note, save folder and after-write step come from this origin.
    editor->document().set_origin(origin);
    m_status_label->setText(QStringLiteral("Opened %1.").arg(origin->edit().files().first().game_path));
    refresh_shown();
    return true;
}

void GameFolderPanel::refresh_shown()
{
    EditorPage* editor = m_hub.shown_editor ? m_hub.shown_editor() : nullptr;
    // Documents opened any other way have no InstallOrigin, and the shown line says so.
    auto* origin = editor ? dynamic_cast<InstallOrigin*>(editor->document().origin()) : nullptr;
    if (!origin) {
        m_shown_label->setText(QStringLiteral("Shown: no file of the game folder"));
        m_shown_label->setToolTip(QString());
        m_revert_button->setEnabled(false);
        return;
    }
    const InstallEditFile& first = origin->edit().files().first();
    m_shown_label->setText(QStringLiteral("Shown: ") + first.game_path + origin->note());
    QStringList places;
    for (const InstallEditFile& file : origin->edit().files())
        if (!file.mod_path.isEmpty())
            places << QDir::toNativeSeparators(file.mod_path);
    m_shown_label->setToolTip(places.isEmpty() ? QString()
                                               : QStringLiteral("Saved to ") + places.join(QStringLiteral(" and ")));
    m_revert_button->setEnabled(origin->can_revert());
}

void GameFolderPanel::revert_to_game_file()
{
    EditorPage* editor = m_hub.shown_editor ? m_hub.shown_editor() : nullptr;
    auto* shown = editor ? dynamic_cast<InstallOrigin*>(editor->document().origin()) : nullptr;
    if (!shown || !shown->can_revert())
        return;
    // Kept alive while the editor opens the game's file and drops this origin.
    const std::shared_ptr<DocumentOrigin> keep = editor->document().shared_origin();
    const GameInstall& install = shown->install();
    QStringList copies;
    for (const InstallEditFile& file : shown->edit().files())
        if (file.in_mod && QFileInfo(file.mod_path).isFile())
            copies << QDir::toNativeSeparators(file.mod_path);
    if (copies.isEmpty())
        copies << QDir::toNativeSeparators(shown->edit().files().first().mod_path);
    QString question = QStringLiteral("Remove %1 and show the game's file again?").arg(copies.join(QStringLiteral(" and ")));
    if (editor->document().is_modified())
        question += QStringLiteral("\n\nThe unsaved edits are lost.");
    QMessageBox box(QMessageBox::Question, QStringLiteral("Kelvorn - Revert to the game's file"), question,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::PlainText);
    // No is the default, since Yes deletes files.
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
        return;
    // Looked up in the install the document came from, which may differ from the panel's current
    // one.
    const GameFile* file = install.find(shown->edit().files().first().game_path);
    try {
        if (!file)
            throw LookupError(QStringLiteral("%1 is no longer listed").arg(shown->edit().files().first().game_path));
        // The game's bytes are staged before the copy goes, so that a file the game cannot give
        // leaves the copy in place.
        InstallEdit fresh = InstallEdit::prepare(install, *file, {shown->edit().mod_folder(), language_only()},
                                                 next_stage_folder(), false);
        // Reached only after staging succeeded; the removed paths are logged one by one.
        const QStringList removed = shown->edit().remove_mod_copies();
        for (const QString& path : removed)
            quillane_log(QStringLiteral("Removed the mod copy ") + path);
        // What the user chose to drop is not asked about again.
        editor->document().set_modified(false);
        // The file reopens against the same install as before; the status changes only if the
        // editor took it.
        if (open_prepared(shown->shared_install(), *file, std::move(fresh)))
            m_status_label->setText(QStringLiteral("Removed %1; the game's file is shown.").arg(copies.join(QStringLiteral(" and "))));
    } catch (const std::exception& error) {
        const QString text = QStringLiteral("Cannot revert to the game's file: ") + QString::fromUtf8(error.what());
        quillane_log(ERROR_TITLE + QStringLiteral(": ") + text);
        show_box(QMessageBox::Warning, ERROR_TITLE, text);
    }
    // Run on every path past the question, success or error, so the shown line and revert button
    // match the editor's document.
    refresh_shown();
}
