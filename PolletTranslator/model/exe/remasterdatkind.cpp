/*
 * Adapts RemasterDatManager to the translator. open loads one file with the layout chosen from its
 * name and remembers its path. save writes back to that same path.
 */
#include "remasterdatkind.h"

#include "quillaneerrors.h"

#include <QFileInfo>

bool RemasterDatKind::matches(const QString& file_name)
{
    // The second test keeps names matching "c0m" out of this kind.
    return translator_file_name_matches(file_name, {QStringLiteral(".dat")}) &&
           !translator_file_name_matches(file_name, {QStringLiteral("c0m")});
}

RemasterDatKind::RemasterDatKind(GameData& game_data) : TranslatorKind(game_data), m_manager(game_data) {}

void RemasterDatKind::open(const TranslatorOpenRequest& request)
{
    if (request.paths.size() != 1)
        throw ValueError(QStringLiteral("Open one card-name file at a time (%1 given)").arg(request.paths.size()));
    const QString& path = request.paths.first();
    m_manager.load_file(path, RemasterDatManager::remaster_type_from_file_name(path));
    // The path is stored only after load_file returns, so a failed open keeps the previous path,
    // which matches the file still loaded.
    m_path = path;
}

QList<TranslatorView> RemasterDatKind::views()
{
    // Until a file loads there is no view.
    if (!m_manager.get_text_section())
        return {};
    return {translator_view(*m_manager.get_text_section())};
}

// The folder argument is ignored: the file always goes back over the path it was opened from.
TranslatorSaveReport RemasterDatKind::save(const QString&)
{
    m_manager.save_file(m_path);
    return {QStringLiteral("Data saved to file "), QFileInfo(m_path).fileName()};
}
