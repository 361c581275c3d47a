#pragma once
// A string section of the menu archive, and the whole of namedic.bin: a 2-byte count, that many
// 2-byte offsets counted from byte 0 (0 = slot without text), then the texts.
#include "section.h"
#include "sectionsizeandoffsetandtext.h"

#include <memory>

class SectionString : public Section {
public:
    // Parses non-empty bytes at once. A count whose table runs past the bytes, or an offset that
    // points into the table, past the end, or before an earlier text (texts out of order cannot be
    // rebuilt without losing some) is a ValueError naming the section.
    explicit SectionString(const GameData& game_data, const QByteArray& data_hex = QByteArray(), int id = 0,
                           int own_offset = 0, const QString& name = QString());
    SectionString(const SectionString&) = delete;
    SectionString& operator=(const SectionString&) = delete;

    // Reads a whole file (namedic.bin) and parses it; on any failure the section stays as it was.
    void load_file(const QString& file);
    // Rebuilds and writes the bytes to `file` atomically.
    void save_file(const QString& file);

    ListFF8Text& get_text_section() { return m_inner->get_text_section(); }
    const ListFF8Text& get_text_section() const { return m_inner->get_text_section(); }
    FF8TextList& get_text_list() { return m_inner->get_text_list(); }
    const FF8TextList& get_text_list() const { return m_inner->get_text_section().get_text_list(); }
    const SectionData& get_offset_section() const { return m_inner->get_offset_section(); }
    int get_nb_offset() const { return m_inner->get_nb_offset(); }

    // Count, offsets recomputed from the texts (slots holding 0 stay 0), texts.
    const QByteArray& update_data_hex() override;

    QString to_string() const override;

protected:
    bool is_true() const override { return static_cast<bool>(*m_inner); }

private:
    void parse(const QByteArray& data_hex);

    std::unique_ptr<SectionSizeAndOffsetAndText> m_inner;
    // Bytes after the last text's terminator. Zeros there are the archive's padding, which the archive
    // writes again; anything else, and any tail of a file on its own, is written back as read.
    QByteArray m_tail;
    bool m_standalone = false;
};
