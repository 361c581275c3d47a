/*
 * Builds the choice lists for each parameter of a command row. params finds the command's op
 * entry, falling back to op 255. The if op gets subject, left, comparator and right lists built
 * from its subject's parameter types. Jump and element get fixed lists. Every other op asks each
 * parameter's codec for its values and reorders the lists by byte position. op_ids lists the
 * table's entries for the row's op selector.
 */
#include "commandchoices.h"

#include "gamedata.h"
#include "params.h"

#include <algorithm>

namespace {

constexpr int OP_JUMP = 35;
constexpr int OP_ELEMENT = 45;
constexpr int OP_UNKNOWN = 255;

ParamChoiceList subject_choices(const AIOpcodeTable& t)
{
    ParamChoiceList out;
    for (const AIIfSubject& subject : t.subjects())
        out.append(ParamChoice{subject.subject_id, subject.short_text});
    return out;
}

ParamChoiceList comparator_choices(const AIOpcodeTable& t)
{
    ParamChoiceList out;
    for (qsizetype i = 0; i < t.list_comparator.size(); ++i)
        out.append(ParamChoice{static_cast<int>(i), t.list_comparator[i]});
    return out;
}

ParamChoiceList last_attack_aspect_choices(const AIOpcodeTable& t)
{
    ParamChoiceList out;
    for (const AIOpcodeTable::LastAttackAspect& aspect : t.subject_left_10())
        out.append(ParamChoice{aspect.param_id, aspect.text.isEmpty() ? QString() : aspect.text.last()});
    return out;
}

// The last attacker's side (subject 10, left byte 203): a number shifted by 16, or SELF.
ParamChoiceList side_choices()
{
    ParamChoiceList out;
    // i from 0 to 142 gives ids 16 to 158, each labelled with its unshifted number; for example,
    // id 21 shows as 5.
    for (int i = 0; i < 143; ++i)
        out.append(ParamChoice{i + 16, QString::number(i)});
    out.append(ParamChoice{200, QStringLiteral("SELF")});
    return out;
}

ParamChoiceList left_choices(const AIOpcodeTable& t, const AIIfSubject& subject, int l)
{
    // A subject that is not simple offers no left list, so its left byte is a free number.
    if (subject.complexity != QLatin1String("simple"))
        return {};
    const QString& type = subject.param_left_type;
    if (type == QLatin1String("target_basic"))
        return t.target_basic.choices();
    if (type == QLatin1String("target_slot"))
        return t.target_slot.choices();
    if (type == QLatin1String("target_advanced_generic"))
        return t.target_advanced_generic.choices();
    if (type == QLatin1String("target_advanced_specific") || type == QLatin1String("local_var"))
        return t.target_advanced_specific.choices();
    if (type == QLatin1String("int") || type == QLatin1String("int_shift") || type == QLatin1String("int_right") || type.isEmpty())
        return {};
    // A const left operand offers only the subject's fixed value.
    if (type == QLatin1String("const"))
        return {ParamChoice{subject.param(0), subject.left_text}};
    if (type == QLatin1String("battle_var"))
        return t.battle_var_option.choices();
    if (type == QLatin1String("global_var"))
        return t.global_var_option.choices();
    if (type == QLatin1String("subject10"))
        return last_attack_aspect_choices(t);
    // An unrecognised type offers only the current byte, labelled Unused.
    return {ParamChoice{l, QStringLiteral("Unused")}};
}

// Subject 10: the right operand's list follows the aspect of the last attack.
ParamChoiceList last_attack_right_choices(const AIOpcodeTable& t, int l, int r, CurrentIfType if_type)
{
    switch (l) {
    case 0:
        return t.attack_type.choices();
    case 1:
        return t.target_advanced_specific.choices();
    case 3:
        return t.command_type.choices();
    case 4:
        // r holds the two right bytes as one little-endian number. At 64 or above it is read
        // through gforce.shifted_choices(64); below that, the list follows the if type.
        if (r >= 64)
            return t.gforce.shifted_choices(64);
        switch (if_type) {
        case CurrentIfType::MAGIC:
            return t.magic.choices();
        case CurrentIfType::ITEM:
            return t.items.choices();
        case CurrentIfType::SPECIAL_ACTION:
            return t.special_action.choices();
        case CurrentIfType::GFORCE:
            return t.gforce.choices();
        case CurrentIfType::NONE:
            break;
        }
        // With no if type there is no list.
        return {};
    case 5:
        return t.magic_type.choices();
    case 203:
        return side_choices();
    default:
        return {};
    }
}

ParamChoiceList right_choices(const AIOpcodeTable& t, const AIIfSubject& subject, const QList<int>& bytes,
                              CurrentIfType if_type)
{
    const QString& type = subject.param_right_type;
    if (type == QLatin1String("const"))
        return {ParamChoice{subject.param(1), subject.right_text}};
    if (type == QLatin1String("gender"))
        return t.gender_type.choices();
    if (type == QLatin1String("special_byte_check"))
        return t.special_byte_check.choices();
    if (type == QLatin1String("status_ai"))
        return t.status_ai.choices();
    if (type == QLatin1String("target_advanced_generic"))
        // Offered from the list the value is shown with: the specific list lacks the team ids and
        // gives 200 another meaning, so a choice from it would show a different target.
        return t.target_advanced_generic.choices();
    // Only subject 10 has a right list that depends on other bytes: the aspect in byte 1 and the
    // value in bytes 3 and 4, so bytes 5 and 1 give r = 5 + 256 = 261.
    if (type == QLatin1String("complex") && bytes.value(0) == 10)
        return last_attack_right_choices(t, bytes.value(1), bytes.value(3) + 256 * bytes.value(4), if_type);
    return {};
}

QList<ParamChoiceList> if_choices(const AIOpcodeTable& t, const CommandAnalyser& command)
{
    const QList<int>& bytes = command.get_op_code();
    ParamChoiceList left;
    ParamChoiceList right;
    // An id missing from the table still gets a left list holding its current byte, labelled
    // UNUSED, and no right list.
    if (const AIIfSubject* subject = t.find_subject(bytes.value(0))) {
        left = left_choices(t, *subject, bytes.value(1));
        right = right_choices(t, *subject, bytes, command.get_current_if_type());
    } else {
        left = {ParamChoice{bytes.value(1), QStringLiteral("UNUSED")}};
    }
    // Seven lists, one per if byte position: subject, left, comparator, right, then three empty
    // ones for free bytes.
    return {subject_choices(t), left, comparator_choices(t), right, {}, {}, {}};
}

// The lists come in text order; the row editor reads them by byte position.
QList<ParamChoiceList> in_byte_order(const AIOpEntry& entry, QList<ParamChoiceList> lists)
{
    // When the index count and the list count disagree, the lists are left in text order.
    if (lists.size() != entry.param_index.size())
        return lists;
    int count = static_cast<int>(lists.size());
    // The result is long enough for the highest byte index: indexes {2, 0} give 3 lists, with byte
    // 1 left empty.
    for (int index : entry.param_index)
        count = std::max(count, index + 1);
    QList<ParamChoiceList> by_byte(count);
    for (qsizetype i = 0; i < entry.param_index.size(); ++i)
        if (entry.param_index[i] >= 0)
            by_byte[entry.param_index[i]] = lists[i];
    return by_byte;
}

QList<ParamChoiceList> simple_choices(const AIOpEntry& entry, const CommandAnalyser& command)
{
    // One decoding context is built per call and shared by every codec of the row.
    CommandDecodingContext monster(*command.game_data, AIOpcodeTable::for_game_data(*command.game_data),
                                   command.battle_text(), command.info_stat_data());
    QList<ParamChoiceList> lists;
    // Only parameters that have both a type and an index get a list.
    const qsizetype count = std::min(entry.param_type.size(), entry.param_index.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString& type = entry.param_type[i];
        aiparams::ParamEnv env{command.table(), entry, monster, type};
        // A byte past the end of the op code reads as 0.
        const int byte = command.get_op_code().value(entry.param_index[i]);
        // The codec sees the raw byte and the parameter's text, which is empty when the text is
        // missing.
        lists.append(aiparams::codec(type).choices(env, byte, command.get_text_param().value(i)));
    }
    return in_byte_order(entry, lists);
}

} // namespace

QList<ParamChoiceList> CommandChoices::params(const CommandAnalyser& command)
{
    const AIOpcodeTable& t = command.table();
    const AIOpEntry* entry = t.find_op(command.get_id());
    // An id missing from the table uses the entry of op 255; with neither entry, the row offers no
    // lists.
    if (!entry)
        entry = t.find_op(OP_UNKNOWN);
    if (!entry)
        return {};
    if (entry->is_complex() && entry->op_code == aiif::OP_IF)
        return if_choices(t, command);
    // Jump offers two free bytes; element offers the magic types for its first byte.
    if (entry->is_complex() && entry->op_code == OP_JUMP)
        return {ParamChoiceList(), ParamChoiceList()};
    if (entry->is_complex() && entry->op_code == OP_ELEMENT)
        return {t.magic_type.choices(), ParamChoiceList()};
    return simple_choices(*entry, command);
}

ParamChoiceList CommandChoices::op_ids(const AIOpcodeTable& table)
{
    ParamChoiceList out;
    out.reserve(table.op_entries().size());
    for (const AIOpEntry& entry : table.op_entries())
        out.append(ParamChoice{entry.op_code, entry.short_text});
    return out;
}
