/*
 * Edits a monster's animation sequences from a .dat file: each sequence becomes a SeqWidget row,
 * shown beside a read-only decoding of all the rows, and the file can be saved, reloaded or
 * exchanged with XML. Every action runs its work through failure_of and, on failure, reports the
 * message and leaves its state unchanged. The manager's monster takes the rows only when a save
 * writes the file, or when an import reads a whole XML file. The save and XML buttons stay
 * disabled until a file opens, and m_document tracks whether the rows differ from the file.
 */
#include "braskseqwidget.h"

#include "braskabout.h"
#include "braskmanager.h"
#include "braskmessage.h"
#include "monsteranalyser.h"
#include "quillaneerrors.h"
#include "quillanelog.h"
#include "seqlisting.h"
#include "seqwidget.h"
#include "seqxml.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>

namespace {

const QString TOOL = QStringLiteral("BraskSeq");
const QString ERROR_TITLE = QStringLiteral("BraskSeq - Error");
const QString WARNING_TITLE = QStringLiteral("BraskSeq - Warning");

// Runs an action's work; returns the failure's message (empty on success).
QString failure_of(const std::function<void()>& work)
{
    try {
        work();
    } catch (const QuillaneError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

// The path given, or one picked in an open-file dialog (empty when the dialog is cancelled).
QString given_or_picked(QWidget* parent, const QString& path, const QString& caption, const QString& filter)
{
    // A non-empty path skips the dialog, which is how reload_file reopens the current file without
    // asking.
    return path.isEmpty() ? QFileDialog::getOpenFileName(parent, caption, QString(), filter) : path;
}

} // namespace

BraskSeqWidget::BraskSeqWidget(const QString& icon_path, const QString& game_data_folder, QWidget* parent)
    : EditorPage(TOOL, icon_path, parent), m_icon_path(icon_path), m_brask_manager(std::make_unique<BraskManager>(game_data_folder))
{
    setWindowTitle(QStringLiteral("BraskAI"));
    setWindowIcon(QIcon(QDir(m_icon_path).filePath(QStringLiteral("icon.ico"))));
    setMinimumHeight(600);

    auto* main_layout = new QVBoxLayout(this);
    auto* top_row = new QHBoxLayout();
    main_layout->addLayout(top_row);

    QPushButton* open_button = add_icon_button(QStringLiteral("folder.png"), QStringLiteral("Open a .dat file"),
                                               QStringLiteral("open"));
    // The lambda calls open_file with its empty default path, so a click opens a file dialog.
    connect(open_button, &QPushButton::clicked, this, [this] { open_file(); });
    m_save_button = add_icon_button(QStringLiteral("save.svg"),
                                    QStringLiteral("Save all modification in the .dat (irreversible)"),
                                    QStringLiteral("save"));
    connect(m_save_button, &QPushButton::clicked, this, &BraskSeqWidget::save_file);
    QPushButton* reload_button = add_icon_button(
        QStringLiteral("reset.png"),
        QStringLiteral("Reload the file. /!\\ This will delete any local unsaved change made"), QStringLiteral("reload"));
    connect(reload_button, &QPushButton::clicked, this, &BraskSeqWidget::reload_file);
    m_xml_import_button = add_icon_button(QStringLiteral("xml_upload.png"),
                                          QStringLiteral("This allow to import sequence from xml file"),
                                          QStringLiteral("xml_import"));
    // Called with no path, so the import asks which XML file to read.
    connect(m_xml_import_button, &QPushButton::clicked, this, [this] { import_xml(); });
    m_xml_export_button = add_icon_button(QStringLiteral("xml_save.png"),
                                          QStringLiteral("This allow to export sequence to xml file"),
                                          QStringLiteral("xml_export"));
    // Called with no path, so the export proposes a file name next to the .dat file.
    connect(m_xml_export_button, &QPushButton::clicked, this, [this] { export_xml(); });
    QPushButton* info_button = add_icon_button(QStringLiteral("info.png"), QStringLiteral("Show toolmaker info"),
                                               QStringLiteral("info"));
    connect(info_button, &QPushButton::clicked, this, &BraskSeqWidget::show_info);
    // Nothing to save into or exchange before a file is open.
    m_save_button->setEnabled(false);
    m_xml_import_button->setEnabled(false);
    m_xml_export_button->setEnabled(false);

    // The label stays hidden until a file opens; it then names the monster and the file.
    m_monster_label = new QLabel(this);
    m_monster_label->hide();
    for (QPushButton* button : top_buttons())
        top_row->addWidget(button);
    top_row->addWidget(m_monster_label);
    top_row->addStretch(1);

    auto* analyze_button = new QPushButton(QStringLiteral("Analyze"), this);
    connect(analyze_button, &QPushButton::clicked, this, &BraskSeqWidget::analyze);
    // It is registered with the page like the icon buttons, but it is laid out on its own line
    // under the top row.
    add_top_button(analyze_button, QStringLiteral("analyze"));
    main_layout->addWidget(analyze_button);

    // Sequence rows and their decoding side by side, in one scroll area.
    auto* scroll_area = new QScrollArea(this);
    scroll_area->setWidgetResizable(true);
    auto* content = new QWidget(scroll_area);
    auto* content_layout = new QHBoxLayout(content);
    // The column ends with a stretch, which keeps the rows at the top; build_rows inserts each row
    // before it.
    m_row_column = new QVBoxLayout();
    m_row_column->addStretch(1);
    content_layout->addLayout(m_row_column, 1);
    m_decoding = new QPlainTextEdit(content);
    m_decoding->setReadOnly(true);
    m_decoding->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The rows and the decoding share the width equally, with stretch 1 each.
    content_layout->addWidget(m_decoding, 1);
    scroll_area->setWidget(content);
    main_layout->addWidget(scroll_area, 1);
}

BraskSeqWidget::~BraskSeqWidget() = default;

void BraskSeqWidget::show_failure(const QString& action, const QString& message)
{
    BraskMessage::show_failure_box(this, ERROR_TITLE, action, message, windowIcon());
}

bool BraskSeqWidget::has_monster() const
{
    // A loaded file name is required as well as the manager's monster, because save and export
    // both use m_file_loaded.
    return !m_file_loaded.isEmpty() && m_brask_manager->has_monster();
}

QList<SeqAnimEntry>& BraskSeqWidget::monster_sequences()
{
    // Returned by reference: assigning to the result replaces the manager's sequences in place,
    // which is what save_file and import_xml do.
    return m_brask_manager->enemy().seq_animation_data.seq_animation_data;
}

// ---- Static XML exchange ----

void BraskSeqWidget::create_anim_seq_xml(const QList<SeqAnimEntry>& sequences, const QString& xml_file)
{
    // Errors from SeqXml are not caught here; export_xml wraps this call in failure_of.
    SeqXml::write_file(sequences, xml_file);
}

QList<SeqAnimEntry> BraskSeqWidget::create_anim_seq_data_from_xml(const QString& xml_file)
{
    return SeqXml::read_file(xml_file);
}

// ---- Files ----

void BraskSeqWidget::open_file(const QString& path)
{
    // When may_drop_edits returns false, the method stops before any dialog and nothing changes.
    if (!may_drop_edits())
        return;
    const QString file = given_or_picked(this, path, QStringLiteral("Search dat file"), QStringLiteral("*.dat"));
    if (file.isEmpty())
        return;
    // The manager decodes into a fresh monster and swaps it in only on success: a file that fails
    // part-way leaves the previous monster, its file name and the rows as they were.
    const QString failure = failure_of([&] { m_brask_manager->init_from_file(file); });
    if (!failure.isEmpty()) {
        report_failure(QStringLiteral("Cannot open %1").arg(QFileInfo(file).fileName()), failure);
        return;
    }
    // The file name, the clean state, the label and the buttons change only after the decode has
    // succeeded.
    m_file_loaded = file;
    m_document.set_clean(file);
    m_monster_label->setText(QStringLiteral("Monster : %1, file: %2")
                                 .arg(m_brask_manager->enemy().info_stat_data.monster_name.get_str(),
                                      QFileInfo(file).fileName()));
    m_monster_label->show();
    m_save_button->setEnabled(true);
    m_xml_import_button->setEnabled(true);
    m_xml_export_button->setEnabled(true);
    // The rows are rebuilt before the decoding runs, because refresh_decoding reads the rows
    // rather than the monster.
    build_rows();
    // A decoding failure is reported, but the file stays open.
    refresh_decoding(QStringLiteral("Cannot decode %1").arg(QFileInfo(file).fileName()));
    emit file_opened(file);
    // Saving here rewrites the battle script too.
    BraskMessage::show_repaired_form(this, WARNING_TITLE, QFileInfo(file).fileName(),
                                     m_brask_manager->enemy().repaired_form_message(), windowIcon());
}

void BraskSeqWidget::reload_file()
{
    // Reopens the loaded file without a dialog; when no file is loaded the path is empty, so the
    // open dialog appears instead.
    open_file(m_file_loaded);
}

bool BraskSeqWidget::save_file()
{
    // Without a loaded file and monster there is nothing to write, and the false result tells the
    // caller that no save happened.
    if (!has_monster()) {
        quillane_log(QStringLiteral("No file loaded, nothing saved"));
        return false;
    }
    const QString action = QStringLiteral("Cannot save %1").arg(QFileInfo(m_file_loaded).fileName());
    QList<SeqAnimEntry> sequences;
    // row_sequences may throw while a row's bytes are read; in that case the monster is never
    // touched.
    QString failure = failure_of([&] { sequences = row_sequences(); });
    if (failure.isEmpty()) {
        // The monster takes the rows only once the file is written whole.
        QList<SeqAnimEntry> previous = monster_sequences();
        // The rows go into the monster first because the manager saves from the monster; if the
        // save fails, the previous sequences are put back.
        monster_sequences() = sequences;
        failure = failure_of([&] { m_brask_manager->save_file(m_file_loaded); });
        if (!failure.isEmpty())
            monster_sequences() = previous;
    }
    if (!failure.isEmpty()) {
        report_failure(action, failure);
        return false;
    }
    // Only a complete save marks the document clean again.
    m_document.set_clean(m_file_loaded);
    quillane_log(QStringLiteral("File saved"));
    return true;
}

// ---- Rows and decoding ----

void BraskSeqWidget::clear_lines()
{
    // Each row is taken out of the layout and deleted; the closing stretch stays in place.
    for (SeqWidget* row : m_rows) {
        m_row_column->removeWidget(row);
        delete row;
    }
    m_rows.clear();
}

void BraskSeqWidget::build_rows()
{
    clear_lines();
    for (const SeqAnimEntry& sequence : monster_sequences()) {
        // Each row starts from one sequence's bytes and id, and the monster is not read again
        // until the next build.
        auto* row = new SeqWidget(sequence.data, sequence.id);
        // Before the closing stretch.
        m_row_column->insertWidget(m_row_column->count() - 1, row);
        m_rows.append(row);
        // Any text change marks the document modified, and the connection ends when the row's text
        // edit is deleted.
        connect(row->text_edit(), &QPlainTextEdit::textChanged, &m_document, [this] { m_document.set_modified(); });
    }
}

QList<SeqAnimEntry> BraskSeqWidget::row_sequences() const
{
    QList<SeqAnimEntry> sequences;
    // The entries follow the rows' order in the column, which is the order that the save and the
    // decoding use.
    for (const SeqWidget* row : m_rows)
        sequences.append(SeqAnimEntry{row->getId(), row->getByteData(), 0});
    return sequences;
}

bool BraskSeqWidget::refresh_decoding(const QString& action)
{
    QString text;
    // The listing is built from the rows, so unsaved edits show up in the decoding.
    const QString failure = failure_of([&] {
        text = SeqListing::analyze(m_brask_manager->game_data, m_brask_manager->enemy().model_animation_data,
                                   row_sequences());
    });
    if (!failure.isEmpty()) {
        // On failure, the previous decoding text stays on screen.
        report_failure(action, failure);
        return false;
    }
    m_decoding->setPlainText(text);
    return true;
}

void BraskSeqWidget::analyze()
{
    // Analyze only refreshes the decoding from the current rows; nothing is saved.
    refresh_decoding(QStringLiteral("Cannot analyze the sequences"));
}

// ---- XML ----

void BraskSeqWidget::export_xml(const QString& path)
{
    if (!has_monster())
        return;
    // What the rows show now, checked before a dialog asks where to put it.
    QList<SeqAnimEntry> sequences;
    QString failure = failure_of([&] { sequences = row_sequences(); });
    if (!failure.isEmpty()) {
        report_failure(QStringLiteral("Cannot export the sequences"), failure);
        return;
    }
    QString file = path;
    if (file.isEmpty()) {
        // Only the extension changes: a folder named "x.dat" stays as it is.
        QString proposed = m_file_loaded;
        // Example: "/m/c001.DAT" proposes "/m/c001.xml", and "/m/c001" also proposes
        // "/m/c001.xml".
        if (proposed.endsWith(QStringLiteral(".dat"), Qt::CaseInsensitive))
            proposed.chop(4);
        proposed += QStringLiteral(".xml");
        file = QFileDialog::getSaveFileName(this, QStringLiteral("Xml file to save"), proposed);
        if (file.isEmpty())
            return;
    }
    // The XML is written from the rows as they were read above, not from the monster.
    failure = failure_of([&] { create_anim_seq_xml(sequences, file); });
    if (!failure.isEmpty())
        report_failure(QStringLiteral("Cannot export %1").arg(QFileInfo(file).fileName()), failure);
}

void BraskSeqWidget::import_xml(const QString& path)
{
    // An import needs a loaded monster, because it replaces that monster's sequences.
    if (!has_monster())
        return;
    const QString file = given_or_picked(this, path, QStringLiteral("Xml file to import"), QStringLiteral("*.xml"));
    if (file.isEmpty())
        return;
    // Checked whole before anything changes.
    QList<SeqAnimEntry> sequences;
    const QString failure = failure_of([&] { sequences = create_anim_seq_data_from_xml(file); });
    if (!failure.isEmpty()) {
        report_failure(QStringLiteral("Cannot import %1").arg(QFileInfo(file).fileName()), failure);
        return;
    }
    // The imported sequences replace the monster's at once but reach the file only on save, so the
    // document is marked modified.
    monster_sequences() = sequences;
    m_document.set_modified();
    // build_rows replaces every row, so any unsaved edits in the old rows are lost.
    build_rows();
    refresh_decoding(QStringLiteral("Cannot decode %1").arg(QFileInfo(file).fileName()));
    // Here file_opened carries the XML path, not the .dat path.
    emit file_opened(file);
}

void BraskSeqWidget::show_info()
{
    BraskAbout::show(this, windowIcon());
}
