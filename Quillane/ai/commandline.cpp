/*
 * Turns one line of AI code text into a CommandAnalyser. compile_code cuts off the comment, takes
 * the function name before the first colon and collects every bracketed value after it.
 * param_slots then maps those values onto the op entry's parameter slots, which
 * CommandAnalyser::from_text converts. If heads, short jumps and the element command get their own
 * slot builders; any other op needs exactly as many values as its entry has slots. compile stamps
 * the line number on any AICodeError that passes through, and compile_head appends a block size as
 * the last value before compiling.
 */
#include "commandline.h"

#include "opcodetable.h"
#include "aicodeerrors.h"
#include "gamedata.h"
#include "linetext.h"

#include <QRegularExpression>

namespace {

constexpr int OP_IF = CommandLineCompiler::OP_IF;
constexpr int OP_JUMP = CommandLineCompiler::OP_JUMP;
constexpr int OP_ELEMENT = 45;
// The slots an if head fills: subject, left, comparator, right, a filler, then the jump distance's
// low and high bytes.
constexpr int IF_SLOT_COUNT = 7;
// The element command stores 900 minus the value shown.
constexpr int ELEMENT_BASE = 900;

// Throws LookupError rather than returning null, so a table without an if or jump entry makes the
// compiler's constructor fail.
const AIOpEntry& required_entry(const AIOpcodeTable& table, int op_code)
{
    const AIOpEntry* entry = table.find_op(op_code);
    if (!entry)
        throw LookupError(QStringLiteral("The AI opcode table has no entry for op code %1").arg(op_code));
    return *entry;
}

// Surrounding blanks are trimmed, so " 12 " gives 12. Text such as "12a" or an empty string throws
// ParamConversionError, naming `what` and the untrimmed text.
int parse_int_param(const QString& text, const QString& what)
{
    bool ok = false;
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
    // The count before any value is put back; the count error below reports against it.
    const qsizetype given = params.size();
    // A variable name followed by three values: its numeric code goes in front as the subject, and
    // the name itself stays behind as the left value.
    if (params.size() == 4 && table.find_var_op_code(params[0]))
        params.insert(0, QString::number(*table.find_var_op_code(params[0])));
    if (params.isEmpty())
        throw ParamCountError(wrong_param_count(0, entry));

    int subject_id = 0;
    if (const std::optional<int> var = table.find_var_op_code(params[0]))
        subject_id = *var;
    else
        subject_id = parse_int_param(params[0], QStringLiteral("if_subject"));

    // Subjects above 20 are variables: a number compared with a number.
    AIIfSubject subject;
    // Subjects up to 20 must be listed in the table. Higher ones get a made-up subject whose left
    // and right texts are both "{}", so both operands are taken as shown.
    if (subject_id <= 20) {
        const AIIfSubject* found = table.find_subject(subject_id);
        if (!found)
            throw ParamConversionError(QStringLiteral("if_subject"), params[0]);
        subject = *found;
    } else {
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
    // For this pairing the left value shown is remembered, because the right slot is filled from
    // it below.
    const bool alive_right = subject.param_left_type == QLatin1String("int_right") && subject.param_right_type == QLatin1String("alive");
    QString remembered_left;
    // A left text without "{}" means the left operand is not on the line. A const operand is put
    // back from the subject's first parameter, and an empty type is put back as "0". A subject10
    // operand is not put back, and any other type throws.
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
    // The right operand is hidden when the right text is neither empty nor exactly "{}". It is
    // inserted at index 3, before the jump distance. Example: a line [s][cmp][jump] with both
    // operands hidden becomes [s][L][cmp][R][jump].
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
        // Example: the left operand is hidden (one value put back) and the user writes four
        // values, plus the appended distance, giving 5. params then holds 6, and the message reads
        // "4 instead of 3".
        const qsizetype inserted = params.size() - given;
        throw ParamCountError(QStringLiteral("When analysing command, wrong size of parameter (%1 instead of %2) "
                                             "with op id unexpected %3")
                                  .arg(given - 1)
                                  .arg(4 - inserted)
                                  .arg(entry.op_code));
    }
    // The distance must fit 0 to 65535. For example, 300 is stored as low byte 44 and high byte 1.
    // aiif::encode reads the filler slot "0" not at all, since the right operand's text in slot 3
    // carries its whole value.
    const int jump = parse_int_param(params[4], QStringLiteral("int"));
    if (jump < 0 || jump > 0xFFFF)
        throw LineError(QStringLiteral("If block too long: jump of %1 bytes does not fit 16 bits").arg(jump));
    return {QString::number(subject_id), params[1], params[2], params[3], QStringLiteral("0"),
            QString::number(jump & 0xFF), QString::number(jump >> 8)};
}

// No value at all gives a distance of 0 in both bytes. A given value must fit a signed 16-bit
// range, and the helper's result is split into a low and a high byte.
QStringList jump_slots(const QStringList& params)
{
    if (params.isEmpty())
        return {QStringLiteral("0"), QStringLiteral("0")};
    const int value = parse_int_param(params[0], QStringLiteral("int"));
    if (value < -0x8000 || value > 0x7FFF)
        throw LineError(CodeMessage(QStringLiteral("Jump of "))
                            .strong(QString::number(value))
                            .text(QStringLiteral(" bytes does not fit a signed 16-bit distance")));
    const int stored = CommandAnalyser::twos_complement_opposite_16bit(value);
    return {QString::number(stored & 0xFF), QString::number(stored >> 8)};
}

// The first value is passed through unchanged; the second is stored as 900 minus it, split into
// two bytes. Example: 100 is stored as 800, which gives slots 32 and 3 (3 × 256 + 32). Values
// above 900 or below 900 − 65535 throw.
QStringList element_slots(const QStringList& params)
{
    const int value = parse_int_param(params[1], QStringLiteral("int"));
    const int stored = ELEMENT_BASE - value;
    if (stored < 0 || stored > 0xFFFF)
        throw LineError(CodeMessage(QStringLiteral("Element value "))
                            .strong(QString::number(value))
                            .text(QStringLiteral(" out of range: it must be between %1 and %2").arg(ELEMENT_BASE - 0xFFFF).arg(ELEMENT_BASE)));
    return {params[0], QString::number(stored % 256), QString::number(stored / 256)};
}

// A head line with "[size]" added to its code part, before any comment.
QString with_size(const QString& head, int size)
{
    // The size goes in before the comment mark so that it stays inside the code part. compile_code
    // then picks it up as the last bracketed value.
    const qsizetype comment = head.indexOf(aisyntax::COMMENT_MARK);
    const QString bracket = CommandAnalyser::PARAM_CHAR_LEFT + QString::number(size) + CommandAnalyser::PARAM_CHAR_RIGHT;
    if (comment < 0)
        return head + bracket;
    return head.left(comment) + bracket + head.mid(comment);
}

} // namespace

// The opcode table is looked up once per compiler, and the if and jump names are cached from it.
// game_data and monster are kept as references, so both must outlive the compiler.
CommandLineCompiler::CommandLineCompiler(const GameData& game_data, const CodeMonsterData& monster)
    : m_game_data(game_data), m_monster(monster), m_table(AIOpcodeTable::for_game_data(game_data)),
      m_if_name(required_entry(*m_table, OP_IF).func_name), m_jump_name(required_entry(*m_table, OP_JUMP).func_name)
{
}

// The error is caught by non-const reference so that its line can be set on the object itself; the
// bare throw then rethrows that same object. An error that already names a line keeps it.
CommandAnalyser CommandLineCompiler::compile(const QString& line, int number, aisyntax::Diagnostics& diagnostics) const
{
    try {
        return compile_code(line, number, diagnostics);
    } catch (AICodeError& error) {
        // About this line unless it names one already.
        if (error.line == 0)
            error.line = number;
        throw;
    }
}

CommandAnalyser CommandLineCompiler::compile_head(const QString& head, int size, int number,
                                                  aisyntax::Diagnostics& diagnostics) const
{
    return compile(with_size(head, size), number, diagnostics);
}

// Built from the numbers directly, without parsing text.
CommandAnalyser CommandLineCompiler::closing_jump() const
{
    return CommandAnalyser(OP_JUMP, {0, 0}, m_game_data, m_monster.battle_text, m_monster.info_stat_data);
}

CommandAnalyser CommandLineCompiler::compile_code(const QString& line, int number,
                                                  aisyntax::Diagnostics& diagnostics) const
{
    // The colon is searched for in the code part only, so a colon inside a comment does not count.
    // When there is no colon at all, the error quotes the whole trimmed line.
    const qsizetype comment_pos = line.indexOf(aisyntax::COMMENT_MARK);
    const QString code = comment_pos < 0 ? line : line.left(comment_pos);
    const qsizetype colon = code.indexOf(QLatin1Char(':'));
    if (colon < 0)
        throw LineError(CodeMessage(QStringLiteral("Missing "))
                            .strong(QStringLiteral(":"))
                            .text(QStringLiteral(" after the function name in line: "))
                            .strong(line.trimmed()));
    const QString func_name = aisyntax::without_blanks(code.left(colon));

    // Text outside brackets after the colon is ignored. An empty pair of brackets gives an empty
    // value, and brackets cannot nest.
    static const QRegularExpression bracketed(QStringLiteral("\\[([^\\]]*)\\]"));
    QStringList params;
    for (const QRegularExpressionMatch& match : bracketed.globalMatch(code.mid(colon + 1)))
        params.append(match.captured(1));

    const AIOpEntry* entry = m_table->find_func_name(func_name);
    // An unknown name is reported to the diagnostics instead of thrown, so compiling goes on. It
    // then uses the table's first entry, and the values must fit that entry or a ParamCountError
    // is thrown after all.
    if (!entry) {
        FuncNameNotFound error(func_name);
        error.line = number;
        error.column = aisyntax::first_column(code);
        error.report_to(diagnostics);
        if (m_table->op_entries().isEmpty())
            throw LookupError(QStringLiteral("The AI opcode table is empty"));
        entry = &m_table->op_entries().first();
    }

    CommandAnalyser command = CommandAnalyser::from_text(entry->op_code, param_slots(*entry, params), m_game_data,
                                                         m_monster.battle_text, m_monster.info_stat_data);
    // The stored comment is the text after the mark; the mark itself is left out.
    if (comment_pos >= 0)
        command.set_comment(line.mid(comment_pos + aisyntax::COMMENT_MARK.size()));
    return command;
}

QStringList CommandLineCompiler::param_slots(const AIOpEntry& entry, const QStringList& params) const
{
    // An if head always from the shown values and the appended distance: seven bracketed values
    // would otherwise be taken as raw slots, the distance landing in the wrong one.
    if (entry.op_code == OP_IF && entry.size == IF_SLOT_COUNT)
        return if_slots(*m_table, params, entry);
    // With an exact count, param_index maps the i-th shown value to its slot. An index with no
    // mapping goes to the slot of the same number, and a mapping outside the slots throws. Because
    // this check comes first, a jump or element line with as many values as its entry has slots is
    // taken as raw slots.
    if (params.size() == entry.size) {
        QStringList filled(entry.size, QString());
        for (qsizetype i = 0; i < params.size(); ++i) {
            const int position = entry.param_index.value(i, int(i));
            if (position < 0 || position >= entry.size)
                throw ParamCountError(wrong_param_count(params.size(), entry));
            filled[position] = params[i];
        }
        return filled;
    }
    if (entry.op_code == OP_JUMP && params.size() <= 1)
        return jump_slots(params);
    if (entry.op_code == OP_ELEMENT && params.size() == 2)
        return element_slots(params);
    throw ParamCountError(wrong_param_count(params.size(), entry));
}
