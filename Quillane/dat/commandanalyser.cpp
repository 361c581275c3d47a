/*
 * Turns one AI command from its bytes into its shown text and back. Decoding starts at decode:
 * lookup_entry picks the opcode table entry, falling back to OP_UNKNOWN. Then analyse_if,
 * analyse_jump, analyse_element or analyse_simple fill m_raw_text (a template with "{}" slots),
 * m_raw_parameters and param_possible_list, which get_text later merges into plain, HTML or code
 * text. Compiling runs the other way: convert_from_text, convert_param and convert_if read
 * parameter texts back into m_op_code, mostly through vocabulary_value, which also accepts the
 * "UNKNOWN ... n" and "name n" forms the decoder writes, so shown text compiles to the same bytes.
 * m_current_if_type passes from one if to the next through compute_op_data, and
 * CommandDecodingContext caches battle texts and ability rows for commands decoded together.
 */
#include "commandanalyser.h"

#include "daterrors.h"
#include "gamedata.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <utility>

namespace {

// Code that steps past a slot adds 2, the length of this text.
const QString PLACEHOLDER = QStringLiteral("{}");
constexpr int OP_IF = 2;
constexpr int OP_JUMP = 35;
constexpr int OP_ELEMENT = 45;
constexpr int OP_UNKNOWN = 255;
// The byte offered as the "None" ability row after the named rows; decoding shows it as " (None)
// ".
constexpr int ABILITY_LINE_NONE = 253;

// Most numbers shown are byte values; their texts are made once and shared by every command.
QString num(qint64 value)
{
    // Built once on the first call; values 0 to 255 reuse a shared string, and any other value is
    // formatted on each call.
    static const std::array<QString, 256> byte_texts = [] {
        std::array<QString, 256> texts;
        for (int i = 0; i < 256; ++i)
            texts[i] = QString::number(i);
        return texts;
    }();
    return value >= 0 && value < 256 ? byte_texts[value] : QString::number(value);
}

// A decimal integer, optionally signed, with blanks around it allowed; nothing else.
std::optional<int> parse_int(const QString& text)
{
    // Examples: " -12 " gives -12; "", "+", "1e3" and "0x10" give none, and so does a number
    // outside the int range.
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    if (!trimmed.isEmpty() && (trimmed[0] == QLatin1Char('+') || trimmed[0] == QLatin1Char('-')))
        i = 1;
    if (i >= trimmed.size())
        return std::nullopt;
    // Only ASCII digits may follow the sign, so toLongLong below sees nothing but a plain decimal.
    for (qsizetype k = i; k < trimmed.size(); ++k) {
        const char16_t c = trimmed[k].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    // toLongLong reports a qlonglong overflow through ok; the range test catches values that fit
    // qlonglong but not int.
    if (!ok || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(value);
}

int require_int(const QString& type, const QString& text)
{
    const std::optional<int> value = parse_int(text);
    if (!value)
        throw ParamConversionError(type, text);
    return *value;
}

// The text is used only for the error; the value must already have been parsed.
int require_byte(const QString& type, const QString& text, int value)
{
    if (value < 0 || value > 255)
        throw ParamConversionError(type, text);
    return value;
}

// Fills the "{}" placeholders in order; surplus values are ignored, missing ones are empty.
QString fill_placeholders(const QString& text, const QStringList& values)
{
    QString out;
    // Reserves room for the template plus about 16 characters per value.
    out.reserve(text.size() + 16 * values.size());
    qsizetype from = 0;
    qsizetype next = 0;
    for (;;) {
        // Example: "A {} B {}" with values ["x"] gives "A x B ", because the second slot has no
        // value and becomes empty.
        const qsizetype at = text.indexOf(PLACEHOLDER, from);
        if (at < 0)
            break;
        out += QStringView(text).mid(from, at - from);
        if (next < values.size())
            out += values[next];
        ++next;
        from = at + 2;
    }
    out += QStringView(text).mid(from);
    return out;
}

// Replaces the n-th (0-based) placeholder of text by part; the text is unchanged when it has fewer.
void replace_placeholder(QString& text, int n, const QString& part)
{
    // Starting at -2 makes the first search begin at 0. Example: n = 1 in "{} and {}" replaces the
    // second slot, and the replacement is not searched again.
    qsizetype at = -2;
    for (int k = 0; k <= n; ++k) {
        at = text.indexOf(PLACEHOLDER, at + 2);
        if (at < 0)
            return;
    }
    text.replace(at, 2, part);
}

// Comparators in their rich-text form, the longest match first, in one pass: a comparator such as
// "<" must not touch the line breaks ("<br/>") of the text, nor a text it has already produced.
QString replace_comparators(const QString& text, const QStringList& from, const QStringList& to)
{
    static const QString BREAKS[] = {QStringLiteral("<br/>"), QStringLiteral("<br />"), QStringLiteral("<br>")};
    // Characters that can begin a line break or a comparator; the runs between them are copied whole.
    QString starts = QStringLiteral("<");
    // Pairs past the end of the shorter list are ignored, here and in the match loop.
    for (qsizetype k = 0; k < from.size() && k < to.size(); ++k)
        if (!from[k].isEmpty())
            starts += from[k].front();
    QString out;
    out.reserve(text.size() + 8);
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype run_end = i;
        while (run_end < text.size() && !starts.contains(text[run_end]))
            ++run_end;
        out += QStringView(text).mid(i, run_end - i);
        i = run_end;
        if (i >= text.size())
            break;
        bool done = false;
        // Line breaks are tested before comparators, so "<br/>" is never turned into a "<"
        // comparator.
        for (const QString& line_break : BREAKS) {
            if (QStringView(text).mid(i).startsWith(line_break)) {
                out += line_break;
                i += line_break.size();
                done = true;
                break;
            }
        }
        if (done)
            continue;
        // The longest match wins: with "<" and "<=" both listed, "a <= b" converts "<=" whole.
        // Replaced text goes to out and is never scanned again, since i moves through the input
        // only.
        qsizetype best = -1;
        for (qsizetype k = 0; k < from.size() && k < to.size(); ++k) {
            if (!from[k].isEmpty() && QStringView(text).mid(i).startsWith(from[k]) && (best < 0 || from[k].size() > from[best].size()))
                best = k;
        }
        if (best >= 0) {
            out += to[best];
            i += from[best].size();
        } else {
            out += text[i];
            ++i;
        }
    }
    return out;
}

// The left text of an if as the user may have typed it whole: the words of the subject's left text
// around its first placeholder are taken out.
QString clean_left_text(const QString& left_text, QString text)
{
    // Example: left_text "Var {} value" and text "Var 12 value" give "12"; every occurrence of
    // "Var " and " value" is removed, not only the first.
    const qsizetype first = left_text.indexOf(PLACEHOLDER);
    if (first < 0)
        return text;
    const QString before = left_text.left(first);
    const qsizetype second = left_text.indexOf(PLACEHOLDER, first + 2);
    // after reaches the second slot when there is one, otherwise the end of left_text.
    const QString after = left_text.mid(first + 2, second < 0 ? -1 : second - first - 2);
    if (!before.isEmpty())
        text.remove(before);
    if (!after.isEmpty())
        text.remove(after);
    return text;
}

// The word unknown values are shown with ("UNKNOWN ITEM 250"): compiling reads the number back.
const QString UNKNOWN_WORD = QStringLiteral("UNKNOWN");

QString unknown_text(const QString& replacement, int value)
{
    return replacement + u' ' + num(value);
}

// The number at the end of "<words> <number>", when there is one.
std::optional<int> trailing_number(const QString& text, QString* words = nullptr)
{
    // No blank, or a blank only at the start, gives none. Example: "Fire 3" gives 3 with words
    // "Fire".
    const qsizetype blank = text.lastIndexOf(u' ');
    if (blank <= 0)
        return std::nullopt;
    const std::optional<int> value = parse_int(text.mid(blank + 1));
    if (value && words)
        *words = text.left(blank);
    return value;
}

// The byte a parameter text gives in a vocabulary (none when the type has no vocabulary): an entry's
// name; any decimal number, whether or not the list holds it; "UNKNOWN ... <number>", the form unknown
// values are shown in; or "<name> <id>", the form of a name that names an earlier entry as well.
std::optional<int> vocabulary_value(const AIVocabulary* vocabulary, const QString& text)
{
    // Order matters: a name is tried first, so an entry whose name is itself a number resolves to
    // its id rather than to that number.
    if (vocabulary) {
        const int position = vocabulary->position_of_name(text);
        if (position >= 0)
            return vocabulary->id_at(position);
    }
    // A plain number is accepted without checking that the list holds it.
    if (const std::optional<int> value = parse_int(text))
        return value;
    QString words;
    const std::optional<int> value = trailing_number(text, &words);
    if (!value)
        return std::nullopt;
    // The prefix check ignores case; any words starting with UNKNOWN take the trailing number as
    // the byte.
    if (words.startsWith(UNKNOWN_WORD, Qt::CaseInsensitive))
        return value;
    if (vocabulary) {
        const int position = vocabulary->position_of_id(*value);
        // "<name> <id>" is accepted only when the entry with that id has exactly that name, which
        // is the form shown_name writes.
        if (position >= 0 && vocabulary->name_at(position) == words)
            return value;
    }
    return std::nullopt;
}

// Resolves the text through vocabulary_value and throws the type-specific Error, built from the
// text, when nothing matches.
template <class Error>
int by_name(const AIVocabulary& vocabulary, const QString& text)
{
    if (const std::optional<int> value = vocabulary_value(&vocabulary, text))
        return *value;
    throw Error(text);
}

int by_name_or_conversion_error(const AIVocabulary& vocabulary, const QString& type, const QString& text)
{
    if (const std::optional<int> value = vocabulary_value(&vocabulary, text))
        return *value;
    throw ParamConversionError(type, text);
}

// How the entry at `position` is shown for byte `value`: its name, unless compiling that name would
// give another byte (an earlier entry of the same name, an id that differs from the position).
QString shown_name(const AIVocabulary& vocabulary, int position, int value)
{
    // Example: two entries named "Potion", the first with id 5 and a later one with id 9; value 5
    // shows "Potion", while value 9 shows "Potion 9", which vocabulary_value maps back to 9.
    const QString& name = vocabulary.name_at(position);
    const int first = vocabulary.position_of_name(name);
    if (first >= 0 && vocabulary.id_at(first) == value)
        return name;
    return name + u' ' + num(value);
}

// The name at a position of a list, or the unknown text with the value.
QString name_or_unknown(const AIVocabulary& vocabulary, int position, const QString& unknown)
{
    // The value is used as a position in the list, not looked up as an id.
    return vocabulary.has_position(position) ? vocabulary.name_at(position) : unknown_text(unknown, position);
}

// What an ability slot of the monster's tables names.
QString ability_name(const AIOpcodeTable& table, const AbilityEntry& entry)
{
    // entry.type chooses the list the id indexes: 2 magic, 4 items, 8 or 236 abilities, 0 nothing;
    // any other type is shown as unexpected.
    switch (entry.type) {
    case 0:
        return QStringLiteral("None");
    case 2:
        return name_or_unknown(table.magic, entry.id, QStringLiteral("UNKNOWN MAGIC"));
    case 4:
        return name_or_unknown(table.items, entry.id, QStringLiteral("UNKNOWN ITEM"));
    case 8:
    case 236:
        return name_or_unknown(table.abilities, entry.id, QStringLiteral("UNKNOWN ABILITIES"));
    default:
        return QStringLiteral("Unexpected type ability");
    }
}

// The last row of a table that names an ability, or -1.
int last_used_row(const QList<AbilityEntry>& rows)
{
    // A row whose id is 0 counts as unused, so trailing zero rows are left out of the choices.
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        if (rows[i].id != 0)
            return static_cast<int>(i);
    return -1;
}

void log_unused_level(const QString& level)
{
    quillane_log(QStringLiteral("No ability %1 found").arg(level));
}

// Each choice row joins the three levels' names on that row. A level with no used row is logged
// and recorded in unused_levels, so a cached result can repeat the log. last_row is the highest
// used row of any level: with last rows 2, 5 and -1, rows 0 to 5 are offered, then None.
AbilityLineChoices build_ability_line_choices(const AIOpcodeTable& t, const MonsterAbilityLists& lists)
{
    AbilityLineChoices out;
    const std::pair<const QList<AbilityEntry>*, QString> levels[] = {
        {&lists.abilities_low, QStringLiteral("low")},
        {&lists.abilities_med, QStringLiteral("med")},
        {&lists.abilities_high, QStringLiteral("high")}};
    for (const auto& [rows, level] : levels) {
        const int last = last_used_row(*rows);
        if (last < 0) {
            log_unused_level(level);
            out.unused_levels.append(level);
        }
        out.last_row = std::max(out.last_row, last);
    }
    auto row_name = [&](const QList<AbilityEntry>& rows, int row) {
        // A table shorter than the others names nothing on that row.
        return row < rows.size() ? ability_name(t, rows[row]) : QStringLiteral("None");
    };
    // One slot per row from 0 to last_row, plus one for None.
    out.choices.reserve(out.last_row + 2);
    for (int row = 0; row <= out.last_row; ++row)
        out.choices.append(ParamChoice{row, QStringLiteral("Low - ") + row_name(lists.abilities_low, row) + QStringLiteral(" | Med - ") + row_name(lists.abilities_med, row) + QStringLiteral(" | High - ") + row_name(lists.abilities_high, row)});
    out.choices.append(ParamChoice{ABILITY_LINE_NONE, QStringLiteral("None")});
    return out;
}

ParamChoiceList battle_text_choice_list(const QStringList& texts)
{
    ParamChoiceList choices;
    choices.reserve(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        choices.append(ParamChoice{static_cast<int>(i), texts[i]});
    return choices;
}

// Formats lists for log messages: a and b become ['a', 'b'].
QString list_repr(const QStringList& texts)
{
    QStringList quoted;
    for (const QString& text : texts)
        quoted.append(QLatin1Char('\'') + text + QLatin1Char('\''));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString int_list_repr(const QList<int>& values)
{
    QStringList texts;
    for (int value : values)
        texts.append(num(value));
    return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

// Decodes at once without a context, so battle texts and stat lists are fetched through the
// callbacks for this command alone.
CommandAnalyser::CommandAnalyser(int op_id, const QList<int>& op_code, const GameData& game_data,
                                 BattleTextSource battle_text, InfoStatSource info_stat_data, int line_index,
                                 const QString& color, CurrentIfType current_if_type, const QString& comment)
    : line_index(line_index), game_data(&game_data), m_op_id(op_id), m_op_code(op_code),
      m_battle_text(std::move(battle_text)), m_info_stat_data(std::move(info_stat_data)), m_color(color),
      m_comment(comment), m_current_if_type(current_if_type)
{
    refresh_table();
    id_possible_list = m_table->id_possible_list();
    decode(nullptr);
}

// Shares the context's table and its cached battle texts and ability rows, so decoding many
// commands fetches those once.
CommandAnalyser::CommandAnalyser(int op_id, const QList<int>& op_code, CommandDecodingContext& context,
                                 int line_index, const QString& color, CurrentIfType current_if_type,
                                 const QString& comment)
    : line_index(line_index), id_possible_list(context.table()->id_possible_list()),
      game_data(&context.game_data()), m_table(context.table()), m_op_id(op_id), m_op_code(op_code),
      m_battle_text(context.battle_text()), m_info_stat_data(context.info_stat_data()), m_color(color),
      m_comment(comment), m_current_if_type(current_if_type)
{
    decode(&context);
}

// Text mode: nothing is decoded, and m_op_code stays empty until convert_from_text fills it.
CommandAnalyser::CommandAnalyser(TextModeTag, int op_id, const GameData& game_data, BattleTextSource battle_text,
                                 InfoStatSource info_stat_data, int line_index, const QString& color,
                                 CurrentIfType current_if_type, const QString& comment)
    : line_index(line_index), game_data(&game_data), m_op_id(op_id), m_battle_text(std::move(battle_text)),
      m_info_stat_data(std::move(info_stat_data)), m_color(color), m_comment(comment),
      m_current_if_type(current_if_type)
{
    refresh_table();
    id_possible_list = m_table->id_possible_list();
}

CommandAnalyser CommandAnalyser::from_text(int op_id, const QStringList& param_texts, const GameData& game_data,
                                           BattleTextSource battle_text, InfoStatSource info_stat_data,
                                           int line_index, const QString& color, CurrentIfType current_if_type,
                                           const QString& comment)
{
    CommandAnalyser command(TextModeTag{}, op_id, game_data, std::move(battle_text), std::move(info_stat_data),
                            line_index, color, current_if_type, comment);
    // The command comes back compiled but not decoded: its shown text and parameters stay empty
    // until analyse_loaded_data or compute_op_data runs.
    command.convert_from_text(param_texts);
    return command;
}

void CommandAnalyser::refresh_table()
{
    // Called before each fresh decode, so a command picks up the table for the current game data.
    m_table = AIOpcodeTable::for_game_data(*game_data);
}

const AIOpEntry& CommandAnalyser::lookup_entry() const
{
    // An unknown id is logged and decoded with OP_UNKNOWN's entry; LookupError is thrown only when
    // the table lacks that entry too.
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
    // Positions come from the opcode table; one outside m_op_code throws IndexError instead of
    // reading past the list.
    if (position < 0 || position >= m_op_code.size())
        throw IndexError(QStringLiteral("Op code %1 has no parameter byte %2 (%3 given)")
                             .arg(m_op_id)
                             .arg(position)
                             .arg(m_op_code.size()));
    return m_op_code[position];
}

// Clears the decoded output only; m_op_id, m_op_code and m_current_if_type are kept for the next
// decode.
void CommandAnalyser::reset_data()
{
    param_possible_list.clear();
    m_raw_text.clear();
    m_raw_parameters.clear();
    m_added_texts.clear();
    m_size = 0;
    m_if_index = 0;
}

void CommandAnalyser::add_param(const QString& value, const ParamChoiceList& choices)
{
    m_raw_parameters.append(value);
    param_possible_list.append(choices);
}

void CommandAnalyser::analyse_loaded_data()
{
    reset_data();
    refresh_table();
    decode(nullptr);
}

void CommandAnalyser::decode(CommandDecodingContext* context)
{
    // Reset here so that only analyse_if and analyse_jump leave a jump value.
    m_jump_value = 0;
    const AIOpEntry& entry = lookup_entry();
    // Only entries marked complex with these op codes get the special analysers; every other entry
    // is decoded parameter by parameter.
    if (entry.is_complex() && entry.op_code == OP_IF)
        analyse_if(entry);
    else if (entry.is_complex() && entry.op_code == OP_JUMP)
        analyse_jump(entry);
    else if (entry.is_complex() && entry.op_code == OP_ELEMENT)
        analyse_element(entry);
    else
        analyse_simple(entry, context);
    // The pending name serves the one decode after compiling, so a later decode does not rewrite
    // bytes 3 and 4 again.
    m_pending_attack_name.clear();
    // One byte for the op id plus the entry's parameter bytes.
    m_size = 1 + entry.size;
}

void CommandAnalyser::analyse_simple(const AIOpEntry& entry, CommandDecodingContext* context)
{
    // The mismatch is only logged; the loop follows param_type and throws if param_index runs out
    // first.
    if (entry.param_type.size() != entry.size)
        quillane_log(QStringLiteral("Error on JSON for op_code_id: ") + num(entry.op_code));
    for (qsizetype i = 0; i < entry.param_type.size(); ++i) {
        if (i >= entry.param_index.size())
            throw IndexError(QStringLiteral("Op code %1: param_index has fewer elements than param_type")
                                 .arg(entry.op_code));
        decode_param(entry, entry.param_type[i], byte_at(entry.param_index[i]), context);
    }

    // Each decode_param call adds exactly one choice list, so the counts differ only when the
    // table's own lists disagree; the reordering is then skipped and only logged.
    if (param_possible_list.size() == entry.param_index.size()) {
        // The lists come in text order; the row editor reads them by byte position. Most commands
        // list their parameters in byte order already.
        bool in_byte_order = true;
        for (qsizetype i = 0; i < entry.param_index.size(); ++i)
            in_byte_order = in_byte_order && entry.param_index[i] == i;
        if (!in_byte_order) {
            // Example: param_index [2, 0] with two lists gives three slots; the lists go to bytes
            // 2 and 0, and byte 1 keeps an empty list.
            int count = static_cast<int>(param_possible_list.size());
            for (int index : entry.param_index)
                count = std::max(count, index + 1);
            QList<ParamChoiceList> by_byte(count);
            for (qsizetype i = 0; i < entry.param_index.size(); ++i)
                if (entry.param_index[i] >= 0)
                    by_byte[entry.param_index[i]] = param_possible_list[i];
            param_possible_list = by_byte;
        }
    } else {
        quillane_log(QStringLiteral("Param possible list size: %1 different that op_info['param_index']: %2 for type %3")
                         .arg(param_possible_list.size())
                         .arg(entry.param_index.size())
                         .arg(list_repr(entry.param_type)));
        quillane_log(QStringLiteral("Param possible list count: %1, param_index: %2")
                         .arg(param_possible_list.size())
                         .arg(int_list_repr(entry.param_index)));
    }
    // The entry's first template, or empty when it lists none.
    m_raw_text = entry.text.value(0);
}

// An id the list lacks is logged and shown as "UNKNOWN TARGET <id>", which vocabulary_value reads
// back as that id.
QString CommandAnalyser::target_text(const AIVocabulary& list, int id) const
{
    const int position = list.position_of_id(id);
    if (position >= 0)
        return shown_name(list, position, id);
    quillane_log(QStringLiteral("Unexpected target with id: ") + num(id));
    return unknown_text(QStringLiteral("UNKNOWN TARGET"), id);
}

// Every branch appends exactly one shown value and one choice list, which analyse_simple relies on
// when it reorders the lists by byte. The type string from the table decides how byte b is shown;
// a type not listed here falls to a plain number.
void CommandAnalyser::decode_param(const AIOpEntry& entry, const QString& type, int b,
                                   CommandDecodingContext* context)
{
    const AIOpcodeTable& t = *m_table;

    // A value the list names is shown by name; any other is shown as "UNKNOWN ... <value>" and offered
    // as a choice of its own, so that rows and code keep it as it is.
    auto named = [&](const AIVocabulary& list, int position, const QString& unknown, const ParamChoiceList& choices) {
        if (list.has_position(position)) {
            add_param(shown_name(list, position, b), choices);
        } else {
            quillane_log(QStringLiteral("Unknown %1 value %2, shown as ").arg(type).arg(b) + unknown_text(unknown, b));
            ParamChoiceList with_unknown = choices;
            with_unknown.append(ParamChoice{b, unknown_text(unknown, b)});
            add_param(unknown_text(unknown, b), with_unknown);
        }
    };
    // by_id looks b up as an id; by_position below uses b directly as the position.
    auto by_id = [&](const AIVocabulary& list, const QString& unknown) {
        named(list, list.position_of_id(b), unknown, list.choices());
    };
    auto by_position = [&](const AIVocabulary& list, const QString& unknown, const ParamChoiceList& choices) {
        named(list, b, unknown, choices);
    };
    // An id the list lacks is added to the choices so that the row editor can still show the
    // current value.
    auto target = [&](const AIVocabulary& list) {
        const QString shown = target_text(list, b);
        ParamChoiceList choices = list.choices();
        if (!list.has_id(b))
            choices.append(ParamChoice{b, shown});
        add_param(shown, choices);
    };

    if (type == QLatin1String("int")) {
        add_param(num(b), {});
    } else if (type == QLatin1String("int_shift")) {
        // The shown value adds the entry's first param_list value, which convert_param subtracts
        // again: byte 3 with a shift of 1 shows "4".
        add_param(num(b + entry.param_list.value(0)), {});
    } else if (type == QLatin1String("percent")) {
        // Byte 5 shows "50"; compiling divides by 10, so "55" gives back 5.
        add_param(num(b * 10), {});
    } else if (type == QLatin1String("bool")) {
        // A byte other than 0 and 1 is shown as its number, which compiles back to it.
        ParamChoiceList choices{ParamChoice{0, QStringLiteral("False")}, ParamChoice{1, QStringLiteral("True")}};
        if (b == 0 || b == 1) {
            add_param(choices[b].data, choices);
        } else {
            choices.append(ParamChoice{b, num(b)});
            add_param(num(b), choices);
        }
    } else if (type == QLatin1String("magic_type")) {
        by_id(t.magic_type, QStringLiteral("UNKNOWN MAGIC TYPE"));
    } else if (type == QLatin1String("magic")) {
        by_id(t.magic, QStringLiteral("UNKNOWN MAGIC"));
    } else if (type == QLatin1String("item")) {
        by_position(t.items, QStringLiteral("UNKNOWN ITEM"), t.items.choices());
    } else if (type == QLatin1String("gforce")) {
        by_position(t.gforce, QStringLiteral("UNKNOWN GFORCE"), t.gforce.choices());
    } else if (type == QLatin1String("card")) {
        by_position(t.card_info, QStringLiteral("UNKNOWN CARD"), t.card_info.choices());
    } else if (type == QLatin1String("special_action")) {
        by_position(t.special_action, QStringLiteral("UNKNOWN SPECIAL_ACTION"), t.special_action.choices());
    } else if (type == QLatin1String("status_ai")) {
        // Missing ids up to the last listed one get an extra log line; by_id shows every missing
        // id as UNKNOWN STATUS AI either way.
        const int last_id = t.status_ai.isEmpty() ? -1 : t.status_ai.id_at(t.status_ai.count() - 1);
        if (b <= last_id && !t.status_ai.has_id(b))
            quillane_log(QStringLiteral("Unknown status for id: ") + num(b));
        by_id(t.status_ai, QStringLiteral("UNKNOWN STATUS AI"));
    } else if (type == QLatin1String("monster")) {
        by_position(t.monster, QStringLiteral("UNKNOWN MONSTER"), t.monster_choices());
    } else if (type == QLatin1String("monster_ability")) {
        by_id(t.abilities, QStringLiteral("UNKNOWN ABILITIES"));
    } else if (type == QLatin1String("ability")) {
        by_position(t.abilities, QStringLiteral("UNKNOWN ABILITIES"), t.abilities.choices());
    } else if (type == QLatin1String("activate")) {
        by_id(t.activate_type, QStringLiteral("UNKNOWN ACTIVATE TYPE"));
    } else if (type == QLatin1String("slot_id_enable")) {
        by_id(t.slot_id_enable, QStringLiteral("UNKNOWN SLOT ID ENABLE"));
    } else if (type == QLatin1String("assign_slot_id")) {
        by_id(t.assign_slot_id, QStringLiteral("UNKNOWN ASSIGN SLOT ID"));
    } else if (type == QLatin1String("scene_out_slot_id")) {
        by_id(t.scene_out_slot_id, QStringLiteral("UNKNOWN SCENE OUT SLOT ID"));
    } else if (type == QLatin1String("local_var_param")) {
        by_position(t.local_var_param_values, QStringLiteral("UNKNOWN LOCAL VAR PARAM"),
                    t.local_var_param_values.choices());
    } else if (type == QLatin1String("local_var")) {
        // Variables are shown by var_name and offered from fixed choice lists, with no unknown
        // form added.
        add_param(t.var_name(b), t.local_var_choices);
    } else if (type == QLatin1String("battle_var")) {
        add_param(t.var_name(b), t.battle_var_choices);
    } else if (type == QLatin1String("global_var")) {
        add_param(t.var_name(b), t.global_var_choices);
    } else if (type == QLatin1String("aptitude")) {
        by_id(t.aptitude_list, QStringLiteral("UNKNOWN APTITUDE"));
    } else if (type == QLatin1String("comparator")) {
        // The byte indexes list_comparator; an index outside it is offered as an extra choice, so
        // it survives editing.
        if (b >= 0 && b < t.list_comparator.size()) {
            add_param(t.list_comparator[b], t.comparator_choices);
        } else {
            ParamChoiceList choices = t.comparator_choices;
            choices.append(ParamChoice{b, unknown_text(QStringLiteral("UNKNOWN OPERATOR"), b)});
            add_param(choices.last().data, choices);
        }
    } else if (type == QLatin1String("target_basic")) {
        target(t.target_basic);
    } else if (type == QLatin1String("target_advanced_specific")) {
        target(t.target_advanced_specific);
    } else if (type == QLatin1String("target_advanced_generic")) {
        target(t.target_advanced_generic);
    } else if (type == QLatin1String("target_slot")) {
        target(t.target_slot);
    } else if (type == QLatin1String("battle_text")) {
        std::optional<QStringList> own_texts;
        // With no context the texts are fetched into own_texts, which keeps the reference valid;
        // with a context, its cached list is shared.
        const QStringList& texts =
            context ? context->battle_texts() : own_texts.emplace(m_battle_text ? m_battle_text() : QStringList());
        if (b >= 0 && b < texts.size()) {
            add_param(num(b), context ? context->battle_text_choices() : battle_text_choice_list(texts));
            const QString added = QStringLiteral(" (") + texts[b] + QStringLiteral(" )");
            // The added text is tied to the index of the parameter just added, and get_text
            // appends it after that parameter in both plain and HTML form.
            m_added_texts.append(AddedText{static_cast<int>(m_raw_parameters.size()) - 1, added, added});
        } else {
            add_param(unknown_text(QStringLiteral("UNKNOWN BATTLE TEXT"), b), {});
        }
    } else if (type == QLatin1String("monster_line_ability")) {
        decode_ability_line(b, context);
    } else {
        add_param(num(b), {});
    }
}

void CommandAnalyser::decode_ability_line(int b, CommandDecodingContext* context)
{
    // The position is taken before the append, so the added texts below point at this parameter.
    const int position = static_cast<int>(m_raw_parameters.size());
    m_raw_parameters.append(num(b));
    std::optional<AbilityLineChoices> own_rows;
    const AbilityLineChoices& rows = context
                                         ? context->ability_line_choices()
                                         : own_rows.emplace(build_ability_line_choices(
                                               *m_table, m_info_stat_data ? m_info_stat_data() : MonsterAbilityLists{}));

    // A byte within the rows gets that row's text, with "<br/>" after it in HTML form.
    if (b >= 0 && b <= rows.last_row) {
        const QString added = QStringLiteral(" (") + rows.choices[b].data + QStringLiteral(" )");
        m_added_texts.append(AddedText{position, added, added + QStringLiteral("<br/>")});
    }
    const QString none = QStringLiteral(" (None) ");
    // The None byte, and any byte past the last row, are shown as " (None) "; a byte past the last
    // row is logged as well.
    if (b == ABILITY_LINE_NONE) {
        m_added_texts.append(AddedText{position, none, none});
    } else if (b > rows.last_row) {
        quillane_log(QStringLiteral("Unexpected line ability %1, last one should be %2").arg(b).arg(rows.last_row));
        m_added_texts.append(AddedText{position, none, none});
    }
    param_possible_list.append(rows.choices);
}

void CommandAnalyser::analyse_jump(const AIOpEntry& entry)
{
    // Bytes 0 and 1 form a little-endian 16-bit signed distance: 0xFE, 0xFF give 65534, which
    // reads as -2.
    const int value = twos_complement(byte_at(0) + 256 * byte_at(1), 16);
    m_jump_value = value;
    param_possible_list = {ParamChoiceList(), ParamChoiceList()};
    // A zero distance uses the first template with no parameter; any other distance uses the
    // second template, or the first when the entry has only one, and shows the distance.
    if (value == 0) {
        m_raw_text = entry.text.value(0);
    } else {
        m_raw_text = entry.text.value(1, entry.text.value(0));
        m_raw_parameters.append(num(value));
    }
}

void CommandAnalyser::analyse_element(const AIOpEntry& entry)
{
    const AIOpcodeTable& t = *m_table;
    const int element = byte_at(0);
    // The shown value is 900 minus the little-endian 16-bit value of bytes 1 and 2: bytes 0x84,
    // 0x03 (900) show 0, and bytes 0, 0 show 900.
    const int value = 900 - (byte_at(1) + 256 * byte_at(2));
    m_raw_parameters.append(t.magic_type.has_position(element)
                                ? shown_name(t.magic_type, element, element)
                                : unknown_text(QStringLiteral("UNKNOWN ELEMENT TYPE"), element));
    m_raw_parameters.append(num(value));
    param_possible_list = {t.magic_type.choices(), ParamChoiceList()};
    m_raw_text = entry.text.value(0);
}

void CommandAnalyser::analyse_if(const AIOpEntry& entry)
{
    const AIOpcodeTable& t = *m_table;
    // Byte layout of an if: subject, left operand, comparator, a little-endian 16-bit right
    // operand in bytes 3 and 4, and a 16-bit jump in bytes 5 and 6. right_byte keeps the low byte
    // alone for the target types.
    const int s = byte_at(0);
    const int l = byte_at(1);
    const int c = byte_at(2);
    const int right_byte = byte_at(3);
    int r = right_byte + 256 * byte_at(4);
    const int j = byte_at(5) + 256 * byte_at(6);
    m_jump_value = j;

    const QString comparator = (c >= 0 && c < t.list_comparator.size())
                                   ? t.list_comparator[c]
                                   : unknown_text(QStringLiteral("UNKNOWN OPERATOR"), c);
    // Right values named by a vocabulary; a value the list lacks keeps its number.
    auto by_id = [](const AIVocabulary& list, int value, const QString& unknown) {
        const int position = list.position_of_id(value);
        return position >= 0 ? shown_name(list, position, value) : unknown_text(unknown, value);
    };
    auto by_position = [](const AIVocabulary& list, int position, int value, const QString& unknown) {
        return list.has_position(position) ? shown_name(list, position, value) : unknown_text(unknown, value);
    };
    // Shown as a number unless a local variable subject puts its name here.
    QString subject_value = num(s);
    QString left_part;
    QString left_value;
    QString right_part = PLACEHOLDER;
    QString right_value;
    ParamChoiceList left_choices;
    ParamChoiceList right_choices;

    const AIIfSubject* subject = t.find_subject(s);
    // An unknown subject still shows its right operand in brackets and offers the left byte as an
    // UNUSED choice, so editing keeps it.
    if (!subject) {
        quillane_log(QStringLiteral("Unexpected subject id: ") + num(s));
        left_part = QStringLiteral("UNKNOWN SUBJECT");
        right_value = QStringLiteral("[") + num(r) + QStringLiteral("]");
        left_choices = {ParamChoice{l, QStringLiteral("UNUSED")}};
    } else {
        left_part = subject->left_text;
        const QString& left_type = subject->param_left_type;
        if (subject->complexity == QLatin1String("simple")) {
            auto target_left = [&](const AIVocabulary& list) {
                left_value = target_text(list, l);
                left_choices = list.choices();
            };
            if (left_type == QLatin1String("target_basic")) {
                target_left(t.target_basic);
            } else if (left_type == QLatin1String("target_slot")) {
                target_left(t.target_slot);
            } else if (left_type == QLatin1String("target_advanced_generic")) {
                target_left(t.target_advanced_generic);
            } else if (left_type == QLatin1String("target_advanced_specific")) {
                target_left(t.target_advanced_specific);
            } else if (left_type == QLatin1String("int")) {
                left_value = num(l);
            } else if (left_type == QLatin1String("int_shift")) {
                left_value = num(l + subject->param(0));
            } else if (left_type == QLatin1String("int_right")) {
                // The left value comes from the right operand plus the subject's first param;
                // compiling writes 200 as the left byte for this type.
                left_value = num(r + subject->param(0));
            } else if (left_type == QLatin1String("const")) {
                left_value = subject->left_text;
                left_choices = {ParamChoice{subject->param(0), subject->left_text}};
            } else if (left_type == QLatin1String("local_var")) {
                // The subject byte is looked up as a variable. The left byte is tried as an own
                // specific target id, then as a monster entity id, then as an index into
                // list_target_char.
                const std::optional<QString> var = t.find_var_name(s);
                if (var) {
                    subject_value = *var;
                    const int own = t.target_advanced_specific_own.position_of_id(l);
                    const int monster = t.monster_position_of_entity_id(l);
                    if (own >= 0) {
                        left_value = t.target_advanced_specific_own.name_at(own);
                    } else if (monster >= 0) {
                        left_value = t.monster.name_at(monster);
                    } else if (l >= 0 && l < t.list_target_char.size()) {
                        left_value = t.list_target_char[l];
                    } else {
                        quillane_log(QStringLiteral("Unexpected local var option with code ") + num(l));
                        left_value = QStringLiteral("Unknown var");
                    }
                } else {
                    quillane_log(QStringLiteral("Unexpected var with code ") + num(s));
                    left_value = QStringLiteral("Unknown var");
                }
                // The variable's name, or var_name's form when the table has none, fills the first
                // slot of the left text.
                replace_placeholder(left_part, 0, var ? *var : t.var_name(s));
                left_choices = t.target_advanced_specific.choices();
            } else if (left_type == QLatin1String("battle_var") || left_type == QLatin1String("global_var")) {
                const bool battle = left_type == QLatin1String("battle_var");
                const std::optional<QString> var = t.find_var_name(s);
                if (var) {
                    left_value = *var;
                } else {
                    quillane_log((battle ? QStringLiteral("Unexpected battle var with code ") : QStringLiteral("Unexpected global var with code ")) + num(s));
                    left_value = QStringLiteral("Unknown var");
                }
                left_choices = battle ? t.battle_var_option.choices() : t.global_var_option.choices();
            } else if (left_type == QLatin1String("subject10")) {
                // left_part becomes a bare slot, so the aspect is always shown and kept among the
                // parameters.
                left_part = PLACEHOLDER;
                const AIOpcodeTable::LastAttackAspect* aspect = t.find_subject_left_10(l);
                if (!aspect || aspect->text.isEmpty()) {
                    left_value = QStringLiteral("Unknown last attack ") + num(l);
                } else {
                    bool second = false;
                    // Aspect 4 takes its second text when r is below 64, and aspect 203 when r is
                    // 200; a missing second text falls back to the first.
                    if (l == 4)
                        second = r < 64;
                    else if (l == 203)
                        second = r == 200;
                    left_value = second ? aspect->text.value(1, aspect->text.first()) : aspect->text.first();
                }
                left_choices = t.subject_left_10_choices();
            } else if (left_type.isEmpty()) {
                left_value = QStringLiteral("UNKNOWN ") + num(l);
            } else {
                quillane_log(QStringLiteral("Unexpected param_left_type: ") + left_type);
                left_value = num(l);
                left_choices = {ParamChoice{l, QStringLiteral("Unused")}};
            }
        } else if (subject->complexity == QLatin1String("complex")) {
            // Subject 15 shows the right operand minus 3 as its left value; any other complex
            // subject is logged and shows the left byte.
            if (s == 15) {
                left_value = num(r - 3);
            } else {
                quillane_log(QStringLiteral("Unexpected subject_id: ") + num(s));
                left_value = num(l);
            }
        } else {
            quillane_log(QStringLiteral("Unexpected complexity: ") + subject->complexity);
            left_value = num(l);
        }

        const QString& right_type = subject->param_right_type;
        // Example: r = 5 shows "50 %".
        if (right_type == QLatin1String("percent")) {
            right_part = QStringLiteral("{} %");
            right_value = num(r * 10);
        } else if (right_type == QLatin1String("alive")) {
            right_part = QStringLiteral("ALIVE");
        } else if (right_type == QLatin1String("const")) {
            // A const right side shows the subject's right_text and offers its fixed param as the
            // only choice.
            right_part = subject->right_text;
            right_choices = {ParamChoice{subject->param(1), subject->right_text}};
        } else if (right_type == QLatin1String("gender")) {
            right_value = by_id(t.gender_type, r, QStringLiteral("UNKNOWN GENDER"));
            right_choices = t.gender_type.choices();
        } else if (right_type == QLatin1String("int")) {
            right_value = num(r);
        } else if (right_type == QLatin1String("special_byte_check")) {
            if (!t.special_byte_check.has_id(r))
                quillane_log(QStringLiteral("Unexpected special byte with value ") + num(r));
            right_value = by_id(t.special_byte_check, r, QStringLiteral("Unknown special byte"));
            right_choices = t.special_byte_check.choices();
        } else if (right_type == QLatin1String("status_ai")) {
            right_value = by_id(t.status_ai, r, QStringLiteral("UNKNOWN STATUS AI"));
            right_choices = t.status_ai.choices();
        } else if (right_type == QLatin1String("target_advanced_specific")) {
            // Target types use only the low right byte; the high byte plays no part here.
            right_value = target_text(t.target_advanced_specific, right_byte);
        } else if (right_type == QLatin1String("target_advanced_generic")) {
            right_value = target_text(t.target_advanced_generic, right_byte);
            // Offered from the list the value is shown with: the specific list lacks the team ids
            // and gives 200 another meaning, so a choice from it would show a different target.
            right_choices = t.target_advanced_generic.choices();
        } else if (right_type == QLatin1String("text")) {
            right_part = subject->right_text;
        } else if (right_type == QLatin1String("complex") && s == 10) {
            // For subject 10 the left byte decides what the right operand means.
            switch (l) {
            case 0:
                right_value = by_position(t.attack_type, r, r, QStringLiteral("UNKNOWN ATTACK TYPE"));
                right_choices = t.attack_type.choices();
                break;
            case 1:
                right_value = target_text(t.target_advanced_specific, r);
                right_choices = t.target_advanced_specific.choices();
                break;
            case 3: {
                const int position = t.command_type.position_of_id(r);
                right_value = position >= 0 && !t.command_type.name_at(position).isEmpty()
                                  ? shown_name(t.command_type, position, r)
                                  : QStringLiteral("Unknown ") + num(r);
                right_choices = t.command_type.choices();
                // The command type sets m_current_if_type, which later ifs with left byte 4 read
                // to choose their list; compute_op_data returns it so that the caller can pass it
                // on. Example: r = 4 sets ITEM, and a following if with right 7 shows the item at
                // position 7.
                switch (r) {
                case 1:
                    m_current_if_type = CurrentIfType::SPECIAL_ACTION;
                    break;
                case 2:
                case 6:
                    m_current_if_type = CurrentIfType::MAGIC;
                    break;
                case 4:
                    m_current_if_type = CurrentIfType::ITEM;
                    break;
                case 254:
                    m_current_if_type = CurrentIfType::GFORCE;
                    break;
                default:
                    quillane_log(QStringLiteral("Unknown condition type for subject 10 op code 3: ") + num(r));
                }
                break;
            }
            case 4:
                // Values from 64 up name the gforce entry at position r - 64. The name is used
                // only when it round-trips: its id plus 64 is r and no earlier entry shares it.
                // Otherwise the value shows as "UNKNOWN GFORCE r", which compiles back through the
                // trailing number. The choices are shifted by 64 to match.
                if (r >= 64) {
                    right_value = t.gforce.has_position(r - 64) && t.gforce.id_at(r - 64) + 64 == r && t.gforce.position_of_name(t.gforce.name_at(r - 64)) == r - 64
                                      ? t.gforce.name_at(r - 64)
                                      : unknown_text(QStringLiteral("UNKNOWN GFORCE"), r);
                    right_choices = t.gforce.shifted_choices(64);
                } else {
                    // May rewrite r and bytes 3 and 4 before r is shown.
                    resolve_pending_attack_name(r);
                    switch (m_current_if_type) {
                    case CurrentIfType::MAGIC:
                        right_value = by_position(t.magic, r, r, QStringLiteral("UNKNOWN MAGIC"));
                        right_choices = t.magic.choices();
                        break;
                    case CurrentIfType::ITEM:
                        right_value = by_position(t.items, r, r, QStringLiteral("UNKNOWN ITEM"));
                        right_choices = t.items.choices();
                        break;
                    case CurrentIfType::SPECIAL_ACTION:
                        right_value = by_position(t.special_action, r, r, QStringLiteral("UNKNOWN SPECIAL_ACTION"));
                        right_choices = t.special_action.choices();
                        break;
                    case CurrentIfType::GFORCE:
                        right_value = num(r);
                        right_choices = t.gforce.choices();
                        break;
                    case CurrentIfType::NONE:
                        right_value = num(r);
                        break;
                    }
                }
                break;
            case 5:
                right_value = by_position(t.magic_type, r, r, QStringLiteral("UNKNOWN MAGIC TYPE"));
                right_choices = t.magic_type.choices();
                break;
            case 203:
                // 200 shows SELF, and any other value is shown minus 16; compiling adds 16 back,
                // so r = 18 shows "2".
                right_value = r == 200 ? QStringLiteral("SELF") : num(r - 16);
                right_choices = t.side_choices;
                break;
            default: // 2 (a number) and selectors without a vocabulary
                right_value = num(r);
            }
        } else {
            quillane_log(QStringLiteral("Unexpected right_param_type: ") + right_type);
            right_value = num(r);
        }
    }

    m_raw_text = entry.text.value(0);
    // Slot 3 is filled before slot 1, because left_part may hold a slot of its own that would
    // renumber the later ones.
    replace_placeholder(m_raw_text, 3, right_part);
    replace_placeholder(m_raw_text, 1, left_part);

    // Five values in slot order: subject, left, comparator, right, jump.
    m_raw_parameters = {subject_value, left_value, comparator, right_value, num(j)};
    // When the left text keeps no slot, the left value is dropped so the values line up with the
    // template's remaining slots; subject 10 always keeps it.
    if (!left_part.contains(PLACEHOLDER) && s != 10)
        m_raw_parameters.removeAt(1);
    // One list per byte: subject, left, comparator and right, then empty lists for the right high
    // byte and the two jump bytes.
    param_possible_list = {t.subject_choices(), left_choices, t.comparator_choices, right_choices,
                           ParamChoiceList(), ParamChoiceList(), ParamChoiceList()};
}

// When compiling, case 4 of subject 10 stored the id from the first list that named the right text
// and kept the name. On decode, once m_current_if_type is known, the name is looked up in that
// type's list; if the id found there is below 64 and differs, it replaces r and bytes 3 and 4.
// Example: a name found first as magic id 12 but decoded under ITEM, where its id is 5, becomes 5
// with bytes 5 and 0.
void CommandAnalyser::resolve_pending_attack_name(int& r)
{
    if (m_pending_attack_name.isEmpty())
        return;
    const AIOpcodeTable& t = *m_table;
    const AIVocabulary* names = nullptr;
    if (m_current_if_type == CurrentIfType::MAGIC)
        names = &t.magic;
    else if (m_current_if_type == CurrentIfType::ITEM)
        names = &t.items;
    else if (m_current_if_type == CurrentIfType::SPECIAL_ACTION)
        names = &t.special_action;
    if (!names)
        return;
    const int position = names->position_of_name(m_pending_attack_name);
    if (position < 0)
        return;
    const int id = names->id_at(position);
    // Ids from 64 up would be read as gforce values by analyse_if.
    if (id < 0 || id >= 64 || id == r)
        return;
    r = id;
    // Bytes 3 and 4 exist here, since analyse_if has already read byte 4.
    m_op_code[3] = id & 0xFF;
    m_op_code[4] = id >> 8;
}

// for_code wraps each parameter in the parameter marks. html converts comparators and wraps
// parameters in a colored span. raw leaves the slots unfilled. with_size and comment append the
// size and the comment.
QString CommandAnalyser::get_text(bool with_size, bool raw, bool for_code, bool html, bool comment) const
{
    QString text = m_raw_text;
    QStringList params = m_raw_parameters;
    if (for_code)
        for (QString& param : params)
            param = PARAM_CHAR_LEFT + param + PARAM_CHAR_RIGHT;
    if (html && m_table) {
        // The code form uses the braskAI HTML comparator list and the display form the plain HTML
        // list; both are matched against list_comparator.
        const QStringList& to = for_code ? m_table->list_comparator_braskAI_html : m_table->list_comparator_html;
        text = replace_comparators(text, m_table->list_comparator, to);
        for (QString& param : params)
            param = replace_comparators(param, m_table->list_comparator, to);
        for (QString& param : params)
            param = QStringLiteral("<span style=\"color:") + m_color + QStringLiteral(";\">") + param + QStringLiteral("</span>");
    }
    // Added texts go after the span, so they are not colored; ids outside the parameters are
    // skipped.
    for (const AddedText& added : m_added_texts)
        if (added.id >= 0 && added.id < params.size())
            params[added.id] += html ? added.text_html : added.text;
    if (!raw)
        text = fill_placeholders(text, params);
    if (with_size)
        text += QStringLiteral(" (size:") + num(m_size) + QStringLiteral("bytes)");
    if (comment && !m_comment.isEmpty())
        text += QStringLiteral("//") + m_comment;
    // Line breaks are removed last, after the added texts have put theirs in.
    if (for_code) {
        text.remove(QStringLiteral("<br/>"));
        text.remove(QStringLiteral("<br>"));
    }
    return text;
}

// Starts from zero bytes sized for the new entry, so every parameter decodes from 0.
void CommandAnalyser::set_op_id(int op_id)
{
    reset_data();
    m_op_id = op_id;
    refresh_table();
    const AIOpEntry* entry = m_table->find_op(op_id);
    if (!entry)
        entry = m_table->find_op(OP_UNKNOWN);
    // With neither entry found, the op code is empty and the decode below throws LookupError from
    // lookup_entry.
    m_op_code = QList<int>(entry ? entry->size : 0, 0);
    id_possible_list = m_table->id_possible_list();
    analyse_loaded_data();
}

void CommandAnalyser::set_op_code(const QList<int>& op_code)
{
    m_op_code = op_code;
    analyse_loaded_data();
}

void CommandAnalyser::set_color(const QString& color)
{
    m_color = color;
    analyse_loaded_data();
}

// The caller passes in the if type left by the previous command and gets back the one this command
// leaves, which only an if on subject 10 with left byte 3 changes.
CurrentIfType CommandAnalyser::compute_op_data(CurrentIfType current_if_type)
{
    m_current_if_type = current_if_type;
    analyse_loaded_data();
    return m_current_if_type;
}

// Example: 65534 with 16 bits masks to 0xFFFE, whose top bit is set, giving 65534 - 65536 = -2.
// Bits above bit_length are dropped first.
int CommandAnalyser::twos_complement(int value, int bit_length)
{
    const qint64 mask = (qint64(1) << bit_length) - 1;
    qint64 low = qint64(value) & mask;
    if (low & (qint64(1) << (bit_length - 1)))
        low -= qint64(1) << bit_length;
    return static_cast<int>(low);
}

int CommandAnalyser::twos_complement_opposite_16bit(int value)
{
    // The inverse for 16 bits: -2 gives 65534. C++ % keeps the sign of value, hence the added
    // 65536.
    return ((value % 65536) + 65536) % 65536;
}

// ---------------------------------------------------------------------------------------------
// Text mode

void CommandAnalyser::convert_from_text(const QStringList& texts)
{
    const AIOpcodeTable& t = *m_table;
    // An unknown op id is logged and compiled with the table's first entry; an empty table throws.
    const AIOpEntry* entry = t.find_op(m_op_id);
    if (!entry) {
        quillane_log(QStringLiteral("Didn't find op id: %1, assuming stop").arg(m_op_id));
        if (t.op_entries().isEmpty())
            throw LookupError(QStringLiteral("The opcode table is empty"));
        entry = &t.op_entries().first();
    }
    // Texts are indexed by byte position, so there must be one per parameter byte.
    if (texts.size() < entry->size)
        throw ValueError(QStringLiteral("Op code %1 needs %2 parameter texts, %3 given")
                             .arg(entry->op_code)
                             .arg(entry->size)
                             .arg(texts.size()));

    QList<int> bytes(entry->size, 0);
    int jump_value = 0;
    m_pending_attack_name.clear();
    if (entry->is_complex() && entry->op_code == OP_IF) {
        bytes = convert_if(texts);
        // The jump value is read unsigned from bytes 5 and 6.
        jump_value = bytes[5] + 256 * bytes[6];
    } else if (entry->is_complex() && entry->op_code == OP_JUMP) {
        for (int i = 0; i < entry->size; ++i)
            bytes[i] = require_byte(QStringLiteral("int"), texts[i], require_int(QStringLiteral("int"), texts[i]));
        jump_value = twos_complement(bytes[0] + 256 * bytes.value(1), 16);
    } else if (entry->is_complex() && entry->op_code == OP_ELEMENT) {
        const std::optional<int> element = vocabulary_value(&t.magic_type, texts[0]);
        if (!element) {
            quillane_log(QStringLiteral("Unexpected magic type for elem id 45"));
            throw ParamMagicTypeError(texts[0]);
        }
        // The magic type must both resolve and fit a byte; otherwise ParamMagicTypeError or
        // ParamConversionError is thrown.
        bytes[0] = require_byte(QStringLiteral("magic_type"), texts[0], *element);
        for (int i = 1; i < entry->size; ++i)
            bytes[i] = require_byte(QStringLiteral("int"), texts[i], require_int(QStringLiteral("int"), texts[i]));
    } else {
        for (qsizetype i = 0; i < entry->param_type.size(); ++i) {
            // The text is read at the parameter's byte position, not at its index in param_type.
            const int position = entry->param_index.value(i, -1);
            if (position < 0 || position >= entry->size)
                throw ValueError(QStringLiteral("Op code %1: parameter %2 has no byte position").arg(entry->op_code).arg(i));
            const QString& type = entry->param_type[i];
            // Every converted value must fit one byte, or ParamConversionError names the type and
            // the text.
            bytes[position] = require_byte(type, texts[position], convert_param(*entry, type, texts[position]));
        }
    }

    // State is replaced only after every conversion has passed, so a throw leaves the command's
    // bytes as they were.
    reset_data();
    m_op_code = bytes;
    m_jump_value = jump_value;
    m_size = 1 + entry->size;
}

int CommandAnalyser::convert_param(const AIOpEntry& entry, const QString& type, const QString& text) const
{
    const AIOpcodeTable& t = *m_table;
    if (type == QLatin1String("int"))
        return require_int(type, text);
    if (type == QLatin1String("int_shift"))
        return require_int(type, text) - entry.param_list.value(0);
    // Integer division: "55" gives 5 and "-5" gives 0.
    if (type == QLatin1String("percent"))
        return require_int(type, text) / 10;
    if (type == QLatin1String("bool")) {
        // Case does not matter; a number keeps its byte, and any other text is logged and taken as
        // 1.
        const QString upper = text.toUpper();
        if (upper == QLatin1String("TRUE"))
            return 1;
        if (upper == QLatin1String("FALSE"))
            return 0;
        if (const std::optional<int> value = parse_int(text))
            return *value; // a byte other than 0 and 1, shown as its number
        quillane_log(QStringLiteral("Unexpected bool value: ") + upper + QStringLiteral(", should be True or False. Considering True"));
        return 1;
    }
    if (type == QLatin1String("magic_type"))
        return by_name<ParamMagicTypeError>(t.magic_type, text);
    if (type == QLatin1String("magic"))
        return by_name<ParamMagicIdError>(t.magic, text);
    if (type == QLatin1String("item"))
        return by_name<ParamItemError>(t.items, text);
    if (type == QLatin1String("gforce"))
        return by_name<ParamGfError>(t.gforce, text);
    if (type == QLatin1String("card"))
        return by_name<ParamCardError>(t.card_info, text);
    if (type == QLatin1String("special_action"))
        return by_name<ParamSpecialActionError>(t.special_action, text);
    if (type == QLatin1String("status_ai"))
        return by_name<ParamStatusAIError>(t.status_ai, text);
    // These types throw ParamConversionError rather than an error of their own.
    if (type == QLatin1String("monster"))
        return by_name_or_conversion_error(t.monster, type, text);
    if (type == QLatin1String("monster_ability") || type == QLatin1String("ability"))
        return by_name_or_conversion_error(t.abilities, type, text);
    if (type == QLatin1String("activate"))
        return by_name_or_conversion_error(t.activate_type, type, text);
    if (type == QLatin1String("slot_id_enable"))
        return by_name<ParamSlotIdEnableError>(t.slot_id_enable, text);
    if (type == QLatin1String("assign_slot_id"))
        return by_name<ParamAssignSlotIdError>(t.assign_slot_id, text);
    if (type == QLatin1String("scene_out_slot_id"))
        return by_name<ParamSceneOutSlotIdError>(t.scene_out_slot_id, text);
    if (type == QLatin1String("local_var_param"))
        return by_name<ParamLocalVarParamError>(t.local_var_param_values, text);
    if (type == QLatin1String("local_var") || type == QLatin1String("battle_var") || type == QLatin1String("global_var")) {
        // A listed variable name gives its op code; otherwise "var" followed by digits gives that
        // number, so "var12" compiles to 12.
        if (const std::optional<int> op_code = t.find_var_op_code(text))
            return *op_code;
        // The name the renderer gives a variable that the table does not list.
        const QString digits = text.startsWith(QLatin1String("var")) ? text.mid(3) : QString();
        if (!digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            if (const std::optional<int> value = parse_int(digits))
                return *value;
        throw ParamConversionError(type, text);
    }
    if (type == QLatin1String("aptitude"))
        return by_name_or_conversion_error(t.aptitude_list, type, text);
    if (type == QLatin1String("comparator")) {
        // The position in the code-form comparator list is the byte; a number or "UNKNOWN OPERATOR
        // n" is accepted too.
        const qsizetype position = t.list_comparator_braskAI.indexOf(text);
        if (position >= 0)
            return static_cast<int>(position);
        if (const std::optional<int> value = vocabulary_value(nullptr, text))
            return *value;
        throw ComparatorError(text);
    }
    if (type == QLatin1String("target_basic"))
        return by_name<ParamTargetBasicError>(t.target_basic, text);
    if (type == QLatin1String("target_advanced_specific"))
        return by_name<ParamTargetSpecificError>(t.target_advanced_specific, text);
    if (type == QLatin1String("target_advanced_generic"))
        return by_name<ParamTargetGenericError>(t.target_advanced_generic, text);
    if (type == QLatin1String("target_slot"))
        return by_name<ParamTargetSlotError>(t.target_slot, text);
    if (type == QLatin1String("battle_text")) {
        const QStringList texts = m_battle_text ? m_battle_text() : QStringList();
        // The index is checked against the texts only for logging.
        const std::optional<int> value = vocabulary_value(nullptr, text);
        if (!value || *value < 0 || *value >= texts.size())
            quillane_log(QStringLiteral("Battle text index ") + text + QStringLiteral(" not found in list : ") + list_repr(texts));
        if (!value)
            throw ParamConversionError(type, text);
        return *value; // an index past the texts is kept: the file may hold one
    }
    if (type == QLatin1String("monster_line_ability"))
        return require_int(type, text);
    quillane_log(QStringLiteral("Text data analysis - Unknown type ") + type + QStringLiteral(", considering a int"));
    return require_int(type, text);
}

QList<int> CommandAnalyser::convert_if(const QStringList& texts)
{
    const AIOpcodeTable& t = *m_table;

    // 1. Subject (a variable name is accepted for a variable subject).
    std::optional<int> subject_id = parse_int(texts[0]);
    if (!subject_id)
        subject_id = t.find_var_op_code(texts[0]);
    if (!subject_id)
        throw ParamConversionError(QStringLiteral("if_subject"), texts[0]);
    const int s = *subject_id;
    // An id the table does not know is refused, unlike an unknown left or right value.
    const AIIfSubject* subject = t.find_subject(s);
    if (!subject) {
        quillane_log(QStringLiteral("Unexpected subject ID: ") + num(s));
        throw ParamConversionError(QStringLiteral("if_subject"), texts[0]);
    }
    // Only a range check remains, since the subject is already known to exist.
    require_byte(QStringLiteral("if_subject"), texts[0], s);

    // 2. Left operand.
    const QString& left_type = subject->param_left_type;
    const QString& left_text = texts[1];
    int left = 0;
    if (left_type == QLatin1String("target_basic")) {
        left = by_name<ParamTargetBasicError>(t.target_basic, left_text);
    } else if (left_type == QLatin1String("target_slot")) {
        left = by_name<ParamTargetSlotError>(t.target_slot, left_text);
    } else if (left_type == QLatin1String("target_advanced_generic")) {
        left = by_name<ParamTargetSpecificError>(t.target_advanced_generic, left_text);
    } else if (left_type == QLatin1String("target_advanced_specific")) {
        left = by_name<ParamTargetSpecificError>(t.target_advanced_specific, left_text);
    } else if (left_type == QLatin1String("int")) {
        // The subject's own words around its slot are removed first, so "Var 12 value" and "12"
        // both compile to 12 for a left text "Var {} value".
        left = require_int(left_type, clean_left_text(subject->left_text, left_text));
    } else if (left_type == QLatin1String("int_shift")) {
        left = require_int(left_type, clean_left_text(subject->left_text, left_text)) - subject->param(0);
    } else if (left_type == QLatin1String("int_right")) {
        // Types whose shown value does not come from the left byte write 200.
        left = 200;
    } else if (left_type == QLatin1String("const")) {
        left = subject->param(0);
    } else if (left_type == QLatin1String("local_var")) {
        const QString cleaned = clean_left_text(subject->left_text, left_text);
        const int position = t.target_advanced_specific.position_of_name(cleaned);
        if (position >= 0) {
            left = t.target_advanced_specific.id_at(position);
        } else {
            quillane_log(QStringLiteral("Local var option ") + cleaned + QStringLiteral(" not found in possible value list"));
            left = 200;
        }
    } else if (left_type == QLatin1String("battle_var") || left_type == QLatin1String("global_var")) {
        left = 200;
    } else if (left_type == QLatin1String("subject10")) {
        // First an aspect text from the table, then the number in "Unknown last attack <n>", the
        // form the decoder shows.
        std::optional<int> aspect = t.find_subject_left_10_text(left_text);
        if (!aspect)
            aspect = vocabulary_value(nullptr, left_text); // "Unknown last attack <n>"
        if (aspect) {
            left = *aspect;
        } else {
            quillane_log(QStringLiteral("Unexpected subject10: ") + left_text);
            left = 0;
        }
    } else if (left_type.isEmpty()) {
        left = 0;
    } else {
        quillane_log(QStringLiteral("Unexpected if_subject_dict['param_left_type']: ") + left_type);
        left = 0;
    }
    // Checked once for every left type; a negative int_shift result, for one, ends up here.
    if (left < 0 || left > 255) {
        quillane_log(QStringLiteral("Left param value %1 is >255 or <0").arg(left));
        throw ParamConversionError(left_type, left_text);
    }

    // 3. Comparator.
    qsizetype comparator = t.list_comparator_braskAI.indexOf(texts[2]);
    // Accepts the same forms as convert_param's comparator type.
    if (comparator < 0)
        comparator = vocabulary_value(nullptr, texts[2]).value_or(-1);
    if (comparator < 0 || comparator > 255)
        throw ComparatorError(texts[2]);

    // 4. Right operand, 16 bits.
    const QString& right_type = subject->param_right_type;
    const QString& right_text = texts[3];
    int right = 0;
    if (right_type == QLatin1String("percent")) {
        right = require_int(right_type, right_text) / 10;
    } else if (right_type == QLatin1String("alive")) {
        // "alive" adds 3 to the typed number.
        right = require_int(right_type, right_text) + 3;
    } else if (right_type == QLatin1String("const")) {
        right = subject->param(1);
    } else if (right_type == QLatin1String("gender")) {
        right = by_name_or_conversion_error(t.gender_type, right_type, right_text);
    } else if (right_type == QLatin1String("int")) {
        right = require_int(right_type, right_text);
    } else if (right_type == QLatin1String("special_byte_check")) {
        right = by_name_or_conversion_error(t.special_byte_check, right_type, right_text);
    } else if (right_type == QLatin1String("status_ai")) {
        right = by_name<ParamStatusAIError>(t.status_ai, right_text);
    } else if (right_type == QLatin1String("target_advanced_specific")) {
        right = by_name<ParamTargetSpecificError>(t.target_advanced_specific, right_text);
    } else if (right_type == QLatin1String("target_advanced_generic")) {
        right = by_name<ParamTargetGenericError>(t.target_advanced_generic, right_text);
    } else if (right_type == QLatin1String("complex") && s == 10) {
        // Names, numbers and the UNKNOWN form are accepted; anything else is logged and written as
        // 0.
        auto by_name_or_zero = [&](const AIVocabulary& list, const QString& message) {
            if (const std::optional<int> value = vocabulary_value(&list, right_text))
                return *value;
            quillane_log(message + right_text);
            return 0;
        };
        switch (left) {
        case 0:
            right = by_name_or_zero(t.attack_type, QStringLiteral("Unexpected attack type: "));
            break;
        case 1:
            right = by_name_or_zero(t.target_advanced_specific, QStringLiteral("Unexpected target advanced specific: "));
            break;
        case 2:
            right = require_int(right_type, right_text);
            break;
        case 3:
            right = by_name_or_zero(t.command_type, QStringLiteral("Unexpected target advanced specific: "));
            break;
        case 4: {
            // A gforce name comes first and is stored with 64 added. A magic, item or special
            // action name stores that list's id and keeps the name for
            // resolve_pending_attack_name, which corrects the id once the if type is known.
            if (const int gf = t.gforce.position_of_name(right_text); gf >= 0) {
                right = t.gforce.id_at(gf) + 64;
            } else if (const int magic = t.magic.position_of_name(right_text); magic >= 0) {
                right = t.magic.id_at(magic);
                m_pending_attack_name = right_text;
            } else if (const int item = t.items.position_of_name(right_text); item >= 0) {
                right = t.items.id_at(item);
                m_pending_attack_name = right_text;
            } else if (const int action = t.special_action.position_of_name(right_text); action >= 0) {
                right = t.special_action.id_at(action);
                m_pending_attack_name = right_text;
            } else {
                quillane_log(QStringLiteral("Unexpected param ") + right_text + QStringLiteral(" when searching for subject 10.4"));
                const std::optional<int> value = vocabulary_value(nullptr, right_text);
                if (!value)
                    throw ParamConversionError(right_type, right_text);
                right = *value;
            }
            break;
        }
        case 5:
            right = by_name_or_zero(t.magic_type, QStringLiteral("Unexpected magic type: "));
            break;
        case 203:
            // The inverse of the decoder's 203 case: "SELF" gives 200, and "2" gives 18.
            right = right_text == QLatin1String("SELF") ? 200 : require_int(right_type, right_text) + 16;
            break;
        default:
            // A selector without a vocabulary shows the value as a number: keep it.
            if (const std::optional<int> value = parse_int(right_text)) {
                right = *value;
            } else {
                quillane_log(QStringLiteral("Unexpected param right for subject id 10: ") + right_text);
                right = 0;
            }
        }
    } else {
        // "text", an empty type, or "complex" on another subject: nothing to compile the text with.
        throw ParamConversionError(right_type.isEmpty() ? QStringLiteral("right operand") : right_type, right_text);
    }
    // The right operand must fit two bytes; it is split low byte first below.
    if (right < 0 || right > 65535)
        throw ParamConversionError(right_type, right_text);

    // 5. Jump distance bytes as the compiler prepared them.
    const int jump_low = require_byte(QStringLiteral("int"), texts[5], require_int(QStringLiteral("int"), texts[5]));
    const int jump_high = require_byte(QStringLiteral("int"), texts[6], require_int(QStringLiteral("int"), texts[6]));
    // Example: right 300 gives bytes 44 and 1.
    return {s, left, static_cast<int>(comparator), right & 0xFF, right >> 8, jump_low, jump_high};
}

// ---------------------------------------------------------------------------------------------
// Decoding context

CommandDecodingContext::CommandDecodingContext(const GameData& game_data, BattleTextSource battle_text,
                                               InfoStatSource info_stat_data)
    : m_game_data(&game_data), m_table(AIOpcodeTable::for_game_data(game_data)),
      m_battle_text(std::move(battle_text)), m_info_stat_data(std::move(info_stat_data))
{
}

// The battle texts are fetched on first use and shared by every later command decoded with this
// context.
const QStringList& CommandDecodingContext::battle_texts()
{
    if (!m_battle_texts)
        m_battle_texts = m_battle_text ? m_battle_text() : QStringList();
    return *m_battle_texts;
}

const ParamChoiceList& CommandDecodingContext::battle_text_choices()
{
    // Built from the cached texts on first use.
    if (!m_battle_text_choices)
        m_battle_text_choices = battle_text_choice_list(battle_texts());
    return *m_battle_text_choices;
}

const AbilityLineChoices& CommandDecodingContext::ability_line_choices()
{
    // A cached result replays the unused-level logs, so each command logs as an uncached build
    // would.
    if (m_ability_line_choices) {
        for (const QString& level : m_ability_line_choices->unused_levels)
            log_unused_level(level);
    } else {
        // Nothing is kept when a row cannot be named: every command then fails the same way.
        m_ability_line_choices = build_ability_line_choices(
            *m_table, m_info_stat_data ? m_info_stat_data() : MonsterAbilityLists{});
    }
    return *m_ability_line_choices;
}
