/*
 * Converts each AI command parameter between its byte and the text shown to the user, with one
 * codec per parameter type name. codec(type) hands out a codec from a table built once. Each codec
 * reads its list from the ParamEnv's opcode table, or from its monster, on every call, so one
 * codec serves every table. A codec decodes a byte into a DecodedParam, encodes edited text back
 * into an int, and lists the choices an editor may offer. Values missing from a list are shown as
 * "UNKNOWN <KIND> n", and vocabulary_value reads that n back, so decoding and then encoding keeps
 * the byte.
 */
#include "params.h"

#include "aicodeerrors.h"
#include "quillanelog.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <limits>

namespace aiparams {

// Formats texts as ['a', 'b'] for log messages, and an empty list as []; quotes inside a text are
// not escaped.
QString list_repr(const QStringList& texts)
{
    QStringList quoted;
    for (const QString& text : texts)
        quoted.append(QLatin1Char('\'') + text + QLatin1Char('\''));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The texts of 0..255 are built once, on the first call, and then reused; negative or larger
// values are formatted on each call.
QString num(qint64 value)
{
    static const std::array<QString, 256> byte_texts = [] {
        std::array<QString, 256> texts;
        for (int i = 0; i < 256; ++i)
            texts[i] = QString::number(i);
        return texts;
    }();
    return value >= 0 && value < 256 ? byte_texts[value] : QString::number(value);
}

// Accepts only an optional sign followed by ASCII digits, after trimming. For example " +12 "
// gives 12, while "12a", "1.0", "+" and "" give nothing.
std::optional<int> parse_int(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    if (!trimmed.isEmpty() && (trimmed[0] == QLatin1Char('+') || trimmed[0] == QLatin1Char('-')))
        i = 1;
    if (i >= trimmed.size())
        return std::nullopt;
    // Checking the digits first means toLongLong only ever sees a sign and digits.
    for (qsizetype k = i; k < trimmed.size(); ++k) {
        const char16_t c = trimmed[k].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    // A value such as 2147483648 fits a long long but not an int, so it is refused rather than
    // wrapped.
    if (!ok || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(value);
}

// Same rules as parse_int, but failure throws ParamConversionError carrying the type and the text.
int require_int(const QString& type, const QString& text)
{
    const std::optional<int> value = parse_int(text);
    if (!value)
        throw ParamConversionError(type, text);
    return *value;
}

// Checks that an already parsed value lies in 0..255; the text is used only to build the error.
int require_byte(const QString& type, const QString& text, int value)
{
    if (value < 0 || value > 255)
        throw ParamConversionError(type, text);
    return value;
}

// The word unknown values are shown with ("UNKNOWN ITEM 250"): converting reads the number back.
const QString UNKNOWN_WORD = QStringLiteral("UNKNOWN");

// For example ("UNKNOWN ITEM", 250) gives "UNKNOWN ITEM 250".
QString unknown_text(const QString& replacement, int value)
{
    return replacement + u' ' + num(value);
}

namespace {

// The number at the end of "<words> <number>", when there is one.
std::optional<int> trailing_number(const QString& text, QString* words)
{
    // Splits at the last blank. A missing blank, or one at index 0, means there are no words, so
    // "5" and " 5" give nothing here; "Fire 3" returns 3 with words "Fire".
    const qsizetype blank = text.lastIndexOf(u' ');
    if (blank <= 0)
        return std::nullopt;
    // words is written only when the tail parses, so a failed split leaves the caller's string
    // empty.
    const std::optional<int> value = parse_int(text.mid(blank + 1));
    if (value && words)
        *words = text.left(blank);
    return value;
}

} // namespace

// Tries, in this order, an exact name, a bare integer, "UNKNOWN... n", and "name n" where n is an
// id whose first entry has that name. With {3, "Fire"}: "Fire", "3", "Fire 3" and "UNKNOWN MAGIC
// 3" each give 3, and "Fire 4" gives nothing. With a null vocabulary only the numeric forms work.
std::optional<int> vocabulary_value(const AIVocabulary* vocabulary, const QString& text)
{
    if (vocabulary) {
        const int position = vocabulary->position_of_name(text);
        if (position >= 0)
            return vocabulary->id_at(position);
    }
    if (const std::optional<int> value = parse_int(text))
        return value;
    QString words;
    const std::optional<int> value = trailing_number(text, &words);
    if (!value)
        return std::nullopt;
    // The prefix test ignores case, so "unknown target 4" also gives 4, with no check against the
    // list.
    if (words.startsWith(UNKNOWN_WORD, Qt::CaseInsensitive))
        return value;
    if (vocabulary) {
        // Reads back what shown_name writes for a name that is not unique: the name plus the
        // value.
        const int position = vocabulary->position_of_id(*value);
        if (position >= 0 && vocabulary->name_at(position) == words)
            return value;
    }
    return std::nullopt;
}

// Has the NamedEncoder signature, so build_codecs can pass it as the encoder of the lists without
// a type-specific error.
int by_name_or_conversion_error(const AIVocabulary& vocabulary, const QString& type, const QString& text)
{
    if (const std::optional<int> value = vocabulary_value(&vocabulary, text))
        return *value;
    throw ParamConversionError(type, text);
}

// Returns the bare name only when looking that name up again leads to an entry holding this value;
// otherwise it appends the value so the text stays unambiguous. With two "Attack" entries of ids 2
// and 5, id 2 shows "Attack" and id 5 shows "Attack 5".
QString shown_name(const AIVocabulary& vocabulary, int position, int value)
{
    const QString& name = vocabulary.name_at(position);
    const int first = vocabulary.position_of_name(name);
    if (first >= 0 && vocabulary.id_at(first) == value)
        return name;
    return name + u' ' + num(value);
}

// Looks the id up among the entries' ids, not their positions; an id that is not found is logged
// and shown as "UNKNOWN TARGET n".
QString target_text(const AIVocabulary& list, int id)
{
    const int position = list.position_of_id(id);
    if (position >= 0)
        return shown_name(list, position, id);
    quillane_log(QStringLiteral("Unexpected target with id: ") + num(id));
    return unknown_text(QStringLiteral("UNKNOWN TARGET"), id);
}

namespace {

// Only the text is set: no added text, and both flags are false.
DecodedParam shown(const QString& text)
{
    return DecodedParam{text, QString(), false, false};
}

// Takes the list by value and appends the current byte with its shown text, so an editor can still
// select the value the command already holds.
ParamChoiceList with_choice(ParamChoiceList choices, int byte, const QString& text)
{
    choices.append(ParamChoice{byte, text});
    return choices;
}

using Vocabulary = AIVocabulary AIOpcodeTable::*;
using NamedEncoder = int (*)(const AIVocabulary&, const QString& type, const QString& text);

// Adapts by_name<Error> to the NamedEncoder signature by dropping the type argument; the kind of
// error comes from the Error template parameter.
template <class Error>
int encode_or_raise(const AIVocabulary& vocabulary, const QString&, const QString& text)
{
    return by_name<Error>(vocabulary, text);
}

// int, int_shift (plus the entry's shift) and percent (times ten): free numbers.
class NumberCodec : public ParamCodec {
public:
    // PLAIN shows the byte as it is, SHIFT adds the entry's param_list element 0, and PERCENT
    // multiplies by ten.
    enum Kind { PLAIN,
                SHIFT,
                PERCENT };
    explicit NumberCodec(Kind kind) : m_kind(kind) {}
    DecodedParam decode(ParamEnv& env, int byte) const override
    {
        // param_list.value(0) is 0 when the entry has no extra values. With a shift of 2, byte 5
        // shows "7".
        if (m_kind == SHIFT)
            return shown(num(byte + env.entry.param_list.value(0)));
        return shown(num(m_kind == PERCENT ? byte * 10 : byte));
    }
    int encode(ParamEnv& env, const QString& text) const override
    {
        const int value = require_int(env.type, text);
        if (m_kind == SHIFT)
            return value - env.entry.param_list.value(0);
        // Encoding reverses decoding: with a shift of 2, "7" gives 5, and for PERCENT "50" gives
        // 5. Integer division sends "55" to 5 as well.
        return m_kind == PERCENT ? value / 10 : value;
    }
    ParamChoiceList choices(ParamEnv&, int, const QString&) const override { return {}; }

private:
    Kind m_kind;
};

class BoolCodec : public ParamCodec {
public:
    DecodedParam decode(ParamEnv&, int byte) const override
    {
        // A byte other than 0 and 1 is shown as its number, which converts back to it.
        if (byte == 0 || byte == 1)
            return shown(byte == 0 ? QStringLiteral("False") : QStringLiteral("True"));
        return shown(num(byte));
    }
    int encode(ParamEnv&, const QString& text) const override
    {
        // "true" and "FALSE" match in any case. A number is kept as it is, so a byte decoded as
        // "7" encodes back to 7.
        const QString upper = text.toUpper();
        if (upper == QLatin1String("TRUE"))
            return 1;
        if (upper == QLatin1String("FALSE"))
            return 0;
        if (const std::optional<int> value = parse_int(text))
            return *value;
        // Any other text is logged and taken as 1.
        quillane_log(QStringLiteral("Unexpected bool value: ") + upper + QStringLiteral(", should be True or False. Considering True"));
        return 1;
    }
    ParamChoiceList choices(ParamEnv&, int byte, const QString& text) const override
    {
        // A byte other than 0 or 1 is appended, so that its number stays selectable.
        ParamChoiceList out{ParamChoice{0, QStringLiteral("False")}, ParamChoice{1, QStringLiteral("True")}};
        return byte == 0 || byte == 1 ? out : with_choice(out, byte, text);
    }
};

// A value of a vocabulary, found by id or by position; a value the list lacks is offered as a
// choice of its own, so that rows and code keep it as it is.
class VocabularyCodec : public ParamCodec {
public:
    // by_id chooses whether the byte is an entry's id or its position in the list; unknown is the
    // prefix used for values the list lacks.
    VocabularyCodec(Vocabulary list, bool by_id, QString unknown, NamedEncoder encoder)
        : m_list(list), m_by_id(by_id), m_unknown(std::move(unknown)), m_encoder(encoder)
    {
    }
    DecodedParam decode(ParamEnv& env, int byte) const override
    {
        const AIVocabulary& list = env.table.*m_list;
        // By position, with a 200-entry list, byte 250 fails has_position and is logged and shown
        // as "UNKNOWN ITEM 250"; encoding then returns 250 through vocabulary_value.
        const int position = m_by_id ? list.position_of_id(byte) : byte;
        if (list.has_position(position))
            return shown(shown_name(list, position, byte));
        const QString text = unknown_text(m_unknown, byte);
        quillane_log(QStringLiteral("Unknown %1 value %2, shown as ").arg(env.type).arg(byte) + text);
        return shown(text);
    }
    int encode(ParamEnv& env, const QString& text) const override
    {
        return m_encoder(env.table.*m_list, env.type, text);
    }
    ParamChoiceList choices(ParamEnv& env, int byte, const QString& text) const override
    {
        const AIVocabulary& list = env.table.*m_list;
        // Whether the current byte is in the list is decided the same way as in decode, so exactly
        // the bytes decode shows as unknown get an extra choice.
        const ParamChoiceList all = all_choices(env.table);
        const int position = m_by_id ? list.position_of_id(byte) : byte;
        return list.has_position(position) ? all : with_choice(all, byte, text);
    }

protected:
    // Overridden by MonsterCodec; the default offers each entry as {id, name}.
    virtual ParamChoiceList all_choices(const AIOpcodeTable& table) const { return (table.*m_list).choices(); }

private:
    // A pointer to a member of AIOpcodeTable, resolved against env.table on each call, so one
    // static codec works with whichever table it is given.
    Vocabulary m_list;
    bool m_by_id;
    QString m_unknown;
    NamedEncoder m_encoder;
};

// Monsters are offered with their entity ids.
class MonsterCodec : public VocabularyCodec {
public:
    // Decodes by position. Encoding returns the id found in the monster list, or the number given.
    MonsterCodec()
        : VocabularyCodec(&AIOpcodeTable::monster, false, QStringLiteral("UNKNOWN MONSTER"), &by_name_or_conversion_error)
    {
    }

protected:
    // Choices carry entity ids instead of positions; value(i) gives 0 for a position beyond
    // monster_entity_id.
    ParamChoiceList all_choices(const AIOpcodeTable& table) const override
    {
        ParamChoiceList out;
        out.reserve(table.monster.count());
        for (int i = 0; i < table.monster.count(); ++i)
            out.append(ParamChoice{table.monster_entity_id.value(i), table.monster.name_at(i)});
        return out;
    }
};

// Ids between the known ones are logged as such before they are shown as unknown.
class StatusCodec : public VocabularyCodec {
public:
    StatusCodec()
        : VocabularyCodec(&AIOpcodeTable::status_ai, true, QStringLiteral("UNKNOWN STATUS AI"),
                          &encode_or_raise<ParamStatusAIError>)
    {
    }
    DecodedParam decode(ParamEnv& env, int byte) const override
    {
        const AIVocabulary& list = env.table.status_ai;
        // Takes the last entry's id as the top of the known range. With ids 0, 1 and 3, byte 2 is
        // logged here and again by the base class as unknown, while byte 9 is logged only by the
        // base class.
        const int last_id = list.isEmpty() ? -1 : list.id_at(list.count() - 1);
        if (byte <= last_id && !list.has_id(byte))
            quillane_log(QStringLiteral("Unknown status for id: ") + num(byte));
        return VocabularyCodec::decode(env, byte);
    }
};

// local_var, battle_var and global_var: the variable's name, or "var<byte>".
class VariableCodec : public ParamCodec {
public:
    // var_type filters only the choices: decoding and encoding look at every variable, whatever
    // its type.
    explicit VariableCodec(QString var_type) : m_var_type(std::move(var_type)) {}
    DecodedParam decode(ParamEnv& env, int byte) const override { return shown(env.table.var_name(byte)); }
    int encode(ParamEnv& env, const QString& text) const override
    {
        // Names are searched across all variable types first, then "var12" gives 12. Both "var"
        // alone and "var1a" throw ParamConversionError.
        if (const std::optional<int> op_code = env.table.find_var_op_code(text))
            return *op_code;
        // The name the decoding gives a variable that the table does not list.
        const QString digits = text.startsWith(QLatin1String("var")) ? text.mid(3) : QString();
        if (!digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            if (const std::optional<int> value = parse_int(digits))
                return *value;
        throw ParamConversionError(env.type, text);
    }
    ParamChoiceList choices(ParamEnv& env, int, const QString&) const override
    {
        ParamChoiceList out;
        for (const AIVariable& var : env.table.variables())
            if (var.var_type == m_var_type)
                out.append(ParamChoice{var.op_code, var.var_name});
        return out;
    }

private:
    QString m_var_type;
};

class ComparatorCodec : public ParamCodec {
public:
    // The byte indexes list_comparator; a byte outside it shows as "UNKNOWN OPERATOR n".
    DecodedParam decode(ParamEnv& env, int byte) const override
    {
        const QStringList& list = env.table.list_comparator;
        return shown(byte >= 0 && byte < list.size() ? list[byte] : unknown_text(QStringLiteral("UNKNOWN OPERATOR"), byte));
    }
    int encode(ParamEnv& env, const QString& text) const override
    {
        // Encoding searches list_comparator_braskAI, not the list decode shows. A numeric or
        // "UNKNOWN OPERATOR n" text falls back to its number, and anything else throws
        // ComparatorError.
        const qsizetype position = env.table.list_comparator_braskAI.indexOf(text);
        if (position >= 0)
            return static_cast<int>(position);
        if (const std::optional<int> value = vocabulary_value(nullptr, text))
            return *value;
        throw ComparatorError(text);
    }
    ParamChoiceList choices(ParamEnv& env, int byte, const QString& text) const override
    {
        const QStringList& list = env.table.list_comparator;
        ParamChoiceList out;
        for (qsizetype i = 0; i < list.size(); ++i)
            out.append(ParamChoice{static_cast<int>(i), list[i]});
        return byte >= 0 && byte < list.size() ? out : with_choice(out, byte, text);
    }
};

class TargetCodec : public ParamCodec {
public:
    TargetCodec(Vocabulary list, NamedEncoder encoder) : m_list(list), m_encoder(encoder) {}
    DecodedParam decode(ParamEnv& env, int byte) const override { return shown(target_text(env.table.*m_list, byte)); }
    int encode(ParamEnv& env, const QString& text) const override { return m_encoder(env.table.*m_list, env.type, text); }
    ParamChoiceList choices(ParamEnv& env, int byte, const QString& text) const override
    {
        const AIVocabulary& list = env.table.*m_list;
        // Unlike VocabularyCodec, membership here is tested by id only, matching target_text.
        return list.has_id(byte) ? list.choices() : with_choice(list.choices(), byte, text);
    }

private:
    Vocabulary m_list;
    NamedEncoder m_encoder;
};

// The index of one of the monster's battle texts, shown with the text.
class BattleTextCodec : public ParamCodec {
public:
    DecodedParam decode(ParamEnv& env, int byte) const override
    {
        const QStringList& texts = env.monster.battle_texts();
        if (byte < 0 || byte >= texts.size())
            return shown(unknown_text(QStringLiteral("UNKNOWN BATTLE TEXT"), byte));
        // The index stays the shown text and the battle text goes into the added part, with the
        // third flag set.
        return DecodedParam{num(byte), QStringLiteral(" (") + texts[byte] + QStringLiteral(" )"), true, false};
    }
    int encode(ParamEnv& env, const QString& text) const override
    {
        const QStringList& texts = env.monster.battle_texts();
        // An index outside the texts is logged but returned; only text that is not a number
        // throws.
        const std::optional<int> value = vocabulary_value(nullptr, text);
        if (!value || *value < 0 || *value >= texts.size())
            quillane_log(QStringLiteral("Battle text index ") + text + QStringLiteral(" not found in list : ") + list_repr(texts));
        if (!value)
            throw ParamConversionError(env.type, text);
        return *value; // an index past the texts is kept: the file may hold one
    }
    ParamChoiceList choices(ParamEnv& env, int byte, const QString&) const override
    {
        const QStringList& texts = env.monster.battle_texts();
        // The choice list is empty when the current byte is not a valid index.
        return byte >= 0 && byte < texts.size() ? env.monster.battle_text_choices() : ParamChoiceList();
    }
};

// A row of the monster's ability tables, shown with the row's abilities.
class AbilityLineCodec : public ParamCodec {
public:
    DecodedParam decode(ParamEnv& env, int byte) const override
    {
        const AbilityLineChoices& rows = env.monster.ability_line_choices();
        // Starts from " (None) ", which is kept for ABILITY_LINE_NONE and for logged out-of-range
        // bytes.
        DecodedParam out{num(byte), QStringLiteral(" (None) "), true, false};
        // A byte in 0..last_row adds that row's text and asks for a line break after the
        // parameter.
        if (byte >= 0 && byte <= rows.last_row) {
            out.added = QStringLiteral(" (") + rows.choices[byte].data + QStringLiteral(" )");
            out.line_break_after = true;
        } else if (byte != ABILITY_LINE_NONE) {
            quillane_log(QStringLiteral("Unexpected line ability %1, last one should be %2").arg(byte).arg(rows.last_row));
        }
        return out;
    }
    int encode(ParamEnv& env, const QString& text) const override { return require_int(env.type, text); }
    ParamChoiceList choices(ParamEnv& env, int, const QString&) const override
    {
        // Offers the choices of ability_rows(), while decode reads ability_line_choices().
        return env.monster.ability_rows().choices;
    }
};

// A type name the table uses but no codec knows: a plain number.
class UnknownTypeCodec : public ParamCodec {
public:
    // Decoding never logs; only encoding reports the unknown type, then parses the text as a plain
    // integer.
    DecodedParam decode(ParamEnv&, int byte) const override { return shown(num(byte)); }
    int encode(ParamEnv& env, const QString& text) const override
    {
        quillane_log(QStringLiteral("Text data analysis - Unknown type ") + env.type + QStringLiteral(", considering a int"));
        return require_int(env.type, text);
    }
    ParamChoiceList choices(ParamEnv&, int, const QString&) const override { return {}; }
};

using CodecTable = QHash<QString, std::shared_ptr<const ParamCodec>>;

// Keys are the type names used in an entry's param_type. The same list can serve two types read
// differently: "monster_ability" finds abilities by id, and "ability" by position.
CodecTable build_codecs()
{
    CodecTable out;
    auto add = [&out](const char* type, const std::shared_ptr<const ParamCodec>& codec) { out.insert(QLatin1String(type), codec); };
    auto vocabulary = [](Vocabulary list, bool by_id, const char* unknown, NamedEncoder encoder) {
        return std::make_shared<VocabularyCodec>(list, by_id, QLatin1String(unknown), encoder);
    };
    constexpr bool BY_ID = true;
    constexpr bool BY_POSITION = false;
    using T = AIOpcodeTable;
    add("int", std::make_shared<NumberCodec>(NumberCodec::PLAIN));
    add("int_shift", std::make_shared<NumberCodec>(NumberCodec::SHIFT));
    add("percent", std::make_shared<NumberCodec>(NumberCodec::PERCENT));
    add("bool", std::make_shared<BoolCodec>());
    add("magic_type", vocabulary(&T::magic_type, BY_ID, "UNKNOWN MAGIC TYPE", &encode_or_raise<ParamMagicTypeError>));
    add("magic", vocabulary(&T::magic, BY_ID, "UNKNOWN MAGIC", &encode_or_raise<ParamMagicIdError>));
    add("item", vocabulary(&T::items, BY_POSITION, "UNKNOWN ITEM", &encode_or_raise<ParamItemError>));
    add("gforce", vocabulary(&T::gforce, BY_POSITION, "UNKNOWN GFORCE", &encode_or_raise<ParamGfError>));
    add("card", vocabulary(&T::card_info, BY_POSITION, "UNKNOWN CARD", &encode_or_raise<ParamCardError>));
    add("special_action", vocabulary(&T::special_action, BY_POSITION, "UNKNOWN SPECIAL_ACTION", &encode_or_raise<ParamSpecialActionError>));
    add("status_ai", std::make_shared<StatusCodec>());
    add("monster", std::make_shared<MonsterCodec>());
    add("monster_ability", vocabulary(&T::abilities, BY_ID, "UNKNOWN ABILITIES", &by_name_or_conversion_error));
    add("ability", vocabulary(&T::abilities, BY_POSITION, "UNKNOWN ABILITIES", &by_name_or_conversion_error));
    add("activate", vocabulary(&T::activate_type, BY_ID, "UNKNOWN ACTIVATE TYPE", &by_name_or_conversion_error));
    add("slot_id_enable", vocabulary(&T::slot_id_enable, BY_ID, "UNKNOWN SLOT ID ENABLE", &encode_or_raise<ParamSlotIdEnableError>));
    add("assign_slot_id", vocabulary(&T::assign_slot_id, BY_ID, "UNKNOWN ASSIGN SLOT ID", &encode_or_raise<ParamAssignSlotIdError>));
    add("scene_out_slot_id", vocabulary(&T::scene_out_slot_id, BY_ID, "UNKNOWN SCENE OUT SLOT ID", &encode_or_raise<ParamSceneOutSlotIdError>));
    add("local_var_param", vocabulary(&T::local_var_param_values, BY_POSITION, "UNKNOWN LOCAL VAR PARAM", &encode_or_raise<ParamLocalVarParamError>));
    add("local_var", std::make_shared<VariableCodec>(QStringLiteral("local")));
    add("battle_var", std::make_shared<VariableCodec>(QStringLiteral("battle")));
    add("global_var", std::make_shared<VariableCodec>(QStringLiteral("global")));
    add("aptitude", vocabulary(&T::aptitude_list, BY_ID, "UNKNOWN APTITUDE", &by_name_or_conversion_error));
    add("comparator", std::make_shared<ComparatorCodec>());
    add("target_basic", std::make_shared<TargetCodec>(&T::target_basic, &encode_or_raise<ParamTargetBasicError>));
    add("target_advanced_specific", std::make_shared<TargetCodec>(&T::target_advanced_specific, &encode_or_raise<ParamTargetSpecificError>));
    add("target_advanced_generic", std::make_shared<TargetCodec>(&T::target_advanced_generic, &encode_or_raise<ParamTargetGenericError>));
    add("target_slot", std::make_shared<TargetCodec>(&T::target_slot, &encode_or_raise<ParamTargetSlotError>));
    add("battle_text", std::make_shared<BattleTextCodec>());
    add("monster_line_ability", std::make_shared<AbilityLineCodec>());
    return out;
}

} // namespace

// The table is built once, on the first call, and both objects live until the program ends, so the
// returned reference stays valid. A type name missing from the table gets the shared
// UnknownTypeCodec.
const ParamCodec& codec(const QString& type)
{
    static const CodecTable codecs = build_codecs();
    static const UnknownTypeCodec unknown;
    const auto found = codecs.constFind(type);
    return found != codecs.cend() ? **found : unknown;
}

} // namespace aiparams
