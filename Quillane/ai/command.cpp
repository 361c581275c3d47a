/*
 * Decodes one AI command from its op id and parameter bytes into a text template, rendered
 * parameter values and appended texts, and encodes parameter texts back into bytes. Decoding looks
 * up the op entry, falling back to entry 255. It then handles the if, jump and element entries by
 * their own rules and any other op through its parameter types' codecs, with the size set to 1
 * plus the entry's size. The re-decoding calls clear the derived fields and fetch the table from
 * the game data again. Text mode sets only bytes, jump value and size; the text stays empty until
 * the next decoding.
 */
#include "command.h"

#include "aicodeerrors.h"
#include "gamedata.h"
#include "ifcommand.h"
#include "params.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

#include <utility>

using aiparams::list_repr;
using aiparams::num;

namespace {

// Two characters long; fill_placeholders steps past each match by 2.
const QString PLACEHOLDER = QStringLiteral("{}");
constexpr int OP_JUMP = 35;
constexpr int OP_ELEMENT = 45;
// The unknown command's op id, used when an id has no entry of its own.
constexpr int OP_UNKNOWN = 255;

// Fills the "{}" placeholders in order; surplus values are ignored, missing ones are empty.
QString fill_placeholders(const QString& text, const QStringList& values)
{
    // Example: "Use {} on {}" with the single value "[Fire]" gives "Use [Fire] on ". A text
    // without placeholders comes back whole.
    QString out;
    out.reserve(text.size() + 16 * values.size());
    qsizetype from = 0;
    qsizetype next = 0;
    for (;;) {
        const qsizetype at = text.indexOf(PLACEHOLDER, from);
        if (at < 0)
            break;
        out += QStringView(text).mid(from, at - from);
        if (next < values.size())
            out += values[next];
        ++next;
        // Moves past the two characters of the placeholder just filled.
        from = at + 2;
    }
    out += QStringView(text).mid(from);
    return out;
}

QString int_list_repr(const QList<int>& values)
{
    // Renders a list as "[1, 2, 3]" for the log; an empty list gives "[]".
    QStringList texts;
    for (int value : values)
        texts.append(num(value));
    return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

bool is_complex(const AIOpEntry& entry, int op_code)
{
    // Special handling applies only when the entry is flagged complex and its op code is the
    // expected one. Any other entry goes through the parameter codecs.
    return entry.is_complex() && entry.op_code == op_code;
}

int int_byte(const QString& text)
{
    // Parses an integer, then checks that it fits one byte; both checks name the type "int" in
    // their errors.
    return aiparams::require_byte(QStringLiteral("int"), text, aiparams::require_int(QStringLiteral("int"), text));
}

} // namespace

CommandAnalyser::CommandAnalyser(int op_id, const QList<int>& op_code, const GameData& game_data,
                                 BattleTextSource battle_text, InfoStatSource info_stat_data, int line_index,
                                 CurrentIfType current_if_type, const QString& comment)
    : line_index(line_index), game_data(&game_data), m_op_id(op_id), m_op_code(op_code),
      m_battle_text(std::move(battle_text)), m_info_stat_data(std::move(info_stat_data)), m_comment(comment),
      m_current_if_type(current_if_type)
{
    // Byte mode fetches the table from the game data and decodes at once, with a context built for
    // this command alone.
    refresh_table();
    CommandDecodingContext context(game_data, m_table, m_battle_text, m_info_stat_data);
    decode(context);
}

CommandAnalyser::CommandAnalyser(int op_id, const QList<int>& op_code, CommandDecodingContext& context,
                                 int line_index, CurrentIfType current_if_type, const QString& comment)
    : line_index(line_index), game_data(&context.game_data()), m_table(context.table()), m_op_id(op_id),
      m_op_code(op_code), m_battle_text(context.battle_text()), m_info_stat_data(context.info_stat_data()),
      m_comment(comment), m_current_if_type(current_if_type)
{
    // The table comes from the shared context and is not fetched again, so commands decoded
    // together share one table.
    decode(context);
}

CommandAnalyser::CommandAnalyser(TextModeTag, int op_id, const GameData& game_data, BattleTextSource battle_text,
                                 InfoStatSource info_stat_data, int line_index, CurrentIfType current_if_type,
                                 const QString& comment)
    : line_index(line_index), game_data(&game_data), m_op_id(op_id), m_battle_text(std::move(battle_text)),
      m_info_stat_data(std::move(info_stat_data)), m_comment(comment), m_current_if_type(current_if_type)
{
    // Text mode sets no op code and decodes nothing; from_text fills the bytes afterwards.
    refresh_table();
}

CommandAnalyser CommandAnalyser::from_text(int op_id, const QStringList& param_texts, const GameData& game_data,
                                           BattleTextSource battle_text, InfoStatSource info_stat_data,
                                           int line_index, CurrentIfType current_if_type, const QString& comment)
{
    CommandAnalyser command(TextModeTag{}, op_id, game_data, std::move(battle_text), std::move(info_stat_data),
                            line_index, current_if_type, comment);
    command.convert_from_text(param_texts);
    return command;
}

void CommandAnalyser::refresh_table()
{
    m_table = AIOpcodeTable::for_game_data(*game_data);
}

const AIOpEntry& CommandAnalyser::lookup_entry() const
{
    // A missing id is logged and falls back to the unknown entry, so the command still decodes;
    // only a table lacking both entries raises.
    if (const AIOpEntry* entry = m_table->find_op(m_op_id))
        return *entry;
    quillane_log(QStringLiteral("No op_code defined for op_id: ") + num(m_op_id));
    if (const AIOpEntry* unknown = m_table->find_op(OP_UNKNOWN))
        return *unknown;
    throw LookupError(QStringLiteral("No op_code defined for op_id: %1, and the opcode table has no entry %2")
                          .arg(m_op_id)
                          .arg(OP_UNKNOWN));
}

int CommandAnalyser::byte_at(int position) const
{
    // A position outside the op code raises IndexError instead of reading out of range, for
    // example position 2 of a two-byte op code.
    if (position < 0 || position >= m_op_code.size())
        throw IndexError(QStringLiteral("Op code %1 has no parameter byte %2 (%3 given)")
                             .arg(m_op_id)
                             .arg(position)
                             .arg(m_op_code.size()));
    return m_op_code[position];
}

void CommandAnalyser::reset_data()
{
    // Clears only what decoding derives; the op code, jump value, comment and if-context are kept.
    m_raw_text.clear();
    m_raw_parameters.clear();
    m_added_texts.clear();
    m_size = 0;
    m_if_index = 0;
}

void CommandAnalyser::analyse_loaded_data()
{
    reset_data();
    // The table is fetched again so that edits of the game data show in the new decoding.
    refresh_table();
    CommandDecodingContext context(*game_data, m_table, m_battle_text, m_info_stat_data);
    decode(context);
}

void CommandAnalyser::decode(CommandDecodingContext& context)
{
    // Only the if and jump branches set a jump value, so every other op ends with 0.
    m_jump_value = 0;
    const AIOpEntry& op = lookup_entry();
    if (is_complex(op, aiif::OP_IF))
        analyse_if(op);
    else if (is_complex(op, OP_JUMP))
        analyse_jump(op);
    else if (is_complex(op, OP_ELEMENT))
        analyse_element(op);
    else
        analyse_simple(op, context);
    // The pending name left by a text-mode if encoding serves only this first decoding.
    m_pending_attack_name.clear();
    // The op code byte plus the entry's parameter bytes: an entry of size 2 gives 3.
    m_size = 1 + op.size;
}

void CommandAnalyser::analyse_simple(const AIOpEntry& op, CommandDecodingContext& context)
{
    // A mismatch between the entry's size and its parameter types is only logged, and decoding
    // goes on.
    if (op.param_type.size() != op.size)
        quillane_log(QStringLiteral("Error on JSON for op_code_id: ") + num(op.op_code));
    m_raw_parameters.reserve(op.param_type.size());
    for (qsizetype i = 0; i < op.param_type.size(); ++i) {
        // Byte positions come from param_index; a shorter list raises IndexError rather than
        // reading past it.
        if (i >= op.param_index.size())
            throw IndexError(QStringLiteral("Op code %1: param_index has fewer elements than param_type")
                                 .arg(op.op_code));
        const QString& type = op.param_type[i];
        aiparams::ParamEnv env{*m_table, op, context, type};
        // Each parameter reads the byte at its param_index position, so param_index [1, 0] reads
        // byte 1 for the first parameter.
        const aiparams::DecodedParam param = aiparams::codec(type).decode(env, byte_at(op.param_index[i]));
        m_raw_parameters.append(param.shown);
        if (param.has_added)
            m_added_texts.append(AddedText{static_cast<int>(i), param.added, param.line_break_after});
    }
    if (op.param_type.size() != op.param_index.size()) {
        quillane_log(QStringLiteral("Param possible list size: %1 different that op_info['param_index']: %2 for type %3")
                         .arg(op.param_type.size())
                         .arg(op.param_index.size())
                         .arg(list_repr(op.param_type)));
        quillane_log(QStringLiteral("Param possible list count: %1, param_index: %2")
                         .arg(op.param_type.size())
                         .arg(int_list_repr(op.param_index)));
    }
    // The entry's first text is the template; an entry without texts leaves an empty one.
    m_raw_text = op.text.value(0);
}

void CommandAnalyser::analyse_jump(const AIOpEntry& op)
{
    // Bytes 0 and 1 are read little-endian as a signed 16-bit value: 253 and 255 give 65533, which
    // becomes -3.
    const int value = twos_complement(byte_at(0) + 256 * byte_at(1), 16);
    m_jump_value = value;
    if (value == 0) {
        m_raw_text = op.text.value(0);
    } else {
        // A nonzero jump uses the second text with the distance as its parameter, falling back to
        // the first text when the entry has only one.
        m_raw_text = op.text.value(1, op.text.value(0));
        m_raw_parameters.append(num(value));
    }
}

void CommandAnalyser::analyse_element(const AIOpEntry& op)
{
    const AIOpcodeTable& t = *m_table;
    const int element = byte_at(0);
    // Bytes 1 and 2, read little-endian, are subtracted from 900: bytes 132 and 3 give 900 - 900 =
    // 0.
    const int value = 900 - (byte_at(1) + 256 * byte_at(2));
    // The element byte shows its magic type name when the list has that position, else an unknown
    // text carrying the number.
    m_raw_parameters.append(t.magic_type.has_position(element)
                                ? aiparams::shown_name(t.magic_type, element, element)
                                : aiparams::unknown_text(QStringLiteral("UNKNOWN ELEMENT TYPE"), element));
    m_raw_parameters.append(num(value));
    m_raw_text = op.text.value(0);
}

void CommandAnalyser::analyse_if(const AIOpEntry& op)
{
    aiif::Shown shown = aiif::decode(*m_table, op, m_op_code, m_current_if_type, m_pending_attack_name);
    // The if's distance is bytes 5 and 6, unsigned and indexed directly, so its op code must hold
    // at least seven bytes.
    m_jump_value = m_op_code[5] + 256 * m_op_code[6];
    m_raw_text = std::move(shown.raw_text);
    m_raw_parameters = std::move(shown.params);
}

QString CommandAnalyser::get_text(bool with_size, bool raw, bool for_code, Comment comment) const
{
    // Works on a copy, so the brackets and added texts never reach the stored parameters.
    QStringList params = m_raw_parameters;
    if (for_code)
        for (QString& param : params)
            param = PARAM_CHAR_LEFT + param + PARAM_CHAR_RIGHT;
    for (const AddedText& added : m_added_texts)
        if (added.id >= 0 && added.id < params.size())
            params[added.id] += added.text;
    return compose_text(m_raw_text, params, with_size, raw, for_code, comment);
}

QString CommandAnalyser::compose_text(const QString& text, const QStringList& params, bool with_size, bool raw,
                                      bool for_code, Comment comment) const
{
    // With raw, the template keeps its placeholders.
    QString out = raw ? text : fill_placeholders(text, params);
    if (with_size)
        out += QStringLiteral(" (size:") + num(m_size) + QStringLiteral("bytes)");
    if (comment == Comment::SHOWN && !m_comment.isEmpty())
        out += QStringLiteral("//") + m_comment;
    // The table's texts may break a row's line ("<br/>"); a line of code is one line.
    if (for_code) {
        out.remove(QStringLiteral("<br/>"));
        out.remove(QStringLiteral("<br>"));
    }
    return out;
}

void CommandAnalyser::set_op_id(int op_id)
{
    reset_data();
    m_op_id = op_id;
    refresh_table();
    const AIOpEntry* op = m_table->find_op(op_id);
    if (!op)
        op = m_table->find_op(OP_UNKNOWN);
    // All-zero bytes, sized by the entry or by the unknown entry. With neither entry present, the
    // decoding that follows raises LookupError from lookup_entry.
    m_op_code = QList<int>(op ? op->size : 0, 0);
    analyse_loaded_data();
}

void CommandAnalyser::set_op_code(const QList<int>& op_code)
{
    m_op_code = op_code;
    analyse_loaded_data();
}

CurrentIfType CommandAnalyser::compute_op_data(CurrentIfType current_if_type)
{
    m_current_if_type = current_if_type;
    analyse_loaded_data();
    // Returns the if-context as it stands after decoding, to be passed to the next command.
    return m_current_if_type;
}

void CommandAnalyser::refresh()
{
    analyse_loaded_data();
}

int CommandAnalyser::twos_complement(int value, int bit_length)
{
    // Example for 16 bits: 65533 keeps its low 16 bits, and its top bit is set, so 65536 is taken
    // off, giving -3. The 64-bit arithmetic lets bit_length reach 32 without overflow.
    const qint64 mask = (qint64(1) << bit_length) - 1;
    qint64 low = qint64(value) & mask;
    if (low & (qint64(1) << (bit_length - 1)))
        low -= qint64(1) << bit_length;
    return static_cast<int>(low);
}

int CommandAnalyser::twos_complement_opposite_16bit(int value)
{
    // The added 65536 corrects C++'s negative remainders: -3 % 65536 is -3, then 65533 % 65536
    // gives 65533.
    return ((value % 65536) + 65536) % 65536;
}

// ---------------------------------------------------------------------------------------------
// Text mode

void CommandAnalyser::convert_from_text(const QStringList& texts)
{
    const AIOpcodeTable& t = *m_table;
    const AIOpEntry* op = t.find_op(m_op_id);
    // An unknown id converts as the table's first entry while m_op_id stays unchanged; an empty
    // table raises LookupError.
    if (!op) {
        quillane_log(QStringLiteral("Didn't find op id: %1, assuming stop").arg(m_op_id));
        if (t.op_entries().isEmpty())
            throw LookupError(QStringLiteral("The opcode table is empty"));
        op = &t.op_entries().first();
    }
    // Fewer texts than parameter bytes raise ValueError; surplus texts are ignored.
    if (texts.size() < op->size)
        throw ValueError(QStringLiteral("Op code %1 needs %2 parameter texts, %3 given")
                             .arg(op->op_code)
                             .arg(op->size)
                             .arg(texts.size()));

    QList<int> bytes(op->size, 0);
    int jump_value = 0;
    m_pending_attack_name.clear();
    if (is_complex(*op, aiif::OP_IF)) {
        // The if command's seven slots are encoded together, and its distance is read from bytes 5
        // and 6.
        bytes = aiif::encode(t, texts, m_pending_attack_name);
        jump_value = bytes[5] + 256 * bytes[6];
    } else if (is_complex(*op, OP_JUMP)) {
        for (int i = 0; i < op->size; ++i)
            bytes[i] = int_byte(texts[i]);
        // The jump value is signed as in analyse_jump; value(1) gives 0 for a one-byte jump.
        jump_value = twos_complement(bytes[0] + 256 * bytes.value(1), 16);
    } else if (is_complex(*op, OP_ELEMENT)) {
        // The element text must name a magic type, and its value must also fit a byte.
        const std::optional<int> element = aiparams::vocabulary_value(&t.magic_type, texts[0]);
        if (!element) {
            quillane_log(QStringLiteral("Unexpected magic type for elem id 45"));
            throw ParamMagicTypeError(texts[0]);
        }
        bytes[0] = aiparams::require_byte(QStringLiteral("magic_type"), texts[0], *element);
        for (int i = 1; i < op->size; ++i)
            bytes[i] = int_byte(texts[i]);
    } else {
        bytes = convert_simple(*op, texts);
    }

    // Reached only when every text converted, so a raised error leaves the earlier bytes and
    // texts. Afterwards the command shows no text until it is decoded again.
    reset_data();
    m_op_code = bytes;
    m_jump_value = jump_value;
    m_size = 1 + op->size;
}

QList<int> CommandAnalyser::convert_simple(const AIOpEntry& op, const QStringList& texts)
{
    // Bytes that no parameter names stay 0.
    QList<int> bytes(op.size, 0);
    CommandDecodingContext context(*game_data, m_table, m_battle_text, m_info_stat_data);
    for (qsizetype i = 0; i < op.param_type.size(); ++i) {
        // Texts are taken by byte position, not by parameter order: with param_index [1], the text
        // at index 1 fills byte 1.
        const int position = op.param_index.value(i, -1);
        if (position < 0 || position >= op.size)
            throw ValueError(QStringLiteral("Op code %1: parameter %2 has no byte position").arg(op.op_code).arg(i));
        const QString& type = op.param_type[i];
        aiparams::ParamEnv env{*m_table, op, context, type};
        // Encodes the text, then checks that the result fits a byte, naming the parameter's type
        // in any error.
        bytes[position] = aiparams::require_byte(type, texts[position], aiparams::codec(type).encode(env, texts[position]));
    }
    return bytes;
}
