/*
 * Renders a command as rich text for the editor. The AI data of game_data gives each comparator's
 * HTML form, one list for rows and one for BraskAI code. replace_comparators swaps these in
 * without touching existing line breaks. render wraps each parameter in a coloured span, appends
 * the command's added texts and hands the pieces to compose_text. text builds a fresh instance for
 * every call, so render on a kept instance avoids reloading the lists.
 */
#include "commandrichtext.h"

#include "gamedata.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString LINE_BREAK = QStringLiteral("<br/>");

QStringList string_list(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& item : value.toArray())
        out.append(item.toString());
    return out;
}

// Comparators in their rich-text form, the longest match first, in one pass: a comparator such as
// "<" must not touch the line breaks ("<br/>") of the text, nor a text it has already produced.
QString replace_comparators(const QString& text, const QStringList& from, const QStringList& to)
{
    // All three spellings of a line break are copied as they are before any comparator is tried.
    static const QString BREAKS[] = {QStringLiteral("<br/>"), QStringLiteral("<br />"), QStringLiteral("<br>")};
    // Characters that can begin a line break or a comparator; the runs between them are copied whole.
    QString starts = QStringLiteral("<");
    // Only positions present in both lists count, so a longer from list is cut to the length of
    // the to list.
    for (qsizetype k = 0; k < from.size() && k < to.size(); ++k)
        if (!from[k].isEmpty())
            starts += from[k].front();
    QString out;
    out.reserve(text.size() + 8);
    qsizetype i = 0;
    // Worked through with from {"<", "<="} and to {"&lt;", "&le;"} on "a<=b<br/>": "a" is copied
    // as a run, at "<" both entries match and the longer "<=" gives "&le;", "b" is copied, and
    // "<br/>" is copied whole.
    while (i < text.size()) {
        qsizetype run_end = i;
        while (run_end < text.size() && !starts.contains(text[run_end]))
            ++run_end;
        out += QStringView(text).mid(i, run_end - i);
        i = run_end;
        if (i >= text.size())
            break;
        bool done = false;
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
        qsizetype best = -1;
        for (qsizetype k = 0; k < from.size() && k < to.size(); ++k) {
            if (!from[k].isEmpty() && QStringView(text).mid(i).startsWith(from[k]) && (best < 0 || from[k].size() > from[best].size()))
                best = k;
        }
        if (best >= 0) {
            out += to[best];
            i += from[best].size();
        } else {
            // A start character that begins nothing is copied alone, so the scan always moves
            // forward.
            out += text[i];
            ++i;
        }
    }
    return out;
}

} // namespace

CommandRichText::CommandRichText(const GameData& game_data)
    : m_comparators_html(string_list(game_data.ai_data_json.value(QStringLiteral("list_comparator_html")))),
      m_comparators_code_html(string_list(game_data.ai_data_json.value(QStringLiteral("list_comparator_braskAI_html"))))
{
}

QString CommandRichText::text(const CommandAnalyser& command, const QString& color, bool with_size, bool raw,
                              bool for_code, bool comment)
{
    return CommandRichText(*command.game_data).render(command, color, with_size, raw, for_code, comment);
}

QString CommandRichText::render(const CommandAnalyser& command, const QString& color, bool with_size, bool raw,
                                bool for_code, bool comment) const
{
    // Comparators come from the command's table and are matched by position to the HTML list that
    // for_code picks.
    const QStringList& to = for_code ? m_comparators_code_html : m_comparators_html;
    const QStringList& from = command.table().list_comparator;
    const QString span = QStringLiteral("<span style=\"color:") + color + QStringLiteral(";\">");

    const QString text = replace_comparators(command.get_raw_text(), from, to);
    QStringList params = command.get_text_param();
    for (QString& param : params) {
        // In code the brackets are added before replacing, so they sit inside the coloured span.
        if (for_code)
            param = CommandAnalyser::PARAM_CHAR_LEFT + param + CommandAnalyser::PARAM_CHAR_RIGHT;
        param = span + replace_comparators(param, from, to) + QStringLiteral("</span>");
    }
    for (const CommandAnalyser::AddedText& added : command.get_added_texts())
        if (added.id >= 0 && added.id < params.size())
            params[added.id] += added.line_break_after ? added.text + LINE_BREAK : added.text;
    // The comment flag decides whether compose_text shows the comment or leaves it out.
    return command.compose_text(text, params, with_size, raw, for_code,
                                comment ? CommandAnalyser::Comment::SHOWN : CommandAnalyser::Comment::LEFT_OUT);
}
