#pragma once
// Text transform applied to AI code before compiling (plain text, newline-separated lines).
#include <QList>
#include <QString>
#include <QStringList>

class CodePreprocessing {
public:
    // Unfolds every "elseif:" head into an else block that holds an if and the rest of the chain
    // (the following else-if heads and the final else head). An else-if whose block has no "{" or
    // never closes stops the unfolding; the text is returned as it then stands, and the compiler
    // reports the leftover head.
    static QString transform_all_elseif_blocks(const QString& code_text);

    // The number (from 1) in the written lines of each line of their unfolding: a line kept as it
    // was takes its own, a line the unfolding added takes the one of the head it comes from, a
    // closing brace it added the one of the line before it.
    static QList<int> line_numbers(const QStringList& written, const QStringList& unfolded);
};
