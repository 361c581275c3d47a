#include "codepostprocessing.h"

#include "codetextscan.h"

#include <QRegularExpression>
#include <QStringList>
#include <QStringView>

namespace {

const QString JUMP = QStringLiteral("jump:");
const QString ELSE = QStringLiteral("ELSE");
const QString IF = QStringLiteral("if:");
const QString ELSEIF = QStringLiteral("elseif:");
const QString NBSP = QStringLiteral("&nbsp;");
const QString BR = QStringLiteral("<br/>");

bool starts_at(const QString& text, qsizetype pos, const QString& word,
               Qt::CaseSensitivity cs = Qt::CaseInsensitive)
{
    return pos >= 0 && pos + word.size() <= text.size()
        && QStringView(text).mid(pos, word.size()).compare(word, cs) == 0;
}

qsizetype skip_white(const QString& text, qsizetype pos)
{
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
    return pos;
}

// Blank space of rendered text: white space, "&nbsp;" entities and "<br/>" line breaks.
qsizetype skip_blank(const QString& text, qsizetype pos)
{
    while (pos < text.size()) {
        if (text[pos].isSpace())
            ++pos;
        else if (starts_at(text, pos, NBSP))
            pos += NBSP.size();
        else if (starts_at(text, pos, BR))
            pos += BR.size();
        else
            break;
    }
    return pos;
}

using codetextscan::matching_brace;

// An else head at pos: "jump:", white space, "ELSE", blank space, "{". Gives the position of the "{".
qsizetype else_head_brace(const QString& text, qsizetype pos)
{
    if (!starts_at(text, pos, JUMP))
        return -1;
    qsizetype p = skip_white(text, pos + JUMP.size());
    if (!starts_at(text, p, ELSE))
        return -1;
    p = skip_blank(text, p + ELSE.size());
    return p < text.size() && text[p] == QLatin1Char('{') ? p : -1;
}

// Position just after the block that starts at the "{" at open_pos, when it closes before limit.
qsizetype block_end_before(const QString& text, qsizetype open_pos, qsizetype limit)
{
    if (open_pos < 0 || open_pos >= limit || text[open_pos] != QLatin1Char('{'))
        return -1;
    const qsizetype close = matching_brace(text, open_pos);
    return close >= 0 && close < limit ? close + 1 : -1;
}

struct ElseIfHead {
    qsizetype head = -1;        // the "jump:" of the else head
    qsizetype if_pos = -1;      // the "if:" right inside its block
    qsizetype else_close = -1;  // the "}" closing the else block
    qsizetype chain_close = -1; // the "}" closing the last block of the if chain inside it
    bool chain_has_else = false;
};

// When the else block ending at else_close holds nothing but one if chain starting at if_pos
// (an if head line and its block, then optionally one else head and its block), the position of
// the "}" closing the chain's last block; otherwise -1.
qsizetype if_chain_last_close(const QString& text, qsizetype if_pos, qsizetype else_close, bool& has_else)
{
    const qsizetype line_end = text.indexOf(BR, if_pos);
    if (line_end < 0 || line_end >= else_close)
        return -1;
    // A brace on the head line (in a comment) would mislead the unfolding that reads the head back.
    const QStringView head_line = QStringView(text).mid(if_pos, line_end - if_pos);
    if (head_line.contains(QLatin1Char('{')) || head_line.contains(QLatin1Char('}')))
        return -1;
    qsizetype end = block_end_before(text, skip_blank(text, line_end), else_close);
    if (end < 0)
        return -1;
    qsizetype p = skip_blank(text, end);
    if (p == else_close) {
        has_else = false;
        return end - 1;
    }
    end = block_end_before(text, else_head_brace(text, p), else_close);
    if (end < 0 || skip_blank(text, end) != else_close)
        return -1;
    has_else = true;
    return end - 1;
}

// The first else head in [from, to] whose block starts with an if.
ElseIfHead find_else_head_before_if(const QString& text, qsizetype from, qsizetype to)
{
    ElseIfHead found;
    for (qsizetype pos = text.indexOf(JUMP, from, Qt::CaseInsensitive); pos >= 0 && pos <= to;
         pos = text.indexOf(JUMP, pos + 1, Qt::CaseInsensitive)) {
        const qsizetype open = else_head_brace(text, pos);
        if (open < 0 || open > to)
            continue;
        const qsizetype if_pos = skip_blank(text, open + 1);
        if (!starts_at(text, if_pos, IF))
            continue;
        found.head = pos;
        found.if_pos = if_pos;
        found.else_close = matching_brace(text, open);
        if (found.else_close >= 0 && found.else_close <= to)
            found.chain_close = if_chain_last_close(text, if_pos, found.else_close, found.chain_has_else);
        return found;
    }
    return found;
}

// Whether an else head or an else-if head starts at pos (after blank space). The unfolding
// continues a chain through such heads, so a chain without an else part must not be folded in
// front of one: the head would be pulled into the chain when the text is unfolded again.
bool continues_chain(const QString& text, qsizetype pos)
{
    pos = skip_blank(text, pos);
    if (starts_at(text, pos, ELSEIF))
        return true;
    if (!starts_at(text, pos, JUMP))
        return false;
    return starts_at(text, skip_blank(text, pos + JUMP.size()), ELSE);
}

// Removes the "}" at pos together with the "<br/>" right after it.
void remove_brace_line(QString& text, qsizetype pos)
{
    text.remove(pos, starts_at(text, pos + 1, BR) ? 1 + BR.size() : 1);
}

} // namespace

QString CodePostprocessing::postprocessing_code_txt(const QString& code_text)
{
    QString result = code_text;
    // The search starts at a cursor: an else block that cannot fold is skipped whole (its nested
    // blocks included), a fold rewrites the text at the cursor. Every round either moves the
    // cursor forward or shortens the text (a fold turns at least "jump:ELSE{if:" into "elseif:"),
    // so the loop ends.
    qsizetype cursor = 0;
    while (true) {
        const qsizetype jump_pos = result.indexOf(JUMP, cursor, Qt::CaseInsensitive);
        if (jump_pos < 0)
            break;
        const qsizetype else_pos = result.indexOf(ELSE, jump_pos + JUMP.size(), Qt::CaseInsensitive);
        if (else_pos < 0)
            break;
        const qsizetype open = result.indexOf(QLatin1Char('{'), else_pos + ELSE.size());
        if (open < 0)
            break;
        const qsizetype close = matching_brace(result, open);
        if (close < 0)
            break; // a block that never closes: it and everything after stay as they are

        // The candidate runs from jump_pos through close; the head that folds may be its own or
        // one nested inside it.
        const ElseIfHead head = find_else_head_before_if(result, jump_pos, close);
        if (head.chain_close < 0 || (!head.chain_has_else && continues_chain(result, head.else_close + 1))) {
            cursor = close + 1;
            continue;
        }

        // One closing brace goes: when the else block ends the candidate, the one of the chain's
        // last block (the else block's own takes its place), otherwise the else block's own.
        if (head.else_close == close)
            remove_brace_line(result, head.chain_close);
        else
            remove_brace_line(result, head.else_close);
        result.replace(head.head, head.if_pos + IF.size() - head.head, ELSEIF);
        cursor = jump_pos;
    }
    return result;
}

QString CodePostprocessing::format_c_style_indentation(const QString& html_text)
{
    static const QRegularExpression spaces(QStringLiteral("[ \\t]+"));
    static const QRegularExpression spaced_break(QStringLiteral("\\s*<br/>\\s*"));

    QString text = html_text;
    text.remove(NBSP);
    text.replace(spaces, QStringLiteral(" "));
    text.replace(spaced_break, BR);

    QStringList lines = text.split(BR);
    int level = 0;
    for (QString& line : lines) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const int line_level = qMax(0, level - int(line.count(QLatin1Char('}'))));
        line.prepend(NBSP.repeated(4 * line_level));
        level = line_level + int(line.count(QLatin1Char('{')));
    }
    return lines.join(BR);
}
