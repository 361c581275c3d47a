/*
 * Adapts KernelManager to the translator. open() loads the kernel description if it is absent and
 * then reads the file. views() gives one view per text section, and save() rebuilds the whole file
 * over the opened path. compress() and uncompress() walk every text of every text section.
 */
#include "kernelkind.h"

#include "quillaneerrors.h"

#include <QFileInfo>

bool KernelKind::matches(const QString& file_name)
{
    return translator_file_name_matches(file_name, {QStringLiteral("kernel"), QStringLiteral(".bin")});
}

KernelKind::KernelKind(GameData& game_data) : TranslatorKind(game_data), m_manager(game_data) {}

void KernelKind::open(const TranslatorOpenRequest& request)
{
    if (request.paths.size() != 1)
        throw ValueError(QStringLiteral("Open one kernel file at a time (%1 given)").arg(request.paths.size()));
    // The description is loaded only while its JSON is empty, because load_bytes throws without
    // sections.
    if (game_data().kernel_data_json.isEmpty())
        game_data().load_kernel_data();
    m_manager.load_file(request.paths.first());
    // The path is set only after load_file succeeds, so a failed open keeps the previous path.
    m_path = request.paths.first();
}

QList<TranslatorView> KernelKind::views()
{
    QList<TranslatorView> out;
    for (ListFF8Text* section : m_manager.text_sections())
        out.append(translator_view(*section));
    return out;
}

TranslatorSaveReport KernelKind::save(const QString&)
{
    m_manager.save_file(m_path);
    return {QStringLiteral("Data saved to file "), QFileInfo(m_path).fileName()};
}

void KernelKind::compress()
{
    for (ListFF8Text* section : m_manager.text_sections()) {
        // The factor comes from the description entry with this section's id, and is 0 when there
        // is none.
        const int factor = m_manager.compressibility_factor(section->get_id());
        for (const auto& text : section->get_text_list())
            text->compress_str(factor);
    }
}

void KernelKind::uncompress()
{
    for (ListFF8Text* section : m_manager.text_sections())
        for (const auto& text : section->get_text_list())
            text->uncompress_str();
}
