/*
 * Converts an AI section between its list of commands and its raw-code text. write_text names each
 * command from the opcode table, lists its bytes, and then has apply_if_indentation indent the
 * lines by counting if commands and closing jumps. change_base rewrites values between decimal and
 * "0x" hex. compute reads the text back: it checks every value and every value count before it
 * builds any command, then builds the commands in order, each one given the if state that the one
 * before it left.
 */
#include "rawcode.h"

#include "opcodetable.h"
#include "quillanelog.h"

#include <optional>

namespace {

QString format_value(int value, bool hex)
{
    // Hex keeps at least two digits: 5 gives "0x05" and 171 gives "0xAB".
    if (hex)
        return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    return QString::number(value);
}

QString format_line(const QString& name, const QStringList& values)
{
    // A command with no bytes is written as its bare name, without "()".
    if (values.isEmpty())
        return name;
    return name + QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The text's lines without the empty one a final newline leaves.
QStringList split_lines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // Example: "a\nb\n" splits into "a", "b" and "", and the last one is dropped; "a\n\nb" keeps
    // its inner empty line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::optional<int> read_in_base(QString value, bool hex)
{
    bool ok = false;
    int number = 0;
    if (hex) {
        // In hex mode the prefix is optional: "1F" and "0x1F" both read as 31.
        if (value.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
            value = value.mid(2);
        number = value.toInt(&ok, 16);
    } else {
        number = value.toInt(&ok, 10);
    }
    // An empty value is no number; this covers the one that "target()" yields and a bare "0x".
    if (!ok || value.isEmpty())
        return std::nullopt;
    return number;
}

} // namespace

RawCode::Line RawCode::parse_line(const QString& line)
{
    QString compact = line;
    // All spaces are dropped first, so "target( 200 , 3 )" parses the same as "target(200,3)".
    compact.remove(QLatin1Char(' '));
    Line parsed;
    const QStringList parts = compact.split(QLatin1Char('('));
    parsed.func_name = parts.first();
    // A line with no "(", or with more than one, keeps an empty value list.
    if (parts.size() == 2) {
        QString values = parts[1];
        values.remove(QLatin1Char(')'));
        parsed.values = values.split(QLatin1Char(','));
    }
    return parsed;
}

std::optional<int> RawCode::read_with_prefix(const QString& value)
{
    // Only a "0x" prefix, in either case, selects hex: "10" is ten and "0x10" is sixteen.
    return read_in_base(value, value.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive));
}

QString RawCode::write_text(const GameData& game_data, const QList<CommandAnalyser>& commands, bool hex)
{
    const auto table = AIOpcodeTable::for_game_data(game_data);
    QString text;
    for (const CommandAnalyser& command : commands) {
        const AIOpEntry* entry = table->find_op(command.get_id());
        QString name = entry ? entry->func_name : QString();
        // An op missing from the table and an op with an empty name are both written as
        // unknown_func_name.
        if (name.isEmpty())
            name = QStringLiteral("unknown_func_name");
        QStringList values;
        for (int byte : command.get_op_code())
            values.append(format_value(byte, hex));
        text += format_line(name, values) + QLatin1Char('\n');
    }
    return apply_if_indentation(game_data, text);
}

QString RawCode::apply_if_indentation(const GameData& game_data, const QString& text)
{
    const auto table = AIOpcodeTable::for_game_data(game_data);
    QString result;
    int level = 0;
    for (const QString& line : split_lines(text)) {
        const Line parsed = parse_line(line);
        int op_id = 0;
        // A name not found in the table counts as op 0, which neither opens nor closes a level.
        if (const AIOpEntry* entry = table->find_func_name(parsed.func_name))
            op_id = entry->op_code;
        else
            quillane_log(QStringLiteral("Unknown func when computing if: %1").arg(parsed.func_name));
        // A jump whose first value is 0 or 3 closes a level before its own line is written, so it
        // lines up with its if; the level never drops below 0.
        if (op_id == JUMP_OP_ID && !parsed.values.isEmpty()) {
            const std::optional<int> first = read_with_prefix(parsed.values.first());
            if (first && (*first == 0 || *first == 3))
                level = qMax(0, level - 1);
        }
        // Example: right after one if line the level is 1, so the next line starts with 3 spaces.
        result += QString(IF_INDENT_SIZE * level, QLatin1Char(' ')) + line.trimmed() + QLatin1Char('\n');
        // An if raises the level only after its own line, so just the lines below it are indented.
        if (op_id == IF_OP_ID)
            ++level;
    }
    return result;
}

QString RawCode::change_base(const QString& text, bool hex)
{
    QString result;
    for (const QString& line : split_lines(text)) {
        const Line parsed = parse_line(line);
        QStringList values;
        for (const QString& value : parsed.values) {
            // Each value is read by its own prefix rather than by the target base, so text that
            // mixes both bases still converts.
            const std::optional<int> number = read_with_prefix(value);
            values.append(number ? format_value(*number, hex) : value);
        }
        result += format_line(parsed.func_name, values) + QLatin1Char('\n');
    }
    return result;
}

QList<CommandAnalyser> RawCode::compute(const GameData& game_data, const QString& text, bool hex,
                                        const BattleTextSource& battle_text, const InfoStatSource& info_stat_data)
{
    const auto table = AIOpcodeTable::for_game_data(game_data);
    const QString base = hex ? QStringLiteral("hexadecimal") : QStringLiteral("decimal");

    // Read everything first so a bad value leaves no half-built section behind.
    struct Pending {
        int op_id;
        QList<int> bytes;
    };
    QList<Pending> pending;
    const QStringList lines = split_lines(text);
    for (int index = 0; index < lines.size(); ++index) {
        // Blank lines build nothing, but index still counts them, so error messages give the
        // line's place in the text.
        if (lines[index].trimmed().isEmpty())
            continue;
        const Line parsed = parse_line(lines[index]);
        const AIOpEntry* entry = table->find_func_name(parsed.func_name);
        if (!entry) {
            // A stop takes no byte: values written after an unknown name would be saved as stray
            // bytes that the game then reads as other commands.
            quillane_log(QStringLiteral("Unknown function name, using stop by default"));
            pending.append(Pending{0, {}});
            continue;
        }
        QList<int> bytes;
        for (const QString& value : parsed.values) {
            const std::optional<int> number = read_in_base(value, hex);
            // Values must be written in the chosen base: in hex mode "10" reads as 16, while in
            // decimal mode "0x10" is no number.
            if (!number)
                throw RawCodeError(QStringLiteral("Line %1 (<b>%2</b>): <b>%3</b> is not a number in %4")
                                       .arg(index + 1)
                                       .arg(lines[index].trimmed().toHtmlEscaped(),
                                            value.isEmpty() ? QStringLiteral("()") : value.toHtmlEscaped(), base));
            // A value such as "-1" or "256" parses as a number but is refused here.
            if (*number < 0 || *number > 255)
                throw RawCodeError(QStringLiteral("Line %1 (<b>%2</b>): <b>%3</b> does not fit in a byte (0 to 255)")
                                       .arg(index + 1)
                                       .arg(lines[index].trimmed().toHtmlEscaped(), value.toHtmlEscaped()));
            bytes.append(*number);
        }
        // The writer saves every value: one too many shifts every later command of the section.
        if (bytes.size() != entry->size)
            throw RawCodeError(QStringLiteral("Line %1 (<b>%2</b>): <b>%3</b> takes %4 value(s), %5 given")
                                   .arg(QString::number(index + 1), lines[index].trimmed().toHtmlEscaped(),
                                        entry->func_name.toHtmlEscaped(), QString::number(entry->size),
                                        QString::number(bytes.size())));
        pending.append({entry->op_code, bytes});
    }

    QList<CommandAnalyser> commands;
    // Each command gets the if type left by the one before it, starting from NONE, and its index i
    // counts built commands only, not blank lines.
    CurrentIfType if_type = CurrentIfType::NONE;
    for (int i = 0; i < pending.size(); ++i) {
        commands.append(CommandAnalyser(pending[i].op_id, pending[i].bytes, game_data, battle_text, info_stat_data, i,
                                        if_type));
        if_type = commands.last().get_current_if_type();
    }
    return commands;
}
