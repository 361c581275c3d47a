/*
 * Opens namedic.bin as a single SectionString and offers its text list as the only view. Saving
 * writes it back to the path it was opened from.
 */
#include "namedickind.h"

#include "mngrpkind.h"
#include "quillaneerrors.h"

#include <QFileInfo>

bool NamedicKind::matches(const QString& file_name)
{
    return translator_file_name_matches(file_name, {QStringLiteral("namedic"), QStringLiteral(".bin")});
}

NamedicKind::NamedicKind(GameData& game_data) : TranslatorKind(game_data), m_section(game_data) {}

void NamedicKind::open(const TranslatorOpenRequest& request)
{
    if (request.paths.size() != 1)
        throw ValueError(QStringLiteral("Open one namedic file at a time (%1 given)").arg(request.paths.size()));
    // m_path is updated only after load_file returns.
    m_section.load_file(request.paths.first());
    m_path = request.paths.first();
}

QList<TranslatorView> NamedicKind::views()
{
    // The view is built from the inner text list, the same way as the archive's string sections.
    return {mngrp_section_view(m_section.get_text_section())};
}

TranslatorSaveReport NamedicKind::save(const QString&)
{
    // The section is written over the path from open, whatever folder is passed.
    m_section.save_file(m_path);
    return {QStringLiteral("Data saved to file "), QFileInfo(m_path).fileName()};
}
