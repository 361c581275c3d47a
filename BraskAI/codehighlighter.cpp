/*
 * A syntax highlighter that colours each bracketed value of a line in one colour, stopping at a
 * line comment; set_color re-runs it only when the colour really changes.
 */
#include "codehighlighter.h"

CodeHighlighter::CodeHighlighter(QTextDocument* document, const QColor& color)
    : QSyntaxHighlighter(document), m_color(color)
{
}

void CodeHighlighter::set_color(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    rehighlight();
}

void CodeHighlighter::highlightBlock(const QString& text)
{
    // A value runs from "[" to the next "]"; a comment is not code.
    const qsizetype comment = text.indexOf(QLatin1String("//"));
    const qsizetype end = comment < 0 ? text.size() : comment;
    for (qsizetype open = text.indexOf(QLatin1Char('[')); open >= 0 && open < end;
         open = text.indexOf(QLatin1Char('['), open + 1)) {
        const qsizetype close = text.indexOf(QLatin1Char(']'), open);
        // A "[" with no "]" before the comment ends the colouring of that line.
        if (close < 0 || close >= end)
            break;
        // The span includes both brackets: in "a [12] b", open 2 and close 5 colour 4 characters.
        setFormat(int(open), int(close - open + 1), m_color);
        // The next search starts after close, so a "[" inside a value never starts another one.
        open = close;
    }
}
