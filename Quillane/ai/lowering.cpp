#include "lowering.h"

namespace aisyntax {

namespace {

// Builds the tree from the lines the byte code gives, in text order: heads open blocks and
// closing braces end the innermost open one, as a reader of the text pairs them.
class TreeBuilder {
public:
    TreeBuilder() { m_open.append(&m_root); }

    void line(Statement::Kind kind, int source)
    {
        Statement statement;
        statement.kind = kind;
        statement.source = source;
        statement.closed = kind == Statement::Kind::Command;
        m_open.last()->body.append(statement);
        ++m_lines;
        if (kind != Statement::Kind::Command)
            m_open.append(&m_open.last()->body.last());
    }
    void empty_else()
    {
        Statement statement;
        statement.kind = Statement::Kind::EmptyElse;
        m_open.last()->body.append(statement);
        ++m_lines;
    }
    void close()
    {
        // Every close has its head: a block counter exists only for an opened block.
        if (m_open.size() > 1) {
            m_open.last()->closed = true;
            m_open.removeLast();
        }
        ++m_lines;
    }
    int lines() const { return m_lines; }
    Block take() { return std::move(m_root.body); }

private:
    Statement m_root;
    QList<Statement*> m_open; // the root, then the open heads; only the last one grows
    int m_lines = 0;
};

// Counts a command off every open if block; the blocks used up close before it.
bool close_ifs(QList<int>& open_ifs, int size, TreeBuilder& tree)
{
    bool closed = false;
    for (qsizetype i = 0; i < open_ifs.size();) {
        open_ifs[i] -= size;
        if (open_ifs[i] == 0) {
            tree.close();
            open_ifs.removeAt(i);
            closed = true;
        } else {
            ++i;
        }
    }
    return closed;
}

void close_elses(QList<int>& open_elses, TreeBuilder& tree)
{
    for (qsizetype i = 0; i < open_elses.size();) {
        if (open_elses[i] == 0) {
            tree.close();
            open_elses.removeAt(i);
        } else {
            ++i;
        }
    }
}

} // namespace

Block lower(const QList<FlowCommand>& commands)
{
    TreeBuilder tree;
    // Bytes left before each open block ends; a block closes when its counter reaches exactly 0.
    QList<int> open_ifs;
    QList<int> open_elses;
    // The line count when the last closing jump was left out, -1 when the last command was none.
    int hidden_jump_at = -1;
    for (int k = 0; k < commands.size(); ++k) {
        const FlowCommand& command = commands[k];
        const bool after_if_block = close_ifs(open_ifs, command.size, tree);
        close_elses(open_elses, tree);
        if (hidden_jump_at >= 0 && hidden_jump_at == tree.lines() && command.op_id == OP_JUMP)
            tree.empty_else();
        hidden_jump_at = -1;

        bool pushed_else = false;
        if (command.op_id == OP_IF) {
            open_ifs.append(command.distance);
            tree.line(Statement::Kind::If, k);
        } else if (command.op_id == OP_JUMP) {
            if (command.distance & 0x8000) {
                tree.line(Statement::Kind::Command, k);
            } else if (command.distance == 0 && after_if_block && !command.has_comment) {
                hidden_jump_at = tree.lines();
            } else {
                open_elses.append(command.distance);
                pushed_else = true;
                tree.line(Statement::Kind::Else, k);
            }
        } else {
            tree.line(Statement::Kind::Command, k);
        }
        for (qsizetype i = 0; i < open_elses.size() - (pushed_else ? 1 : 0); ++i)
            open_elses[i] -= command.size;
    }
    for (const int remaining : open_elses)
        if (remaining == 0)
            tree.close();
    return tree.take();
}

} // namespace aisyntax
