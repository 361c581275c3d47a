#pragma once
// One game text, kept both as its editable string and as its canonical bytes.
#include "section.h"

#include <QStringList>

class FF8Text : public Section {
public:
    // The letter pairs the game packs into single bytes, in the order they are applied.
    static const QStringList COMPRESSED_PAIRS;

    // Decodes the bytes and stores the result through set_str, so the bytes kept are the canonical
    // encoding (zeros dropped, one terminator), not necessarily the bytes given.
    FF8Text(const GameData& game_data, int own_offset, const QByteArray& data_hex, int id,
            int cursor_location_size = 2, bool first_hex_literal = false);
    FF8Text(const FF8Text&) = default;
    FF8Text& operator=(const FF8Text&) = default;

    const QString& get_str() const { return m_text; }
    // Encodes first: on a ValueError (a character the font lacks) the text stays exactly as it was.
    // A non-empty text gets one terminating 0; an empty one has no bytes at all.
    void set_str(const QString& text);

    // compressible: 0 none, 1 even ids only, 2 odd ids only, 3 every text.
    void compress_str(int compressible = 3);
    void uncompress_str();

    int get_cursor_location_size() const { return m_cursor_location_size; }

    QString to_string() const override;

private:
    QString m_text;
    int m_cursor_location_size = 2;
};
