#pragma once
// Pairs the refining tables with their message sections (k-th table with k-th message section) and
// keeps the tables' message offsets in step with the texts.
#include "listff8text.h"
#include "sectionm00bin.h"

#include <QList>

class m00XManager {
public:
    SectionType type() const { return SectionType::DATA; }

    // Neither takes ownership: the sections belong to the archive.
    void add_bin(Sectionm00Bin* bin_section);
    void add_msg(ListFF8Text* msg_section);

    const QList<Sectionm00Bin*>& get_bin_list() const { return m_bin_list; }
    const QList<ListFF8Text*>& get_msg_list() const { return m_msg_list; }

    // Every table's offsets from its messages' sizes. All are computed before any is written, so a
    // table that cannot be written (fewer texts than records, an offset past 65535) leaves every table
    // as it was (ValueError).
    void update_offset();

private:
    QList<Sectionm00Bin*> m_bin_list;
    QList<ListFF8Text*> m_msg_list;
};
