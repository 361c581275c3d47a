/*
 * Checks CodeAnalyser in both directions against the opcode table built from loaded game data.
 * Text is compiled into commands whose bytes are compared with if, jump and command bytes built by
 * hand. In the other direction, bytes are decoded by from_bytes, rendered to text, passed through
 * a QTextDocument and compiled back, which must give the same bytes. Problems the compiler can go
 * on after are recorded in m_diagnostics, cleared before each test, while the others throw; tests
 * check titles, messages and the written line each one names. Generated byte sections and random
 * text check that round trips hold and that compiling always ends.
 */
#include "opcodetable.h"
#include "codeanalyser.h"
#include "commandbytes.h"
#include "daterrors.h"
#include "diagnosticreport.h"
#include "gamedata.h"

#include <QRandomGenerator>
#include <QTextDocument>
#include <QtTest>
#include <memory>

using testsupport::command_bytes;

// Compiles AI code text against the real opcode table and renders command lists built from bytes.
class CodeAnalyserTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void compile_data();
    void compile();
    void comments_stay_with_their_commands();
    void lines_and_if_context();
    void errors_data();
    void errors();
    void recorded_errors_let_compiling_go_on();
    void errors_name_the_written_line_data();
    void errors_name_the_written_line();
    void render_shows_blocks();
    void render_then_compile_gives_back_the_bytes_data();
    void render_then_compile_gives_back_the_bytes();
    void every_parameter_value_round_trips();
    void if_values_outside_the_lists_round_trip_data();
    void if_values_outside_the_lists_round_trip();
    void random_sections_round_trip();
    void malformed_text_ends_in_a_result_or_an_error();

private:
    // Compiles with the loaded game data and m_monster, adding problems it can go on after to
    // m_diagnostics.
    CodeCommandList compile_text(const QString& text) const;
    // What the compilations of the current test found.
    mutable aisyntax::Diagnostics m_diagnostics;
    CodeCommandList from_bytes(const QByteArray& bytes) const;
    QString plain_of(const QString& rendered) const;
    QByteArray round_trip(const QByteArray& bytes, QString* rendered = nullptr) const;

    // Loaded once in initTestCase and shared by every test.
    std::unique_ptr<GameData> m_game_data;
    std::shared_ptr<const AIOpcodeTable> m_table;
    // Supplies the battle texts that print commands name.
    CodeMonsterData m_monster;
};

namespace {

// An if head as the renderer writes one; its bytes are IF_BYTES plus a jump distance.
const QString IF_HEAD = QStringLiteral("if: If with Subject ID [2], RANDOM VALUE BETWEEN 0 AND [2] [==] [0]");
const QString A = QStringLiteral("prepareAnim: Prepare animation sequence [3]"); // 2 bytes
const QString B = QStringLiteral("prepareAnim: Prepare animation sequence [4]"); // 2 bytes
// The if head's bytes without the jump distance.
const QByteArray IF_BYTES = QByteArray::fromHex("020202000000");

// Appends the jump distance low byte first: if_bytes(5) ends in 05 00. The distance covers the
// body and the closing jump, so a body of A (2 bytes) gives 2 + 3 = 5.
QByteArray if_bytes(int distance)
{
    QByteArray out = IF_BYTES;
    out.append(char(distance & 0xFF));
    out.append(char(distance >> 8));
    return out;
}

// Masks the distance to 16 bits, so a backward jump is stored in two's complement: -12 becomes
// 0xFFF4, giving the bytes 23 F4 FF.
QByteArray jump_bytes(int distance)
{
    const int stored = distance & 0xFFFF;
    return QByteArray(1, 0x23) + char(stored & 0xFF) + char(stored >> 8);
}

const QByteArray A_BYTES = QByteArray::fromHex("0503");
const QByteArray B_BYTES = QByteArray::fromHex("0504");

// Joins without a final line break; the CRLF row checks that a final break is accepted too.
QString lines(const QStringList& list)
{
    return list.join(QLatin1Char('\n'));
}

} // namespace

void CodeAnalyserTest::initTestCase()
{
    // The AI reference and card data are loaded before the table is taken from the game data.
    m_game_data = std::make_unique<GameData>(QStringLiteral("Quillane"));
    m_game_data->load_ai_reference_data();
    m_game_data->load_card_data();
    m_table = AIOpcodeTable::for_game_data(*m_game_data);
    // There are three battle texts, so print indices 0 to 2 name "Hello", "Bye" and "Again".
    m_monster.battle_text = [] { return QStringList{"Hello", "Bye", "Again"}; };
}

void CodeAnalyserTest::init()
{
    // Each test starts with no recorded problems, so counts and emptiness checks see only its own
    // compilations.
    m_diagnostics.clear();
}


CodeCommandList CodeAnalyserTest::compile_text(const QString& text) const
{
    return CodeAnalyser::compute_brask_ai_code_to_command(*m_game_data, m_monster, text, m_diagnostics);
}

// Decodes bytes without the compiler. Each op code's entry gives its parameter count and that many
// bytes follow it. compute_op_data takes the if context left by the previous command, so a later
// if on the last attack's id reads its value in that context. An op code missing from the table
// ends the run with qFatal.
CodeCommandList CodeAnalyserTest::from_bytes(const QByteArray& bytes) const
{
    CodeCommandList out;
    CurrentIfType context = CurrentIfType::NONE;
    int pos = 0;
    while (pos < bytes.size()) {
        const int op = quint8(bytes[pos]);
        const AIOpEntry* entry = m_table->find_op(op);
        if (!entry)
            qFatal("test bytes hold an op code without entry: %d", op);
        QList<int> params;
        for (int i = 0; i < entry->size; ++i)
            params.append(quint8(bytes[pos + 1 + i]));
        CommandAnalyser command(op, params, *m_game_data, m_monster.battle_text, m_monster.info_stat_data,
                                int(out.size()));
        context = command.compute_op_data(context);
        out.append(command);
        pos += 1 + entry->size;
    }
    return out;
}

// The text as the code view hands it back.
QString CodeAnalyserTest::plain_of(const QString& rendered) const
{
    QTextDocument document;
    document.setPlainText(rendered);
    return document.toPlainText();
}

// Goes from bytes to commands, to text, back to commands and to bytes. The rendered text is handed
// out when asked, so callers can count its heads or print it on a mismatch.
QByteArray CodeAnalyserTest::round_trip(const QByteArray& bytes, QString* rendered) const
{
    const QString text = CodeAnalyser::set_brask_ai_code_from_command(*m_game_data, from_bytes(bytes));
    if (rendered)
        *rendered = text;
    return command_bytes(compile_text(plain_of(text)));
}

void CodeAnalyserTest::compile_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    // The if jumps 5 over A and its closing jump; that jump then skips the 2 bytes of B, making B
    // the else block.
    QTest::newRow("if with else") << lines({IF_HEAD, "{", A, "}", "jump: ELSE", "{", B, "}"})
                                  << if_bytes(5) + A_BYTES + jump_bytes(2) + B_BYTES;
    // An if without else still ends in a zero jump.
    QTest::newRow("if without else") << lines({IF_HEAD, "{", A, "}"}) << if_bytes(5) + A_BYTES + jump_bytes(0);
    // With an empty body, the if's distance is just the 3 bytes of the closing jump.
    QTest::newRow("empty if body") << lines({IF_HEAD, "{", "}"}) << if_bytes(3) + jump_bytes(0);
    QTest::newRow("empty if body then else") << lines({IF_HEAD, "{", "}", "jump: ELSE", "{", A, "}"})
                                             << if_bytes(3) + jump_bytes(2) + A_BYTES;
    // An else without an if is a plain jump over its block; B after it is outside.
    QTest::newRow("else without if") << lines({"jump: ELSE", "{", A, "}", B}) << jump_bytes(2) + A_BYTES + B_BYTES;
    QTest::newRow("empty else") << lines({"jump: else", "{", "}"}) << jump_bytes(0);
    // The outer distance of 16 is the inner if (8) + A (2) + the inner closing jump (3) + the
    // outer one (3).
    QTest::newRow("nested ifs") << lines({IF_HEAD, "{", IF_HEAD, "{", A, "}", "}"})
                                << if_bytes(16) + if_bytes(5) + A_BYTES + jump_bytes(0) + jump_bytes(0);
    // The written backward jump takes the place of the closing zero jump.
    QTest::newRow("if closed by a backward jump") << lines({IF_HEAD, "{", A, "}", "jump: Jump [-12] bytes"})
                                                  << if_bytes(5) + A_BYTES + jump_bytes(-12);
    // The first jump of 15 skips the rest of the chain: the second if (8) + B (2) + its jump (3) +
    // A (2). IF_HEAD.mid(4) drops "if: ".
    QTest::newRow("else-if chain")
        << lines({IF_HEAD, "{", A, "}", "elseif: " + IF_HEAD.mid(4), "{", B, "}", "jump: ELSE", "{", A, "}"})
        << if_bytes(5) + A_BYTES + jump_bytes(15) + if_bytes(5) + B_BYTES + jump_bytes(2) + A_BYTES;
    // Read by lines: a brace or "elseif:" in a comment is a word of the comment.
    QTest::newRow("else-if block with a brace in a comment")
        << lines({IF_HEAD, "{", A, "}", "elseif: " + IF_HEAD.mid(4), "{", B + " // {", "}"})
        << if_bytes(5) + A_BYTES + jump_bytes(13) + if_bytes(5) + B_BYTES + jump_bytes(0);
    QTest::newRow("else-if in a comment") << lines({A + " // elseif: x", IF_HEAD, "{", "}"})
                                          << A_BYTES + if_bytes(3) + jump_bytes(0);
    // A jump written without a value stores 0.
    QTest::newRow("jump without value") << QString("jump:") << jump_bytes(0);
    QTest::newRow("jump of -12") << QString("jump: Jump [-12] bytes") << QByteArray::fromHex("23f4ff");
    // Two values are taken as the low and the high byte.
    QTest::newRow("jump with both bytes") << QString("jump: [5] [1]") << QByteArray::fromHex("230501");
    // Leading spaces, CRLF breaks and a final break are all accepted.
    QTest::newRow("indented with spaces, CRLF, final break")
        << QString("  " + IF_HEAD + "\r\n    {\r\n        " + A + "\r\n    }\r\n") << if_bytes(5) + A_BYTES + jump_bytes(0);
    QTest::newRow("stop") << QString("stop: Stop") << QByteArray::fromHex("00");
    // Index 1 names "Bye" from m_monster's texts.
    QTest::newRow("print a battle text") << QString("print: Print battle text [1] (Bye )") << QByteArray::fromHex("0101");
}

void CodeAnalyserTest::compile()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    const CodeCommandList commands = compile_text(text);
    // Hex strings with spaces make a failure show the differing bytes.
    QCOMPARE(command_bytes(commands).toHex(' '), expected.toHex(' '));
    QVERIFY2(m_diagnostics.isEmpty(), qPrintable(diagnosticreport::for_display(m_diagnostics)));
}

void CodeAnalyserTest::comments_stay_with_their_commands()
{
    // Text after "//" stays with the command on that line, leading space included.
    const CodeCommandList commands = compile_text(lines({IF_HEAD + "// head [9]", "{", A + "// note [7]", "}",
                                                         "jump: ELSE// other", "{", "}"}));
    // The empty else adds no bytes: its head becomes the if's closing zero jump and carries that
    // line's comment.
    QCOMPARE(command_bytes(commands).toHex(' '), (if_bytes(5) + A_BYTES + jump_bytes(0)).toHex(' '));
    QCOMPARE(commands[0].get_comment(), QString(" head [9]"));
    QCOMPARE(commands[1].get_comment(), QString(" note [7]"));
    QCOMPARE(commands[2].get_comment(), QString(" other"));

    // Rendered back, every comment follows its line directly.
    const QString plain = plain_of(CodeAnalyser::set_brask_ai_code_from_command(*m_game_data, commands));
    QVERIFY2(plain.contains("Prepare animation sequence [3]// note [7]"), qPrintable(plain));
    QVERIFY2(plain.contains("[0]// head [9]"), qPrintable(plain));
    QVERIFY2(plain.contains("jump: ELSE// other"), qPrintable(plain));
    // The rendered text, comments included, compiles to the same bytes.
    QCOMPARE(command_bytes(compile_text(plain)), command_bytes(commands));
}

void CodeAnalyserTest::lines_and_if_context()
{
    // An if on the last command type (Item) names the later test of the last attack's id by item.
    const QString item = m_table->items.name_at(5);
    const CodeCommandList commands = compile_text(lines(
        {"if: If with Subject ID [10], [LAST COMMAND TYPE] [==] [Item]", "{", "}",
         "if: If with Subject ID [10], [LAST ATTACK ID] [==] [" + item + "]", "{", A, "}"}));
    // Five commands: the first if, its closing jump, the second if, A and a closing jump;
    // line_index counts them from 0.
    QCOMPARE(commands.size(), 5);
    for (int i = 0; i < commands.size(); ++i)
        QCOMPARE(commands[i].line_index, i);
    // The fourth value is 5, the position of the written item name, read in the context the first
    // if set.
    QCOMPARE(commands[2].get_op_code().mid(0, 5), QList<int>({10, 4, 0, 5, 0}));
    QCOMPARE(commands[2].get_current_if_type(), CurrentIfType::ITEM);
    QVERIFY2(commands[2].get_text(false, false, true).contains("[" + item + "]"),
             qPrintable(commands[2].get_text(false, false, true)));
}

void CodeAnalyserTest::errors_data()
{
    // Each row gives the text, the thrown error's title and its message in rich text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");

    // A brace after a command, not after a head, is taken as a command line and refused.
    QTest::newRow("opening brace as a command") << lines({A, "{"}) << "LineUnexpectedCharaError"
                                                << "Unexpected <b>{{ or }}</b> in line {";
    QTest::newRow("closing brace as a command") << lines({A, "  }  "}) << "LineUnexpectedCharaError"
                                                << "Unexpected <b>{{ or }}</b> in line }";
    QTest::newRow("line without colon") << lines({A, "prepareAnim [3]"}) << "LineError"
                                        << "Missing <b>:</b> after the function name in line: <b>prepareAnim [3]</b>";
    // A head on the last line has no brace to follow it.
    QTest::newRow("if head last") << lines({A, IF_HEAD}) << "BracketError"
                                  << "Probably missing bracket";
    QTest::newRow("if without block") << lines({IF_HEAD, A}) << "BracketError"
                                      << "Not a bracket following if: <b>" + A + "</b>";
    QTest::newRow("if block never closes") << lines({IF_HEAD, "{", A}) << "BracketError"
                                           << "Probably missing bracket";
    // A tab before the brace is refused, while the compile rows accept leading spaces.
    QTest::newRow("tab before the brace") << lines({IF_HEAD, "\t{", A, "}"}) << "BracketError"
                                          << "Not a bracket following if: <b>\t{</b>";
    QTest::newRow("else head last") << lines({A, "jump: ELSE"}) << "BracketError"
                                    << "Probably missing bracket";
    QTest::newRow("else without block") << lines({"jump: ELSE", A}) << "BracketError"
                                        << "Not a bracket following else: <b>" + A + "</b>";
    // prepareAnim takes one parameter, and two are written here.
    QTest::newRow("too many parameters") << QString("prepareAnim: [3] [4]") << "ParamCountError"
                                         << "When analysing command, wrong size of parameter (2 instead of 1) with op "
                                            "id unexpected 5";
    QTest::newRow("if with a parameter too many")
        << QString(IF_HEAD + " [1]\n{\n}") << "ParamCountError"
        << "When analysing command, wrong size of parameter (5 instead of 4) with op id unexpected 2";
    QTest::newRow("if head with raw slots")
        << QString("if: [2] [2] [==] [0] [0] [5]\n{\n}") << "ParamCountError"
        << "When analysing command, wrong size of parameter (6 instead of 4) with op id unexpected 2";
    // Subject 17 takes two written values, so writing four is refused.
    QTest::newRow("const subject with its hidden value written") << QString("if: [17] [200] [==] [204]\n{\n}")
                                                                 << "ParamCountError"
                                                                 << "When analysing command, wrong size of parameter (4 instead of 2) with op id unexpected 2";
    QTest::newRow("else head with a value") << QString("jump: ELSE [3]\n{\n}") << "LineError"
                                            << "An else head takes no value: <b>jump: ELSE [3]</b>";
    // The "<" is escaped as &lt; because the message is rich text.
    QTest::newRow("unknown comparator") << lines({"if: [2] [2] [=<] [0]", "{", "}"}) << "ComparatorError"
                                        << "Unexpected comparator: =&lt;";
    QTest::newRow("markup in a line without block") << lines({IF_HEAD, "a <i> b: [1]"}) << "BracketError"
                                                    << "Not a bracket following if: <b>a &lt;i&gt; b: [1]</b>";
    // The %1 is filled in errors() with the first name in the magic_type list.
    QTest::newRow("element value above 900") << QString("elemDmgMod: [%1] [901]")
                                             << "LineError"
                                             << "Element value <b>901</b> out of range: it must be between -64635 and 900";
    // 40000 is above 32767, the largest signed 16-bit value.
    QTest::newRow("jump too far") << QString("jump: [40000]") << "LineError"
                                  << "Jump of <b>40000</b> bytes does not fit a signed 16-bit distance";
}

void CodeAnalyserTest::errors()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, message);
    if (text.contains("%1"))
        text = text.arg(m_table->magic_type.name_at(0));

    try {
        compile_text(text);
        // Reaching this line means no error was thrown.
        QFAIL("compiling should have stopped");
    } catch (const AICodeError& error) {
        QCOMPARE(error.title(), title);
        QCOMPARE(diagnosticreport::rich_text(error.parts), message);
    }
    // The thrown error is also recorded, as exactly one entry with the same kind as the title.
    QCOMPARE(m_diagnostics.size(), 1);
    QCOMPARE(m_diagnostics.first().kind, title);
}

void CodeAnalyserTest::recorded_errors_let_compiling_go_on()
{
    // Unknown names and blank lines are reported together; the compilation itself goes on.
    const CodeCommandList commands = compile_text(lines({A, "", "foo: no parameter", "   // only a comment", B}));
    // Three commands come out, with a zero byte between A and B; line_index counts commands, not
    // written lines, so B is 2.
    QCOMPARE(command_bytes(commands).toHex(' '), (A_BYTES + QByteArray(1, 0) + B_BYTES).toHex(' '));
    QCOMPARE(commands.last().line_index, 2);
    const aisyntax::Diagnostics errors = m_diagnostics;
    QCOMPARE(errors.size(), 3);
    QCOMPARE(errors[0].kind, QString("EmptyLineError"));
    QCOMPARE(diagnosticreport::rich_text(errors[1].parts), QString("Didn't find func name: <b>foo</b>"));
    // A line holding only a comment is reported as empty too.
    QCOMPARE(errors[2].kind, QString("EmptyLineError"));
    // An unknown name is placed where it starts; a blank line has no column.
    QCOMPARE(errors[1].column, 1);
    QCOMPARE(errors[0].column, 0);
    m_diagnostics.clear();
    compile_text(lines({A, "  \tfoo: x"}));
    QCOMPARE(m_diagnostics.size(), 1);
    // Lines and columns count from 1: "foo" on the second line starts after two spaces and a tab,
    // at column 4.
    QCOMPARE(m_diagnostics[0].line, 2);
    QCOMPARE(m_diagnostics[0].column, 4);

    // A text that no number or name matches is not part of the family: it stops the compilation.
    m_diagnostics.clear();
    QVERIFY_THROWS_EXCEPTION(ParamConversionError, compile_text("prepareAnim: [three]"));
    // Nothing is recorded when the compilation throws this error.
    QVERIFY(m_diagnostics.isEmpty());
}

void CodeAnalyserTest::errors_name_the_written_line_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("recorded ones") << lines({A, "", "foo: no parameter", "   // only a comment", B}) << QList<int>{2, 3, 4};
    QTest::newRow("in a block") << lines({A, IF_HEAD, "{", A, "prepareAnim [3]", "}"}) << QList<int>{5};
    QTest::newRow("in a block after else-ifs")
        << lines({IF_HEAD, "{", "}", "elseif: " + IF_HEAD.mid(4), "{", A, "}", "elseif: " + IF_HEAD.mid(4), "{",
                  "foo: x", "}", "jump: ELSE", "{", "", "}"})
        << QList<int>{10, 14};
    // The line that should have been a brace, 4, is named, not the head at 3.
    QTest::newRow("head without its block") << lines({A, A, IF_HEAD, A}) << QList<int>{4};
    // An unclosed block names its head's line.
    QTest::newRow("block never closes") << lines({A, IF_HEAD, "{", A}) << QList<int>{2};
    QTest::newRow("a value of the head") << lines({A, "if: [2] [2] [=<] [0]", "{", "}"}) << QList<int>{2};
}

void CodeAnalyserTest::errors_name_the_written_line()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    try {
        compile_text(text);
    } catch (const AICodeError& error) {
        // When the compilation throws, its line is the last one expected; rows that do not throw
        // skip this check.
        QCOMPARE(error.line, expected.last());
    }
    QList<int> found;
    for (const aisyntax::Diagnostic& entry : m_diagnostics)
        found.append(entry.line);
    QCOMPARE(found, expected);
    // The first message begins with the line it names.
    QVERIFY(diagnosticreport::messages(m_diagnostics).first().startsWith(QStringLiteral("line %1: <i>").arg(expected.first())));
}

void CodeAnalyserTest::render_shows_blocks()
{
    // if (jump 5) A, jump 2, B: an if block, then an else block; the closing zero jump of an if
    // block without else is not shown.
    const QString rendered = CodeAnalyser::set_brask_ai_code_from_command(
        *m_game_data, from_bytes(if_bytes(5) + A_BYTES + jump_bytes(2) + B_BYTES + IF_BYTES + QByteArray::fromHex("0500") + A_BYTES + jump_bytes(0)));
    const QString nbsp4 = QStringLiteral(" ").repeated(4);
    const QStringList rows = rendered.split("\n");
    // Rows 0 to 3 are the first if block, 4 to 7 its else with B on row 6, and 8 to 11 the second
    // if with its zero jump hidden; row 12 is empty after the last break.
    QCOMPARE(rows.size(), 13);
    QVERIFY2(rows[0].startsWith("if: If with Subject ID "), qPrintable(rows[0]));
    QVERIFY(!rows[0].contains("|"));
    QCOMPARE(rows[1], QString("{"));
    QVERIFY2(rows[2].startsWith(nbsp4 + "prepareAnim: "), qPrintable(rows[2]));
    QCOMPARE(rows[3], QString("}"));
    QCOMPARE(rows[4], QString("jump: ELSE"));
    QCOMPARE(rows[5], QString("{"));
    QCOMPARE(rows[7], QString("}"));
    QVERIFY(rows[8].startsWith("if: "));
    QCOMPARE(rows[11], QString("}"));
    QCOMPARE(rows[12], QString());
    QVERIFY2(rows[2].contains("[3]"), qPrintable(rows[2])); // the code view colours it
}

void CodeAnalyserTest::render_then_compile_gives_back_the_bytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The number of elseif heads the rendered text must hold.
    QTest::addColumn<int>("else_ifs");

    const QByteArray a = A_BYTES;
    const QByteArray b = B_BYTES;
    QTest::newRow("if and else") << if_bytes(5) + a + jump_bytes(2) + b << 0;
    // if A {a} else { if B {b} else { if C {c} else {d} } } shows two else-if heads.
    const QByteArray inner = if_bytes(5) + a + jump_bytes(2) + b;
    // The jump in middle skips exactly inner, so its else block holds only inner's if and folds.
    const QByteArray middle = if_bytes(5) + a + jump_bytes(int(inner.size())) + inner;
    QTest::newRow("else-if chain with else")
        << if_bytes(5) + b + jump_bytes(int(middle.size())) + middle + QByteArray::fromHex("00") << 2;
    const QByteArray last = if_bytes(5) + b + jump_bytes(0);
    // last ends in a zero jump, so the chain has no final else and shows one elseif.
    QTest::newRow("else-if chain without else") << if_bytes(5) + a + jump_bytes(int(last.size())) + last << 1;
    QTest::newRow("empty if block") << if_bytes(3) + jump_bytes(0) + a << 0;
    QTest::newRow("empty else block") << if_bytes(5) + a + jump_bytes(0) + jump_bytes(0) << 0;
    // The zero jump ends the if block; the backward jump after it is a command of its own.
    QTest::newRow("zero jump after an if block, then a backward jump")
        << if_bytes(5) + a + jump_bytes(0) + jump_bytes(-10) << 0;
    // A zero jump, then a jump over B: the if block has no else, and B becomes a separate else
    // block.
    QTest::newRow("zero jump after an if block, then an else block")
        << if_bytes(5) + a + jump_bytes(0) + jump_bytes(2) + b << 0;
    // A second else after a chain without its own else keeps the chain unfolded, so no elseif
    // appears.
    QTest::newRow("if chain followed by a second else")
        << if_bytes(5) + a + jump_bytes(int(last.size())) + last + jump_bytes(2) + b << 0;
    // The if block ends with a backward jump instead of a zero one, and B is outside it.
    QTest::newRow("if block ended by a backward jump") << if_bytes(5) + a + jump_bytes(-7) + b << 0;
    // 16 = inner if (8) + a (2) + two closing jumps (3 + 3), so both blocks end at the same byte.
    QTest::newRow("nested blocks ending together")
        << if_bytes(16) + if_bytes(5) + a + jump_bytes(0) + jump_bytes(0) + b << 0;
    // The jump of 11 skips an if with an empty body (8 + 3). That if ends the bytes and shows as
    // one elseif.
    QTest::newRow("else block ending the section") << if_bytes(5) + a + jump_bytes(11) + if_bytes(3) + jump_bytes(0) << 1;
    // An element command (0x2D) with element 2 and the two-byte value 0x0320, then a print of
    // battle text 2.
    QTest::newRow("element and print") << QByteArray::fromHex("2d022003") + QByteArray::fromHex("0102") << 0;
}

void CodeAnalyserTest::render_then_compile_gives_back_the_bytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, else_ifs);
    QString rendered;
    // The bytes must come back, and the rendered text must hold the expected number of elseif
    // heads.
    QCOMPARE(round_trip(bytes, &rendered).toHex(' '), bytes.toHex(' '));
    QCOMPARE(rendered.count("elseif:"), else_ifs);
    QVERIFY2(m_diagnostics.isEmpty(), qPrintable(diagnosticreport::for_display(m_diagnostics)));
}

// Real files hold values the lists lack: every byte value of every parameter of every simple op code
// renders to text that compiles back to it, with nothing recorded as an error.
void CodeAnalyserTest::every_parameter_value_round_trips()
{
    for (const AIOpEntry& entry : m_table->op_entries()) {
        // Complex op codes, those without parameters and op code 255 are left out.
        if (entry.is_complex() || entry.size == 0 || entry.op_code == 255)
            continue;
        for (int position = 0; position < entry.size; ++position) {
            // For one parameter position, 256 commands each set that byte to one value and leave
            // the others zero; all of them compile in one round trip.
            QByteArray bytes;
            for (int value = 0; value < 256; ++value) {
                QByteArray command(1 + entry.size, '\0');
                command[0] = char(entry.op_code);
                command[1 + position] = char(value);
                bytes += command;
            }
            const QByteArray back = round_trip(bytes);
            // Runs only on a mismatch and fails at the first command that differs, naming op,
            // position and value.
            for (int value = 0; value < 256 && back != bytes; ++value) {
                // Commands are 1 + size bytes long, so command number value starts at value × (1 +
                // size).
                const qsizetype at = value * (1 + entry.size);
                QVERIFY2(back.mid(at, 1 + entry.size) == bytes.mid(at, 1 + entry.size),
                         qPrintable(QStringLiteral("op %1 (%2), byte %3 = %4 compiles to %5")
                                        .arg(entry.op_code)
                                        .arg(entry.func_name)
                                        .arg(position)
                                        .arg(value)
                                        .arg(QString::fromLatin1(back.mid(at, 1 + entry.size).toHex(' ')))));
            }
            // Matching commands can still hide extra or missing bytes at the end, so the lengths
            // are compared too.
            QCOMPARE(back.size(), bytes.size());
            QVERIFY2(m_diagnostics.isEmpty(), qPrintable(diagnosticreport::for_display(m_diagnostics)));
        }
    }
}

void CodeAnalyserTest::if_values_outside_the_lists_round_trip_data()
{
    // Subject, left byte, comparator, right value: values that name nothing in the if vocabularies.
    QTest::addColumn<QByteArray>("bytes");
    // Builds op 02, then subject, left byte, comparator, the right value low byte first, a
    // distance of 3 and the closing zero jump. For example, 300 is stored as 2C 01.
    auto if_command = [](int subject, int left, int comparator, int right) {
        QByteArray out = QByteArray::fromHex("02");
        for (int b : {subject, left, comparator, right & 0xFF, right >> 8, 3, 0})
            out.append(char(b));
        return out + jump_bytes(0);
    };
    // Comparator 9 lies past the comparator list.
    QTest::newRow("comparator past the list") << if_command(2, 2, 9, 0);
    QTest::newRow("last attack type past the list") << if_command(10, 0, 0, 9);
    QTest::newRow("last attack aspect without a name") << if_command(10, 7, 0, 300);
    QTest::newRow("command type without a name") << if_command(10, 3, 0, 300);
    QTest::newRow("G-force past the list") << if_command(10, 4, 0, 250);
    QTest::newRow("magic type past the list") << if_command(10, 5, 0, 12);
}

void CodeAnalyserTest::if_values_outside_the_lists_round_trip()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(round_trip(bytes).toHex(' '), bytes.toHex(' '));
    QVERIFY2(m_diagnostics.isEmpty(), qPrintable(diagnosticreport::for_display(m_diagnostics)));
}

namespace {

// Random sections of the shapes the game's files hold: commands, if blocks ending in a jump (with
// or without else blocks), else blocks of their own, zero and backward jumps, and if conditions
// of many subjects (the last command type first, so that the last attack's id is named by it).
class SectionGenerator {
public:
    // Each list keeps only ids whose name is the first with that text, so a name written by the
    // renderer reads back as the same id. With id_is_position, the id must also equal its
    // position.
    SectionGenerator(const AIOpcodeTable& table, quint32 seed) : m_table(table), m_rng(seed)
    {
        auto unique_ids = [](const AIVocabulary& list, bool id_is_position) {
            QList<int> out;
            for (int i = 0; i < list.count(); ++i)
                if (list.position_of_name(list.name_at(i)) == i && (!id_is_position || list.id_at(i) == i))
                    out.append(list.id_at(i));
            return out;
        };
        m_magic = unique_ids(table.magic, false);
        m_targets = unique_ids(table.target_basic, false);
        m_specific = unique_ids(table.target_advanced_specific, false);
        m_elements = unique_ids(table.magic_type, true);
        // Ids of 64 and more name G-forces in a test of the last attack's id.
        for (int id : unique_ids(table.items, true))
            if (id < 64)
                m_items.append(id);
        m_genders = unique_ids(table.gender_type, false);
    }

    QByteArray block(int depth)
    {
        QByteArray out;
        // Each block holds zero to three statements.
        const int count = int(m_rng.bounded(4));
        for (int i = 0; i < count; ++i)
            out += statement(depth);
        return out;
    }

private:
    // Picks one element uniformly, so the list must not be empty.
    int pick(const QList<int>& list) { return list[int(m_rng.bounded(int(list.size())))]; }
    static QByteArray jump(int distance)
    {
        const int stored = distance & 0xFFFF;
        return QByteArray(1, 0x23) + char(stored & 0xFF) + char(stored >> 8);
    }
    static QByteArray bytes(std::initializer_list<int> values)
    {
        QByteArray out;
        for (int v : values)
            out.append(char(v));
        return out;
    }

    QByteArray condition()
    {
        // The comparator byte ranges over 0 to 5 and the right value over 0 to 199.
        const int c = int(m_rng.bounded(6));
        const int r = int(m_rng.bounded(200));
        switch (m_rng.bounded(9)) {
        // The five bytes after op 02: subject, left byte, comparator and a two-byte right value
        // with high byte 0.
        case 0: return bytes({2, int(m_rng.bounded(256)), c, r, 0});
        case 1: return bytes({0, pick(m_specific), c, int(m_rng.bounded(11)), 0});
        case 2: return bytes({3, 200, c, r, 0});
        case 3: return bytes({9, 200, c, pick(m_specific), 0});
        case 4: return bytes({15, 200, c, 3 + int(m_rng.bounded(3)), 0});
        case 5: return bytes({17, 200, c, 204, 0});
        case 6: return bytes({16, 200, c, pick(m_genders), 0});
        case 7: return bytes({10, 3, c, 4, 0}); // last command type: Item
        default: return bytes({10, 4, c, pick(m_items), 0});
        }
    }

    // Five commands with one parameter, and one element command with a two-byte value.
    QByteArray simple()
    {
        switch (m_rng.bounded(6)) {
        case 0: return bytes({0});
        case 1: return bytes({5, int(m_rng.bounded(256))});
        case 2: return bytes({4, pick(m_targets)});
        case 3: return bytes({1, int(m_rng.bounded(3))});
        case 4: return bytes({3, pick(m_magic)});
        default: {
            // bounded(1200) gives 0 to 1199, and minus 300 that is -300 to 899, so stored runs
            // from 1 to 1200.
            const int stored = 900 - (int(m_rng.bounded(1200)) - 300);
            return bytes({45, pick(m_elements), stored & 0xFF, stored >> 8});
        }
        }
    }

    // At depth 0, only simple commands come out (kinds 0 to 2). Deeper, kind 3 is a backward jump
    // of 1 to 100 bytes, 4 a zero jump and 5 an else block of its own. Kinds 6 and 7 are an if
    // without else, and 8 and 9 an if with else.
    QByteArray statement(int depth)
    {
        const int kind = depth > 0 ? int(m_rng.bounded(10)) : int(m_rng.bounded(3));
        if (kind <= 2)
            return simple();
        if (kind == 3)
            return jump(-1 - int(m_rng.bounded(100)));
        if (kind == 4)
            return jump(0);
        if (kind == 5) {
            const QByteArray body = block(depth - 1);
            // A jump over its own block forms an else block without an if.
            return jump(int(body.size())) + body;
        }
        const QByteArray body = block(depth - 1);
        QByteArray out = QByteArray(1, 0x02) + condition();
        if (kind >= 8) {
            const QByteArray other = block(depth - 1);
            // The if's distance covers its body plus the 3-byte closing jump.
            const int distance = int(body.size()) + 3;
            // The closing jump skips the other block, which makes that block the else.
            return out + char(distance & 0xFF) + char(distance >> 8) + body + jump(int(other.size())) + other;
        }
        const int distance = int(body.size()) + 3;
        // Without an else, the closing jump is zero.
        return out + char(distance & 0xFF) + char(distance >> 8) + body + jump(0);
    }

    const AIOpcodeTable& m_table;
    QRandomGenerator m_rng;
    QList<int> m_magic, m_targets, m_specific, m_elements, m_items, m_genders;
};

} // namespace

void CodeAnalyserTest::random_sections_round_trip()
{
    // A fixed seed keeps the generated sections the same in every run.
    SectionGenerator generator(*m_table, 20240601);
    int else_ifs = 0;
    for (int round = 0; round < 150; ++round) {
        const QByteArray bytes = generator.block(4);
        QString rendered;
        const QByteArray back = round_trip(bytes, &rendered);
        // On a mismatch, the rendered text is printed before the failing comparison.
        if (back != bytes)
            qWarning().noquote() << plain_of(rendered);
        QCOMPARE(back.toHex(' '), bytes.toHex(' '));
        else_ifs += rendered.count("elseif:");
    }
    // More than 10 elseif heads over the 150 rounds shows the generated sections reach the else-if
    // folding.
    QVERIFY(else_ifs > 10);
    QVERIFY2(m_diagnostics.isEmpty(), qPrintable(diagnosticreport::for_display(m_diagnostics)));
}

void CodeAnalyserTest::malformed_text_ends_in_a_result_or_an_error()
{
    // Random runs of heads, braces and commands: every compilation returns or raises one of our
    // errors, and never hangs.
    const QStringList pieces{IF_HEAD, "{", "}", "jump: ELSE", "elseif: [2] [2] [==] [0]", A, "", "jump: [-3]",
                             "  {", "\t}", "stop:", "// c", "jump:ELSE // {"};
    QRandomGenerator rng(77);
    int compiled = 0;
    for (int round = 0; round < 500; ++round) {
        QStringList text;
        const int count = int(rng.bounded(14));
        for (int i = 0; i < count; ++i)
            text << pieces[int(rng.bounded(int(pieces.size())))];
        // A result or either of the two error types counts as an end; any other exception fails
        // the test.
        try {
            compile_text(lines(text));
            ++compiled;
        } catch (const AICodeError&) {
        } catch (const QuillaneError&) {
        }
        // Clearing here keeps problems recorded in one round from piling up across rounds.
        m_diagnostics.clear();
    }
    // More than 20 of the 500 texts must compile, so the run is not made of errors only.
    QVERIFY(compiled > 20);
}

QTEST_MAIN(CodeAnalyserTest)
#include "codeanalyser_test.moc"
