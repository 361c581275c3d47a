#pragma once
// Small builders for the section tests: one shared store and offset-and-text blocks laid out from
// a list of texts.
#include "gamedata.h"
#include "quillaneerrors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace sectionfixture {

// One store for the whole test program (building it reads the staged font files).
inline const GameData& game_data()
{
    static const GameData store;
    return store;
}

inline QByteArray enc(const QString& text)
{
    return game_data().translate_str_to_hex(text);
}

// A text as the game stores it: its encoding and one terminator.
inline QByteArray zt(const QString& text)
{
    return enc(text) + QByteArray(1, '\0');
}

inline QByteArray le16(qint64 value)
{
    QByteArray out(2, '\0');
    out[0] = static_cast<char>(value & 0xFF);
    out[1] = static_cast<char>((value >> 8) & 0xFF);
    return out;
}

inline QByteArray table(const QList<qint64>& offsets)
{
    QByteArray out;
    for (const qint64 offset : offsets)
        out += le16(offset);
    return out;
}

// A table followed by the given text pieces (raw bytes, terminators and filler included). Entries
// listed in `no_text` get 0 and take no piece; the others point at their piece, counted from
// `origin_shift` bytes before the table (the width of a preceding count) or, with `from_block`,
// from the start of the text block.
struct OffsetTextBlock {
    QByteArray bytes;
    QList<qint64> offsets;
};

inline OffsetTextBlock lay_out(const QList<QByteArray>& pieces, int nb_entries, const QList<int>& no_text = {},
                               int origin_shift = 0, bool from_block = false)
{
    OffsetTextBlock block;
    const qint64 table_size = 2 * nb_entries;
    qint64 running = from_block ? 0 : origin_shift + table_size;
    QByteArray texts;
    int piece = 0;
    for (int entry = 0; entry < nb_entries; ++entry) {
        if (no_text.contains(entry)) {
            block.offsets.append(0);
            continue;
        }
        block.offsets.append(running);
        texts += pieces.value(piece);
        running += pieces.value(piece).size();
        ++piece;
    }
    block.bytes = table(block.offsets) + texts;
    return block;
}

} // namespace sectionfixture
