/*
 * Turns the parsed statement tree into one flat command list by a recursive walk. Plain commands
 * are compiled where they stand. An if or else statement first compiles its body into a list of
 * its own, so its head can be compiled with the body's total size as its distance and placed
 * before it. Blank lines are reported and skipped, and a Fault statement raises the exception the
 * parser kept. assemble_commands reports any AICodeError to the diagnostics before letting it
 * propagate.
 */
#include "assembler.h"

#include "aicodeerrors.h"
#include "linetext.h"

namespace {

constexpr int JUMP_SIZE = 3;

// Total byte size of the commands, summed from each command's own size; an empty list gives 0.
int size_of(const CodeCommandList& commands)
{
    int size = 0;
    for (const CommandAnalyser& command : commands)
        size += command.get_size();
    return size;
}

class Assembler {
public:
    Assembler(const aisyntax::ParseResult& parsed, const CommandLineCompiler& compiler,
              aisyntax::Diagnostics& diagnostics)
        : m_parsed(parsed), m_compiler(compiler), m_diagnostics(diagnostics)
    {
    }

    void block(const aisyntax::Block& block, CodeCommandList& out)
    {
        using Kind = aisyntax::Statement::Kind;
        for (qsizetype k = 0; k < block.size(); ++k) {
            const aisyntax::Statement& s = block[k];
            switch (s.kind) {
            case Kind::Command:
                out.append(m_compiler.compile(s.text, s.line, m_diagnostics));
                break;
            case Kind::Blank:
                blank(s.line);
                break;
            case Kind::Fault:
                // A Fault statement means the parser stopped; its stored exception is raised again
                // here and ends the walk.
                if (!m_parsed.stop)
                    throw LookupError(QStringLiteral("The AI code reader stopped without an error"));
                std::rethrow_exception(m_parsed.stop);
            case Kind::If:
                // The next statement at the same level, or null at the end of the block, tells
                // if_block whether a jump-function statement follows.
                if_block(s, k + 1 < block.size() ? &block[k + 1] : nullptr, out);
                break;
            case Kind::Else:
            case Kind::EmptyElse:
                else_block(s, out);
                break;
            }
        }
    }

private:
    void blank(int line)
    {
        EmptyLineError error;
        error.line = line;
        error.report_to(m_diagnostics);
    }

    void if_block(const aisyntax::Statement& head, const aisyntax::Statement* next, CodeCommandList& out)
    {
        CodeCommandList body;
        // The body is compiled before the head so that its size is known, which also means the
        // body's problems are met first.
        block(head.body, body);
        // Example: a 9-byte body followed by an else head gives the head a distance of 9 + 3 = 12,
        // which skips that jump too. Without such a follower, the closing jump joins the body and
        // size_of counts it instead.
        const bool connected = next && aisyntax::func_name_of(next->text) == m_compiler.jump_name();
        if (!connected)
            body.append(m_compiler.closing_jump());
        out.append(m_compiler.compile_head(head.text, size_of(body) + (connected ? JUMP_SIZE : 0), head.line,
                                           m_diagnostics));
        out.append(body);
    }

    void else_block(const aisyntax::Statement& head, CodeCommandList& out)
    {
        CodeCommandList body;
        block(head.body, body);
        out.append(m_compiler.compile_head(head.text, size_of(body), head.line, m_diagnostics));
        out.append(body);
    }

    // Held by reference, so the Assembler must not outlive its arguments; assemble_commands uses
    // it only as a temporary.
    const aisyntax::ParseResult& m_parsed;
    const CommandLineCompiler& m_compiler;
    aisyntax::Diagnostics& m_diagnostics;
};

} // namespace

CodeCommandList assemble_commands(const aisyntax::ParseResult& parsed, const CommandLineCompiler& compiler,
                                  aisyntax::Diagnostics& diagnostics)
{
    CodeCommandList commands;
    try {
        Assembler(parsed, compiler, diagnostics).block(parsed.block, commands);
    } catch (const AICodeError& error) {
        // The error that stops compiling is the last of the list.
        error.report_to(diagnostics);
        throw;
    }
    return commands;
}
