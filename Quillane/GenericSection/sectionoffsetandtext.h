#pragma once
// A table of offsets followed by the block of texts it locates.
#include "listff8text.h"
#include "section.h"
#include "sectiondata.h"

#include <memory>

class SectionOffsetAndText : public Section {
public:
    // Parses at once; with empty bytes the table and the list start empty. In the normal mode the
    // offsets count from nb_byte_shift bytes before these bytes; with text_offset_start_0 they count
    // from the start of the text block, which follows the table directly.
    SectionOffsetAndText(const GameData& game_data, const QByteArray& data_hex, int id = 0, int own_offset = 0,
                         const QString& name = QString(), int offset_size = 2, int nb_offset = 1,
                         bool ignore_empty_offset = true, int nb_byte_shift = 0, bool text_offset_start_0 = false);
    SectionOffsetAndText(const SectionOffsetAndText&) = delete;
    SectionOffsetAndText& operator=(const SectionOffsetAndText&) = delete;

    SectionData& get_offset_section() { return *m_offset_section; }
    const SectionData& get_offset_section() const { return *m_offset_section; }
    ListFF8Text& get_text_section() { return *m_text_section; }
    const ListFF8Text& get_text_section() const { return *m_text_section; }
    FF8TextList& get_text_list() { return m_text_section->get_text_list(); }
    const FF8TextList& get_text_list() const { return m_text_section->get_text_list(); }

    int get_nb_offset() const { return m_nb_offset; }
    int get_offset_size() const { return m_offset_size; }
    int get_nb_byte_shift() const { return m_nb_byte_shift; }
    bool get_text_offset_start_0() const { return m_text_offset_start_0; }
    bool get_ignore_empty_offset() const { return m_ignore_empty_offset; }

    // Rebuilds texts, then offsets, then the bytes (table followed by texts). Every new offset is
    // checked before anything changes: one that does not fit 2 bytes is a ValueError and the section,
    // its table and its text block stay as they were.
    const QByteArray& update_data_hex() override;

    QString to_string() const override;

protected:
    bool is_true() const override;

private:
    void parse();

    int m_offset_size;
    int m_nb_offset;
    bool m_ignore_empty_offset;
    int m_nb_byte_shift;
    bool m_text_offset_start_0;
    std::unique_ptr<SectionData> m_offset_section;
    std::unique_ptr<ListFF8Text> m_text_section;
};
