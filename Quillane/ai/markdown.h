#pragma once
// A monster's AI sections as a Markdown file of BraskAI code: for each of the five sections a
// heading, then its code in a fenced block. Importing compiles the fenced blocks, in order, back
// into the sections, so an exported file imports back to the same byte code.
//
// Text in, text out; the file operations are thin wrappers (UTF-8, written atomically).
#include "codeanalyser.h"

#include <QList>
#include <QString>
#include <QStringList>

class GameData;

class AIMarkdown {
public:
    // The five sections' headings, in section order.
    static inline const QStringList MD_HEADINGS{"# Init code", "# Enemy turn", "# Counter-attack", "# Death",
                                                "# Before dying or taking a hit"};
    static constexpr int NB_MD_SECTION = 5;

    // The plain BraskAI code of one section (the text of its fenced block, with a final newline).
    static QString plain_code_from_commands(const GameData& game_data, const CodeCommandList& commands);

    // The Markdown text of the first five sections of ai_sections (the sixth, always empty list of a
    // monster is not written).
    static QString md_from_ai_data(const GameData& game_data, const QList<CodeCommandList>& ai_sections);
    // Writes md_from_ai_data to md_file.
    static void create_md_from_ai_data(const QString& md_file, const GameData& game_data,
                                       const QList<CodeCommandList>& ai_sections);

    // The contents of the fenced blocks, in order: a block opens with a line beginning with three
    // backquotes (anything may follow on that line) and closes at the next line beginning with three
    // backquotes; a block that never closes is not a block.
    static QStringList fenced_blocks(const QString& md_text);

    // Compiles the k-th fenced block into ai_sections[k]. Every block is compiled before any section
    // is replaced, so a compilation that raises leaves every section as it was. More blocks than
    // sections raise a ValueError before anything is compiled. The compiler's diagnostics (those it
    // only lists, unknown function names and blank lines, too) are appended to diagnostics for the
    // caller to show; they name the lines of the Markdown text.
    static void ai_data_from_md(const QString& md_text, const GameData& game_data, const CodeMonsterData& monster,
                                QList<CodeCommandList>& ai_sections, aisyntax::Diagnostics& diagnostics);
    // Reads md_file (UTF-8) and imports it with ai_data_from_md.
    static void create_ai_data_from_md(const QString& md_file, const GameData& game_data,
                                       const CodeMonsterData& monster, QList<CodeCommandList>& ai_sections,
                                       aisyntax::Diagnostics& diagnostics);
};
