#pragma once
// Reading AI code text into its tree (syntax.h), with the problems found on the way.
//
// Grammar of one section (lines end at any line break):
//   command line  "name: free words [param] [param] ...  // comment"
//   if head       a line of the if function, then a block
//   else head     a line of the jump function holding "ELSE" (any letter case), then a block
//   else-if head  "elseif: condition", then a block: an else block holding an if with that
//                 condition, and the rest of the chain (the following else-if heads and a final
//                 else head, each with its block)
//   block         a "{" line, the block's lines, the matching "}" line
// Only the function name and the bracketed values count; the words around them are ignored.
//
// Reading stops at the first error about the shape of the text: a head without its block, a brace
// line where a command belongs, a line without ":" or an else head holding a value. That error is
// kept as a Fault statement at the place it was found, so that compiling the tree meets it in the
// order the problems appear.
#include "diagnostic.h"
#include "syntax.h"

#include <QString>
#include <QStringList>
#include <exception>

namespace aisyntax {

// The function names the grammar gives a meaning to.
struct Grammar {
    QString if_name;
    QString jump_name;
};

struct ParseResult {
    Block block;
    // Blank lines (EmptyLineError, compiling goes on), then the error that stopped reading, if any.
    Diagnostics diagnostics;
    // That error, an AICodeError, to raise when compiling reaches its Fault statement.
    std::exception_ptr stop;
};

// Splits text into lines at any line break; a final line break adds no empty line.
QStringList split_lines(const QString& text);

// Reads the lines; the statements and diagnostics name them counting the first as first_line.
ParseResult parse(const QStringList& lines, const Grammar& grammar, int first_line = 1);

} // namespace aisyntax
