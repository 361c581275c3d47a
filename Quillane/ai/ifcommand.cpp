/*
 * Converts an if command between its seven parameter bytes and its shown texts. decode reads
 * subject, left, comparator, a two-byte right value and a two-byte jump. It looks the subject up
 * in the table and builds the shown left and right parts by the subject's parameter types, then
 * puts them into the entry's text. encode does the reverse, from the five shown texts plus the two
 * jump-byte texts back to seven ints. Both share a caller-held if-context and a pending attack
 * name. When a last-attack test of the command type is decoded, it sets the context, and a later
 * test of the attack's id reads it. Decoding the id may then rewrite the caller's right bytes to
 * the id that the encoded name has in the context's vocabulary.
 */
#include "ifcommand.h"

#include "aicodeerrors.h"
#include "params.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

#include <optional>

using aiparams::num;
using aiparams::parse_int;
using aiparams::require_int;
using aiparams::shown_name;
using aiparams::target_text;
using aiparams::unknown_text;
using aiparams::vocabulary_value;

namespace {

const QString PLACEHOLDER = QStringLiteral("{}");

// Replaces the n-th (0-based) placeholder of text by part; the text is unchanged when it has fewer.
void replace_placeholder(QString& text, int n, const QString& part)
{
    // Starting at -2 makes the first search begin at 0, and each later one begins just past the
    // previous "{}". Example: in "a {} b {}" with n = 1, the searches find 2 and then 7.
    qsizetype at = -2;
    for (int k = 0; k <= n; ++k) {
        at = text.indexOf(PLACEHOLDER, at + 2);
        if (at < 0)
            return;
    }
    text.replace(at, 2, part);
}

// Right values named by a vocabulary; a value the list lacks keeps its number.
QString by_id(const AIVocabulary& list, int value, const QString& unknown)
{
    // by_id looks the value up as an id; by_position, below, uses the value itself as the list
    // position.
    const int position = list.position_of_id(value);
    return position >= 0 ? shown_name(list, position, value) : unknown_text(unknown, value);
}

QString by_position(const AIVocabulary& list, int position, int value, const QString& unknown)
{
    return list.has_position(position) ? shown_name(list, position, value) : unknown_text(unknown, value);
}

// The bytes of one if command while it is decoded.
struct IfBytes {
    int s = 0;
    int l = 0;
    int c = 0;
    int right_byte = 0;
    int r = 0;
    int j = 0;
};

struct Parts {
    QString subject_value;
    QString left_part;
    QString left_value;
    // Left as "{}" unless the right type sets it, so the entry text keeps a place there for the
    // right value.
    QString right_part = PLACEHOLDER;
    QString right_value;
};

// Tried in this order: the own-specific target list by id, then a monster by entity id, then
// list_target_char by index. When all three miss, the owner is logged and shown as "Unknown var".
QString local_var_owner(const AIOpcodeTable& t, int l)
{
    const int own = t.target_advanced_specific_own.position_of_id(l);
    const int monster = t.monster_position_of_entity_id(l);
    if (own >= 0)
        return t.target_advanced_specific_own.name_at(own);
    if (monster >= 0)
        return t.monster.name_at(monster);
    if (l >= 0 && l < t.list_target_char.size())
        return t.list_target_char[l];
    quillane_log(QStringLiteral("Unexpected local var option with code ") + num(l));
    return QStringLiteral("Unknown var");
}

// Aspect 4 uses the second text for values below 64, since higher values hold a G-force. Aspect
// 203 uses it for the value 200. An aspect with a single text falls back to that text.
QString last_attack_aspect(const AIOpcodeTable& t, int l, int r)
{
    const AIOpcodeTable::LastAttackAspect* aspect = t.find_subject_left_10(l);
    if (!aspect || aspect->text.isEmpty())
        return QStringLiteral("Unknown last attack ") + num(l);
    bool second = false;
    if (l == 4)
        second = r < 64;
    else if (l == 203)
        second = r == 200;
    return second ? aspect->text.value(1, aspect->text.first()) : aspect->text.first();
}

void decode_simple_left(const AIOpcodeTable& t, const AIIfSubject& subject, const IfBytes& b, Parts& p)
{
    const QString& left_type = subject.param_left_type;
    if (left_type == QLatin1String("target_basic")) {
        p.left_value = target_text(t.target_basic, b.l);
    } else if (left_type == QLatin1String("target_slot")) {
        p.left_value = target_text(t.target_slot, b.l);
    } else if (left_type == QLatin1String("target_advanced_generic")) {
        p.left_value = target_text(t.target_advanced_generic, b.l);
    } else if (left_type == QLatin1String("target_advanced_specific")) {
        p.left_value = target_text(t.target_advanced_specific, b.l);
    } else if (left_type == QLatin1String("int")) {
        p.left_value = num(b.l);
    } else if (left_type == QLatin1String("int_shift")) {
        // int_shift shows the byte plus the subject's first parameter; int_right, below, shows the
        // combined right value plus that parameter instead.
        p.left_value = num(b.l + subject.param(0));
    } else if (left_type == QLatin1String("int_right")) {
        p.left_value = num(b.r + subject.param(0));
    } else if (left_type == QLatin1String("const")) {
        p.left_value = subject.left_text;
    } else if (left_type == QLatin1String("local_var")) {
        // For a local variable, the subject shows the variable's name and the left shows its
        // owner. The left text's first placeholder also gets the name, taken from var_name when
        // the lookup fails.
        const std::optional<QString> var = t.find_var_name(b.s);
        if (var) {
            p.subject_value = *var;
            p.left_value = local_var_owner(t, b.l);
        } else {
            quillane_log(QStringLiteral("Unexpected var with code ") + num(b.s));
            p.left_value = QStringLiteral("Unknown var");
        }
        replace_placeholder(p.left_part, 0, var ? *var : t.var_name(b.s));
    } else if (left_type == QLatin1String("battle_var") || left_type == QLatin1String("global_var")) {
        const std::optional<QString> var = t.find_var_name(b.s);
        if (var) {
            p.left_value = *var;
        } else {
            quillane_log((left_type == QLatin1String("battle_var") ? QStringLiteral("Unexpected battle var with code ") : QStringLiteral("Unexpected global var with code ")) + num(b.s));
            p.left_value = QStringLiteral("Unknown var");
        }
    } else if (left_type == QLatin1String("subject10")) {
        // The left part becomes a bare placeholder, so the aspect text is shown as the left value
        // whatever the subject's left text says.
        p.left_part = PLACEHOLDER;
        p.left_value = last_attack_aspect(t, b.l, b.r);
    } else if (left_type.isEmpty()) {
        p.left_value = QStringLiteral("UNKNOWN ") + num(b.l);
    } else {
        quillane_log(QStringLiteral("Unexpected param_left_type: ") + left_type);
        p.left_value = num(b.l);
    }
}

void decode_left(const AIOpcodeTable& t, const AIIfSubject& subject, const IfBytes& b, Parts& p)
{
    p.left_part = subject.left_text;
    if (subject.complexity == QLatin1String("simple")) {
        decode_simple_left(t, subject, b, p);
    } else if (subject.complexity == QLatin1String("complex")) {
        // Subject 15 is the only complex subject handled here; its left value is the right value
        // minus 3.
        if (b.s == 15) {
            p.left_value = num(b.r - 3);
        } else {
            quillane_log(QStringLiteral("Unexpected subject_id: ") + num(b.s));
            p.left_value = num(b.l);
        }
    } else {
        quillane_log(QStringLiteral("Unexpected complexity: ") + subject.complexity);
        p.left_value = num(b.l);
    }
}

// The if-context a test of the last command type sets.
void set_command_type_context(int r, CurrentIfType& if_type)
{
    // Values 2 and 6 both set the magic context. Any other value is logged and leaves the context
    // as it was.
    switch (r) {
    case 1:
        if_type = CurrentIfType::SPECIAL_ACTION;
        break;
    case 2:
    case 6:
        if_type = CurrentIfType::MAGIC;
        break;
    case 4:
        if_type = CurrentIfType::ITEM;
        break;
    case 254:
        if_type = CurrentIfType::GFORCE;
        break;
    default:
        quillane_log(QStringLiteral("Unknown condition type for subject 10 op code 3: ") + num(r));
    }
}

// A name compiled for the last attack's id takes its id in the vocabulary of the if-context.
void resolve_pending_attack_name(const AIOpcodeTable& t, const QString& pending, CurrentIfType if_type, int& r,
                                 QList<int>& bytes)
{
    // Only magic, item and special-action contexts can resolve a name. Nothing changes when the
    // name is missing from that vocabulary, or its id falls outside 0 to 63 or equals r already.
    // Otherwise the caller's bytes 3 and 4 are rewritten. Example: the name was encoded as magic
    // id 7, but the item vocabulary gives it id 12, so bytes 3 and 4 become 12 and 0.
    if (pending.isEmpty())
        return;
    const AIVocabulary* names = nullptr;
    if (if_type == CurrentIfType::MAGIC)
        names = &t.magic;
    else if (if_type == CurrentIfType::ITEM)
        names = &t.items;
    else if (if_type == CurrentIfType::SPECIAL_ACTION)
        names = &t.special_action;
    if (!names)
        return;
    const int position = names->position_of_name(pending);
    if (position < 0)
        return;
    const int id = names->id_at(position);
    if (id < 0 || id >= 64 || id == r)
        return;
    r = id;
    bytes[3] = id & 0xFF;
    bytes[4] = id >> 8;
}

QString last_attack_id(const AIOpcodeTable& t, int r, CurrentIfType if_type)
{
    // Values of 64 and up name the G-force at position r − 64. That position must exist, its id
    // plus 64 must equal r, and its name must look back up to that same position; otherwise the
    // value is shown as unknown.
    if (r >= 64)
        return t.gforce.has_position(r - 64) && t.gforce.id_at(r - 64) + 64 == r && t.gforce.position_of_name(t.gforce.name_at(r - 64)) == r - 64
                   ? t.gforce.name_at(r - 64)
                   : unknown_text(QStringLiteral("UNKNOWN GFORCE"), r);
    switch (if_type) {
    case CurrentIfType::MAGIC:
        return by_position(t.magic, r, r, QStringLiteral("UNKNOWN MAGIC"));
    case CurrentIfType::ITEM:
        return by_position(t.items, r, r, QStringLiteral("UNKNOWN ITEM"));
    case CurrentIfType::SPECIAL_ACTION:
        return by_position(t.special_action, r, r, QStringLiteral("UNKNOWN SPECIAL_ACTION"));
    case CurrentIfType::GFORCE:
    case CurrentIfType::NONE:
        break;
    }
    return num(r);
}

// Subject 10: the right value by the aspect of the last attack the left byte names.
QString decode_last_attack_right(const AIOpcodeTable& t, IfBytes& b, CurrentIfType& if_type,
                                 const QString& pending, QList<int>& bytes)
{
    switch (b.l) {
    case 0:
        return by_position(t.attack_type, b.r, b.r, QStringLiteral("UNKNOWN ATTACK TYPE"));
    case 1:
        return target_text(t.target_advanced_specific, b.r);
    case 3: {
        const int position = t.command_type.position_of_id(b.r);
        const QString text = position >= 0 && !t.command_type.name_at(position).isEmpty()
                                 ? shown_name(t.command_type, position, b.r)
                                 : QStringLiteral("Unknown ") + num(b.r);
        // This context stays in force for the commands decoded after this one.
        set_command_type_context(b.r, if_type);
        return text;
    }
    case 4:
        if (b.r < 64)
            resolve_pending_attack_name(t, pending, if_type, b.r, bytes);
        return last_attack_id(t, b.r, if_type);
    case 5:
        return by_position(t.magic_type, b.r, b.r, QStringLiteral("UNKNOWN MAGIC TYPE"));
    case 203:
        // 200 shows as SELF; any other value shows 16 less, the reverse of what
        // encode_last_attack_right adds.
        return b.r == 200 ? QStringLiteral("SELF") : num(b.r - 16);
    default: // 2 (a number) and selectors without a vocabulary
        return num(b.r);
    }
}

void decode_right(const AIOpcodeTable& t, const AIIfSubject& subject, IfBytes& b, Parts& p, CurrentIfType& if_type,
                  const QString& pending, QList<int>& bytes)
{
    const QString& right_type = subject.param_right_type;
    // Percent values are stored in tens, so the byte 5 shows as "50 %".
    if (right_type == QLatin1String("percent")) {
        p.right_part = QStringLiteral("{} %");
        p.right_value = num(b.r * 10);
    } else if (right_type == QLatin1String("alive")) {
        // The part replaces the placeholder, so no right value is shown.
        p.right_part = QStringLiteral("ALIVE");
    } else if (right_type == QLatin1String("const")) {
        p.right_part = subject.right_text;
    } else if (right_type == QLatin1String("gender")) {
        p.right_value = by_id(t.gender_type, b.r, QStringLiteral("UNKNOWN GENDER"));
    } else if (right_type == QLatin1String("int")) {
        p.right_value = num(b.r);
    } else if (right_type == QLatin1String("special_byte_check")) {
        if (!t.special_byte_check.has_id(b.r))
            quillane_log(QStringLiteral("Unexpected special byte with value ") + num(b.r));
        p.right_value = by_id(t.special_byte_check, b.r, QStringLiteral("Unknown special byte"));
    } else if (right_type == QLatin1String("status_ai")) {
        p.right_value = by_id(t.status_ai, b.r, QStringLiteral("UNKNOWN STATUS AI"));
    } else if (right_type == QLatin1String("target_advanced_specific")) {
        // Both target types use only the low right byte, so the high byte is not shown.
        p.right_value = target_text(t.target_advanced_specific, b.right_byte);
    } else if (right_type == QLatin1String("target_advanced_generic")) {
        p.right_value = target_text(t.target_advanced_generic, b.right_byte);
    } else if (right_type == QLatin1String("text")) {
        p.right_part = subject.right_text;
    } else if (right_type == QLatin1String("complex") && b.s == 10) {
        p.right_value = decode_last_attack_right(t, b, if_type, pending, bytes);
    } else {
        quillane_log(QStringLiteral("Unexpected right_param_type: ") + right_type);
        p.right_value = num(b.r);
    }
}

int byte_at(const QList<int>& bytes, int position)
{
    // Only the upper bound is checked; positions are never negative here.
    if (position >= bytes.size())
        throw IndexError(QStringLiteral("Op code %1 has no parameter byte %2 (%3 given)")
                             .arg(aiif::OP_IF)
                             .arg(position)
                             .arg(bytes.size()));
    return bytes[position];
}

} // namespace

namespace aiif {

Shown decode(const AIOpcodeTable& t, const AIOpEntry& entry, QList<int>& bytes, CurrentIfType& if_type,
             const QString& pending_attack_name)
{
    IfBytes b;
    b.s = byte_at(bytes, 0);
    b.l = byte_at(bytes, 1);
    b.c = byte_at(bytes, 2);
    b.right_byte = byte_at(bytes, 3);
    // The right value and the jump each combine a low byte with 256 times the next byte.
    b.r = b.right_byte + 256 * byte_at(bytes, 4);
    b.j = byte_at(bytes, 5) + 256 * byte_at(bytes, 6);

    const QString comparator = (b.c >= 0 && b.c < t.list_comparator.size())
                                   ? t.list_comparator[b.c]
                                   : unknown_text(QStringLiteral("UNKNOWN OPERATOR"), b.c);
    Parts p;
    p.subject_value = num(b.s);
    if (const AIIfSubject* subject = t.find_subject(b.s)) {
        decode_left(t, *subject, b, p);
        decode_right(t, *subject, b, p, if_type, pending_attack_name, bytes);
    } else {
        quillane_log(QStringLiteral("Unexpected subject id: ") + num(b.s));
        p.left_part = QStringLiteral("UNKNOWN SUBJECT");
        p.right_value = QStringLiteral("[") + num(b.r) + QStringLiteral("]");
    }

    Shown out;
    out.raw_text = entry.text.value(0);
    // Placeholder 3 is replaced before placeholder 1, so the earlier replacement cannot shift the
    // later target.
    replace_placeholder(out.raw_text, 3, p.right_part);
    replace_placeholder(out.raw_text, 1, p.left_part);
    // Five shown values. The left one is dropped when the left part has no placeholder to show it
    // in, except for subject 10.
    out.params = {p.subject_value, p.left_value, comparator, p.right_value, num(b.j)};
    if (!p.left_part.contains(PLACEHOLDER) && b.s != 10)
        out.params.removeAt(1);
    return out;
}

} // namespace aiif

namespace {

using aiparams::by_name;
using aiparams::by_name_or_conversion_error;
using aiparams::require_byte;

// The left text of an if as the user may have typed it whole: the words of the subject's left text
// around its first placeholder are taken out.
QString clean_left_text(const QString& left_text, QString text)
{
    // QString::remove takes out every occurrence of each fragment. Example: a left text "HP of {}"
    // with the typed text "HP of 3" gives "3". A text without the fragments is returned unchanged.
    const qsizetype first = left_text.indexOf(PLACEHOLDER);
    if (first < 0)
        return text;
    const QString before = left_text.left(first);
    const qsizetype second = left_text.indexOf(PLACEHOLDER, first + 2);
    const QString after = left_text.mid(first + 2, second < 0 ? -1 : second - first - 2);
    if (!before.isEmpty())
        text.remove(before);
    if (!after.isEmpty())
        text.remove(after);
    return text;
}

int encode_subject(const AIOpcodeTable& t, const QString& text, const AIIfSubject*& subject)
{
    // A variable name is accepted for a variable subject.
    std::optional<int> subject_id = parse_int(text);
    if (!subject_id)
        subject_id = t.find_var_op_code(text);
    if (!subject_id)
        throw ParamConversionError(QStringLiteral("if_subject"), text);
    subject = t.find_subject(*subject_id);
    if (!subject) {
        quillane_log(QStringLiteral("Unexpected subject ID: ") + num(*subject_id));
        throw ParamConversionError(QStringLiteral("if_subject"), text);
    }
    return require_byte(QStringLiteral("if_subject"), text, *subject_id);
}

int encode_local_var_owner(const AIOpcodeTable& t, const AIIfSubject& subject, const QString& text)
{
    // Only the advanced-specific target list is searched here, by name. A name it lacks is logged
    // and encoded as 200.
    const QString cleaned = clean_left_text(subject.left_text, text);
    const int position = t.target_advanced_specific.position_of_name(cleaned);
    if (position >= 0)
        return t.target_advanced_specific.id_at(position);
    quillane_log(QStringLiteral("Local var option ") + cleaned + QStringLiteral(" not found in possible value list"));
    return 200;
}

int encode_last_attack_aspect(const AIOpcodeTable& t, const QString& text)
{
    std::optional<int> aspect = t.find_subject_left_10_text(text);
    if (!aspect)
        aspect = vocabulary_value(nullptr, text); // "Unknown last attack <n>"
    if (aspect)
        return *aspect;
    quillane_log(QStringLiteral("Unexpected subject10: ") + text);
    return 0;
}

// The three types whose shown left value comes from elsewhere all store 200. An unhandled
// non-empty type is logged and stores 0, and an empty type stores 0 without a log. Any result
// outside 0 to 255 throws.
int encode_left(const AIOpcodeTable& t, const AIIfSubject& subject, const QString& text)
{
    const QString& type = subject.param_left_type;
    int left = 0;
    if (type == QLatin1String("target_basic"))
        left = by_name<ParamTargetBasicError>(t.target_basic, text);
    else if (type == QLatin1String("target_slot"))
        left = by_name<ParamTargetSlotError>(t.target_slot, text);
    else if (type == QLatin1String("target_advanced_generic"))
        left = by_name<ParamTargetSpecificError>(t.target_advanced_generic, text);
    else if (type == QLatin1String("target_advanced_specific"))
        left = by_name<ParamTargetSpecificError>(t.target_advanced_specific, text);
    else if (type == QLatin1String("int"))
        left = require_int(type, clean_left_text(subject.left_text, text));
    else if (type == QLatin1String("int_shift"))
        left = require_int(type, clean_left_text(subject.left_text, text)) - subject.param(0);
    else if (type == QLatin1String("int_right") || type == QLatin1String("battle_var") || type == QLatin1String("global_var"))
        left = 200;
    else if (type == QLatin1String("const"))
        left = subject.param(0);
    else if (type == QLatin1String("local_var"))
        left = encode_local_var_owner(t, subject, text);
    else if (type == QLatin1String("subject10"))
        left = encode_last_attack_aspect(t, text);
    else if (!type.isEmpty())
        quillane_log(QStringLiteral("Unexpected if_subject_dict['param_left_type']: ") + type);
    if (left < 0 || left > 255) {
        quillane_log(QStringLiteral("Left param value %1 is >255 or <0").arg(left));
        throw ParamConversionError(type, text);
    }
    return left;
}

// A last attack id by name: a G-force gives its id + 64; a magic, item or special action name is
// remembered, for the if-context of the next decoding may pick another vocabulary.
int encode_last_attack_id(const AIOpcodeTable& t, const QString& type, const QString& text, QString& pending)
{
    // A G-force name is found first and stores its id plus 64. After that the magic, item and
    // special-action vocabularies are tried in that order; the first that holds the name gives the
    // id and also sets pending. Other text must read as a number through vocabulary_value, or it
    // throws.
    if (const int gf = t.gforce.position_of_name(text); gf >= 0)
        return t.gforce.id_at(gf) + 64;
    for (const AIVocabulary* names : {&t.magic, &t.items, &t.special_action}) {
        if (const int position = names->position_of_name(text); position >= 0) {
            pending = text;
            return names->id_at(position);
        }
    }
    quillane_log(QStringLiteral("Unexpected param ") + text + QStringLiteral(" when searching for subject 10.4"));
    const std::optional<int> value = vocabulary_value(nullptr, text);
    if (!value)
        throw ParamConversionError(type, text);
    return *value;
}

int encode_last_attack_right(const AIOpcodeTable& t, int left, const QString& type, const QString& text,
                             QString& pending)
{
    // A name the vocabulary lacks is logged and encoded as 0, not raised.
    auto by_name_or_zero = [&](const AIVocabulary& list, const QString& message) {
        if (const std::optional<int> value = vocabulary_value(&list, text))
            return *value;
        quillane_log(message + text);
        return 0;
    };
    switch (left) {
    case 0:
        return by_name_or_zero(t.attack_type, QStringLiteral("Unexpected attack type: "));
    case 1:
        return by_name_or_zero(t.target_advanced_specific, QStringLiteral("Unexpected target advanced specific: "));
    case 2:
        return require_int(type, text);
    case 3:
        return by_name_or_zero(t.command_type, QStringLiteral("Unexpected target advanced specific: "));
    case 4:
        return encode_last_attack_id(t, type, text, pending);
    case 5:
        return by_name_or_zero(t.magic_type, QStringLiteral("Unexpected magic type: "));
    case 203:
        // Example: "4" stores 20, which decode shows as 4 again.
        return text == QLatin1String("SELF") ? 200 : require_int(type, text) + 16;
    default:
        // A selector without a vocabulary shows the value as a number: keep it.
        if (const std::optional<int> value = parse_int(text))
            return *value;
        quillane_log(QStringLiteral("Unexpected param right for subject id 10: ") + text);
        return 0;
    }
}

int encode_right(const AIOpcodeTable& t, const AIIfSubject& subject, int s, int left, const QString& text,
                 QString& pending)
{
    const QString& type = subject.param_right_type;
    int right = 0;
    // Integer division loses the last digit: "55" stores 5, which decode shows as "50 %". An alive
    // value stores the typed number plus 3.
    if (type == QLatin1String("percent"))
        right = require_int(type, text) / 10;
    else if (type == QLatin1String("alive"))
        right = require_int(type, text) + 3;
    else if (type == QLatin1String("const"))
        right = subject.param(1);
    else if (type == QLatin1String("gender"))
        right = by_name_or_conversion_error(t.gender_type, type, text);
    else if (type == QLatin1String("int"))
        right = require_int(type, text);
    else if (type == QLatin1String("special_byte_check"))
        right = by_name_or_conversion_error(t.special_byte_check, type, text);
    else if (type == QLatin1String("status_ai"))
        right = by_name<ParamStatusAIError>(t.status_ai, text);
    else if (type == QLatin1String("target_advanced_specific"))
        right = by_name<ParamTargetSpecificError>(t.target_advanced_specific, text);
    else if (type == QLatin1String("target_advanced_generic"))
        right = by_name<ParamTargetGenericError>(t.target_advanced_generic, text);
    else if (type == QLatin1String("complex") && s == 10)
        right = encode_last_attack_right(t, left, type, text, pending);
    else // "text", an empty type, or "complex" on another subject: nothing to convert the text with.
        throw ParamConversionError(type.isEmpty() ? QStringLiteral("right operand") : type, text);
    // The right value must fit two bytes, since encode splits it into a low and a high byte.
    if (right < 0 || right > 65535)
        throw ParamConversionError(type, text);
    return right;
}

int jump_byte(const QString& text)
{
    // The text must be an integer between 0 and 255.
    return require_byte(QStringLiteral("int"), text, require_int(QStringLiteral("int"), text));
}

} // namespace

namespace aiif {

// texts needs at least seven entries, and entry 4 is never read. The subject found by
// encode_subject decides how the left and right texts are converted.
QList<int> encode(const AIOpcodeTable& t, const QStringList& texts, QString& pending_attack_name)
{
    const AIIfSubject* subject = nullptr;
    const int s = encode_subject(t, texts[0], subject);
    const int left = encode_left(t, *subject, texts[1]);
    // The comparator is looked up in list_comparator_braskAI, while decode shows list_comparator
    // entries. Text not in that list must read as a number through vocabulary_value, from 0 to
    // 255.
    qsizetype comparator = t.list_comparator_braskAI.indexOf(texts[2]);
    if (comparator < 0)
        comparator = vocabulary_value(nullptr, texts[2]).value_or(-1);
    if (comparator < 0 || comparator > 255)
        throw ComparatorError(texts[2]);
    const int right = encode_right(t, *subject, s, left, texts[3], pending_attack_name);
    // The jump distance bytes as the compiler prepared them.
    const int jump_low = jump_byte(texts[5]);
    const int jump_high = jump_byte(texts[6]);
    return {s, left, static_cast<int>(comparator), right & 0xFF, right >> 8, jump_low, jump_high};
}

} // namespace aiif
