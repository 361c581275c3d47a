#pragma once
// One tutorial text box: three 2-byte box ids (kept as read), a 2-byte length field (the entry's size
// minus 1), then the title and the text, each zero-terminated.
#include "listff8text.h"
#include "section.h"

#include <memory>

class TextBoxEntry : public Section {
public:
    static constexpr int TEXT_BOX_ID_SIZE = 2;
    static constexpr int ENTRY_LENGTH = 2;
    static constexpr int HEADER_SIZE = 3 * TEXT_BOX_ID_SIZE + ENTRY_LENGTH;
    static constexpr int CURSOR_LOCATION_SIZE = 3;

    // Parses at once. Bytes shorter than the head, or without a terminator for the title and for the
    // text, are a ValueError naming the entry.
    TextBoxEntry(const GameData& game_data, const QByteArray& data_hex, int id, int own_offset,
                 const QString& name = QString());
    TextBoxEntry(const TextBoxEntry&) = delete;
    TextBoxEntry& operator=(const TextBoxEntry&) = delete;

    ListFF8Text& get_text_section() { return *m_text_section; }
    // Title, then text.
    FF8TextList& get_text_list() { return m_text_section->get_text_list(); }
    const FF8TextList& get_text_list() const { return m_text_section->get_text_list(); }
    // Bytes of the entry's slot after the text's terminator, as read.
    const QByteArray& get_filler() const { return m_filler; }

    // Ids, length field, title and text (always each with its terminator); the filler is not part of
    // these bytes, the text box section decides what follows the entry.
    const QByteArray& update_data_hex() override;

    QString to_string() const override;

private:
    QByteArray m_ids;
    // Stored length field minus the length computed from the texts as read: 0 in the game's files.
    // Kept so that a field written another way is written back the same way.
    qint64 m_length_delta = 0;
    std::unique_ptr<ListFF8Text> m_text_section;
    QByteArray m_filler;
};
