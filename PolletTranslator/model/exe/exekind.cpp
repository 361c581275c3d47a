/*
 * Connects ExeManager to the translator's kind interface. open loads exactly one executable, and
 * views wraps the manager's text lists. save writes the .msd set into the folder the window asks
 * for using save_folder's caption.
 */
#include "exekind.h"

#include "quillaneerrors.h"

#include <QDir>

bool ExeKind::matches(const QString& file_name)
{
    return translator_file_name_matches(file_name, {QStringLiteral(".exe")});
}

ExeKind::ExeKind(GameData& game_data) : TranslatorKind(game_data), m_manager(game_data) {}

void ExeKind::open(const TranslatorOpenRequest& request)
{
    // Any count but one, including none, is refused before the manager is touched.
    if (request.paths.size() != 1)
        throw ValueError(QStringLiteral("Open one executable at a time (%1 given)").arg(request.paths.size()));
    m_manager.load_file(request.paths.first());
}

QList<TranslatorView> ExeKind::views()
{
    QList<TranslatorView> out;
    // The views follow the order of get_text_sections, which is not the order of the .msd files.
    for (ListFF8Text* section : m_manager.get_text_sections())
        out.append(translator_view(*section));
    return out;
}

QStringList ExeKind::warnings() const
{
    // No warning is given before a file is loaded, or when the language's positions are confirmed.
    if (!m_manager.get_exe_section() || m_manager.is_lang_confirmed())
        return {};
    return {ExeManager::UNCONFIRMED_LANGUAGE_WARNING};
}

std::optional<TranslatorSaveFolder> ExeKind::save_folder() const
{
    return TranslatorSaveFolder{QStringLiteral("Save msd file"), QStringLiteral("msd-dir")};
}

TranslatorSaveReport ExeKind::save(const QString& folder)
{
    // Errors from building or writing reach the caller, and no report is returned.
    m_manager.save_file(folder);
    return {QStringLiteral("Msd files saved to folder "), QDir::toNativeSeparators(folder)};
}
