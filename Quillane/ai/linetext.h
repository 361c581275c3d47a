#pragma once
// The parts of one line of AI code text: "name: free words [param] ...  // comment".
#include <QString>

namespace aisyntax {

inline const QString COMMENT_MARK = QStringLiteral("//");

// The part of a line before its first "//".
inline QString code_part(const QString& line)
{
    const qsizetype comment = line.indexOf(COMMENT_MARK);
    return comment < 0 ? line : line.left(comment);
}

// The text without spaces and tabs.
inline QString without_blanks(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char(' '));
    out.remove(QLatin1Char('\t'));
    return out;
}

// The function name of a line: its code part up to the first ":", blanks removed; empty when the
// code part has no ":".
inline QString func_name_of(const QString& line)
{
    const QString code = code_part(line);
    const qsizetype colon = code.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : without_blanks(code.left(colon));
}

// A line holding one brace and spaces (a tab makes it no brace line).
inline bool is_brace_line(const QString& line, QChar brace)
{
    qsizetype found = 0;
    for (const QChar c : line) {
        if (c == brace)
            ++found;
        else if (c != QLatin1Char(' '))
            return false;
    }
    return found == 1;
}

// The column (from 1) of the first character of text that is no blank, 0 for none.
inline int first_column(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] != QLatin1Char(' ') && text[i] != QLatin1Char('\t'))
            return int(i) + 1;
    return 0;
}

} // namespace aisyntax
