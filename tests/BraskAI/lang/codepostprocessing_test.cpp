/*
 * Tests CodePostprocessing on rendered code text (lines ending in "<br/>", indented with
 * "&nbsp;"). postprocessing_code_txt folds an else block whose whole content is an if chain into
 * flat "elseif:" heads, and leaves every other shape as it is. format_c_style_indentation rebuilds
 * the indentation from brace depth. Results are compared through lines_of, which strips the
 * indentation, so the fold checks ignore layout.
 */
#include "codepostprocessing.h"
#include "langtestutil.h"

#include <QtTest>

using langtest::lines_of;
using langtest::rendered;

class CodePostprocessingTest : public QObject {
    Q_OBJECT

private slots:
    void fold_data();
    void fold();
    void nested_else_ifs_fold_flat();
    void malformed_text_terminates();
    void indentation_data();
    void indentation();
};

void CodePostprocessingTest::fold_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("expected");

    // Every fold row starts from this if block, so the else that follows belongs to an if.
    const QStringList head{"if: A0", "{", "stop: a0", "}"};
    // An else whose only content is one if becomes an elseif. In the next row, the inner if's own
    // else moves out after it as the chain's final else.
    QTest::newRow("else holding one if") << head + QStringList{"jump: ELSE", "{", "if: A1", "{", "stop: a1", "}", "}"}
                                         << head + QStringList{"elseif: A1", "{", "stop: a1", "}"};
    QTest::newRow("else holding if and else")
        << head + QStringList{"jump: ELSE", "{", "if: A1", "{", "stop: a1", "}", "jump: ELSE", "{", "stop: d", "}", "}"}
        << head + QStringList{"elseif: A1", "{", "stop: a1", "}", "jump: ELSE", "{", "stop: d", "}"};
    QTest::newRow("empty if block inside else")
        << head + QStringList{"jump: ELSE", "{", "if: A1", "{", "}", "}"}
        << head + QStringList{"elseif: A1", "{", "}"};
    // A statement after the inner if means the else holds more than the chain, so nothing folds.
    const QStringList more = head + QStringList{"jump: ELSE", "{", "if: A1", "{", "stop: a1", "}", "stop: s", "}"};
    QTest::newRow("statement after the if chain") << more << more;
    const QStringList plain_else = head + QStringList{"jump: ELSE", "{", "stop: s", "}"};
    QTest::newRow("else without if") << plain_else << plain_else;
    // The inner else folds in place even though the outer else, which holds other statements,
    // stays as it is.
    QTest::newRow("nested else folds inside one that does not")
        << head + QStringList{"jump: ELSE", "{", "stop: s", "jump: ELSE", "{", "if: A1", "{", "stop: a1", "}", "}",
                              "stop: t", "}"}
        << head + QStringList{"jump: ELSE", "{", "stop: s", "elseif: A1", "{", "stop: a1", "}", "stop: t", "}"};
    // A jump with an offset is not an else head, and it must not stop the fold of the later else.
    QTest::newRow("backward jump before the else")
        << QStringList{"jump: Jump [-12] bytes"} + head
               + QStringList{"jump: ELSE", "{", "if: A1", "{", "stop: a1", "}", "}"}
        << QStringList{"jump: Jump [-12] bytes"} + head + QStringList{"elseif: A1", "{", "stop: a1", "}"};
    // Unfolding would pull the following else head into the chain: keep the block as it is.
    const QStringList followed = head + QStringList{"jump: ELSE", "{", "if: A1", "{", "stop: a1", "}", "}",
                                                   "jump: ELSE", "{", "stop: z", "}"};
    QTest::newRow("chain without else before an else head") << followed << followed;
    QTest::newRow("chain with else before an else head")
        << head + QStringList{"jump: ELSE", "{", "if: A1", "{", "stop: a1", "}", "jump: ELSE", "{", "stop: d", "}", "}",
                              "jump: ELSE", "{", "stop: z", "}"}
        << head + QStringList{"elseif: A1", "{", "stop: a1", "}", "jump: ELSE", "{", "stop: d", "}", "jump: ELSE", "{",
                              "stop: z", "}"};
    // A comment on the else head, or a brace inside the if head's comment, leaves the block
    // unfolded.
    const QStringList commented = head + QStringList{"jump: ELSE//note", "{", "if: A1", "{", "stop: a1", "}", "}"};
    QTest::newRow("else head with a comment") << commented << commented;
    const QStringList brace_comment = head + QStringList{"jump: ELSE", "{", "if: A1//a {", "{", "stop: a1", "}", "}"};
    QTest::newRow("brace in the if head's comment") << brace_comment << brace_comment;
    // An else block that never closes is kept as it is, alone or after a plain else that does
    // close.
    const QStringList unclosed = head + QStringList{"jump: ELSE", "{", "if: A1", "{", "stop: a1", "}"};
    QTest::newRow("else block never closes") << unclosed << unclosed;
    const QStringList unclosed_later = QStringList{"jump: ELSE", "{", "stop: s", "}"} + unclosed;
    QTest::newRow("unclosed else after a plain else") << unclosed_later << unclosed_later;
    QTest::newRow("no else at all") << head << head;
}

void CodePostprocessingTest::fold()
{
    QFETCH(QStringList, input);
    QFETCH(QStringList, expected);
    QCOMPARE(lines_of(CodePostprocessing::postprocessing_code_txt(rendered(input))), expected);
}

void CodePostprocessingTest::nested_else_ifs_fold_flat()
{
    // For chains of depth 1 to 6, with and without a final else, the output must be exactly n
    // elseif heads. The count check also catches a head that is lost or doubled.
    for (int n = 1; n <= 6; ++n) {
        for (bool final_else : {false, true}) {
            QStringList expected{"if: A0", "{", "stop: a0", "}"};
            for (int i = 1; i <= n; ++i)
                expected << QStringLiteral("elseif: A%1").arg(i) << "{" << QStringLiteral("stop: a%1").arg(i) << "}";
            if (final_else)
                expected << "jump: ELSE" << "{" << "stop: last" << "}";
            const QString folded = CodePostprocessing::postprocessing_code_txt(rendered(langtest::nested_chain(n, final_else)));
            QCOMPARE(lines_of(folded), expected);
            QCOMPARE(folded.count(QStringLiteral("elseif:")), n);
        }
    }
}

void CodePostprocessingTest::malformed_text_terminates()
{
    // Random runs of heads and stray braces: both transforms end and keep the brace balance.
    const QStringList tokens{"if: A", "{", "}", "jump: ELSE", "jump: else", "elseif: B", "stop: s", "jump: [-3]",
                             "ELSE", "", "jump:", "if:"};
    // The fixed seed makes the 400 random texts repeatable. Each text has up to 29 tokens, and
    // about one line in four is indented with two "&nbsp;".
    QRandomGenerator rng(12345);
    for (int round = 0; round < 400; ++round) {
        QString text;
        const int count = int(rng.bounded(30));
        for (int i = 0; i < count; ++i)
            text += (rng.bounded(4) == 0 ? QStringLiteral("&nbsp;&nbsp;") : QString())
                    + tokens[int(rng.bounded(int(tokens.size())))] + QStringLiteral("<br/>");
        const QString folded = CodePostprocessing::postprocessing_code_txt(text);
        // Folding may move braces but must not change how many more open than close.
        QCOMPARE(folded.count('{') - folded.count('}'), text.count('{') - text.count('}'));
        const QString indented = CodePostprocessing::format_c_style_indentation(folded);
        // Indenting changes only leading whitespace, so the trimmed lines match the folded ones.
        QCOMPARE(lines_of(indented), lines_of(folded));
    }
}

void CodePostprocessingTest::indentation_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // One level of indentation is four "&nbsp;".
    const QString in4 = QStringLiteral("&nbsp;").repeated(4);

    QTest::newRow("if block") << "if: X<br/>{<br/>stop: S<br/>}<br/>"
                              << "if: X<br/>{<br/>" + in4 + "stop: S<br/>}<br/>";
    // A line that closes and reopens, such as "} mid {", sits at the outer level, and the line
    // after it is indented again.
    QTest::newRow("closing and opening on one line")
        << "if: X<br/>{<br/>a<br/>} mid {<br/>b<br/>}" << "if: X<br/>{<br/>" + in4 + "a<br/>} mid {<br/>" + in4 + "b<br/>}";
    // Old indentation is dropped and runs of blanks collapse to one space: "x  y" becomes "x y".
    QTest::newRow("old indentation and blanks replaced")
        << "&nbsp;&nbsp;if:   X \t <br/>   {<br/>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;x  y<br/>}"
        << "if: X<br/>{<br/>" + in4 + "x y<br/>}";
    // "}}" closes two levels before the line is placed, so it and "d" are at level 0 while "c"
    // gets eight "&nbsp;".
    QTest::newRow("nested levels") << "a{<br/>b{<br/>c<br/>}}<br/>d"
                                   << "a{<br/>" + in4 + "b{<br/>" + in4 + in4 + "c<br/>}}<br/>d";
    // A closing brace at level 0 does not go negative, so the later "{" still indents "b" by one
    // level.
    QTest::newRow("stray closing brace stays at level 0") << "}<br/>a<br/>{<br/>b" << "}<br/>a<br/>{<br/>" + in4 + "b";
    QTest::newRow("empty lines stay empty") << "{<br/><br/>a" << "{<br/><br/>" + in4 + "a";
}

void CodePostprocessingTest::indentation()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(CodePostprocessing::format_c_style_indentation(input), expected);
}

QTEST_GUILESS_MAIN(CodePostprocessingTest)
#include "codepostprocessing_test.moc"
