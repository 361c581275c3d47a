/*
 * Converts one AI section between code text and its command list. Text to commands: the text is
 * split and parsed with the compiler's if and jump names, and the tree is assembled into commands.
 * Each command is then numbered by its position and decoded again in order, with the if-context
 * handed from one command to the next. Commands to text: each command becomes a flow record (id,
 * size, distance, whether it has a comment), the records are lowered into a statement tree, and
 * the tree is printed with HeadLines writing each head line from its source command.
 */
#include "codeanalyser.h"

#include "opcodetable.h"
#include "assembler.h"
#include "aicodeerrors.h"
#include "gamedata.h"
#include "linetext.h"
#include "lowering.h"
#include "parser.h"
#include "printer.h"

namespace {

constexpr int OP_IF = CommandLineCompiler::OP_IF;
constexpr int OP_JUMP = CommandLineCompiler::OP_JUMP;

// Entry of an op code the conversion cannot do without: raises LookupError instead of returning a
// null entry.
const AIOpEntry& required_entry(const AIOpcodeTable& table, int op_code)
{
    const AIOpEntry* entry = table.find_op(op_code);
    if (!entry)
        throw LookupError(QStringLiteral("The AI opcode table has no entry for op code %1").arg(op_code));
    return *entry;
}

} // namespace

CodeCommandList CodeAnalyser::compute_brask_ai_code_to_command(const GameData& game_data,
                                                               const CodeMonsterData& monster,
                                                               const QString& code_text,
                                                               aisyntax::Diagnostics& diagnostics, int first_line)
{
    const CommandLineCompiler compiler(game_data, monster);
    const aisyntax::ParseResult parsed = aisyntax::parse(aisyntax::split_lines(code_text),
                                                         {compiler.if_name(), compiler.jump_name()}, first_line);
    CodeCommandList commands = assemble_commands(parsed, compiler, diagnostics);
    // line_index becomes the 0-based position of the command in the list.
    for (int i = 0; i < commands.size(); ++i)
        commands[i].line_index = i;
    // Decode again in order: an if on the last command type names the last attack's id for the
    // ifs after it.
    CurrentIfType if_context = CurrentIfType::NONE;
    for (CommandAnalyser& command : commands)
        if_context = command.compute_op_data(if_context);
    return commands;
}

namespace {

// The flow of a section's commands, as its tree needs it.
QList<aisyntax::FlowCommand> flow_of(const CodeCommandList& commands)
{
    QList<aisyntax::FlowCommand> flow;
    flow.reserve(commands.size());
    for (const CommandAnalyser& command : commands) {
        const QList<int>& bytes = command.get_op_code();
        int distance = 0;
        // Distances are read little-endian and unsigned: an if's from bytes 5 and 6, a jump's from
        // bytes 0 and 1. Bytes 12 and 1 give 12 + 256 = 268. Missing bytes count as 0, and every
        // other command gets distance 0.
        if (command.get_id() == OP_IF)
            distance = bytes.value(5) + 256 * bytes.value(6);
        else if (command.get_id() == OP_JUMP)
            distance = bytes.value(0) + 256 * bytes.value(1);
        flow.append({command.get_id(), command.get_size(), distance, !command.get_comment().isEmpty()});
    }
    return flow;
}

// The head lines of a section's statements in the code language.
class HeadLines {
public:
    // Raises LookupError when the table lacks the if or jump entry, before any line is written.
    HeadLines(const AIOpcodeTable& table, const CodeCommandList& commands)
        : m_table(table), m_commands(commands), m_if_name(required_entry(table, OP_IF).func_name),
          m_jump_name(required_entry(table, OP_JUMP).func_name)
    {
    }

    // EmptyElse has no source command and so no comment. Else and if heads add their command's
    // comment after the comment mark, while other commands get theirs inside get_text's own
    // output.
    QString operator()(const aisyntax::Statement& statement) const
    {
        using Kind = aisyntax::Statement::Kind;
        if (statement.kind == Kind::EmptyElse)
            return m_jump_name + SEPARATOR + CodeAnalyser::ELSE_TEXT;
        // statement.source must index a command of the list handed to the constructor.
        const CommandAnalyser& command = m_commands[statement.source];
        // Head comments are written after the head, so they come back with the head's command.
        const QString comment = command.get_comment().isEmpty() ? QString() : aisyntax::COMMENT_MARK + command.get_comment();
        if (statement.kind == Kind::Else)
            return m_jump_name + SEPARATOR + CodeAnalyser::ELSE_TEXT + comment;
        if (statement.kind == Kind::If) {
            QString text = command.get_text(false, false, true, CommandAnalyser::Comment::LEFT_OUT);
            // An if's text is cut at its first '|', and everything from the bar on is dropped.
            const qsizetype bar = text.indexOf(QLatin1Char('|'));
            if (bar >= 0)
                text.truncate(bar);
            return m_if_name + SEPARATOR + text + comment;
        }
        return name_of(command.get_id()) + SEPARATOR + command.get_text(false, false, true);
    }

private:
    // An id missing from the table takes entry 255's name, and an empty name when that entry is
    // missing too.
    QString name_of(int op_id) const
    {
        if (op_id == OP_JUMP)
            return m_jump_name;
        const AIOpEntry* entry = m_table.find_op(op_id);
        if (!entry)
            entry = m_table.find_op(255);
        return entry ? entry->func_name : QString();
    }

    static inline const QString SEPARATOR = QStringLiteral(": ");
    const AIOpcodeTable& m_table;
    // Held by reference: the command list must outlive the HeadLines.
    const CodeCommandList& m_commands;
    QString m_if_name;
    QString m_jump_name;
};

} // namespace

QString CodeAnalyser::set_brask_ai_code_from_command(const GameData& game_data, const CodeCommandList& command_list)
{
    // The shared pointer keeps the table alive for heads, which holds it only by reference.
    const std::shared_ptr<const AIOpcodeTable> table = AIOpcodeTable::for_game_data(game_data);
    const HeadLines heads(*table, command_list);
    return aisyntax::print(aisyntax::lower(flow_of(command_list)), heads);
}
