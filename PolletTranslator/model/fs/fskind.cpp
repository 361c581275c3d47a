/*
 * Drives an .fs archive through an archive tool. open loads the archive and reads its texts into
 * m_texts. save either builds the loader's folder or writes the edited rows back with the built-in
 * tool. The CSV buttons go through the manager's tool and, while edits are pending, are refused or
 * export the texts as shown. Two strings record failures: m_unreadable when the texts could not be
 * read at open, and m_stale when a reread after an import failed. warnings reports both, and
 * m_stale also blocks saving.
 */
#include "fskind.h"

#include "atomicfile.h"
#include "builtinarchivetool.h"
#include "fstexttable.h"
#include "progressobserver.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Passes a run's steps on but never asks it to stop: for a read that must finish once the archive
// has been written.
class UnstoppableProgress : public ProgressObserver {
public:
    // A null inner observer is allowed: each forwarding method checks it.
    explicit UnstoppableProgress(ProgressObserver* inner) : m_inner(inner) {}
    void set_maximum(int maximum) override
    {
        if (m_inner)
            m_inner->set_maximum(maximum);
    }
    void set_value(int value, const QString& label) override
    {
        if (m_inner)
            m_inner->set_value(value, label);
    }
    // Always false, so a read started through this wrapper runs to its end even if the user asks
    // to stop.
    bool cancelled() const override { return false; }

private:
    ProgressObserver* m_inner;
};

QString edited_texts(int count)
{
    // Example: 1 gives "1 edited text is" and 3 gives "3 edited texts are", so callers can append
    // "not saved" directly.
    return count == 1 ? QStringLiteral("1 edited text is") : QStringLiteral("%1 edited texts are").arg(count);
}

} // namespace

FsKind::FsKind(GameData& game_data, std::unique_ptr<FsTextManager> manager, const QString& save_caption,
               const QString& save_lead)
    : TranslatorKind(game_data), m_manager(std::move(manager)), m_texts(game_data), m_save_caption(save_caption),
      m_save_lead(save_lead)
{
}

QVector<FsTextRow> FsKind::read_texts(bool stoppable) const
{
    // The wrapper is built on every call but used only when stoppable is false; progress() may be
    // null.
    UnstoppableProgress unstoppable(progress());
    // The read uses the manager's file path, so load_file must have run first.
    return BuiltinArchiveTool(game_data()).read_texts(m_manager->file_path(), stoppable ? progress() : &unstoppable);
}

void FsKind::open(const TranslatorOpenRequest& request)
{
    if (request.paths.size() != 1)
        throw ValueError(QStringLiteral("Open one archive at a time (%1 given)").arg(request.paths.size()));
    m_manager->load_file(request.paths.first());
    try {
        // Opening may be stopped, since the archive has not been written.
        m_texts.build(read_texts(true));
    } catch (const CancelledError&) {
        // A cancel is rethrown with its own message.
        throw CancelledError(QStringLiteral("Opening cancelled: the file loaded before stays loaded"));
    } catch (const QuillaneError& error) {
        // The archive may still be one the outside tool reads: its CSV buttons stay.
        m_unreadable = error.message();
        quillane_log(QStringLiteral("%1: the texts cannot be shown: %2").arg(QFileInfo(request.paths.first()).fileName(), m_unreadable));
    }
}

QStringList FsKind::warnings() const
{
    QStringList out;
    const QString name = QFileInfo(m_manager->file_path()).fileName();
    // Both warnings can appear together; none appears when both strings are empty.
    if (!m_unreadable.isEmpty())
        out.append(QStringLiteral("The texts of %1 cannot be shown here (%2). The CSV buttons still export and "
                                  "import them through the archive tool.")
                       .arg(name, m_unreadable));
    if (!m_stale.isEmpty())
        out.append(QStringLiteral("The texts shown are not the ones %1 holds now (%2): open it again before editing.")
                       .arg(name, m_stale));
    return out;
}

std::optional<TranslatorSaveFolder> FsKind::save_folder() const
{
    // With edits pending no folder is asked for, so save receives an empty folder and takes the
    // write-back path.
    if (m_texts.edited_count() > 0)
        return std::nullopt;
    // No option: `translate collect ARCHIVE.fs DEST` takes the folder as its argument.
    return TranslatorSaveFolder{m_save_caption, QString()};
}

TranslatorSaveReport FsKind::save(const QString& folder)
{
    const QString archive_name = QFileInfo(m_manager->file_path()).fileName();
    const int edited = m_texts.edited_count();
    if (!folder.isEmpty()) {
        // The folder is built from the archive on disk, so pending edits would be missing from it.
        if (edited > 0)
            throw ValueError(QStringLiteral("%1 not saved in %2 yet, and the folder is built from the archive on "
                                            "disk: save the texts first")
                                 .arg(edited_texts(edited), archive_name));
        m_manager->save_file(folder, progress());
        return {m_save_lead, QDir(folder).dirName()};
    }
    // With nothing edited, nothing is written and the report says so.
    if (edited == 0)
        return {QStringLiteral("No text is edited: nothing was written to "), archive_name};
    // Stale texts may not match the archive, so writing them back is refused.
    if (!m_stale.isEmpty())
        throw ValueError(QStringLiteral("The texts shown are not the ones %1 holds now (%2): open it again")
                             .arg(archive_name, m_stale));
    const QVector<FsTextRow> rows = m_texts.edited_rows();
    BuiltinArchiveTool tool(game_data());
    // With backup on, the previous archive is kept as .bak files, as the report states.
    tool.set_backup(true);
    const int files = tool.import_rows(m_manager->file_path(), rows, progress());
    // Edits are marked saved only after import_rows returns. If it throws, they stay pending.
    m_texts.mark_saved();
    // Zero files written means the edited texts encode to the bytes already stored.
    if (files == 0)
        return {QStringLiteral("The edited texts are stored as the same bytes as before: nothing was written to "),
                archive_name};
    return {QStringLiteral("%1 text(s) in %2 file(s) saved (the previous archive is kept as .bak files) to ")
                .arg(rows.size())
                .arg(files),
            archive_name};
}

TranslatorCsvExportReport FsKind::export_csv(const QString& csv_path, const TranslatorCsvExportOptions& options)
{
    // The options are checked before anything is written.
    if (options.reference || options.comment_column)
        throw ValueError(QStringLiteral("The CSV of %1 is the archive tool's own, without Reference or Comment columns")
                             .arg(translator_kind_display_name(file_type())));
    TranslatorCsvExportReport report;
    if (const int edited = m_texts.edited_count(); edited > 0) {
        // Only the built-in tool can export the texts as shown. An outside tool reads the archive
        // on disk.
        if (!dynamic_cast<const BuiltinArchiveTool*>(&m_manager->tool()))
            throw ValueError(QStringLiteral("%1 not saved yet, and the outside archive tool exports %2 as it is on "
                                            "disk: save the texts first")
                                 .arg(edited_texts(edited), QFileInfo(m_manager->file_path()).fileName()));
        // The built-in tool's CSV, with the texts as they are in the views.
        const QVector<FsTextRow> rows = m_texts.rows();
        // All rows are written, edited or not, so the count is rows.size().
        write_file_atomically(csv_path, FsTextTable::to_csv(rows));
        report.texts_written = int(rows.size());
        return report;
    }
    m_manager->save_csv(csv_path, progress());
    // The count comes from reading the CSV back. When it does not parse in the built-in format, -1
    // marks it as unknown.
    try {
        report.texts_written = static_cast<int>(FsTextTable::from_csv(read_whole_file(csv_path)).size());
    } catch (const QuillaneError&) {
        report.texts_written = -1;
    }
    return report;
}

TranslatorCsvImportReport FsKind::import_csv(const QString& csv_path)
{
    // Refused before load_csv runs, so nothing is written while edits are pending.
    if (const int edited = m_texts.edited_count(); edited > 0)
        throw ValueError(QStringLiteral("%1 not saved yet, and importing a CSV writes %2 itself: save the texts "
                                        "first; nothing was imported")
                             .arg(edited_texts(edited), QFileInfo(m_manager->file_path()).fileName()));
    try {
        m_manager->load_csv(csv_path, progress());
    } catch (...) {
        // The built-in tool writes nothing when it fails; an outside program may have written part.
        if (!dynamic_cast<const BuiltinArchiveTool*>(&m_manager->tool()))
            reread_after_import();
        throw;
    }
    reread_after_import();
    TranslatorCsvImportReport report;
    report.message = QStringLiteral("Csv uploaded to the fs file ! (Thanks for your patience)");
    return report;
}

void FsKind::reread_after_import()
{
    // The archive changed under the views: they show its texts again, in the same objects.
    if (m_texts.is_empty() || !m_stale.isEmpty())
        return;
    try {
        // Stopping is not allowed, since the archive has already been written.
        m_texts.refresh(read_texts(false));
    } catch (const QuillaneError& error) {
        // A failed reread sets m_stale, which adds a warning and blocks saving.
        m_stale = error.message();
        quillane_log(QStringLiteral("%1: the texts shown could not be read again: %2")
                         .arg(QFileInfo(m_manager->file_path()).fileName(), m_stale));
    }
}

// The field and world kinds differ only in the words matched, the manager they build and the two
// save strings.
bool FieldFsKind::matches(const QString& file_name)
{
    return translator_file_name_matches(file_name, {QStringLiteral("field"), QStringLiteral(".fs")});
}

FieldFsKind::FieldFsKind(GameData& game_data)
    : FsKind(game_data, std::make_unique<FieldFsManager>(game_data), QStringLiteral("Save field fs unpacked"),
             QStringLiteral("Msd files saved to folder "))
{
}

bool WorldFsKind::matches(const QString& file_name)
{
    return translator_file_name_matches(file_name, {QStringLiteral("world"), QStringLiteral(".fs")});
}

WorldFsKind::WorldFsKind(GameData& game_data)
    : FsKind(game_data, std::make_unique<WorldFsManager>(game_data), QStringLiteral("Save world fs unpacked"),
             QStringLiteral("wmsetxx.obj file saved to folder "))
{
}
