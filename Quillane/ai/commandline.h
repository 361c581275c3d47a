#pragma once
// One command line of AI code text to its command: the function name picks the op code, the
// bracketed values fill its parameter slots (an if head's shown operands completed with the ones
// its subject hides, a jump's distance, an element's stored value).
#include "command.h"
#include "diagnostic.h"

#include <QList>
#include <QString>
#include <memory>

class AIOpcodeTable;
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

class CommandLineCompiler {
public:
    static constexpr int OP_IF = 2;
    static constexpr int OP_JUMP = 35;

    CommandLineCompiler(const GameData& game_data, const CodeMonsterData& monster);

    // The command of a line holding "name:" (`number` is its line in the code text). An unknown
    // name is listed as FuncNameNotFound and the line compiled as the table's first op code; the
    // other errors are raised, about that line.
    CommandAnalyser compile(const QString& line, int number, aisyntax::Diagnostics& diagnostics) const;
    // The same for a head line, its block's size given as its last value.
    CommandAnalyser compile_head(const QString& head, int size, int number, aisyntax::Diagnostics& diagnostics) const;
    // The jump of distance 0 that closes an if block.
    CommandAnalyser closing_jump() const;

    // The function names of the if and jump commands.
    const QString& if_name() const { return m_if_name; }
    const QString& jump_name() const { return m_jump_name; }

private:
    CommandAnalyser compile_code(const QString& line, int number, aisyntax::Diagnostics& diagnostics) const;
    QStringList param_slots(const AIOpEntry& entry, const QStringList& params) const;

    const GameData& m_game_data;
    const CodeMonsterData& m_monster;
    std::shared_ptr<const AIOpcodeTable> m_table;
    QString m_if_name;
    QString m_jump_name;
};
