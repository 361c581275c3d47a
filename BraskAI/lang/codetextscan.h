#pragma once
// Small scanning helper shared by the else-if transforms.
#include <QString>

namespace codetextscan {

// Index of the "}" that closes the "{" at open_pos, or -1 when it never closes.
inline qsizetype matching_brace(const QString& text, qsizetype open_pos)
{
    int depth = 0;
    for (qsizetype i = open_pos; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('{')) {
            ++depth;
        } else if (text[i] == QLatin1Char('}')) {
            if (--depth == 0)
                return i;
        }
    }
    return -1;
}

} // namespace codetextscan
