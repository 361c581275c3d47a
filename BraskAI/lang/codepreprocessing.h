#pragma once
// Text transform applied to AI code before compiling (plain text, newline-separated lines).
#include <QString>

class CodePreprocessing {
public:
    // Unfolds every "elseif:" head into an else block that holds an if and the rest of the chain
    // (the following else-if heads and the final else head). An else-if whose block has no "{" or
    // never closes stops the unfolding; the text is returned as it then stands, and the compiler
    // reports the leftover head.
    static QString transform_all_elseif_blocks(const QString& code_text);
};
