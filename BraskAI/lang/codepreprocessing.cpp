#include "codepreprocessing.h"

#include "codetextscan.h"

#include <QStringView>

namespace {

const QString ELSEIF = QStringLiteral("elseif:");
const QString JUMP = QStringLiteral("jump:");
const QString ELSE = QStringLiteral("else");

qsizetype skip_white(const QString& text, qsizetype pos)
{
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
    return pos;
}

using codetextscan::matching_brace;

// Position just after the block of the head at pos (from the first "{" after it to its match),
// or -1 when there is no "{" or it never closes.
qsizetype head_block_end(const QString& text, qsizetype pos)
{
    const qsizetype open = text.indexOf(QLatin1Char('{'), pos);
    if (open < 0)
        return -1;
    const qsizetype close = matching_brace(text, open);
    return close < 0 ? -1 : close + 1;
}

bool is_else_head(const QString& text, qsizetype pos)
{
    if (!QStringView(text).mid(pos).startsWith(JUMP))
        return false;
    const qsizetype p = skip_white(text, pos + JUMP.size());
    return QStringView(text).mid(p).startsWith(ELSE, Qt::CaseInsensitive);
}

} // namespace

QString CodePreprocessing::transform_all_elseif_blocks(const QString& code_text)
{
    QString text = code_text;
    // Every round turns one "elseif:" into "if: " (the condition and content are kept as they
    // are), so the number of "elseif:" in the text falls by one each time and the loop ends.
    while (true) {
        const qsizetype start = text.indexOf(ELSEIF);
        if (start < 0)
            break;
        const qsizetype open = text.indexOf(QLatin1Char('{'), start);
        if (open < 0)
            break;
        const qsizetype close = matching_brace(text, open);
        if (close < 0)
            break;
        const qsizetype block_end = close + 1;

        // The else block opened here closes after the rest of the chain: the following else-if
        // heads and a final else head, each with a block that closes.
        qsizetype flow_end = block_end;
        while (true) {
            const qsizetype next = skip_white(text, flow_end);
            if (QStringView(text).mid(next).startsWith(ELSEIF)) {
                const qsizetype end = head_block_end(text, next);
                if (end < 0)
                    break;
                flow_end = end;
                continue;
            }
            if (is_else_head(text, next)) {
                const qsizetype end = head_block_end(text, next);
                if (end >= 0)
                    flow_end = end;
            }
            break;
        }

        const QString condition = text.mid(start + ELSEIF.size(), open - start - ELSEIF.size()).trimmed();
        const QString content = text.mid(open + 1, close - open - 1).trimmed();
        QString replacement = QStringLiteral("jump: ELSE\n{\nif: ") + condition + QStringLiteral("\n{\n");
        if (!content.isEmpty())
            replacement += content + QLatin1Char('\n');
        replacement += QLatin1Char('}');

        text.replace(start, block_end - start, replacement);
        flow_end += replacement.size() - (block_end - start);
        text.insert(flow_end, QStringLiteral("\n}"));
    }
    return text;
}

QList<int> CodePreprocessing::line_numbers(const QStringList& written, const QStringList& unfolded)
{
    // The unfolding keeps the written lines in order (trimmed at most) and only adds lines between
    // them, so one walk through both pairs them.
    QList<int> numbers;
    numbers.reserve(unfolded.size());
    qsizetype next = 0; // the first written line not paired yet
    int current = written.isEmpty() ? 0 : 1;
    for (const QString& line : unfolded) {
        const QStringView trimmed = QStringView(line).trimmed();
        if (next < written.size() && QStringView(written[next]).trimmed() == trimmed) {
            current = int(++next);
        } else if (next < written.size() && trimmed.startsWith(QLatin1String("if: ")) && written[next].contains(ELSEIF)) {
            // The if of an unfolded else-if head.
            current = int(++next);
        } else if (next < written.size() && trimmed != u"}") {
            // An added head or brace line: it belongs to the written line it stands before.
            current = int(next + 1);
        }
        numbers.append(current);
    }
    return numbers;
}
