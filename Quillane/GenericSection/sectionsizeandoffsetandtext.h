/*
 * SectionSizeAndOffsetAndText is a section made of a count field followed by a
 * SectionOffsetAndText. Its accessors forward to that inner section's table, text block and text
 * list, and its truth value comes from the inner section. It owns the inner section alone and
 * cannot be copied, since it holds it through a unique_ptr.
 */
#pragma once
// A little-endian count of offsets, then the offsets, then the texts; offsets count from the count.
#include "section.h"
#include "sectionoffsetandtext.h"

#include <memory>

class SectionSizeAndOffsetAndText : public Section {
public:
    // Parses at once. nb_offset_size is the width of the count field, and offset_size and
    // ignore_empty_offset are handed to the inner section.
    SectionSizeAndOffsetAndText(const GameData& game_data, const QByteArray& data_hex, int id = 0,
                                int own_offset = 0, const QString& name = QString(), int nb_offset_size = 2,
                                int offset_size = 2, bool ignore_empty_offset = true);
    SectionSizeAndOffsetAndText(const SectionSizeAndOffsetAndText&) = delete;
    SectionSizeAndOffsetAndText& operator=(const SectionSizeAndOffsetAndText&) = delete;

    int get_nb_offset() const { return m_nb_offset; }
    // This hands out the inner section itself, so edits made through it change this section's next
    // rebuild.
    SectionOffsetAndText& get_section_offset_and_text() { return *m_inner; }
    SectionData& get_offset_section() { return m_inner->get_offset_section(); }
    const SectionData& get_offset_section() const { return m_inner->get_offset_section(); }
    ListFF8Text& get_text_section() { return m_inner->get_text_section(); }
    const ListFF8Text& get_text_section() const { return m_inner->get_text_section(); }
    FF8TextList& get_text_list() { return m_inner->get_text_list(); }

    // The count never changes: texts can be edited, not added or removed.
    const QByteArray& update_data_hex() override;

    QString to_string() const override;

protected:
    // A section whose count field is present but whose inner table or texts are empty is false.
    bool is_true() const override { return static_cast<bool>(*m_inner); }

private:
    // The width in bytes of the count field, used both to read it and to write it back.
    int m_nb_offset_size;
    // The count read at construction, which update_data_hex writes back unchanged.
    int m_nb_offset;
    // Always set by the constructor, so the forwarding accessors can dereference it.
    std::unique_ptr<SectionOffsetAndText> m_inner;
};
