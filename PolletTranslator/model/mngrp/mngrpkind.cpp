/*
 * Connects the menu archive to the translator. open takes one archive path plus an optional header
 * path and loads both through MngrpManager. views walks the loaded archive's sections and turns
 * each one that holds text into a TranslatorView. save rewrites both files at the paths remembered
 * from open. When no header path was given nothing is loaded, so views returns an empty list and
 * save throws.
 */
#include "mngrpkind.h"

#include "quillaneerrors.h"
#include "quillanelog.h"
#include "sectionstring.h"
#include "sectiontextboxentry.h"
#include "sectiontkmnmes.h"

#include <QFileInfo>

TranslatorView mngrp_section_view(const Section& section, const QList<FF8Text*>& texts)
{
    // The view's last field is left as an empty string.
    return {section.get_id(), section.get_name(), section.get_type(), texts, QString()};
}

namespace {

// The pointers come from the list's owning pointers, and the list keeps ownership of the texts.
QList<FF8Text*> text_pointers(const FF8TextList& list)
{
    QList<FF8Text*> texts;
    texts.reserve(qsizetype(list.size()));
    for (const auto& text : list)
        texts.append(text.get());
    return texts;
}

} // namespace

TranslatorView mngrp_section_view(ListFF8Text& list)
{
    return mngrp_section_view(list, text_pointers(list.get_text_list()));
}

bool MngrpKind::matches(const QString& file_name)
{
    return translator_file_name_matches(file_name, {QStringLiteral("mngrp"), QStringLiteral(".bin")});
}

MngrpKind::MngrpKind(GameData& game_data) : TranslatorKind(game_data), m_manager(game_data) {}

std::optional<TranslatorCompanionFile> MngrpKind::companion_file() const
{
    return TranslatorCompanionFile{QStringLiteral("Find mngrphd"), QStringLiteral("*mngrphd*.bin"),
                                   QStringLiteral("mngrphd")};
}

void MngrpKind::open(const TranslatorOpenRequest& request)
{
    // Exactly one archive path is accepted. Any other count is a ValueError.
    if (request.paths.size() != 1)
        throw ValueError(QStringLiteral("Open one menu archive at a time (%1 given)").arg(request.paths.size()));
    // The path is stored before the header check so that the error message in save can name the
    // archive.
    m_path = request.paths.first();
    if (request.companion_path.isEmpty()) {
        quillane_log(QStringLiteral("No mngrphd.bin chosen for %1: no text loaded").arg(QFileInfo(m_path).fileName()));
        return;
    }
    // load_file takes the header path first. m_header_path is set only after load_file returns.
    m_manager.load_file(request.companion_path, m_path);
    m_header_path = request.companion_path;
}

QList<TranslatorView> MngrpKind::views()
{
    QList<TranslatorView> out;
    // Before a successful load, no views are produced.
    if (!m_manager.is_loaded())
        return out;
    // Sections are visited in archive order, so the views appear in that order. Each section takes
    // the first branch that matches, and tkmnmes is tested first.
    for (const auto& section : m_manager.mngrp()->get_section_list()) {
        if (auto* tkmnmes = dynamic_cast<SectionTkmnmes*>(section.get())) {
            for (int i = 0; i < tkmnmes->get_nb_text_section(); ++i) {
                SectionString& strings = tkmnmes->get_text_section_by_id(i);
                // This gives one view per inner string section, titled with that string section's
                // id and name.
                out.append(mngrp_section_view(strings, text_pointers(strings.get_text_list())));
            }
        } else if (auto* strings = dynamic_cast<SectionString*>(section.get())) {
            // A string section is shown through its inner text list, so the view carries that
            // list's id and name.
            out.append(mngrp_section_view(strings->get_text_section()));
        } else if (auto* boxes = dynamic_cast<SectionTextBoxEntry*>(section.get())) {
            // A text box section supplies its own list of text pointers.
            out.append(mngrp_section_view(*boxes, boxes->get_text_list()));
        } else if (auto* list = dynamic_cast<ListFF8Text*>(section.get());
                   list && (list->get_type() == SectionType::FF8_TEXT || list->get_type() == SectionType::MNGRP_M00MSG)) {
            // Of the plain text lists, only FF8_TEXT and refining-message sections are shown. A
            // section that matches no branch gives no view.
            out.append(mngrp_section_view(*list));
        }
    }
    return out;
}

TranslatorSaveReport MngrpKind::save(const QString&)
{
    // Saving is refused when open had no header file and nothing was loaded.
    if (!m_manager.is_loaded())
        throw ValueError(QStringLiteral("%1 was opened without its header file (mngrphd.bin), so no text was loaded "
                                        "and nothing can be saved. Open it again and choose its mngrphd.bin.")
                             .arg(QFileInfo(m_path).fileName()));
    // Both files are written at the paths from open, whatever folder is passed.
    m_manager.save_file(m_path, m_header_path);
    return {QStringLiteral("Data saved to file "), QFileInfo(m_path).fileName()};
}
