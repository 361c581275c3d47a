#pragma once
// An AI section as its code text shows it: a list of statements, where an if head and an else
// head own the block written below them in braces. The byte code has no blocks, only jumps; the
// tree is what those jumps mean, and the one place the text layout is worked out from.
//
// The same tree comes from reading code text (see parser.h): its statements then carry the line
// they were read from, and two more kinds keep the places where the text holds no command.
#include <QList>
#include <QString>

namespace aisyntax {

struct Statement {
    enum class Kind {
        Command,   // one command line (a backward jump included)
        If,        // an if head and its block
        Else,      // a forward jump shown as an else head and its block
        EmptyElse, // an else head with an empty block that stands for no command (see lowering)
        Blank,     // read text only: a blank or comment-only line
        Fault,     // read text only: where reading stopped at an error
    };
    Kind kind = Kind::Command;
    int source = -1;       // the command it stands for: its position in the section, -1 for none
    QList<Statement> body; // the block of an if or else head
    bool closed = true;    // false for a block whose jump never lands on a command boundary

    // Read text only.
    int line = 0;   // of the code text (from 1)
    int column = 0; // of the line's first written character (from 1), 0 for none
    QString text;   // the head or command line as written ("if: ..." for an else-if's if)

    bool has_block() const { return kind == Kind::If || kind == Kind::Else || kind == Kind::EmptyElse; }
    bool is_else() const { return kind == Kind::Else || kind == Kind::EmptyElse; }
};

using Block = QList<Statement>;

} // namespace aisyntax
