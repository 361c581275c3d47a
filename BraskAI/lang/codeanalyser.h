#pragma once
// The BraskAI code compiler: one section of a monster's battle AI between its text form (one line
// per command, if and else blocks as braced blocks) and its list of AI commands, with every jump
// distance computed on the way in and every block rebuilt from the distances on the way out.
//
// Grammar of one section (lines end at any line break):
//   command line  "name: free words [param] [param] ...  // comment"
//   if head       a command line of the if function, followed by a block
//   else head     "jump: ELSE", followed by a block: a forward jump over the block
//   block         a "{" line, the block's lines, a "}" line
// Only the function name and the bracketed values count; the words around them are ignored.
//
// Failures: errors of the AICodeError family become diagnostics in the list the caller passes,
// with the number of the line of the code text they are about, in the order they are found.
// FuncNameNotFound and EmptyLineError are only listed and compiling goes on; every other one is
// listed and raised, and stops the compilation. A parameter text that its type cannot convert
// raises ParamConversionError (not listed). A caller treats a compilation as failed when it raises
// or when the list holds anything afterwards.
#include "command.h"
#include "diagnostic.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class GameData;

// What the compiler takes from the monster: its battle texts and its info record, handed to every
// command it builds (ability lines and battle texts are shown and checked against them).
struct CodeMonsterData {
    BattleTextSource battle_text;
    InfoStatSource info_stat_data;

    // The views of a monster model (anything with battle_text_source() and info_stat_source()).
    template <class Monster>
    static CodeMonsterData of(const Monster& monster)
    {
        return CodeMonsterData{monster.battle_text_source(), monster.info_stat_source()};
    }
};

using CodeCommandList = QList<CommandAnalyser>;

// Lines of code text with the number (from 1) each has in the text the user wrote: the else-if
// unfolding adds lines, which take the number of the line they come from.
struct CodeLines {
    QStringList text;
    QList<int> number;    // of every line of the whole text (shared by the parts)
    qsizetype offset = 0; // position of text[0] in number

    qsizetype size() const { return text.size(); }
    const QString& operator[](qsizetype i) const { return text[i]; }
    CodeLines mid(qsizetype position, qsizetype length = -1) const
    {
        return CodeLines{text.mid(position, length), number, offset + position};
    }
    int number_at(qsizetype i) const { return i >= 0 && i < size() ? int(number.value(offset + i)) : 0; }
};

// One command line.
class CodeLine {
public:
    // `number` is the line's number in the code text, for the errors about it.
    CodeLine(const GameData& game_data, const CodeMonsterData& monster, aisyntax::Diagnostics& diagnostics,
             const QString& line, int line_index, int number = 0);
    // The command, or nothing for a blank or comment-only line (listed as EmptyLineError).
    const std::optional<CommandAnalyser>& get_command() const { return m_command; }

private:
    std::optional<CommandAnalyser> m_command;
};

// A head line with its braced block: the head's command, whose jump distance is the block's size,
// then the block's commands.
class CodeBlockSection {
public:
    const CodeCommandList& get_command() const { return m_commands; }
    int get_nb_line() const { return m_nb_line; }
    // The head command's jump distance.
    int get_size() const { return m_size; }

protected:
    explicit CodeBlockSection(int nb_line) : m_nb_line(nb_line) {}
    // Compiles `head` with `size` as its distance and places it before `body`.
    void set_commands(const GameData& game_data, const CodeMonsterData& monster, aisyntax::Diagnostics& diagnostics,
                      const QString& head, int line_index, int number, const CodeCommandList& body, int size);

private:
    CodeCommandList m_commands;
    int m_nb_line = 0;
    int m_size = 0;
};

// An if head with its block (lines h to e of a section), and its closing jump unless the next line
// is a jump command that closes it (an else head or a plain jump).
class CodeIfSection : public CodeBlockSection {
public:
    CodeIfSection(const GameData& game_data, const CodeMonsterData& monster, aisyntax::Diagnostics& diagnostics,
                  const CodeLines& section_lines, int line_index, const QString& next_line);
};

// An else head with its block: a forward jump over the block, then the block's commands.
class CodeElseSection : public CodeBlockSection {
public:
    CodeElseSection(const GameData& game_data, const CodeMonsterData& monster, aisyntax::Diagnostics& diagnostics,
                    const CodeLines& section_lines, int line_index);
};

// The loop that separates plain command lines from if and else sections.
class CodeAnalyseTool {
public:
    enum class SectionKind { NONE,
                             IF,
                             ELSE };
    struct SearchResult {
        int head = -1; // first if or else head, -1 for none
        int end = -1;  // last line of its section, -1 when its block never closes
        SectionKind kind = SectionKind::NONE;
    };
    struct RoundResult {
        CodeCommandList commands;
        int head = -1;          // -1 when the pass found no head
        int last_consumed = -1; // relative to the pass's first line
    };

    // Whether a line is an if head / an else head (its function name is the if / jump function,
    // and for an else head its code part holds "ELSE" in any letter case). A line that is both is
    // an if head.
    static bool is_if_head(const QString& line, const QString& if_name);
    static bool is_else_head(const QString& line, const QString& else_name);

    static SearchResult searching_if(const QStringList& lines, const QString& if_name, const QString& else_name);
    // Every line compiled as a command line, in order.
    static CodeCommandList analyse_lines(const CodeLines& lines, const GameData& game_data,
                                         const CodeMonsterData& monster, aisyntax::Diagnostics& diagnostics);
    // The section loop over all lines.
    static CodeCommandList analyse_loop(const CodeLines& lines, const QString& if_name, const QString& else_name,
                                        const GameData& game_data, const CodeMonsterData& monster,
                                        aisyntax::Diagnostics& diagnostics);
    // One pass: the plain lines before the first head, then that head's section.
    static RoundResult analyse_one_round(const CodeLines& lines, const QString& if_name, const QString& else_name,
                                         const GameData& game_data, const CodeMonsterData& monster,
                                         aisyntax::Diagnostics& diagnostics);
};

class CodeAnalyser {
public:
    static inline const QString ELSE_TEXT = QStringLiteral("ELSE");

    // Compiles the lines at construction (numbered 1, 2, ... when no numbers are given), appending
    // what it finds to diagnostics.
    CodeAnalyser(const GameData& game_data, const CodeMonsterData& monster, const QStringList& lines,
                 aisyntax::Diagnostics& diagnostics);
    CodeAnalyser(const GameData& game_data, const CodeMonsterData& monster, const CodeLines& lines,
                 aisyntax::Diagnostics& diagnostics);
    const CodeCommandList& get_command() const { return m_commands; }

    // Code text to commands: unfolds else-if heads, splits the text into lines and compiles them.
    // The diagnostics name the lines counting the text's first line as first_line.
    static CodeCommandList compute_brask_ai_code_to_command(const GameData& game_data, const CodeMonsterData& monster,
                                                            const QString& code_text,
                                                            aisyntax::Diagnostics& diagnostics, int first_line = 1);
    template <class Monster>
    static CodeCommandList compute_brask_ai_code_to_command(const GameData& game_data, const Monster& monster,
                                                            const QString& code_text,
                                                            aisyntax::Diagnostics& diagnostics)
    {
        return compute_brask_ai_code_to_command(game_data, CodeMonsterData::of(monster), code_text, diagnostics);
    }

    // Commands to code text: one line per command or head, each ending with a newline, four
    // spaces per block level, else-if chains folded.
    static QString set_brask_ai_code_from_command(const GameData& game_data, const CodeCommandList& command_list);

    // Splits text into lines at any line break; a final line break adds no empty line.
    static QStringList split_lines(const QString& text);

    // The function names of the if and jump commands (entries 2 and 35 of the opcode table).
    static QString if_func_name(const GameData& game_data);
    static QString jump_func_name(const GameData& game_data);

private:
    void analyse_code(const CodeLines& lines, aisyntax::Diagnostics& diagnostics);

    const GameData& m_game_data;
    CodeMonsterData m_monster;
    CodeCommandList m_commands;
};
