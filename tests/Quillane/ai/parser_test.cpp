/*
 * Tests the line reader that turns code text into a statement tree. It unfolds else-if chains into
 * nested else blocks that each hold an if, reads an unfinished else-if head as a command line, and
 * gives every statement its line and column. It also checks that printed layouts read back to the
 * same tree. parsed wraps split_lines and parse with one fixed grammar. unfolded turns a tree back
 * into lines with every block written out, so the expected results can be written as plain line
 * lists. with_colons lets test rows use bare one-letter commands.
 */
#include "langtestutil.h"
#include "parser.h"

#include <QtTest>

using aisyntax::Statement;
using langtest::lines_of;

namespace {

// The single grammar that every parse in this file uses.
const aisyntax::Grammar GRAMMAR{QStringLiteral("if"), QStringLiteral("jump")};

// first_line sets the number of the text's first line; the statements' line numbers count on from
// it.
aisyntax::ParseResult parsed(const QString& text, int first_line = 1)
{
    return aisyntax::parse(aisyntax::split_lines(text), GRAMMAR, first_line);
}

// The tree as lines with every block written out (no else-if folding): a head, "{", its block,
// "}"; blank lines left out, the line where reading stopped as "FAULT".
void unfolded(const aisyntax::Block& block, QStringList& out)
{
    // Heads are trimmed, so indentation in the input has no effect on the output. A block is
    // always written as "{", body, "}", so a folded else-if comes out as its else head with the if
    // nested inside.
    for (const Statement& s : block) {
        if (s.kind == Statement::Kind::Blank)
            continue;
        out << (s.kind == Statement::Kind::Fault ? QStringLiteral("FAULT") : s.text.trimmed());
        if (!s.has_block())
            continue;
        out << QStringLiteral("{");
        unfolded(s.body, out);
        out << QStringLiteral("}");
    }
}

// Parses the text and flattens its tree in a single call.
QStringList unfolded(const QString& text)
{
    QStringList out;
    unfolded(parsed(text).block, out);
    return out;
}

// The reader needs a ":" on a command line: one-word lines are made commands.
QString with_colons(const QString& text)
{
    // Only a line made of a single lowercase letter, with optional spaces around it, gets a colon
    // appended: "a" becomes "a:" and "  b" becomes "  b:", while "stop: s" is left as it is.
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n')))
        out << (QRegularExpression(QStringLiteral("^\\s*[a-z]\\s*$")).match(line).hasMatch() ? line + QLatin1Char(':') : line);
    return out.join(QLatin1Char('\n'));
}

// Only characters are appended and no lines are added, so splitting again gives back the same
// number of lines.
QStringList with_colons(const QStringList& lines)
{
    return with_colons(lines.join(QLatin1Char('\n'))).split(QLatin1Char('\n'));
}

} // namespace

class ParserTest : public QObject {
    Q_OBJECT

private slots:
    void else_if_chains_data();
    void else_if_chains();
    void unfinished_else_if_is_a_command_line_data();
    void unfinished_else_if_is_a_command_line();
    void statements_name_their_lines();
    void printed_chains_read_back_to_their_tree();
};

void ParserTest::else_if_chains_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("expected");

    // Each folded else-if becomes an else holding an if, so the two else-ifs leave two extra "}"
    // lines at the end.
    QTest::newRow("chain of two else-ifs and an else")
        << "if: A\n{\na\n}\nelseif: B\n{\nb\n}\nelseif: C\n{\nc\n}\njump: ELSE\n{\nd\n}\n"
        << QStringList{"if: A", "{", "a", "}", "jump: ELSE", "{", "if: B", "{", "b", "}", "jump: ELSE", "{", "if: C",
                       "{", "c", "}", "jump: ELSE", "{", "d", "}", "}", "}"};
    // The command between the chains ends the first one, so "if: C" starts a new chain at top
    // level.
    QTest::newRow("two chains with a command between")
        << "if: A\n{\na\n}\nelseif: B\n{\nb\n}\nstop: s\nif: C\n{\nc\n}\nelseif: D\n{\nd\n}"
        << QStringList{"if: A", "{", "a", "}", "jump: ELSE", "{", "if: B", "{", "b", "}", "}", "stop: s", "if: C", "{",
                       "c", "}", "jump: ELSE", "{", "if: D", "{", "d", "}", "}"};
    QTest::newRow("empty else-if block") << "if: A\n{\n}\nelseif: B\n{\n}"
                                         << QStringList{"if: A", "{", "}", "jump: ELSE", "{", "if: B", "{", "}", "}"};
    // An else-if head is matched whatever its case and indentation, and its comment stays in the
    // if head. An explicit else head keeps its own spacing and case, since it is only trimmed.
    QTest::newRow("else head in any case, indented")
        << "if: A\n{\n}\n  elseif:   B  // note\n  {\n    b\n  }\n  jump:  else\n  {\n  d\n  }\nstop: t"
        << QStringList{"if: A", "{", "}", "jump: ELSE", "{", "if: B  // note", "{", "b", "}", "jump:  else", "{", "d",
                       "}", "}", "stop: t"};
    QTest::newRow("else-if nested in a block")
        << "if: A\n{\nif: B\n{\n}\nelseif: C\n{\nc\n}\n}\nelseif: D\n{\n}"
        << QStringList{"if: A", "{", "if: B", "{", "}", "jump: ELSE", "{", "if: C", "{", "c", "}", "}", "}",
                       "jump: ELSE", "{", "if: D", "{", "}", "}"};
    QTest::newRow("no else-if") << "if: A\n{\n}\njump: ELSE\n{\n}" << QStringList{"if: A", "{", "}", "jump: ELSE", "{", "}"};
    // Read by lines: braces and "elseif:" in comments are only words.
    QTest::newRow("brace in a comment of an else-if block")
        << "if: A\n{\n}\nelseif: B\n{\nstop: s // {\n}\nstop: t"
        << QStringList{"if: A", "{", "}", "jump: ELSE", "{", "if: B", "{", "stop: s // {", "}", "}", "stop: t"};
    // The else-if lies inside a comment, so the line is a command. The "{" after it then has no
    // head and stops reading, which leaves result.stop set.
    QTest::newRow("else-if in a comment") << "stop: s // elseif: B\n{\n}"
                                          << QStringList{"stop: s // elseif: B", "FAULT"};
}

void ParserTest::else_if_chains()
{
    QFETCH(QString, input);
    QFETCH(QStringList, expected);
    // Both the input and the expected lines go through with_colons so that one-letter rows match.
    // result.stop is null exactly when no FAULT is expected.
    const aisyntax::ParseResult result = parsed(with_colons(input));
    QCOMPARE(unfolded(with_colons(input)), with_colons(expected));
    QCOMPARE(result.stop == nullptr, !expected.contains(QStringLiteral("FAULT")));
}

// A head with no "{" after it stays a command. A block that is left open ends in FAULT. Of two
// else-ifs only the closed first one folds. A leading "}" stops reading at once, so only FAULT is
// left.
void ParserTest::unfinished_else_if_is_a_command_line_data()
{
    // An else-if head without a block that closes is read as a command line (its name is unknown
    // to the compiler), and the text after it as it stands.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no brace") << "if: A\n{\n}\nelseif: B\nstop: s"
                              << QStringList{"if: A", "{", "}", "elseif: B", "stop: s"};
    QTest::newRow("never closes") << "if: A\n{\n}\nelseif: B\n{\nstop: s"
                                  << QStringList{"if: A", "{", "}", "elseif: B", "FAULT"};
    QTest::newRow("second one never closes")
        << "if: A\n{\n}\nelseif: B\n{\n}\nelseif: C\n{\n"
        << QStringList{"if: A", "{", "}", "jump: ELSE", "{", "if: B", "{", "}", "}", "elseif: C", "FAULT"};
    QTest::newRow("stray braces") << "}\nelseif: B}{\n}" << QStringList{"FAULT"};
}

void ParserTest::unfinished_else_if_is_a_command_line()
{
    QFETCH(QString, input);
    QFETCH(QStringList, expected);
    QCOMPARE(unfolded(input), expected);
}

void ParserTest::statements_name_their_lines()
{
    // Counted from first_line; an else-if's else and if heads take the line of the else-if head.
    const aisyntax::ParseResult result = parsed("if: A\n{\n}\n\n  elseif: B\n  {\n  a:\n  }\n}", 10);
    const aisyntax::Block& block = result.block;
    QCOMPARE(block.size(), 4);
    QCOMPARE(block[0].line, 10);
    QCOMPARE(block[1].kind, Statement::Kind::Blank);
    QCOMPARE(block[1].line, 13);
    QCOMPARE(block[2].line, 14);
    QCOMPARE(block[2].column, 3);
    QCOMPARE(block[2].body[0].line, 14);
    QCOMPARE(block[2].body[0].body[0].line, 16);
    QCOMPARE(block[3].kind, Statement::Kind::Fault);
    // The blank line is listed, then the stray brace that stopped reading.
    QCOMPARE(result.diagnostics.size(), 2);
    QCOMPARE(result.diagnostics[0].kind, QStringLiteral("EmptyLineError"));
    QCOMPARE(result.diagnostics[0].line, 13);
    QCOMPARE(result.diagnostics[1].kind, QStringLiteral("LineUnexpectedCharaError"));
    QCOMPARE(result.diagnostics[1].line, 18);
    QCOMPARE(result.diagnostics[1].plain, QStringLiteral("Unexpected {{ or }} in line }"));
}

// Chains of zero to five else-ifs, with and without a final else, must read back unchanged. The
// random sections use a fixed seed, so every run checks the same 300 sections, each nested up to
// four levels deep.
void ParserTest::printed_chains_read_back_to_their_tree()
{
    auto round_trip = [](const QStringList& lines) { return unfolded(langtest::printed(lines)); };
    for (int n = 0; n <= 5; ++n) {
        // unfolded never writes "elseif:", so any chain that the printer folded must unfold back
        // to the original lines exactly.
        QCOMPARE(round_trip(langtest::nested_chain(n, false)), langtest::nested_chain(n, false));
        QCOMPARE(round_trip(langtest::nested_chain(n, true)), langtest::nested_chain(n, true));
    }
    QRandomGenerator rng(2024);
    int folded_sections = 0;
    for (int round = 0; round < 300; ++round) {
        QStringList lines;
        int counter = 0;
        langtest::random_block(rng, 4, lines, counter);
        folded_sections += langtest::printed(lines).contains("elseif:");
        QCOMPARE(round_trip(lines), lines);
    }
    // Counts the sections whose printed form contains "elseif:", so that the round trip is known
    // to have gone through folding.
    QVERIFY(folded_sections > 20); // the random sections do exercise the folding
}

QTEST_GUILESS_MAIN(ParserTest)
#include "parser_test.moc"
