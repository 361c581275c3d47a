#pragma once
// The pixel width of each character of the game's font, as the PC game keeps it in sysfnt.tdw (inside
// main.fs). Only the width table is read; the texture behind it is not used.
//
// Layout (UNCONFIRMED: one lineage of sources, see text_widths.md): u32 offset of the widths (8 in the
// files known), u32 offset of the texture; the bytes between the two are the widths, 4 bits per
// character, two per byte, low nibble first; entry k is the width of character code 0x20 + k.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

class FontWidthTable {
public:
    static constexpr int FIRST_CODE = 0x20;
    static constexpr int CODE_COUNT = 0x100 - FIRST_CODE; // codes 0x20 to 0xFF
    static constexpr int HEADER_SIZE = 8;

    // An empty table: every width is 0 and is_empty() is true.
    FontWidthTable() = default;

    // ValueError naming `where` for bytes shorter than the header, offsets out of order (the widths must
    // lie between the header and the texture, the texture inside the file) or a width table of fewer
    // than CODE_COUNT characters.
    static FontWidthTable from_bytes(const QByteArray& tdw, const QString& where = QStringLiteral("sysfnt.tdw"));
    // The file's bytes (FileNotFoundError / FileAccessError), then from_bytes naming the file.
    static FontWidthTable from_file(const QString& path);

    bool is_empty() const { return m_empty; }
    // Width in pixels of a character code; 0 for codes below 0x20 (control codes) and past 0xFF.
    int width(int code) const { return code >= FIRST_CODE && code < 0x100 ? m_widths[code] : 0; }

private:
    std::array<uint8_t, 256> m_widths{};
    bool m_empty = true;
};
