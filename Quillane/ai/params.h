#pragma once
// Parameter values of AI commands: byte -> shown text, text -> byte, and the values a byte may
// take, one codec per parameter type of the op code table (param_type). A value that a type's list
// lacks is shown as "UNKNOWN ... <value>" (or its number), which converts back to the same byte.
#include "decodingcontext.h"
#include "opcodetable.h"

#include <QString>
#include <optional>

namespace aiparams {

constexpr int ABILITY_LINE_NONE = 253;

// The decimal text of a number (byte values are made once and shared).
QString num(qint64 value);
// "['a', 'b']": a list of texts in the log's form.
QString list_repr(const QStringList& texts);
// A decimal integer, optionally signed, with blanks around it allowed; nothing else.
std::optional<int> parse_int(const QString& text);
// parse_int, or ParamConversionError naming the type.
int require_int(const QString& type, const QString& text);
// value when it is a byte, else ParamConversionError naming the type and text.
int require_byte(const QString& type, const QString& text, int value);
// "<replacement> <value>": how a value that its list lacks is shown.
QString unknown_text(const QString& replacement, int value);
// The byte a text gives in a vocabulary (none when the type has no vocabulary): an entry's name;
// any decimal number; "UNKNOWN ... <number>"; or "<name> <id>", the form of a name that names an
// earlier entry as well.
std::optional<int> vocabulary_value(const AIVocabulary* vocabulary, const QString& text);
// vocabulary_value, or ParamConversionError naming the type.
int by_name_or_conversion_error(const AIVocabulary& vocabulary, const QString& type, const QString& text);
// How the entry at `position` is shown for byte `value`: its name, unless converting that name
// would give another byte (an earlier entry of the same name, an id that differs from the position).
QString shown_name(const AIVocabulary& vocabulary, int position, int value);
// The text of the first target with that id, or "UNKNOWN TARGET <id>" (logged).
QString target_text(const AIVocabulary& list, int id);

template <class Error>
int by_name(const AIVocabulary& vocabulary, const QString& text)
{
    if (const std::optional<int> value = vocabulary_value(&vocabulary, text))
        return *value;
    throw Error(text);
}

// What one parameter byte shows: its value and a text appended after it (battle texts, ability
// lines), which may end a line of the rich rendering.
struct DecodedParam {
    QString shown;
    QString added;
    bool has_added = false;
    bool line_break_after = false;
};

// What a codec reads besides the byte: the table, the command's entry (shifts) and the monster data.
struct ParamEnv {
    const AIOpcodeTable& table;
    const AIOpEntry& entry;
    CommandDecodingContext& monster;
    const QString& type;
};

class ParamCodec {
public:
    virtual ~ParamCodec() = default;
    // May log a value its list lacks.
    virtual DecodedParam decode(ParamEnv& env, int byte) const = 0;
    // Raises the type's error of the AI code family, or ParamConversionError.
    virtual int encode(ParamEnv& env, const QString& text) const = 0;
    // The values the byte may take, {byte, text}, with `shown` (the decoded value) added as a choice
    // of its own when the list lacks the byte; empty for a free number. Logs nothing.
    virtual ParamChoiceList choices(ParamEnv& env, int byte, const QString& shown) const = 0;
};

// The codec of a param_type name; names the table does not define are read as numbers.
const ParamCodec& codec(const QString& type);

} // namespace aiparams
