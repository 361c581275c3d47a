#include "fskind.h"

#include "atomicfile.h"
#include "fstexttable.h"
#include "quillaneerrors.h"

#include <QDir>
#include <QFileInfo>

FsKind::FsKind(GameData& game_data, std::unique_ptr<FsTextManager> manager, const QString& save_caption,
               const QString& save_lead)
    : TranslatorKind(game_data), m_manager(std::move(manager)), m_save_caption(save_caption), m_save_lead(save_lead)
{
}

void FsKind::open(const TranslatorOpenRequest& request)
{
    if (request.paths.size() != 1)
        throw ValueError(QStringLiteral("Open one archive at a time (%1 given)").arg(request.paths.size()));
    m_manager->load_file(request.paths.first());
}

std::optional<TranslatorSaveFolder> FsKind::save_folder() const
{
    // No option: `translate collect ARCHIVE.fs DEST` takes the folder as its argument.
    return TranslatorSaveFolder{m_save_caption, QString()};
}

TranslatorSaveReport FsKind::save(const QString& folder)
{
    m_manager->save_file(folder, progress());
    return {m_save_lead, QDir(folder).dirName()};
}

TranslatorCsvExportReport FsKind::export_csv(const QString& csv_path, const TranslatorCsvExportOptions& options)
{
    if (options.reference || options.comment_column)
        throw ValueError(QStringLiteral("The CSV of %1 is the archive tool's own, without Reference or Comment columns")
                             .arg(translator_kind_display_name(file_type())));
    m_manager->save_csv(csv_path, progress());
    TranslatorCsvExportReport report;
    try {
        report.texts_written = static_cast<int>(FsTextTable::from_csv(read_whole_file(csv_path)).size());
    } catch (const QuillaneError&) {
        report.texts_written = -1;
    }
    return report;
}

TranslatorCsvImportReport FsKind::import_csv(const QString& csv_path)
{
    m_manager->load_csv(csv_path, progress());
    TranslatorCsvImportReport report;
    report.message = QStringLiteral("Csv uploaded to the fs file ! (Thanks for your patience)");
    return report;
}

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
