/*
 * Tests CodePreprocessing::transform_all_elseif_blocks, which works on plain newline-separated
 * text and turns each "elseif:" head into a "jump: ELSE" block holding an "if:" head. A chain of
 * elseifs nests each step inside the previous else, and all of them close together where the chain
 * ends. Elseifs without a complete block are left untouched. A round trip checks that this undoes
 * the folded form that langtest::printed produces.
 */
#include "codepreprocessing.h"
#include "langtestutil.h"

#include <QtTest>

using langtest::lines_of;

class CodePreprocessingTest : public QObject {
    Q_OBJECT

private slots:
    void unfold_data();
    void unfold();
    void unfinished_else_if_is_left_as_is_data();
    void unfinished_else_if_is_left_as_is();
    void fold_then_unfold_gives_back_the_lines();
};

void CodePreprocessingTest::unfold_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("expected");

    // Each elseif and the final else open one more else level, so the two elseifs leave two extra
    // "}" at the end.
    QTest::newRow("chain of two else-ifs and an else")
        << "if: A\n{\na\n}\nelseif: B\n{\nb\n}\nelseif: C\n{\nc\n}\njump: ELSE\n{\nd\n}\n"
        << QStringList{"if: A", "{", "a", "}", "jump: ELSE", "{", "if: B", "{", "b", "}", "jump: ELSE", "{", "if: C",
                       "{", "c", "}", "jump: ELSE", "{", "d", "}", "}", "}"};
    // The chain ends at the first statement that is not an else head, so its else is closed before
    // "stop: s".
    QTest::newRow("two chains with a command between")
        << "if: A\n{\na\n}\nelseif: B\n{\nb\n}\nstop: s\nif: C\n{\nc\n}\nelseif: D\n{\nd\n}"
        << QStringList{"if: A", "{", "a", "}", "jump: ELSE", "{", "if: B", "{", "b", "}", "}", "stop: s", "if: C", "{",
                       "c", "}", "jump: ELSE", "{", "if: D", "{", "d", "}", "}"};
    QTest::newRow("empty else-if block") << "if: A\n{\n}\nelseif: B\n{\n}"
                                         << QStringList{"if: A", "{", "}", "jump: ELSE", "{", "if: B", "{", "}", "}"};
    // The head is found whatever its case and indentation. Only "elseif:" is replaced, so "B  //
    // note" stays as written, and so does the "jump:  else" line.
    QTest::newRow("else head in any case, indented")
        << "if: A\n{\n}\n  elseif:   B  // note\n  {\n    b\n  }\n  jump:  else\n  {\n  d\n  }\nstop: t"
        << QStringList{"if: A", "{", "}", "jump: ELSE", "{", "if: B  // note", "{", "b", "}", "jump:  else", "{", "d",
                       "}", "}", "stop: t"};
    // A chain inside a block is closed before that block's own "}".
    QTest::newRow("else-if nested in a block")
        << "if: A\n{\nif: B\n{\n}\nelseif: C\n{\nc\n}\n}\nelseif: D\n{\n}"
        << QStringList{"if: A", "{", "if: B", "{", "}", "jump: ELSE", "{", "if: C", "{", "c", "}", "}", "}",
                       "jump: ELSE", "{", "if: D", "{", "}", "}"};
    QTest::newRow("no else-if") << "if: A\n{\n}\njump: ELSE\n{\n}" << QStringList{"if: A", "{", "}", "jump: ELSE", "{", "}"};
}

void CodePreprocessingTest::unfold()
{
    QFETCH(QString, input);
    QFETCH(QStringList, expected);
    const QString unfolded = CodePreprocessing::transform_all_elseif_blocks(input);
    QVERIFY(!unfolded.contains(QStringLiteral("elseif:")));
    QCOMPARE(lines_of(unfolded), expected);
}

void CodePreprocessingTest::unfinished_else_if_is_left_as_is_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // An elseif with no "{" after it, or with a block that never closes, is returned unchanged.
    QTest::newRow("no brace") << "if: A\n{\n}\nelseif: B\nstop: s"
                              << "if: A\n{\n}\nelseif: B\nstop: s";
    QTest::newRow("never closes") << "if: A\n{\n}\nelseif: B\n{\nstop: s"
                                  << "if: A\n{\n}\nelseif: B\n{\nstop: s";
    // Only the complete first elseif is unfolded; the second, unclosed one stays as written.
    QTest::newRow("second one never closes")
        << "if: A\n{\n}\nelseif: B\n{\n}\nelseif: C\n{\n"
        << "if: A\n{\n}\njump: ELSE\n{\nif: B\n{\n}\n}\nelseif: C\n{\n";
    // With stray braces, "elseif: B}{" becomes "if: B}" and its "{" moves to a line of its own,
    // inside a new else block.
    QTest::newRow("stray braces") << "}\nelseif: B}{\n}"
                                  << "}\njump: ELSE\n{\nif: B}\n{\n}\n}";
}

void CodePreprocessingTest::unfinished_else_if_is_left_as_is()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(CodePreprocessing::transform_all_elseif_blocks(input), expected);
}

void CodePreprocessingTest::fold_then_unfold_gives_back_the_lines()
{
    auto round_trip = [](const QStringList& lines) {
        return lines_of(CodePreprocessing::transform_all_elseif_blocks(langtest::printed(lines)));
    };
    for (int n = 0; n <= 5; ++n) {
        // Chains of depth 0 to 5, with and without a final else, must come back line for line.
        QCOMPARE(round_trip(langtest::nested_chain(n, false)), langtest::nested_chain(n, false));
        QCOMPARE(round_trip(langtest::nested_chain(n, true)), langtest::nested_chain(n, true));
    }
    // The seed keeps the random sections repeatable. Each one is well formed and nested up to four
    // levels deep.
    QRandomGenerator rng(2024);
    int folded_sections = 0;
    for (int round = 0; round < 300; ++round) {
        QStringList lines;
        int counter = 0;
        langtest::random_block(rng, 4, lines, counter);
        folded_sections += langtest::printed(lines).contains("elseif:");
        QCOMPARE(round_trip(lines), lines);
    }
    QVERIFY(folded_sections > 20); // the random sections do exercise the folding
}

QTEST_GUILESS_MAIN(CodePreprocessingTest)
#include "codepreprocessing_test.moc"
