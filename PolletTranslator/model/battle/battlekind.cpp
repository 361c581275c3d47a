/*
 * Adapts battle monster files to the translator. open() feeds each chosen path to the manager and
 * records the ones it refuses. views() turns the manager's text sections into translator views,
 * and save() writes all files back. AI and stat reference data are loaded only while still empty.
 * A CSV import sets a flag so the next save runs in "import" mode, and that save clears it.
 */
#include "battlekind.h"

#include "progressobserver.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

#include <QFileInfo>

bool BattleKind::matches(const QString& file_name)
{
    return translator_file_name_matches(file_name, {QStringLiteral(".dat"), QStringLiteral("c0m")});
}

BattleKind::BattleKind(GameData& game_data) : TranslatorKind(game_data), m_manager(game_data) {}

void BattleKind::open(const TranslatorOpenRequest& request)
{
    // The reader decodes the battle script against the AI and stat tables.
    if (game_data().ai_data_json.isEmpty())
        game_data().load_ai_reference_data();
    if (game_data().stat_data_json.isEmpty())
        game_data().load_stat_data();
    m_manager.reset();
    // The skip list is cleared so it reports this batch only; a refused file is noted and passed
    // over instead of ending the open.
    m_skipped.clear();
    ProgressObserver* observer = progress();
    if (observer)
        observer->set_maximum(static_cast<int>(request.paths.size()));
    for (qsizetype i = 0; i < request.paths.size(); ++i) {
        const QString& path = request.paths[i];
        if (observer)
            observer->set_value(static_cast<int>(i), QFileInfo(path).fileName());
        if (!m_manager.add_file(path)) {
            m_skipped.append(path);
            quillane_log(QStringLiteral("Skipped garbage file ") + QFileInfo(path).fileName());
        }
    }
    // A final value equal to the maximum, with no file name, completes the progress.
    if (observer)
        observer->set_value(static_cast<int>(request.paths.size()), QString());
    // Only a batch with no readable file fails. With three paths and two skipped, the open still
    // succeeds and warnings() lists the two.
    if (m_manager.monster_count() == 0)
        throw ValueError(QStringLiteral("None of the chosen monster files could be read: %1 skipped as garbage")
                             .arg(m_skipped.size()));
}

QList<TranslatorView> BattleKind::views()
{
    QList<TranslatorView> out;
    const QList<BattleTextSection>& sections = m_manager.get_section_list();
    for (qsizetype i = 0; i < sections.size(); ++i)
        out.append(TranslatorView{sections[i].id, sections[i].name, SectionType::FF8_TEXT, sections[i].texts,
                                  QFileInfo(m_manager.file_list().value(i)).fileName()});
    return out;
}

QStringList BattleKind::warnings() const
{
    if (m_skipped.isEmpty())
        return {};
    return {QStringLiteral("Skipped as garbage, neither read nor saved: ") + translator_file_names(m_skipped)};
}

TranslatorCsvImportReport BattleKind::import_csv(const QString& csv_path)
{
    const TranslatorCsvImportReport report = TranslatorKind::import_csv(csv_path);
    m_imported = true;
    return report;
}

TranslatorSaveReport BattleKind::save(const QString&)
{
    m_manager.save_all_file(m_imported ? QStringLiteral("import") : QStringLiteral("save"));
    m_imported = false;
    if (m_manager.file_list().size() == 1)
        return {QStringLiteral("Data saved to file "), QFileInfo(m_manager.file_list().first()).fileName()};
    return {QStringLiteral("Data saved to files "), translator_file_names(m_manager.file_list())};
}
