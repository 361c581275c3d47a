#pragma once
// A draw point table at 0x1000 of a 0x1100-byte executable: draw point 1 holds 0xC5 (magic 5,
// high yield and refill), the others cycle through every byte value.
#include "quillanefolder.h"

namespace testsupport {

constexpr qint64 DRAW_START = 0x1000;

inline void prepare_draw_folder(QuillaneFolder& folder)
{
    folder.set_exe_values(QStringLiteral("draw_data_offset"), {{QStringLiteral("og_eng_start"), DRAW_START}, {QStringLiteral("size"), 0x100}});
}

inline QByteArray draw_table()
{
    QByteArray table(0x100, '\0');
    for (int i = 0; i < table.size(); ++i)
        table[i] = static_cast<char>((i * 37 + 0xC5) & 0xFF);
    return table;
}

inline QByteArray draw_exe()
{
    return bytes_with(DRAW_START + 0x100, {{DRAW_START, draw_table()}});
}

} // namespace testsupport
