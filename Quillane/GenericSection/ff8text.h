#pragma once
// One game text, kept both as its editable string and as its canonical bytes.
#include "section.h"

#include <QStringList>

class FF8Text : public Section {
public:
    // The letter pairs the game packs into single bytes, in the order they are applied.
    static const QStringList COMPRESSED_PAIRS;

    // Decodes the bytes and stores the result through set_str, so the bytes kept are the canonical
    // encoding (zeros dropped, one terminator), not necessarily the bytes given. Non-empty bytes give
    // the text a place in the file (see has_place); empty bytes give none.
    FF8Text(const GameData& game_data, int own_offset, const QByteArray& data_hex, int id,
            int cursor_location_size = 2, bool first_hex_literal = false);
    FF8Text(const FF8Text&) = default;
    FF8Text& operator=(const FF8Text&) = default;

    const QString& get_str() const { return m_text; }
    // Encodes first: on a ValueError (a character the font lacks) the text stays exactly as it was.
    // A non-empty text gets one terminating 0. An empty text keeps a lone terminator (size 1) while it
    // has a place in the file, so that its offset never collapses onto the next text's (the game would
    // show that text instead); only a text without a place is stored as no bytes at all (size 0).
    // A fixed-empty text refuses any non-empty string with a ValueError.
    void set_str(const QString& text);
    // The bytes set_str would store for `text`, without storing them; ValueError as set_str.
    QByteArray encode(const QString& text) const;

    // Whether the text owns bytes in the file. Texts read from bytes have one when the bytes were not
    // empty; a non-empty string gives one for good. Texts of entries without text (FF FF, or texts
    // whose offset equals the next one's) have none and stay size 0 while empty.
    bool has_place() const { return m_has_place; }
    void set_has_place(bool has_place);
    // An entry without text that must stay empty (an FF FF offset the file never rewrites): editors
    // show it read-only and set_str accepts only the empty string. Setting it also drops the place.
    bool is_fixed_empty() const { return m_fixed_empty; }
    void set_fixed_empty(bool fixed_empty);

    // Whether the terminator stored after the text would be read as the parameter of its last code (a
    // code whose parameter byte the bytes read lacked): written back, the text would read as another.
    bool terminator_read_as_parameter() const;

    // compressible: 0 none, 1 even ids only, 2 odd ids only, 3 every text.
    void compress_str(int compressible = 3);
    void uncompress_str();

    int get_cursor_location_size() const { return m_cursor_location_size; }
    bool is_first_hex_literal() const { return m_first_hex_literal; }

    // Zeros written after the terminator up to a multiple of `alignment` bytes (1: none), as the
    // game's SeeD test texts are stored. Re-encodes the text.
    void set_alignment(int alignment);
    int get_alignment() const { return m_alignment; }

    QString to_string() const override;

private:
    QByteArray encode(const QString& text, int& padding) const;

    QString m_text;
    int m_cursor_location_size = 2;
    // The first byte is shown raw ({xHH}), a 00 included (the menu archive's seed texts, whose
    // first byte is the test's answer): such a text must start with one {xHH}.
    bool m_first_hex_literal = false;
    int m_alignment = 1;
    int m_padding = 0; // zeros after the terminator in the stored bytes
    bool m_has_place = false;
    bool m_fixed_empty = false;
};
