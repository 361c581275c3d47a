/*
 * Ties each text box section to the index entry of the same number and, after rebuilding the
 * sections, writes their offsets back into the index; the index must be added first.
 */
#include "textboxmanager.h"

#include "quillanelog.h"

void TextBoxManager::add_map_section(SectionMapTextBox* map_section)
{
    m_map_section = map_section;
}

void TextBoxManager::add_string_entry(SectionTextBoxEntry* string_entry)
{
    if (!m_map_section) {
        quillane_log(QStringLiteral("First add a map before adding string entry"));
        return;
    }
    // The section is numbered by how many sections came before it, so sections must be added in
    // index order.
    string_entry->init_section(m_map_section->get_offset_list_from_id(m_string_entry_list.size()));
    m_string_entry_list.append(string_entry);
}

void TextBoxManager::update_map_offset()
{
    if (!m_map_section)
        return;
    for (qsizetype i = 0; i < m_string_entry_list.size(); ++i) {
        m_string_entry_list[i]->update_data_hex();
        m_map_section->set_offset_list_from_id(i, m_string_entry_list[i]->get_offset_map_list());
    }
}
