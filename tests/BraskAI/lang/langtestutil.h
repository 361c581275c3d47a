#pragma once
// Small helpers shared by the code language tests: rendered text from code lines and back.
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace langtest {

// Rendered form of code lines: four "&nbsp;" per brace level, each line followed by "<br/>"
// (the layout the renderer hands to the folding).
inline QString rendered(const QStringList& lines)
{
    QString out;
    int level = 0;
    for (const QString& line : lines) {
        if (line.trimmed() == QLatin1String("}"))
            level = qMax(0, level - 1);
        out += QStringLiteral("&nbsp;").repeated(4 * level) + line + QStringLiteral("<br/>");
        if (line.trimmed() == QLatin1String("{"))
            ++level;
    }
    return out;
}

// The editor's plain form of rendered text: line breaks become newlines, "&nbsp;" spaces.
inline QString plain(const QString& rendered_text)
{
    QString text = rendered_text;
    text.replace(QStringLiteral("<br/>"), QStringLiteral("\n"));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return text;
}

// The non-empty lines of a text (plain or rendered), trimmed, indentation removed.
inline QStringList lines_of(const QString& text)
{
    QStringList out;
    for (const QString& line : plain(text).split(QLatin1Char('\n'))) {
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

} // namespace langtest
