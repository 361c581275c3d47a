#pragma once
// A synthetic sysfnt.tdw: the 8-byte header (widths offset, texture offset), the widths of codes 0x20
// to 0xFF as 4-bit entries, two per byte, low nibble first, then a few bytes standing in for the
// texture (the width check never reads it).
#include "bytesio.h"

#include <QByteArray>
#include <QMap>

namespace tdwfixture {

inline constexpr int DEFAULT_WIDTH = 6;

// Widths by character code; codes not listed get `default_width`.
inline QByteArray build_tdw(const QMap<int, int>& widths = {}, int default_width = DEFAULT_WIDTH, int texture_bytes = 16)
{
    constexpr int widths_offset = 8;
    constexpr int width_bytes = 224 / 2;
    QByteArray tdw = bytesio::to_le(widths_offset, 4) + bytesio::to_le(widths_offset + width_bytes, 4);
    for (int k = 0; k < 224; k += 2) {
        const int low = widths.value(0x20 + k, default_width) & 0x0F;
        const int high = widths.value(0x20 + k + 1, default_width) & 0x0F;
        tdw.append(char(low | high << 4));
    }
    tdw.append(QByteArray(texture_bytes, '\x10'));
    return tdw;
}

} // namespace tdwfixture
