#pragma once
// Text transforms applied to rendered AI code (rich text: lines end with "<br/>", indentation is
// made of "&nbsp;" entities). The byte code has no else-if: a chain of conditions is an else
// block holding an if, nested once per branch. For reading, such chains are shown flat.
#include <QString>

class CodePostprocessing {
public:
    // Folds every else block that holds nothing but one if chain into an "elseif:" head, repeatedly,
    // so n nested else-ifs become n flat heads. An else block that never closes stops the folding:
    // it and everything after it are left as they are.
    static QString postprocessing_code_txt(const QString& code_text);

    // Re-indents rendered text by its braces: four "&nbsp;" per level, a line's closing braces
    // taking effect before it and its opening braces after it.
    static QString format_c_style_indentation(const QString& html_text);
};
