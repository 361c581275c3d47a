#pragma once
// An AI section as its code text shows it: a list of statements, where an if head and an else
// head own the block written below them in braces. The byte code has no blocks, only jumps; the
// tree is what those jumps mean, and the one place the text layout is worked out from.
#include <QList>

namespace aisyntax {

struct Statement {
    enum class Kind {
        Command,   // one command line (a backward jump included)
        If,        // an if head and its block
        Else,      // a forward jump shown as an else head and its block
        EmptyElse, // an else head with an empty block that stands for no command (see lowering)
    };
    Kind kind = Kind::Command;
    int source = -1;       // the command it stands for: its position in the section, -1 for none
    QList<Statement> body; // the block of an if or else head
    bool closed = true;    // false for a block whose jump never lands on a command boundary

    bool has_block() const { return kind != Kind::Command; }
    bool is_else() const { return kind == Kind::Else || kind == Kind::EmptyElse; }
};

using Block = QList<Statement>;

} // namespace aisyntax
