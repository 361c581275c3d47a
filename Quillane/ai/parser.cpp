#include "parser.h"

#include "aicodeerrors.h"
#include "linetext.h"

namespace aisyntax {

namespace {

const QString ELSE_WORD = QStringLiteral("ELSE");
const QString ELSE_IF_WORD = QStringLiteral("elseif:");
const QString JUMP_WORD = QStringLiteral("jump:");
const QString SYNTHETIC_ELSE_HEAD = QStringLiteral("jump: ELSE");

class Reader {
public:
    Reader(const QStringList& lines, const Grammar& grammar, int first_line, ParseResult& out)
        : m_lines(lines), m_grammar(grammar), m_first_line(first_line), m_out(out)
    {
    }

    // Reads lines [from, to) into block; false once reading stopped at an error.
    bool block(qsizetype from, qsizetype to, Block& block)
    {
        qsizetype i = from;
        while (i < to) {
            const QString& line = m_lines[i];
            const bool if_head = is_if_head(line);
            bool read = true;
            if (if_head || is_else_head(line))
                read = headed(i, to, if_head, block);
            else if (const qsizetype end = else_if_end(i, to); end >= 0)
                read = else_if(i, end, to, block);
            else
                read = command(i++, block);
            if (!read)
                return false;
        }
        return true;
    }

private:
    int number(qsizetype i) const { return m_first_line + int(i); }

    bool is_if_head(const QString& line) const
    {
        return !m_grammar.if_name.isEmpty() && func_name_of(line) == m_grammar.if_name;
    }
    bool is_else_head(const QString& line) const
    {
        return !m_grammar.jump_name.isEmpty() && func_name_of(line) == m_grammar.jump_name && code_part(line).toUpper().contains(ELSE_WORD);
    }
    // "jump:", blanks, then "else" in any letter case: an else head that ends an else-if chain.
    static bool ends_chain(const QString& line)
    {
        const QString text = line.trimmed();
        return text.startsWith(JUMP_WORD) && QStringView(text).mid(JUMP_WORD.size()).trimmed().startsWith(ELSE_WORD, Qt::CaseInsensitive);
    }

    // The "}" line that closes the block of the head at i: the first line after it where the count
    // of brace lines comes back to zero, -1 for none. A head not followed by a "{" line gets the
    // line after it.
    qsizetype block_end(qsizetype head, qsizetype to) const
    {
        int depth = 0;
        for (qsizetype j = head + 1; j < to; ++j) {
            if (is_brace_line(m_lines[j], QLatin1Char('{')))
                ++depth;
            else if (is_brace_line(m_lines[j], QLatin1Char('}')))
                --depth;
            if (depth == 0)
                return j;
        }
        return -1;
    }

    // The end of the block of an else-if head at i, -1 when the line is none or its block does not
    // close (then it is read as a command line).
    qsizetype else_if_end(qsizetype i, qsizetype to) const
    {
        if (!m_lines[i].trimmed().startsWith(ELSE_IF_WORD) || i + 1 >= to || !is_brace_line(m_lines[i + 1], QLatin1Char('{')))
            return -1;
        return block_end(i, to);
    }

    // The line after an else-if chain whose first block ends at end.
    qsizetype chain_end(qsizetype end, qsizetype to) const
    {
        qsizetype next = end + 1;
        while (true) {
            qsizetype at = next;
            while (at < to && m_lines[at].trimmed().isEmpty())
                ++at;
            if (at >= to)
                return next;
            if (const qsizetype block = else_if_end(at, to); block >= 0) {
                next = block + 1;
                continue;
            }
            if (ends_chain(m_lines[at]) && at + 1 < to && is_brace_line(m_lines[at + 1], QLatin1Char('{'))) {
                if (const qsizetype block = block_end(at, to); block >= 0)
                    return block + 1;
            }
            return next;
        }
    }

    Statement statement(Statement::Kind kind, qsizetype i, const QString& text) const
    {
        Statement s;
        s.kind = kind;
        s.line = number(i);
        s.column = first_column(m_lines[i]);
        s.text = text;
        return s;
    }

    // An if or else head at i with its block; i moves past the block.
    bool headed(qsizetype& i, qsizetype to, bool if_head, Block& block)
    {
        const QString& head = m_lines[i];
        const qsizetype end = block_end(i, to);
        if (end < 0)
            return stop(i, block, BracketError(QStringLiteral("Probably missing bracket")));
        if (!is_brace_line(m_lines[i + 1], QLatin1Char('{'))) {
            const QString following = if_head ? QStringLiteral("Not a bracket following if: ") : QStringLiteral("Not a bracket following else: ");
            return stop(i, block, BracketError(CodeMessage(following).strong(m_lines[i + 1])), i + 1);
        }
        // An else head's distance is its block's size: a value written on it would take its place.
        if (!if_head && code_part(head).contains(QLatin1Char('[')))
            return stop(i, block, LineError(CodeMessage(QStringLiteral("An else head takes no value: ")).strong(head)));
        block.append(statement(if_head ? Statement::Kind::If : Statement::Kind::Else, i, head));
        const qsizetype from = i + 2;
        i = end + 1;
        return this->block(from, end, block.last().body);
    }

    // An else-if head at i whose block ends at end: an else block holding the if and the rest of
    // the chain.
    bool else_if(qsizetype& i, qsizetype end, qsizetype to, Block& block)
    {
        const qsizetype rest_end = chain_end(end, to);
        const QString condition = m_lines[i].trimmed().mid(ELSE_IF_WORD.size()).trimmed();
        block.append(statement(Statement::Kind::Else, i, SYNTHETIC_ELSE_HEAD));
        Block& else_body = block.last().body;
        else_body.append(statement(Statement::Kind::If, i, QStringLiteral("if: ") + condition));
        const qsizetype from = i + 2;
        i = rest_end;
        return this->block(from, end, else_body.last().body) && this->block(end + 1, rest_end, else_body);
    }

    bool command(qsizetype i, Block& block)
    {
        const QString& line = m_lines[i];
        const QString code = code_part(line);
        const QString compact = without_blanks(code);
        if (compact == QLatin1String("{") || compact == QLatin1String("}"))
            return stop(i, block, LineUnexpectedCharaError(QStringLiteral("{{ or }}"), compact));
        if (compact.isEmpty()) {
            block.append(statement(Statement::Kind::Blank, i, line));
            EmptyLineError blank;
            blank.line = number(i);
            blank.report_to(m_out.diagnostics);
            return true;
        }
        if (!code.contains(QLatin1Char(':')))
            return stop(i, block,
                        LineError(CodeMessage(QStringLiteral("Missing "))
                                      .strong(QStringLiteral(":"))
                                      .text(QStringLiteral(" after the function name in line: "))
                                      .strong(line.trimmed())));
        block.append(statement(Statement::Kind::Command, i, line));
        return true;
    }

    // Ends reading at the line at i with the error, about line error_at (the same by default).
    template <class Error>
    bool stop(qsizetype i, Block& block, Error error, qsizetype error_at = -1)
    {
        error.line = number(error_at < 0 ? i : error_at);
        block.append(statement(Statement::Kind::Fault, i, m_lines[i]));
        error.report_to(m_out.diagnostics);
        m_out.stop = std::make_exception_ptr(error);
        return false;
    }

    const QStringList& m_lines;
    const Grammar& m_grammar;
    int m_first_line;
    ParseResult& m_out;
};

} // namespace

QStringList split_lines(const QString& text)
{
    // CRLF, or any one of the line breaks Unicode names.
    auto is_break = [](char16_t c) {
        return c == u'\n' || c == u'\r' || c == 0x0b || c == 0x0c || c == 0x1c || c == 0x1d || c == 0x1e || c == 0x85 || c == 0x2028 || c == 0x2029;
    };
    QStringList lines;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!is_break(c))
            continue;
        lines.append(text.mid(from, i - from));
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        from = i + 1;
    }
    lines.append(text.mid(from));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

ParseResult parse(const QStringList& lines, const Grammar& grammar, int first_line)
{
    ParseResult result;
    Reader(lines, grammar, first_line, result).block(0, lines.size(), result.block);
    return result;
}

} // namespace aisyntax
