/*
 * Turns a statement tree into a list of printed lines and then into plain text. Layout walks each
 * block in order and gives every statement a Head line at its level; a statement with a block also
 * gets an Open line, its body one level deeper, and a Close line when the block is closed. Where
 * an else block passes the folds test, it is flattened into else-if lines at the else's own level.
 * print indents each line by its level and writes the head through written_head. Layout keeps
 * references to the HeadText and PrintedLine keeps pointers to statements, so both must outlive
 * their use.
 */
#include "printer.h"

#include <QRegularExpression>

namespace aisyntax {

namespace {

const QString IF_WORD = QStringLiteral("if:");
const QString ELSE_IF_WORD = QStringLiteral("elseif:");

// "jump:", blanks, "ELSE" and nothing else (any letter case): an else head without a comment.
bool is_bare_else_head(const QString& text)
{
    // Anchored at both ends, so "jump: ELSE // note" is not bare; folding such a head would drop
    // its text.
    static const QRegularExpression bare(QStringLiteral("^\\s*jump:\\s*ELSE\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return bare.match(text).hasMatch();
}

// An else head, comment or not: what reading the text back takes as the continuation of a chain.
bool is_else_head(const QString& text)
{
    // Only the start is anchored, so a head with a comment after ELSE still counts.
    static const QRegularExpression head(QStringLiteral("^\\s*jump:\\s*ELSE"), QRegularExpression::CaseInsensitiveOption);
    return head.match(text).hasMatch();
}

class Layout {
public:
    explicit Layout(const HeadText& head_text) : m_head_text(head_text) {}

    void block(const Block& statements, int level)
    {
        // Each statement sees the one after it (null for the last), which folds needs to test how
        // a chain continues.
        for (qsizetype i = 0; i < statements.size(); ++i)
            statement(statements[i], i + 1 < statements.size() ? &statements[i + 1] : nullptr, level);
    }
    QList<PrintedLine> take() { return std::move(m_lines); }

private:
    // `next` is what follows the statement in the text once folded.
    void statement(const Statement& s, const Statement* next, int level)
    {
        // Example: else{ if A{..} else{ if B{..} } } prints "elseif: A" here, then passes the
        // trailing else to statement with the same next, where it folds again into "elseif: B".
        if (folds(s, next)) {
            headed_block(s.body[0], level, true);
            if (s.body.size() == 2)
                statement(s.body[1], next, level);
            return;
        }
        headed_block(s, level, false);
    }

    void headed_block(const Statement& s, int level, bool else_if)
    {
        m_lines.append(PrintedLine{PrintedLine::Role::Head, level, &s, else_if});
        if (!s.has_block())
            return;
        m_lines.append(PrintedLine{PrintedLine::Role::Open, level, nullptr, false});
        block(s.body, level + 1);
        // An unclosed block prints its body with no "}" line.
        if (s.closed)
            m_lines.append(PrintedLine{PrintedLine::Role::Close, level, nullptr, false});
    }

    bool folds(const Statement& s, const Statement* next) const
    {
        // Only a closed else holding one or two statements can fold.
        if (s.kind != Statement::Kind::Else || !s.closed || s.body.isEmpty() || s.body.size() > 2)
            return false;
        const Statement& inner = s.body[0];
        if (inner.kind != Statement::Kind::If || !inner.closed || !is_bare_else_head(m_head_text(s)))
            return false;
        const QString if_head = m_head_text(inner).trimmed();
        // The if head must start with "if:" (any case) so that written_head can turn it into
        // "elseif:".
        if (!if_head.startsWith(IF_WORD, Qt::CaseInsensitive) || if_head.contains(QLatin1Char('{')) || if_head.contains(QLatin1Char('}')))
            return false;
        if (s.body.size() == 2) {
            const Statement& tail = s.body[1];
            return tail.is_else() && tail.closed && is_bare_else_head(m_head_text(tail));
        }
        // With no final else, an else head right after would be read back as this chain's final
        // else, so the else stays nested.
        return !(next && next->is_else() && is_else_head(m_head_text(*next)));
    }

    const HeadText& m_head_text;
    QList<PrintedLine> m_lines;
};

} // namespace

QList<PrintedLine> layout(const Block& block, const HeadText& head_text)
{
    Layout out(head_text);
    out.block(block, 0);
    return out.take();
}

QString written_head(const PrintedLine& line, const QString& head_text)
{
    // Only spaces and tabs count as blanks here.
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    QString text = head_text;
    text.replace(blanks, QStringLiteral(" "));
    text = text.trimmed();
    // The match ignores case, but the replacement is always the lowercase word: "IF: x" becomes
    // "elseif: x".
    if (line.else_if && text.startsWith(IF_WORD, Qt::CaseInsensitive))
        text.replace(0, IF_WORD.size(), ELSE_IF_WORD);
    return text;
}

QString print(const Block& block, const HeadText& head_text)
{
    QString out;
    const QString indent = QStringLiteral("    ");
    for (const PrintedLine& line : layout(block, head_text)) {
        out += indent.repeated(line.level);
        switch (line.role) {
        case PrintedLine::Role::Head:
            out += written_head(line, head_text(*line.statement));
            break;
        case PrintedLine::Role::Open:
            out += QLatin1Char('{');
            break;
        case PrintedLine::Role::Close:
            out += QLatin1Char('}');
            break;
        }
        out += QLatin1Char('\n');
    }
    return out;
}

} // namespace aisyntax
