#pragma once
// A data section of kernel.bin: fixed-size records whose first fields locate the texts of the linked
// text section. Not the offset table of the section framework, hence the namespace.
#include "kernelsubsectiondata.h"
#include "listff8text.h"
#include "section.h"

#include <memory>
#include <vector>

namespace kernel {

class SectionData : public Section {
public:
    SectionData(const GameData& game_data, const QByteArray& data_hex, int id, int own_offset,
                int subsection_nb_text_offset, const QString& name, ListFF8Text* section_text_linked = nullptr);

    // Cuts records [i × size, (i + 1) × size); bytes after the last record are kept as they are and
    // written back after the records. ValueError when the section is too short for its records.
    void init_subsection(int subsection_sized, int nb_subsection);
    void add_subsection(const QByteArray& data_hex);

    // Every record's offsets, record by record (FF FF fields as 65535).
    QList<qint64> get_all_offset() const;
    // Rebuilds every offset from the texts' current sizes, counted from the start of the text section,
    // and the section's bytes from its records. All records are checked before any changes.
    void set_all_offset(const QList<FF8Text*>& text_list);

    const std::vector<std::unique_ptr<SubSectionData>>& get_subsection_list() const { return m_subsection_list; }
    void set_offset_from_id(int subsection_id, int data_id, qint64 value);

    int get_subsection_nb_text_offset() const { return m_subsection_nb_text_offset; }
    const QByteArray& get_trailing_bytes() const { return m_trailing; }
    ListFF8Text* get_section_text_linked() const { return m_section_text_linked; }
    void set_section_text_linked(ListFF8Text* section) { m_section_text_linked = section; }

    const QByteArray& update_data_hex() override;

private:
    int m_subsection_nb_text_offset;
    std::vector<std::unique_ptr<SubSectionData>> m_subsection_list;
    QByteArray m_trailing;
    bool m_cut = false;
    ListFF8Text* m_section_text_linked = nullptr; // not owned
};

} // namespace kernel
