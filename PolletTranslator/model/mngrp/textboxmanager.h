#pragma once
// Keeps the tutorial text box index and the text box sections together, so that the index follows
// the entries when their texts change length.
#include "sectionmaptextbox.h"
#include "sectiontextboxentry.h"

#include <QList>

class TextBoxManager {
public:
    // Neither takes ownership: the sections belong to the archive.
    void add_map_section(SectionMapTextBox* map_section);
    // Cuts the section with the index entries numbered like the text box sections added so far. Without
    // an index it logs "First add a map before adding string entry" and ignores the section.
    void add_string_entry(SectionTextBoxEntry* string_entry);

    SectionMapTextBox* get_map_section() const { return m_map_section; }
    const QList<SectionTextBoxEntry*>& get_string_entry_list() const { return m_string_entry_list; }

    // Rebuilds every text box section and writes each entry's new start into the index.
    void update_map_offset();

private:
    SectionMapTextBox* m_map_section = nullptr;
    QList<SectionTextBoxEntry*> m_string_entry_list;
};
