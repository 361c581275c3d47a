#pragma once
// Texts stored back to back, located by the offsets of a linked table.
#include "ff8text.h"
#include "section.h"

#include <QList>
#include <memory>
#include <vector>

// Texts are held by pointer so that editors and linked objects can keep them while the list grows.
using FF8TextList = std::vector<std::unique_ptr<FF8Text>>;

class ListFF8Text : public Section {
public:
    ListFF8Text(const GameData& game_data, const QByteArray& data_hex, int id, int own_offset,
                const QString& name = QString(), Section* section_data_linked = nullptr,
                int cursor_location_size = 2);
    ListFF8Text(const ListFF8Text&) = delete;
    ListFF8Text& operator=(const ListFF8Text&) = delete;

    // Cuts the bytes into texts, one per offset (positions in this list's bytes), replacing any
    // texts held. An empty list of offsets does nothing. A text cut from no bytes (its offset equals
    // the next one's) has no place of its own; an FF FF offset gives a fixed-empty text.
    void init_text(const QList<qint64>& offset_list);
    // Whether a list of that name shows each text's first byte raw ({xHH}, a 00 included): the menu
    // archive's seed texts.
    static bool first_byte_raw(const QString& name) { return name.contains(QStringLiteral("Test seed")); }
    // The game stores each SeeD test text (answer byte, text, terminator) zero-padded to a multiple
    // of this many bytes. A seed list read with every text so padded keeps the padding (and gives it
    // to edited and added texts too); any other list stores texts back to back.
    static constexpr int SEED_TEXT_ALIGNMENT = 4;
    int get_text_alignment() const { return m_text_alignment; }
    // Whether the last text, as read, was followed by its padding (which is then part of it).
    bool last_text_padded() const { return m_last_text_padded; }
    // Where the bytes after a list's last text begin, the text starting at `start` of `data`: after
    // its terminator as init_text cuts it, or right after it when it is a lone 0 (an empty text, which
    // is written back as that one 0) in a list whose first bytes are not raw.
    static qsizetype last_text_end(const QByteArray& data, qsizetype start, bool first_byte_raw = false);
    // Appends one text made from text_hex, placed after the previous one.
    FF8Text& add_text(const QByteArray& text_hex);

    // The live list.
    FF8TextList& get_text_list() { return m_text_list; }
    const FF8TextList& get_text_list() const { return m_text_list; }
    // IndexError when there is no text at that position.
    QString get_text_from_id(int id_text) const;

    // Concatenates the texts' bytes in order.
    const QByteArray& update_data_hex() override;

    Section* get_section_data_linked() const { return m_section_data_linked; }
    void set_section_data_linked(Section* section) { m_section_data_linked = section; }
    int get_cursor_location_size() const { return m_cursor_location_size; }

    QString to_string() const override;

protected:
    bool is_true() const override { return !m_text_list.empty(); }

private:
    FF8TextList m_text_list;
    Section* m_section_data_linked = nullptr; // not owned
    int m_cursor_location_size = 2;
    int m_text_alignment = 1;
    bool m_last_text_padded = false;
};
