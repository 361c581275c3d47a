#pragma once
// The BraskAI code compiler: one section of a monster's battle AI between its text form (one line
// per command, if and else blocks as braced blocks) and its list of AI commands. The text is read
// into its tree (parser.h), the tree gives the commands (assembler.h); the commands give their
// tree (lowering.h), the tree its text (printer.h).
//
// Failures: errors of the AICodeError family become diagnostics in the list the caller passes,
// with the number of the line of the code text they are about, in the order they are found.
// FuncNameNotFound and EmptyLineError are only listed and compiling goes on; every other one is
// listed and raised, and stops the compilation. A parameter text that its type cannot convert
// raises ParamConversionError (not listed). A caller treats a compilation as failed when it raises
// or when the list holds anything afterwards.
#include "commandline.h"
#include "diagnostic.h"

#include <QString>

class GameData;

class CodeAnalyser {
public:
    static inline const QString ELSE_TEXT = QStringLiteral("ELSE");

    // Code text to commands. The diagnostics name the lines counting the text's first line as
    // first_line.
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
};
