/*
 * Builds a SectionExeFile from the executable's bytes and exposes its text lists. On saving, the
 * section is turned into .msd byte arrays in the order of MSD_FILES, and these are written into
 * one folder as a set. The executable is only ever read.
 */
#include "exemanager.h"

#include "atomicfile.h"
#include "quillaneerrors.h"

#include <QDir>

// This order fixes the order of produce_msd_files's output and the pairing in save_file. It
// differs from the view order of get_text_sections.
const QList<ExeManager::MsdFile> ExeManager::MSD_FILES{
    {QStringLiteral("battle_scans.msd"), MsdType::SCAN_TEXT},
    {QStringLiteral("card_names.msd"), MsdType::CARD_NAME},
    {QStringLiteral("card_texts.msd"), MsdType::CARD_TEXT},
    {QStringLiteral("draw_point.msd"), MsdType::DRAW_POINT},
};

const QString ExeManager::UNCONFIRMED_LANGUAGE_WARNING =
    QStringLiteral("positions for this language are not confirmed; check the texts before saving");

ExeManager::ExeManager(GameData& game_data) : m_game_data(&game_data) {}

QList<ListFF8Text*> ExeManager::get_text_sections() const
{
    if (!m_exe_section)
        return {};
    return {&m_exe_section->get_section_draw_text().get_text_section(),
            &m_exe_section->get_section_card_misc_text().get_text_section(),
            &m_exe_section->get_section_card_name().get_text_section(),
            &m_exe_section->get_section_scan_text().get_text_section()};
}

void ExeManager::load_file(const QString& file_exe)
{
    load_data(read_whole_file(file_exe));
}

void ExeManager::load_data(const QByteArray& data)
{
    // The new section is built completely before the old one is replaced, so a constructor that
    // throws leaves m_exe_section unchanged.
    auto section = std::make_unique<SectionExeFile>(*m_game_data, data);
    m_exe_section = std::move(section);
}

QList<QByteArray> ExeManager::produce_msd_files()
{
    if (!m_exe_section)
        throw ValueError(QStringLiteral("No executable is loaded"));
    QList<QByteArray> files;
    for (const MsdFile& file : MSD_FILES)
        files.append(m_exe_section->produce_msd(file.msd_type));
    return files;
}

void ExeManager::save_file(const QString& folder)
{
    // All files are built before the folder is created or anything written, so a build failure
    // leaves the disk untouched.
    const QList<QByteArray> files = produce_msd_files();
    QDir dir(folder);
    // mkpath also creates missing parent folders. A failure is reported as FileAccessError naming
    // the folder.
    if (!dir.exists() && !QDir().mkpath(folder))
        throw FileAccessError(QStringLiteral("Cannot create the folder %1").arg(folder));
    // Together: a write that fails (a full disk, a read-only file) leaves every .msd as it was.
    QList<QPair<QString, QByteArray>> targets;
    // files[k] pairs with MSD_FILES[k] because produce_msd_files walks MSD_FILES in the same
    // order.
    for (qsizetype k = 0; k < MSD_FILES.size(); ++k)
        targets.append({dir.filePath(MSD_FILES[k].file_name), files[k]});
    write_files_atomically(targets);
}
