#pragma once
// Lays out a synthetic game executable: the language byte and the four text tables at the positions
// an exe.json gives (shifted for the language), everything else filler. The layout of each table
// is written out here from the format description, independently of the library's sections.
#include "gamedata.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace testsupport {

struct ExeFixture {
    // exe.json as GameData holds it after load_exe_data (values converted to numbers).
    QJsonObject exe_data;
    LangType lang = LangType::ENGLISH;
    std::optional<quint8> lang_byte; // written instead of the language's value
    // Text pieces as stored (encoding and terminator, filler if wanted). Draw text k goes to entry 2k
    // of the draw table, entry 2k + 1 holding 0 (the 4-byte offsets of the game); the scan table has
    // exactly one text per entry.
    QList<QByteArray> draw_texts;
    QList<QByteArray> card_misc_texts;
    QList<QByteArray> card_names;
    QList<QByteArray> scan_texts;
    char filler = '\xAB';
    qsizetype trailing = 16; // filler after the last table

    // Every table with plain distinct texts ("Draw 0", "Card 12", "Scan 159" ...), sized as the
    // exe.json tables; card misc texts: 4.
    static ExeFixture standard(const GameData& game_data, const QJsonObject& exe_data,
                               LangType lang = LangType::ENGLISH);

    qint64 shift(const QString& group, const QString& prefix = QString()) const;
    qint64 draw_text_start() const;
    qint64 card_text_start() const;
    qint64 card_game_start() const;
    qint64 card_name_start() const;
    qint64 scan_start() const;

    // The file; throws std::runtime_error when the tables overlap or a table does not fit its room.
    QByteArray bytes() const;
};

// exe.json as text with the French shifts set (hexadecimal strings, as the resource file holds them):
// `card` for the card records and names, `card_text` for the card text table, `scan` and `draw`.
QByteArray exe_json_with_french_shift(const QByteArray& exe_json, qint64 card, qint64 card_text, qint64 scan,
                                      qint64 draw);

// The French shifts used by the test copy of exe.json.
struct FrenchShift {
    static constexpr qint64 CARD = 0x30;
    static constexpr qint64 CARD_TEXT = 0x18;
    static constexpr qint64 SCAN = 0x1000;
    static constexpr qint64 DRAW = 0x20;
};

// An .msd file read back: its header (offsets from the start of the file; the count is the first
// offset / 4) and the bytes of each text, from its offset to the next (the last to the end).
struct MsdContent {
    QList<qint64> header;
    QList<QByteArray> texts;
};
MsdContent read_msd(const QByteArray& msd);

// A copy of the staged Quillane folder (relative to the working folder) into `target`, with its
// exe.json replaced by `exe_json`. Returns false when something could not be copied.
bool copy_quillane_folder(const QString& target, const QByteArray& exe_json);

} // namespace testsupport
