#pragma once
// Whether each line of a text fits the game's dialog window: its pixel width from the font's width
// table (the user's own sysfnt.tdw), and the number of lines of each page.
//
// Every number here comes from one lineage of sources (a community text previewer, text_widths.md)
// and is UNCONFIRMED: each is one named constant below, the limits and names also a setting.
//
// How a line is measured:
//   - a character: its entry of the width table; a packed letter pair ("{in}", "{e }" ...): its two
//     letters together;
//   - a character name (0x03), a Guardian Force name (0x0C), a place name (0x0E): the name spelled
//     with the table, from the settings (by default the codec's names: Squall, Rinoa ...); a code past
//     the lists (a namedic word beyond the eight places the codec names, an unknown name) counts 0;
//   - a variable (0x04): a number of "0" digits by its format (VAR_DIGITS_*);
//   - an icon (0x05): ICON_WIDTH (icons are not in the width table: a guess, see below);
//   - every other code (colours, pauses, cursor stops, screen values, unknown codes): nothing.
// A line break (0x02) starts a new line, a new page (0x01) a new page. A line holding a cursor stop
// (0x0B) is part of a choice and has less room (the cursor's padding).
#include "fontwidthtable.h"
#include "ff8text.h"
#include "gamedata.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace translatorwidth {
// UNCONFIRMED (text_widths.md §3): a window is at most 322 pixels wide, of which a plain line leaves
// 15 for padding, a choice line 79; at most 226 pixels high: 28 for the first line, 16 per further line.
inline constexpr int WINDOW_MAX_WIDTH = 322;
inline constexpr int PLAIN_LINE_PADDING = 15;
inline constexpr int CHOICE_LINE_PADDING = 79;
inline constexpr int WINDOW_MAX_HEIGHT = 226;
inline constexpr int FIRST_LINE_HEIGHT = 28;
inline constexpr int LINE_HEIGHT = 16;
inline constexpr int PLAIN_LINE_MAX = WINDOW_MAX_WIDTH - PLAIN_LINE_PADDING;                     // 307
inline constexpr int CHOICE_LINE_MAX = WINDOW_MAX_WIDTH - CHOICE_LINE_PADDING;                   // 243
inline constexpr int PAGE_LINES_MAX = (WINDOW_MAX_HEIGHT - FIRST_LINE_HEIGHT) / LINE_HEIGHT + 1; // 13
// UNCONFIRMED (text_widths.md §2): variables count as digits of "0": one for the parameters 0x20-0x27
// ({Var00}...) and 0x40-0x47 ({Varb00}...), eight for 0x30-0x37 ({Var000}...). The sheet's names for
// the eight-digit form are ambiguous; this reading is ours.
inline constexpr int VAR_DIGITS_20 = 1;
inline constexpr int VAR_DIGITS_30 = 8;
inline constexpr int VAR_DIGITS_40 = 1;
// Not from any source: icons are drawn from their own picture with their own padding, which no sheet
// gives; counted as one 16-pixel cell.
inline constexpr int ICON_WIDTH = 16;
} // namespace translatorwidth

struct TranslatorWidthSettings {
    // Names counted for the name codes, in the codec's order (sysfnt_data.json): Characters (14: Squall
    // ... Ward, Angelo, Griever, Boko), GuardianForce (16), Locations (8). Missing entries count 0.
    QStringList character_names;
    QStringList gf_names;
    QStringList location_names;
    int plain_line_max = translatorwidth::PLAIN_LINE_MAX;
    int choice_line_max = translatorwidth::CHOICE_LINE_MAX;
    int page_lines_max = translatorwidth::PAGE_LINES_MAX;

    // The codec's names and the constants above.
    static TranslatorWidthSettings defaults(const GameData& game_data);
};

// One line as the game lays it out.
struct TranslatorLineWidth {
    int page = 1;        // from 1
    int line = 1;        // within its page, from 1
    int width = 0;       // pixels
    bool choice = false; // holds a cursor stop
};

struct TranslatorWidthResult {
    QList<TranslatorLineWidth> lines;
    // One per line that is too wide or page that is too long, in text order: "312 px of 307",
    // "line 2: 312 px of 307", "line 3 (choice): 250 px of 243", "page 2, line 1: ...",
    // "page 1: 14 lines of 13". The line is named when the text has more than one line, the page when
    // it has more than one page.
    QStringList problems;
    bool too_wide() const { return !problems.isEmpty(); }
    QString reason() const { return problems.join(QStringLiteral("; ")); }
};

class TranslatorWidthCheck {
public:
    // The check off: no width table.
    TranslatorWidthCheck() = default;
    // The check on with the table (an empty table leaves it off).
    TranslatorWidthCheck(const GameData& game_data, const FontWidthTable& table, const TranslatorWidthSettings& settings);
    TranslatorWidthCheck(const GameData& game_data, const FontWidthTable& table);

    bool is_on() const { return m_on; }
    // What the window and the command line say while the check is off.
    static QString off_text();
    const TranslatorWidthSettings& settings() const { return m_settings; }

    // The lines of stored text bytes (empty while off).
    QList<TranslatorLineWidth> measure(const QByteArray& bytes, int cursor_location_size = 2,
                                       bool first_hex_literal = false) const;
    QList<TranslatorLineWidth> measure(const FF8Text& text) const;
    // The lines and what does not fit (nothing while off).
    TranslatorWidthResult check(const FF8Text& text) const;
    TranslatorWidthResult check(const QByteArray& bytes, int cursor_location_size = 2, bool first_hex_literal = false) const;

    // Width of one character code as counted (a pair as its two letters); 0 while off.
    int code_width(int code) const { return code >= 0 && code < 256 ? m_code_width[code] : 0; }

private:
    bool m_on = false;
    TranslatorWidthSettings m_settings;
    std::array<int, 256> m_code_width{};
    std::array<int, 256> m_character_width{}; // by the 0x03 parameter
    std::array<int, 256> m_gf_width{};        // by the 0x0C parameter
    std::array<int, 256> m_location_width{};  // by the 0x0E parameter
    std::array<int, 256> m_variable_width{};  // by the 0x04 parameter
};

// sysfnt.tdw from main.fs (read with the built-in archive tool): the first entry whose file name is
// sysfnt.tdw (letter case ignored). FileNotFoundError for a missing archive file, LookupError when the
// archive holds no sysfnt.tdw, ValueError as FontWidthTable::from_bytes.
FontWidthTable translator_tdw_from_archive(const QString& fs_path);
