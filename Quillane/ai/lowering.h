#pragma once
// From a section's commands to its tree: which jumps open and close blocks. Only what the jumps
// need is read from a command, so the tree is built without decoding anything.
#include "syntax.h"

#include <QList>

namespace aisyntax {

constexpr int OP_IF = 2;
constexpr int OP_JUMP = 35;

// What the block structure needs of one command.
struct FlowCommand {
    int op_id = 0;
    int size = 0;     // bytes, op code included
    int distance = 0; // the stored 16-bit distance of an if or jump (unsigned), else 0
    bool has_comment = false;
};

// The tree of a section. An if block ends where its distance is used up; the jump command right
// after it is its closing jump, left out of the text when its distance is 0 and it has no comment
// (the compiler adds it back), else shown as an else head whose block spans its distance. A block
// whose distance passes a command boundary without landing on one never closes. A closing jump
// left out and directly followed by another jump is shown as an empty else block, so the compiler
// does not take that jump for the block's end.
Block lower(const QList<FlowCommand>& commands);

} // namespace aisyntax
