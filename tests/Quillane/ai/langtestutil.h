#pragma once
// Small helpers shared by the code language tests: code lines, their tree and their layout.
#include "printer.h"
#include "syntax.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace langtest {

// The non-empty lines of a text, trimmed, indentation removed.
inline QStringList lines_of(const QString& text)
{
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    return out;
}

// A random well-formed section as code lines: commands, if blocks with or without else blocks,
// and else blocks of their own, nested up to depth levels.
inline void random_block(QRandomGenerator& rng, int depth, QStringList& out, int& counter)
{
    const int statements = int(rng.bounded(4));
    for (int i = 0; i < statements; ++i) {
        const int kind = depth > 0 ? int(rng.bounded(6)) : 0;
        const QString id = QString::number(++counter);
        if (kind <= 1) {
            out << QStringLiteral("stop: Stop ") + id;
        } else if (kind <= 4) {
            out << QStringLiteral("if: If with Subject ID [2], condition ") + id << QStringLiteral("{");
            random_block(rng, depth - 1, out, counter);
            out << QStringLiteral("}");
            if (kind >= 3) {
                out << QStringLiteral("jump: ELSE") << QStringLiteral("{");
                random_block(rng, depth - 1, out, counter);
                out << QStringLiteral("}");
            }
        } else {
            out << QStringLiteral("jump: ELSE") << QStringLiteral("{");
            random_block(rng, depth - 1, out, counter);
            out << QStringLiteral("}");
        }
    }
}

// A nested else-if chain of n branches after an if, optionally closed by a plain else.
inline QStringList nested_chain(int n, bool final_else)
{
    QStringList lines{QStringLiteral("if: A0"), QStringLiteral("{"), QStringLiteral("stop: a0"), QStringLiteral("}")};
    for (int i = 1; i <= n; ++i) {
        lines << QStringLiteral("jump: ELSE") << QStringLiteral("{") << QStringLiteral("if: A%1").arg(i)
              << QStringLiteral("{") << QStringLiteral("stop: a%1").arg(i) << QStringLiteral("}");
    }
    if (final_else)
        lines << QStringLiteral("jump: ELSE") << QStringLiteral("{") << QStringLiteral("stop: last")
              << QStringLiteral("}");
    for (int i = 0; i < n; ++i)
        lines << QStringLiteral("}");
    return lines;
}

// The tree of code lines as a reader pairs them: an "if:" or "jump: ELSE" head followed by a "{"
// line owns the block up to the matching "}" line; any other line, stray braces included, is a
// line of its own. The statements' sources are the line positions.
inline aisyntax::Block tree_of(const QStringList& lines)
{
    using aisyntax::Statement;
    static const QRegularExpression else_head(QStringLiteral("^jump:\\s*ELSE"), QRegularExpression::CaseInsensitiveOption);
    Statement root;
    QList<Statement*> open{&root};
    bool head_pending = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        QList<Statement>& block = open.last()->body;
        if (line == QLatin1String("{") && head_pending) {
            open.append(&block.last());
            head_pending = false;
            continue;
        }
        if (line == QLatin1String("}") && open.size() > 1) {
            open.last()->closed = true;
            open.removeLast();
            continue;
        }
        Statement statement;
        statement.source = i;
        const bool head = i + 1 < lines.size() && lines[i + 1].trimmed() == QLatin1String("{");
        if (head && line.startsWith(QLatin1String("if:"), Qt::CaseInsensitive))
            statement.kind = Statement::Kind::If;
        else if (head && else_head.match(line).hasMatch())
            statement.kind = Statement::Kind::Else;
        statement.closed = !statement.has_block();
        head_pending = statement.has_block();
        block.append(statement);
    }
    return root.body;
}

// Code lines laid out by the printer.
inline QString printed(const QStringList& lines)
{
    return aisyntax::print(tree_of(lines), [&lines](const aisyntax::Statement& s) { return lines[s.source]; });
}

} // namespace langtest
