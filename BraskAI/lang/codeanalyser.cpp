/*
 * Compiles the AI code language into commands and prints commands back as code. Text is split into
 * lines, else-if blocks are rewritten by CodePreprocessing, and every line keeps its number in the
 * user's text. analyse_loop repeatedly finds the next if or else head, compiles the plain lines
 * before it one by one through CodeLine, and hands the braced block to CodeIfSection or
 * CodeElseSection. Those compile their body the same way and put first a head command carrying the
 * body's byte size. Problems that allow compiling to go on are added to the diagnostics; others
 * are thrown as AICodeError with their line. Printing lowers the commands' flow through aisyntax,
 * with HeadLines writing each head.
 */
#include "codeanalyser.h"

#include "opcodetable.h"
#include "codepreprocessing.h"
#include "daterrors.h"
#include "gamedata.h"
#include "lowering.h"
#include "printer.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// JUMP_SIZE is the byte size counted for a jump that follows an if block. An if with IF_SLOT_COUNT
// slots is the one compiled through if_slots.
constexpr int OP_IF = 2;
constexpr int OP_JUMP = 35;
constexpr int OP_ELEMENT = 45;
constexpr int JUMP_SIZE = 3;
constexpr int IF_SLOT_COUNT = 7;
// The element command stores 900 minus the value shown.
constexpr int ELEMENT_BASE = 900;

const QString COMMENT = QStringLiteral("//");

QString without_spaces(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char(' '));
    return out;
}

QString without_blanks(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char(' '));
    out.remove(QLatin1Char('\t'));
    return out;
}

// The part of a line before its first "//".
QString code_part(const QString& line)
{
    const qsizetype comment = line.indexOf(COMMENT);
    return comment < 0 ? line : line.left(comment);
}

// The function name of a line: its code part up to the first ":", blanks removed; empty when the
// code part has no ":".
QString func_name_of(const QString& line)
{
    const QString code = code_part(line);
    const qsizetype colon = code.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : without_blanks(code.left(colon));
}

// Only spaces are removed, not tabs, so a line of a tab and a brace is not a brace line.
bool is_brace_line(const QString& line, QChar brace)
{
    const QString compact = without_spaces(line);
    return compact.size() == 1 && compact[0] == brace;
}

// The column (from 1) of the first character of text that is no blank, 0 for none.
int first_column(const QString& text)
{
    // For example, two spaces then "foo" give 3.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] != QLatin1Char(' ') && text[i] != QLatin1Char('\t'))
            return int(i) + 1;
    return 0;
}

// The error, about that line of the code text.
template <class Error>
Error at_line(Error error, int line)
{
    error.line = line;
    return error;
}

// Throws LookupError instead of returning null, so callers such as if_func_name can use the entry
// directly.
const AIOpEntry& required_entry(const AIOpcodeTable& table, int op_code)
{
    const AIOpEntry* entry = table.find_op(op_code);
    if (!entry)
        throw LookupError(QStringLiteral("The AI opcode table has no entry for op code %1").arg(op_code));
    return *entry;
}

int parse_int_param(const QString& text, const QString& what)
{
    bool ok = false;
    // Parsed in base 10 after trimming: " 12 " gives 12, while "0x10" or an empty text fails and
    // raises ParamConversionError naming the expected type.
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw ParamConversionError(what, text);
    return value;
}

QString wrong_param_count(qsizetype count, const AIOpEntry& entry)
{
    return QStringLiteral("When analysing command, wrong size of parameter (%1 instead of %2) with op id unexpected %3")
        .arg(count)
        .arg(entry.size)
        .arg(entry.op_code);
}

// The seven parameter slots of an if head from its bracketed values (the jump distance last).
QStringList if_slots(const AIOpcodeTable& table, QStringList params, const AIOpEntry& entry)
{
    // given is the count before anything is inserted; the count error below is worked out from it.
    const qsizetype given = params.size();
    // Four values starting with a variable name: the variable's op code is put in front as the
    // subject, so the name stays as the left operand.
    if (params.size() == 4 && table.find_var_op_code(params[0]))
        params.insert(0, QString::number(*table.find_var_op_code(params[0])));
    if (params.isEmpty())
        throw ParamCountError(wrong_param_count(0, entry));

    // The subject is either a variable name known to the table or a number.
    int subject_id = 0;
    if (const std::optional<int> var = table.find_var_op_code(params[0]))
        subject_id = *var;
    else
        subject_id = parse_int_param(params[0], QStringLiteral("if_subject"));

    // Subjects above 20 are variables: a number compared with a number.
    AIIfSubject subject;
    if (subject_id <= 20) {
        // A subject of 20 or less must be in the table; otherwise the first value is reported as
        // not convertible.
        const AIIfSubject* found = table.find_subject(subject_id);
        if (!found)
            throw ParamConversionError(QStringLiteral("if_subject"), params[0]);
        subject = *found;
    } else {
        // A variable subject gets a built description whose left and right texts are both
        // placeholders, so no operand is inserted for it below.
        subject.subject_id = subject_id;
        subject.short_text = QStringLiteral("VAR Subject");
        subject.left_text = QStringLiteral("{}");
        subject.right_text = QStringLiteral("{}");
        subject.complexity = QStringLiteral("simple");
        subject.param_left_type = QStringLiteral("const");
        subject.param_right_type = QStringLiteral("int");
        subject.param_list = {200};
    }

    // Operands that the text does not show are put back in their slots.
    const QString placeholder = QStringLiteral("{}");
    // For a subject whose left type is int_right and right type alive, the value written on the
    // left is copied into the right slot as well.
    const bool alive_right = subject.param_left_type == QLatin1String("int_right") && subject.param_right_type == QLatin1String("alive");
    QString remembered_left;
    // A left text with no placeholder means the left operand is not written. const inserts the
    // subject's first parameter, an empty type inserts 0, subject10 inserts nothing, and any other
    // type is an error.
    if (!subject.left_text.contains(placeholder)) {
        if (subject.param_left_type == QLatin1String("const"))
            params.insert(1, QString::number(subject.param(0)));
        else if (subject.param_left_type.isEmpty())
            params.insert(1, QStringLiteral("0"));
        else if (subject.param_left_type != QLatin1String("subject10"))
            throw LineError(QStringLiteral("Unexpected param_left_type for analyse line: ") + subject.param_left_type);
    } else if (alive_right && params.size() > 1) {
        remembered_left = params[1];
    }
    // A right text that is neither a placeholder nor empty hides the right operand the same way.
    // It goes in at index 3, or at the end of a shorter list.
    if (subject.right_text != placeholder && !subject.right_text.isEmpty()) {
        if (subject.param_right_type == QLatin1String("const"))
            params.insert(qMin<qsizetype>(3, params.size()), QString::number(subject.param(1)));
        else if (alive_right)
            params.insert(qMin<qsizetype>(3, params.size()), remembered_left);
        else
            throw LineError(QStringLiteral("Unexpected param_right_type for analyse line: ") + subject.param_right_type);
    }

    // Subject, left, comparator, right and the jump distance: any other count would take a wrong
    // value for the distance.
    // The counts in the message are those of the values shown on the line (the appended distance
    // left out), which is what the user can correct.
    if (params.size() != 5) {
        // For example, a line with a subject and two values: given is 3 and nothing is inserted,
        // so the message reads 2 instead of 4.
        const qsizetype inserted = params.size() - given;
        throw ParamCountError(QStringLiteral("When analysing command, wrong size of parameter (%1 instead of %2) "
                                             "with op id unexpected %3")
                                  .arg(given - 1)
                                  .arg(4 - inserted)
                                  .arg(entry.op_code));
    }
    // The distance must fit two unsigned bytes. For example, 300 is stored as 44 and 1, since 300
    // = 44 + 1·256.
    const int jump = parse_int_param(params[4], QStringLiteral("int"));
    if (jump < 0 || jump > 0xFFFF)
        throw LineError(QStringLiteral("If block too long: jump of %1 bytes does not fit 16 bits").arg(jump));
    // Slot 4 is always 0, and the distance goes low byte first into slots 5 and 6.
    return {QString::number(subject_id), params[1], params[2], params[3], QStringLiteral("0"),
            QString::number(jump & 0xFF), QString::number(jump >> 8)};
}

QStringList jump_slots(const QStringList& params)
{
    // A jump with no value gets a distance of 0.
    if (params.isEmpty())
        return {QStringLiteral("0"), QStringLiteral("0")};
    const int value = parse_int_param(params[0], QStringLiteral("int"));
    // The value must fit -32768..32767; it is stored through twos_complement_opposite_16bit and
    // then split low byte first.
    if (value < -0x8000 || value > 0x7FFF)
        throw LineError(QStringLiteral("Jump of <b>%1</b> bytes does not fit a signed 16-bit distance").arg(value));
    const int stored = CommandAnalyser::twos_complement_opposite_16bit(value);
    return {QString::number(stored & 0xFF), QString::number(stored >> 8)};
}

QStringList element_slots(const QStringList& params)
{
    // The second value v is stored as 900 − v, which must fit 0..65535, so v ranges from -64635 to
    // 900. For example, v = 100 gives 800, stored as 32 and 3, since 800 = 32 + 3·256.
    const int value = parse_int_param(params[1], QStringLiteral("int"));
    const int stored = ELEMENT_BASE - value;
    if (stored < 0 || stored > 0xFFFF)
        throw LineError(QStringLiteral("Element value <b>%1</b> out of range: it must be between %2 and %3")
                            .arg(value)
                            .arg(ELEMENT_BASE - 0xFFFF)
                            .arg(ELEMENT_BASE));
    return {params[0], QString::number(stored % 256), QString::number(stored / 256)};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CodeLine

namespace {

// The command of one line; see CodeLine. The errors it lists or raises are about line `number`,
// those raised below it included.
std::optional<CommandAnalyser> compile_line(const GameData& game_data, const CodeMonsterData& monster,
                                            aisyntax::Diagnostics& diagnostics, const QString& line,
                                            int line_index, int number)
{
    const qsizetype comment_pos = line.indexOf(COMMENT);
    const QString code = comment_pos < 0 ? line : line.left(comment_pos);
    // The text after the first // goes to the command, so HeadLines can print it again.
    const QString comment = comment_pos < 0 ? QString() : line.mid(comment_pos + COMMENT.size());

    const QString compact = without_blanks(code);
    // Blocks are cut out by analyse_one_round before their lines reach here, so a lone brace on a
    // single line belongs to no section and is an error.
    if (compact == QLatin1String("{") || compact == QLatin1String("}"))
        throw LineUnexpectedCharaError(QStringLiteral("{{ or }}"), compact);
    // A blank or comment-only line is listed as a diagnostic and yields no command; compiling goes
    // on.
    if (compact.isEmpty()) {
        at_line(EmptyLineError(), number).report_to(diagnostics);
        return std::nullopt;
    }

    const qsizetype colon = code.indexOf(QLatin1Char(':'));
    if (colon < 0)
        throw LineError(QStringLiteral("Missing <b>:</b> after the function name in line: <b>") + line.trimmed().toHtmlEscaped() + QStringLiteral("</b>"));
    const QString func_name = without_blanks(code.left(colon));

    // The parameters are the texts inside brackets after the colon, with empty brackets giving an
    // empty value; text outside the brackets is ignored.
    static const QRegularExpression bracketed(QStringLiteral("\\[([^\\]]*)\\]"));
    QStringList params;
    for (const QRegularExpressionMatch& match : bracketed.globalMatch(code.mid(colon + 1)))
        params.append(match.captured(1));

    const std::shared_ptr<const AIOpcodeTable> table = AIOpcodeTable::for_game_data(game_data);
    const AIOpEntry* entry = table->find_func_name(func_name);
    // An unknown name is listed with its column, and compiling goes on with the table's first
    // entry so the rest of the line and later lines are still checked.
    if (!entry) {
        FuncNameNotFound error(func_name);
        error.line = number;
        error.column = first_column(code);
        error.report_to(diagnostics);
        if (table->op_entries().isEmpty())
            throw LookupError(QStringLiteral("The AI opcode table is empty"));
        entry = &table->op_entries().first();
    }

    QStringList param_slots;
    if (entry->op_code == OP_IF && entry->size == IF_SLOT_COUNT) {
        // Always from the shown values and the appended distance: seven bracketed values would
        // otherwise be taken as raw slots, the distance landing in the wrong one.
        param_slots = if_slots(*table, params, *entry);
    } else if (params.size() == entry->size) {
        param_slots = QStringList(entry->size, QString());
        // Each value goes to the slot param_index gives for it, or to slot i when param_index has
        // no entry; for example, param_index {2, 0, 1} puts the first value in slot 2.
        for (qsizetype i = 0; i < params.size(); ++i) {
            const int position = entry->param_index.value(i, int(i));
            if (position < 0 || position >= entry->size)
                throw ParamCountError(wrong_param_count(params.size(), *entry));
            param_slots[position] = params[i];
        }
    } else if (entry->op_code == OP_JUMP && params.size() <= 1) {
        param_slots = jump_slots(params);
    } else if (entry->op_code == OP_ELEMENT && params.size() == 2) {
        param_slots = element_slots(params);
    } else {
        throw ParamCountError(wrong_param_count(params.size(), *entry));
    }

    // CurrentIfType::NONE is used here; the if context is worked out by analyse_code once every
    // command is known.
    return CommandAnalyser::from_text(entry->op_code, param_slots, game_data, monster.battle_text,
                                      monster.info_stat_data, line_index, CurrentIfType::NONE, comment);
}

} // namespace

// The command is built in place: compiling is the hot path of a section.
CodeLine::CodeLine(const GameData& game_data, const CodeMonsterData& monster, aisyntax::Diagnostics& diagnostics,
                   const QString& line, int line_index, int number)
try : m_command(compile_line(game_data, monster, diagnostics, line, line_index, number)) {
} catch (AICodeError& error) {
    // Rethrown at the end of the handler, about this line unless it names one already.
    if (error.line == 0)
        error.line = number;
}

// ---------------------------------------------------------------------------------------------
// Sections

namespace {

int size_of(const CodeCommandList& commands)
{
    // The byte size a block's head jumps over.
    int size = 0;
    for (const CommandAnalyser& command : commands)
        size += command.get_size();
    return size;
}

// A head line with "[size]" added to its code part, before any comment.
QString with_size(const QString& head, int size)
{
    // The bracketed size goes just before the first //, so the comment stays a comment. It becomes
    // the last bracketed value, which if_slots reads as the jump distance.
    const qsizetype comment = head.indexOf(COMMENT);
    const QString bracket = CommandAnalyser::PARAM_CHAR_LEFT + QString::number(size) + CommandAnalyser::PARAM_CHAR_RIGHT;
    if (comment < 0)
        return head + bracket;
    return head.left(comment) + bracket + head.mid(comment);
}

void check_block(const CodeLines& section_lines, const QString& following, const QString& ending)
{
    // A block needs a head, an opening brace on its second line, and a closing brace as the last
    // of at least three lines; each error names the line it found.
    if (section_lines.size() < 2)
        throw at_line(BracketError(QStringLiteral("Probably missing bracket")), section_lines.number_at(0));
    if (!is_brace_line(section_lines[1], QLatin1Char('{')))
        throw at_line(BracketError(following + QStringLiteral("<b>") + section_lines[1].toHtmlEscaped() + QStringLiteral("</b>")),
                      section_lines.number_at(1));
    const qsizetype last = section_lines.size() - 1;
    if (section_lines.size() < 3 || !is_brace_line(section_lines[last], QLatin1Char('}')))
        throw at_line(BracketError(ending + section_lines[last].toHtmlEscaped()), section_lines.number_at(last));
}

} // namespace

void CodeBlockSection::set_commands(const GameData& game_data, const CodeMonsterData& monster,
                                    aisyntax::Diagnostics& diagnostics, const QString& head, int line_index,
                                    int number, const CodeCommandList& body, int size)
{
    m_size = size;
    // The head is compiled with the size added, and its command, when there is one, goes before
    // the body.
    const CodeLine head_line(game_data, monster, diagnostics, with_size(head, size), line_index, number);
    if (head_line.get_command())
        m_commands.append(*head_line.get_command());
    m_commands.append(body);
}

CodeIfSection::CodeIfSection(const GameData& game_data, const CodeMonsterData& monster,
                             aisyntax::Diagnostics& diagnostics, const CodeLines& section_lines, int line_index,
                             const QString& next_line)
    : CodeBlockSection(int(section_lines.size()))
{
    check_block(section_lines, QStringLiteral("Not a bracket following if: "), QStringLiteral("Not a bracket ending if: "));
    const QString if_name = CodeAnalyser::if_func_name(game_data);
    const QString jump_name = CodeAnalyser::jump_func_name(game_data);
    const QString& head = section_lines[0];
    if (!CodeAnalyseTool::is_if_head(head, if_name))
        throw at_line(SectionError(QStringLiteral("Unexpected first line of if section: <b>") + head.toHtmlEscaped() + QStringLiteral("</b>")),
                      section_lines.number_at(0));

    CodeCommandList body = CodeAnalyseTool::analyse_loop(section_lines.mid(2, section_lines.size() - 3), if_name,
                                                         jump_name, game_data, monster, diagnostics);
    // A jump command on the next line (an else head or a plain jump) ends the block; otherwise the
    // block gets its own closing jump of distance 0.
    const bool connected = func_name_of(next_line) == jump_name;
    if (!connected)
        body.append(CommandAnalyser(OP_JUMP, {0, 0}, game_data, monster.battle_text, monster.info_stat_data,
                                    line_index));
    // When the block is connected, the following jump's JUMP_SIZE bytes are counted so the if
    // skips it too. Otherwise the added closing jump is already in the body and is counted by
    // size_of.
    set_commands(game_data, monster, diagnostics, head, line_index, section_lines.number_at(0), body,
                 size_of(body) + (connected ? JUMP_SIZE : 0));
}

CodeElseSection::CodeElseSection(const GameData& game_data, const CodeMonsterData& monster,
                                 aisyntax::Diagnostics& diagnostics, const CodeLines& section_lines, int line_index)
    : CodeBlockSection(int(section_lines.size()))
{
    check_block(section_lines, QStringLiteral("Not a bracket following else: "),
                QStringLiteral("Not a bracket ending else: "));
    const QString if_name = CodeAnalyser::if_func_name(game_data);
    const QString jump_name = CodeAnalyser::jump_func_name(game_data);
    const QString& head = section_lines[0];
    const int number = section_lines.number_at(0);
    // An else head must use the jump command's function name.
    if (func_name_of(head) != jump_name)
        throw at_line(SectionError(QStringLiteral("Unexpected first line of else section: <b>") + head.toHtmlEscaped() + QStringLiteral("</b>")),
                      number);

    // The distance is the block's size: a value written on the head would take its place.
    if (code_part(head).contains(CommandAnalyser::PARAM_CHAR_LEFT))
        throw at_line(LineError(QStringLiteral("An else head takes no value: <b>") + head.toHtmlEscaped() + QStringLiteral("</b>")),
                      number);

    const CodeCommandList body = CodeAnalyseTool::analyse_loop(section_lines.mid(2, section_lines.size() - 3),
                                                               if_name, jump_name, game_data, monster, diagnostics);
    set_commands(game_data, monster, diagnostics, head, line_index, number, body, size_of(body));
}

// ---------------------------------------------------------------------------------------------
// CodeAnalyseTool

bool CodeAnalyseTool::is_if_head(const QString& line, const QString& if_name)
{
    // An empty name never matches, not even a line with no colon, whose function name is also
    // empty.
    return !if_name.isEmpty() && func_name_of(line) == if_name;
}

bool CodeAnalyseTool::is_else_head(const QString& line, const QString& else_name)
{
    // Besides the jump name, the upper-cased code part must contain ELSE_TEXT, so a plain jump
    // line is not an else head.
    return !else_name.isEmpty() && func_name_of(line) == else_name && code_part(line).toUpper().contains(CodeAnalyser::ELSE_TEXT);
}

CodeAnalyseTool::SearchResult CodeAnalyseTool::searching_if(const QStringList& lines, const QString& if_name,
                                                            const QString& else_name)
{
    SearchResult result;
    for (int i = 0; i < lines.size(); ++i) {
        if (is_if_head(lines[i], if_name))
            result.kind = SectionKind::IF;
        else if (is_else_head(lines[i], else_name))
            result.kind = SectionKind::ELSE;
        else
            continue;
        result.head = i;
        // Brace lines are counted from the line after the head, and end is the first line where
        // the depth is back to 0. If the line after the head is no brace, the depth is 0 at once
        // and end is that line, which check_block then reports.
        int depth = 0;
        for (int j = i + 1; j < lines.size(); ++j) {
            if (is_brace_line(lines[j], QLatin1Char('{')))
                ++depth;
            else if (is_brace_line(lines[j], QLatin1Char('}')))
                --depth;
            if (depth == 0) {
                result.end = j;
                break;
            }
        }
        // Only the first head is searched; the rest are found by later rounds.
        break;
    }
    return result;
}

CodeCommandList CodeAnalyseTool::analyse_lines(const CodeLines& lines, const GameData& game_data,
                                               const CodeMonsterData& monster, aisyntax::Diagnostics& diagnostics)
{
    CodeCommandList commands;
    for (int i = 0; i < lines.size(); ++i) {
        // i is the position within this slice; analyse_code renumbers line_index over the whole
        // list.
        const CodeLine line(game_data, monster, diagnostics, lines[i], i, lines.number_at(i));
        if (line.get_command())
            commands.append(*line.get_command());
    }
    return commands;
}

CodeCommandList CodeAnalyseTool::analyse_loop(const CodeLines& lines, const QString& if_name,
                                              const QString& else_name, const GameData& game_data,
                                              const CodeMonsterData& monster, aisyntax::Diagnostics& diagnostics)
{
    CodeCommandList commands;
    // Every pass that finds a head consumes at least the head and the line after it, so the start
    // moves forward each time.
    qsizetype start = 0;
    while (true) {
        const RoundResult round = analyse_one_round(lines.mid(start), if_name, else_name, game_data, monster,
                                                    diagnostics);
        commands.append(round.commands);
        // start moves past the last line consumed, and lines.mid keeps each later slice's line
        // numbers.
        start += round.last_consumed + 1;
        if (round.head == -1 || start >= lines.size())
            break;
    }
    return commands;
}

CodeAnalyseTool::RoundResult CodeAnalyseTool::analyse_one_round(const CodeLines& lines, const QString& if_name,
                                                                const QString& else_name, const GameData& game_data,
                                                                const CodeMonsterData& monster,
                                                                aisyntax::Diagnostics& diagnostics)
{
    RoundResult round;
    const SearchResult found = searching_if(lines.text, if_name, else_name);
    round.head = found.head;
    if (found.head == -1) {
        // With no head, every line is a plain line and the whole slice is consumed.
        round.commands = analyse_lines(lines, game_data, monster, diagnostics);
        round.last_consumed = int(lines.size()) - 1;
        return round;
    }
    round.commands = analyse_lines(lines.mid(0, found.head), game_data, monster, diagnostics);
    if (found.end == -1)
        throw at_line(BracketError(QStringLiteral("Probably missing bracket")), lines.number_at(found.head));

    const CodeLines section = lines.mid(found.head, found.end - found.head + 1);
    if (found.kind == SectionKind::IF) {
        // The line after the block decides whether the if gets its own closing jump.
        const QString next_line = found.end + 1 < lines.size() ? lines[found.end + 1] : QString();
        // found.head is passed as the line_index, counted within this slice.
        round.commands.append(CodeIfSection(game_data, monster, diagnostics, section, found.head, next_line).get_command());
    } else {
        round.commands.append(CodeElseSection(game_data, monster, diagnostics, section, found.head).get_command());
    }
    round.last_consumed = found.end;
    return round;
}

// ---------------------------------------------------------------------------------------------
// CodeAnalyser

CodeAnalyser::CodeAnalyser(const GameData& game_data, const CodeMonsterData& monster, const QStringList& lines,
                           aisyntax::Diagnostics& diagnostics)
    : m_game_data(game_data), m_monster(monster)
{
    CodeLines numbered{lines, {}};
    // Lines are numbered from 1 in the given order.
    for (int i = 0; i < lines.size(); ++i)
        numbered.number.append(i + 1);
    analyse_code(numbered, diagnostics);
}

CodeAnalyser::CodeAnalyser(const GameData& game_data, const CodeMonsterData& monster, const CodeLines& lines,
                           aisyntax::Diagnostics& diagnostics)
    : m_game_data(game_data), m_monster(monster)
{
    analyse_code(lines, diagnostics);
}

void CodeAnalyser::analyse_code(const CodeLines& lines, aisyntax::Diagnostics& diagnostics)
{
    try {
        m_commands = CodeAnalyseTool::analyse_loop(lines, if_func_name(m_game_data), jump_func_name(m_game_data),
                                                   m_game_data, m_monster, diagnostics);
    } catch (const AICodeError& error) {
        // The error that stops compiling is the last of the list.
        error.report_to(diagnostics);
        // Rethrown after being listed, so callers still see the failure.
        throw;
    }
    for (int i = 0; i < m_commands.size(); ++i)
        m_commands[i].line_index = i;
    // Decode again in order: an if on the last command type names the last attack's id for the
    // ifs after it.
    CurrentIfType if_context = CurrentIfType::NONE;
    for (CommandAnalyser& command : m_commands)
        if_context = command.compute_op_data(if_context);
}

QStringList CodeAnalyser::split_lines(const QString& text)
{
    // CRLF, or any one of the line breaks Unicode names.
    auto is_break = [](char16_t c) {
        return c == u'\n' || c == u'\r' || c == 0x0b || c == 0x0c || c == 0x1c || c == 0x1d || c == 0x1e || c == 0x85 || c == 0x2028 || c == 0x2029;
    };
    QStringList lines;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!is_break(c))
            continue;
        lines.append(text.mid(from, i - from));
        // CR followed by LF counts as a single break.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        from = i + 1;
    }
    lines.append(text.mid(from));
    // A final break gives no empty last line: "a\nb\n" gives two lines, while "a\n\n" gives "a"
    // and an empty line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

CodeCommandList CodeAnalyser::compute_brask_ai_code_to_command(const GameData& game_data,
                                                               const CodeMonsterData& monster,
                                                               const QString& code_text,
                                                               aisyntax::Diagnostics& diagnostics, int first_line)
{
    const QString unfolded_text = CodePreprocessing::transform_all_elseif_blocks(code_text);
    const QStringList unfolded = split_lines(unfolded_text);
    QList<int> numbers;
    if (unfolded_text == code_text) {
        numbers.reserve(unfolded.size());
        for (int i = 0; i < unfolded.size(); ++i)
            numbers.append(first_line + i);
    } else {
        numbers = CodePreprocessing::line_numbers(split_lines(code_text), unfolded);
        for (int& number : numbers)
            number += first_line - 1;
    }
    return CodeAnalyser(game_data, monster, CodeLines{unfolded, numbers}, diagnostics).get_command();
}

QString CodeAnalyser::if_func_name(const GameData& game_data)
{
    // Throws LookupError when the table has no if entry.
    return required_entry(*AIOpcodeTable::for_game_data(game_data), OP_IF).func_name;
}

QString CodeAnalyser::jump_func_name(const GameData& game_data)
{
    return required_entry(*AIOpcodeTable::for_game_data(game_data), OP_JUMP).func_name;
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
        // The if keeps its distance in bytes 5 and 6 and the jump in bytes 0 and 1, low byte
        // first; for example, 44 and 1 give 300. value() gives 0 for a missing byte.
        if (command.get_id() == OP_IF)
            distance = bytes.value(5) + 256 * bytes.value(6);
        else if (command.get_id() == OP_JUMP)
            distance = bytes.value(0) + 256 * bytes.value(1);
        // The last field tells whether the command has a comment.
        flow.append({command.get_id(), command.get_size(), distance, !command.get_comment().isEmpty()});
    }
    return flow;
}

// The head lines of a section's statements in the code language.
class HeadLines {
public:
    // Passed to aisyntax::print as the writer of heads. It keeps references to the table and the
    // commands, which must outlive it.
    HeadLines(const AIOpcodeTable& table, const CodeCommandList& commands)
        : m_table(table), m_commands(commands), m_if_name(required_entry(table, OP_IF).func_name),
          m_jump_name(required_entry(table, OP_JUMP).func_name)
    {
    }

    QString operator()(const aisyntax::Statement& statement) const
    {
        using Kind = aisyntax::Statement::Kind;
        // An else with no command of its own is written as the jump name and ELSE_TEXT alone.
        if (statement.kind == Kind::EmptyElse)
            return m_jump_name + SEPARATOR + CodeAnalyser::ELSE_TEXT;
        const CommandAnalyser& command = m_commands[statement.source];
        // Head comments are written after the head, so they come back with the head's command.
        const QString comment = command.get_comment().isEmpty() ? QString() : COMMENT + command.get_comment();
        if (statement.kind == Kind::Else)
            return m_jump_name + SEPARATOR + CodeAnalyser::ELSE_TEXT + comment;
        if (statement.kind == Kind::If) {
            // The if text is cut at its first '|', and what follows is dropped from the head.
            QString text = command.get_text(false, false, true, CommandAnalyser::Comment::LEFT_OUT);
            const qsizetype bar = text.indexOf(QLatin1Char('|'));
            if (bar >= 0)
                text.truncate(bar);
            return m_if_name + SEPARATOR + text + comment;
        }
        // Any other statement is its function name and the command's text, with get_text's default
        // comment handling.
        return name_of(command.get_id()) + SEPARATOR + command.get_text(false, false, true);
    }

private:
    QString name_of(int op_id) const
    {
        // Jumps use the jump name. An unknown id falls back to the entry of op 255, and to an
        // empty name if that entry is missing too.
        if (op_id == OP_JUMP)
            return m_jump_name;
        const AIOpEntry* entry = m_table.find_op(op_id);
        if (!entry)
            entry = m_table.find_op(255);
        return entry ? entry->func_name : QString();
    }

    static inline const QString SEPARATOR = QStringLiteral(": ");
    const AIOpcodeTable& m_table;
    const CodeCommandList& m_commands;
    QString m_if_name;
    QString m_jump_name;
};

} // namespace

QString CodeAnalyser::set_brask_ai_code_from_command(const GameData& game_data, const CodeCommandList& command_list)
{
    const std::shared_ptr<const AIOpcodeTable> table = AIOpcodeTable::for_game_data(game_data);
    const HeadLines heads(*table, command_list);
    // The commands' flow is lowered into statements, which are printed with HeadLines writing each
    // head.
    return aisyntax::print(aisyntax::lower(flow_of(command_list)), heads);
}
