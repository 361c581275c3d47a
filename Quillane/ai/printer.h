#pragma once
// The layout of a section's tree as code text: one line per head or command, braces on lines of
// their own, four spaces per block level, and else-if chains shown flat.
//
// The byte code has no else-if: a chain of conditions is an else block holding an if, nested once
// per branch. An else block is shown as an "elseif:" head when it holds nothing but one if (and
// optionally one else after it), its head is a bare "jump: ELSE" and the if head holds no brace; a
// chain without a final else is kept as it is before another else head, which reading the text
// back would pull into the chain.
#include "syntax.h"

#include <QList>
#include <QString>
#include <functional>

namespace aisyntax {

// One line of the layout. A head line of an else-if shows the if head with its "if:" turned into
// "elseif:".
struct PrintedLine {
    enum class Role { Head,
                      Open,
                      Close };
    Role role = Role::Head;
    int level = 0;
    const Statement* statement = nullptr; // the head's statement (Head lines only)
    bool else_if = false;
};

// The text of a statement's head line ("name: ..." for a command, "if: ..." for an if head,
// "jump: ELSE..." for an else head).
using HeadText = std::function<QString(const Statement&)>;

// The lines of a tree, in order. The head texts decide the folding only; the statements of the
// tree must outlive the lines.
QList<PrintedLine> layout(const Block& block, const HeadText& head_text);

// The head text as it is written: blank runs as one space, no blanks around it, "if:" turned into
// "elseif:" for an else-if.
QString written_head(const PrintedLine& line, const QString& head_text);

// The plain code text of a tree: every line indented, each followed by a newline.
QString print(const Block& block, const HeadText& head_text);

} // namespace aisyntax
