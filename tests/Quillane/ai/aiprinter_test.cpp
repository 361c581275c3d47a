/*
 * Checks the AI code printer through langtest::printed, which takes code lines and lays them out
 * again. A "jump: ELSE" block that holds only an if chain is replaced by "elseif:" heads. This
 * does not happen when a comment, a later statement or, for a chain without its own else, a
 * following else head stands in the way. Every line is reindented by four spaces per brace level,
 * with its blanks tidied. Random input checks that the brace balance survives and that printing
 * printed text changes nothing.
 */
#include "langtestutil.h"
#include "printer.h"

#include <QtTest>

using langtest::lines_of;
using langtest::printed;

// The printer's layout of code lines: else-if folding and indentation on the tree.
class AIPrinterTest : public QObject {
    Q_OBJECT

private slots:
    void fold_data();
    void fold();
    void nested_else_ifs_fold_flat();
    void malformed_text_terminates();
    void indentation_data();
    void indentation();
};

void AIPrinterTest::fold_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("expected");

    // Every fold row starts from this if block and adds an else after it.
    const QStringList head{"if: A0", "{", "stop: a0", "}"};
    // The ELSE head and its braces go, and the if inside becomes an elseif head at the outer
    // level.
    QTest::newRow("else holding one if") << head + QStringList{"jump: ELSE", "{", "if: A1", "{", "stop: a1", "}", "}"}
                                         << head + QStringList{"elseif: A1", "{", "stop: a1", "}"};
    // An else closing the inner chain moves up with it and stays an else.
    QTest::newRow("else holding if and else")
        << head + QStringList{"jump: ELSE", "{", "if: A1", "{", "stop: a1", "}", "jump: ELSE", "{", "stop: d", "}", "}"}
        << head + QStringList{"elseif: A1", "{", "stop: a1", "}", "jump: ELSE", "{", "stop: d", "}"};
    QTest::newRow("empty if block inside else")
        << head + QStringList{"jump: ELSE", "{", "if: A1", "{", "}", "}"}
        << head + QStringList{"elseif: A1", "{", "}"};
    // A statement after the inner if keeps the else block as written.
    const QStringList more = head + QStringList{"jump: ELSE", "{", "if: A1", "{", "stop: a1", "}", "stop: s", "}"};
    QTest::newRow("statement after the if chain") << more << more;
    const QStringList plain_else = head + QStringList{"jump: ELSE", "{", "stop: s", "}"};
    QTest::newRow("else without if") << plain_else << plain_else;
    // Only the inner else, which holds just an if, folds; the outer one keeps its head and braces.
    QTest::newRow("nested else folds inside one that does not")
        << head + QStringList{"jump: ELSE", "{", "stop: s", "jump: ELSE", "{", "if: A1", "{", "stop: a1", "}", "}",
                              "stop: t", "}"}
        << head + QStringList{"jump: ELSE", "{", "stop: s", "elseif: A1", "{", "stop: a1", "}", "stop: t", "}"};
    // A backward jump line before the chain does not stop the fold.
    QTest::newRow("backward jump before the else")
        << QStringList{"jump: Jump [-12] bytes"} + head + QStringList{"jump: ELSE", "{", "if: A1", "{", "stop: a1", "}", "}"}
        << QStringList{"jump: Jump [-12] bytes"} + head + QStringList{"elseif: A1", "{", "stop: a1", "}"};
    // Unfolding would pull the following else head into the chain: keep the block as it is.
    const QStringList followed = head + QStringList{"jump: ELSE", "{", "if: A1", "{", "stop: a1", "}", "}",
                                                    "jump: ELSE", "{", "stop: z", "}"};
    QTest::newRow("chain without else before an else head") << followed << followed;
    // Here the inner chain ends in its own else, so the fold goes ahead and the later ELSE block
    // stays separate after it.
    QTest::newRow("chain with else before an else head")
        << head + QStringList{"jump: ELSE", "{", "if: A1", "{", "stop: a1", "}", "jump: ELSE", "{", "stop: d", "}", "}",
                              "jump: ELSE", "{", "stop: z", "}"}
        << head + QStringList{"elseif: A1", "{", "stop: a1", "}", "jump: ELSE", "{", "stop: d", "}", "jump: ELSE", "{",
                              "stop: z", "}"};
    // A comment on the else head keeps the block unfolded.
    const QStringList commented = head + QStringList{"jump: ELSE//note", "{", "if: A1", "{", "stop: a1", "}", "}"};
    QTest::newRow("else head with a comment") << commented << commented;
    // A brace inside the comment of the if head also keeps the block as written.
    const QStringList brace_comment = head + QStringList{"jump: ELSE", "{", "if: A1//a {", "{", "stop: a1", "}", "}"};
    QTest::newRow("brace in the if head's comment") << brace_comment << brace_comment;
    // Without the else's closing brace, nothing folds.
    const QStringList unclosed = head + QStringList{"jump: ELSE", "{", "if: A1", "{", "stop: a1", "}"};
    QTest::newRow("else block never closes") << unclosed << unclosed;
    // An earlier, well-formed plain else does not change that.
    const QStringList unclosed_later = QStringList{"jump: ELSE", "{", "stop: s", "}"} + unclosed;
    QTest::newRow("unclosed else after a plain else") << unclosed_later << unclosed_later;
    QTest::newRow("no else at all") << head << head;
}

void AIPrinterTest::fold()
{
    QFETCH(QStringList, input);
    QFETCH(QStringList, expected);
    QCOMPARE(lines_of(printed(input)), expected);
}

void AIPrinterTest::nested_else_ifs_fold_flat()
{
    // For one to six nested levels, with and without a final else, the chain must come out flat: n
    // elseif heads after the first if, each with its own block.
    for (int n = 1; n <= 6; ++n) {
        for (bool final_else : {false, true}) {
            QStringList expected{"if: A0", "{", "stop: a0", "}"};
            for (int i = 1; i <= n; ++i)
                expected << QStringLiteral("elseif: A%1").arg(i) << "{" << QStringLiteral("stop: a%1").arg(i) << "}";
            if (final_else)
                expected << "jump: ELSE"
                         << "{"
                         << "stop: last"
                         << "}";
            const QString folded = printed(langtest::nested_chain(n, final_else));
            QCOMPARE(lines_of(folded), expected);
            // Counting the heads checks that none is lost or doubled.
            QCOMPARE(folded.count(QStringLiteral("elseif:")), n);
        }
    }
}

void AIPrinterTest::malformed_text_terminates()
{
    // Random runs of heads and stray braces: the layout keeps the brace balance and every line, and
    // laying out its own text again changes nothing.
    const QStringList tokens{"if: A", "{", "}", "jump: ELSE", "jump: else", "elseif: B", "stop: s", "jump: [-3]",
                             "ELSE", "", "jump:", "if:"};
    // A fixed seed keeps every run the same.
    QRandomGenerator rng(12345);
    for (int round = 0; round < 400; ++round) {
        QStringList lines;
        const int count = int(rng.bounded(30));
        for (int i = 0; i < count; ++i)
            lines << (rng.bounded(4) == 0 ? QStringLiteral("  ") : QString()) + tokens[int(rng.bounded(int(tokens.size())))];
        const QString text = lines.join(QLatin1Char('\n'));
        const QString folded = printed(lines);
        // Folding removes matched pairs of braces, so the counts change, but the difference
        // between opening and closing braces must not.
        QCOMPARE(folded.count('{') - folded.count('}'), text.count('{') - text.count('}'));
        // Printing the printed text again must give the same lines.
        QCOMPARE(lines_of(printed(folded.split(QLatin1Char('\n')))), lines_of(folded));
    }
}

void AIPrinterTest::indentation_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QString>("expected");
    const QString in4 = QStringLiteral("    ");

    QTest::newRow("if block") << QStringList{"if: X", "{", "stop: S", "}"} << "if: X\n{\n" + in4 + "stop: S\n}\n";
    // Blanks at either end go, and inner runs of spaces and tabs shrink to one space.
    QTest::newRow("old indentation and blanks replaced")
        << QStringList{"  if:   X \t ", "   {", "        x  y", "}"} << "if: X\n{\n" + in4 + "x y\n}\n";
    QTest::newRow("nested levels") << QStringList{"if: a", "{", "if: b", "{", "c", "}", "}", "d"}
                                   << "if: a\n{\n" + in4 + "if: b\n" + in4 + "{\n" + in4 + in4 + "c\n" + in4 + "}\n}\nd\n";
    // A brace in a line's text (a battle text, a comment) is no block: the level stays.
    QTest::newRow("braces inside a line") << QStringList{"if: X", "{", "print: [0] (Hello {Squall} )", "a }", "}"}
                                          << "if: X\n{\n" + in4 + "print: [0] (Hello {Squall} )\n" + in4 + "a }\n}\n";
    // An unclosed block gets no closing brace added; each line still ends with a newline.
    QTest::newRow("block that never closes") << QStringList{"if: X", "{", "a"} << "if: X\n{\n" + in4 + "a\n";
    // Unmatched braces are printed at level 0, and the "b" after a stray opening brace is not
    // indented.
    QTest::newRow("stray braces are lines of their own") << QStringList{"}", "a", "{", "b"} << "}\na\n{\nb\n";
}

void AIPrinterTest::indentation()
{
    QFETCH(QStringList, input);
    QFETCH(QString, expected);
    QCOMPARE(printed(input), expected);
}

QTEST_GUILESS_MAIN(AIPrinterTest)
#include "aiprinter_test.moc"
