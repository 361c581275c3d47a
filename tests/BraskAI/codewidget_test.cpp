// The code view: raw function lines written and read in both bases, their if indentation, and
// Compute in both code modes, including the errors that must leave everything as it was.
#include "braskaitestutil.h"
#include "codewidget.h"
#include "daterrors.h"
#include "monsteranalyser.h"
#include "rawcode.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <memory>

using namespace braskaitest;

namespace {

// Every test starts from the same parsed script. load_bytes must run before analyse_loaded_data,
// since the analysis reads the loaded bytes.
std::unique_ptr<MonsterAnalyser> load_monster()
{
    auto monster = std::make_unique<MonsterAnalyser>(game_data());
    monster->load_bytes(monster_fixture().build(), QStringLiteral("c0m012.dat"));
    monster->analyse_loaded_data(game_data());
    return monster;
}

// Members are destroyed in reverse order, so view goes before monster, whose raw pointer it holds.
// The hook captures this, so a Fixture must stay where it was built.
struct Fixture {
    std::unique_ptr<MonsterAnalyser> monster = load_monster();
    // received keeps the last list passed to the hook, and hook_calls counts the calls, so a test
    // can tell a refused Compute (0 calls) from one that delivered a result.
    QList<CommandAnalyser> received;
    int hook_calls = 0;
    std::unique_ptr<CodeWidget> view;

    // In these tests mode 2 is raw code, 3 is BraskAI code, and 0 and 1 are row modes. The view is
    // filled from enemy_turn() while it is built, as raw_text_writing shows.
    explicit Fixture(int mode, bool hex = false)
    {
        view = std::make_unique<CodeWidget>(
            game_data(), monster.get(), mode, enemy_turn(), [this](const QList<CommandAnalyser>& list) {
                received = list;
                ++hook_calls;
            },
            hex);
    }
    // Returns the list at index 1 by value, so a test can edit its copy and still compare against
    // the original.
    QList<CommandAnalyser> enemy_turn() const { return monster->battle_script_data.ai_data[1]; }
    // Compute runs through a real click, so it takes the button's own path, message box included,
    // rather than compute_typed_text.
    void compute() { QTest::mouseClick(view->compute_button(), Qt::LeftButton); }
};

} // namespace

class CodeWidgetTest : public QObject {
    Q_OBJECT
private slots:

    // BraskAI code shows its values ("[...]") in the commands' colour, comments aside; raw code
    // is not coloured.
    void values_show_in_the_commands_colour()
    {
        Fixture fixture(3);
        QList<CommandAnalyser> commands = fixture.enemy_turn();
        // The colour is set before filling, so the rendering already uses it.
        fixture.view->set_values_color(QStringLiteral("#ff0000"));
        // The comment holds "[x]", yet only one format range is expected, so bracketed text inside
        // a comment stays uncoloured.
        commands[0].set_comment(QStringLiteral(" see [x]"));
        fixture.view->set_brask_ai_code_from_command(commands);
        const QTextEdit* edit = fixture.view->text_edit();
        const QTextBlock first = edit->document()->firstBlock();
        QVERIFY2(first.text().startsWith(QStringLiteral("target: Target [SELF]// see [x]")), qPrintable(first.text()));
        const QList<QTextLayout::FormatRange> ranges = first.layout()->formats();
        QCOMPARE(ranges.size(), 1);
        QCOMPARE(first.text().mid(ranges[0].start, ranges[0].length), QStringLiteral("[SELF]"));
        QCOMPARE(ranges[0].format.foreground().color(), QColor(QStringLiteral("#ff0000")));
        // Filling the view through a setter does not count as typing.
        QVERIFY(!fixture.view->has_typed_text());

        // The same commands written as raw text leave no colour range at all.
        fixture.view->set_text_from_command(commands);
        QVERIFY(braskaitest::code_view_colours(edit).isEmpty());
    }

    // Lines inside the if are indented three spaces and stop has no parentheses. In hexadecimal
    // each value is written as 0x with two uppercase digits, so 200 becomes 0xC8.
    void raw_text_writing_data()
    {
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QString>("text");
        QTest::newRow("decimal") << false
                                 << "target(200)\nif(2, 2, 0, 0, 0, 5, 0)\n   prepareMagic(1)\njump(0, 0)\n"
                                    "stop\nstop\nstop\nstop\nstop\n";
        QTest::newRow("hexadecimal") << true
                                     << "target(0xC8)\nif(0x02, 0x02, 0x00, 0x00, 0x00, 0x05, 0x00)\n"
                                        "   prepareMagic(0x01)\njump(0x00, 0x00)\nstop\nstop\nstop\nstop\nstop\n";
    }
    void raw_text_writing()
    {
        QFETCH(bool, hex);
        QFETCH(QString, text);
        Fixture fixture(2, hex);
        QCOMPARE(fixture.view->text_edit()->toPlainText(), text);
    }

    void raw_round_trip_data()
    {
        QTest::addColumn<bool>("hex");
        QTest::newRow("decimal") << false;
        QTest::newRow("hexadecimal") << true;
    }
    // Compute on the view's own text must reach the hook once with the original bytes. line_index
    // is renumbered 0, 1, 2… in order, and the text is left as it was.
    void raw_round_trip()
    {
        QFETCH(bool, hex);
        Fixture fixture(2, hex);
        const QString written = fixture.view->text_edit()->toPlainText();
        fixture.compute();
        QCOMPARE(fixture.hook_calls, 1);
        QCOMPARE(bytes_of(fixture.received), bytes_of(fixture.enemy_turn()));
        for (int i = 0; i < fixture.received.size(); ++i)
            QCOMPARE(fixture.received[i].line_index, i);
        QCOMPARE(fixture.view->text_edit()->toPlainText(), written);
    }

    void switching_base_rewrites_every_line()
    {
        Fixture fixture(2);
        // A base switch rewrites every line in the new base.
        fixture.view->change_hex(true);
        QCOMPARE(fixture.view->text_edit()->toPlainText(),
                 QStringLiteral("target(0xC8)\nif(0x02, 0x02, 0x00, 0x00, 0x00, 0x05, 0x00)\nprepareMagic(0x01)\n"
                                "jump(0x00, 0x00)\nstop\nstop\nstop\nstop\nstop\n"));
        // Back in decimal, Compute must give the original bytes, so the two switches lost no
        // value.
        fixture.view->change_hex(false);
        fixture.compute();
        QCOMPARE(bytes_of(fixture.received), bytes_of(fixture.enemy_turn()));
    }

    // Each row breaks a raw line in one way: a word, a hex prefix in decimal, empty parentheses,
    // bad hex digits, a value over 255, too few values, or no parentheses at all.
    void raw_compute_refuses_bad_values_data()
    {
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QString>("text");
        QTest::newRow("word") << false << "target(abc)\nstop\n";
        QTest::newRow("hex in decimal") << false << "target(0xC8)\n";
        QTest::newRow("empty list") << false << "stop\ntarget()\n";
        QTest::newRow("not hex") << true << "target(0xZZ)\n";
        QTest::newRow("beyond a byte") << false << "target(256)\n";
        // A value count other than the function's size would shift every later command once saved.
        QTest::newRow("one value too many") << false << "target(200, 1)\nstop\n";
        QTest::newRow("values missing") << true << "if(0x02, 0x02)\n";
        QTest::newRow("no values") << false << "target\n";
    }
    // A refused line leaves everything as it was: no hook call, one critical box that mentions
    // "Line ", and the typed text untouched.
    void raw_compute_refuses_bad_values()
    {
        QFETCH(bool, hex);
        QFETCH(QString, text);
        Fixture fixture(2, hex);
        MessageCatcher catcher;
        fixture.view->text_edit()->setPlainText(text);
        fixture.compute();
        QCOMPARE(fixture.hook_calls, 0);
        QCOMPARE(catcher.messages.size(), 1);
        QCOMPARE(catcher.messages[0].icon, QMessageBox::Critical);
        QVERIFY(catcher.messages[0].text.contains(QStringLiteral("Line ")));
        QCOMPARE(fixture.view->text_edit()->toPlainText(), text);
    }

    // In raw mode an unknown name is not an error. Its line compiles to the single byte 0, and the
    // following target(201) still compiles to {4, 201}.
    void unknown_raw_name_is_a_stop()
    {
        Fixture fixture(2);
        fixture.view->text_edit()->setPlainText(QStringLiteral("nosuchthing(1)\ntarget(201)\n"));
        fixture.compute();
        // The stop takes none of the values: they would be saved as stray bytes.
        QCOMPARE(bytes_of(fixture.received), (QList<QList<int>>{{0}, {4, 201}}));
    }

    // Neither row mode, mode 0 nor expert level 1, lets Compute reach the hook.
    void compute_does_nothing_in_row_modes()
    {
        Fixture fixture(0);
        fixture.compute();
        fixture.view->change_expert_level(1);
        fixture.compute();
        QCOMPARE(fixture.hook_calls, 0);
    }

    void braskai_compile_adds_the_stops()
    {
        Fixture fixture(3);
        // The view is filled first and then overwritten, so Compute must work from the typed text,
        // not from the commands it was filled with.
        fixture.view->set_brask_ai_code_from_command(fixture.enemy_turn());
        fixture.view->text_edit()->setPlainText(QStringLiteral("target: [201]\nprepareMagic: [1]\n"));
        MessageCatcher catcher;
        fixture.compute();
        QVERIFY(catcher.messages.isEmpty());
        QCOMPARE(fixture.hook_calls, 1);
        // 4 bytes of code, one stop, filled up to 8 bytes.
        QCOMPARE(bytes_of(fixture.received),
                 (QList<QList<int>>{{4, 201}, {3, 1}, {0}, {0}, {0}, {0}}));
    }

    void braskai_compile_error_changes_nothing()
    {
        Fixture fixture(3);
        fixture.view->set_brask_ai_code_from_command(fixture.enemy_turn());
        fixture.view->text_edit()->setPlainText(QStringLiteral("nosuchfunc: [1]\ntarget: [201]\n"));
        MessageCatcher catcher;
        bool record_full_while_open = false;
        // while_open runs while the box is showing, so it records whether the diagnostics were
        // still kept at that moment.
        catcher.while_open = [&] { record_full_while_open = !fixture.view->kept_diagnostics().isEmpty(); };
        fixture.compute();
        QCOMPARE(fixture.hook_calls, 0);
        QCOMPARE(catcher.messages.size(), 1);
        QCOMPARE(catcher.messages[0].title, QStringLiteral("AI code Errors"));
        QVERIFY(catcher.messages[0].text.startsWith(QStringLiteral("Found ")));
        QVERIFY(catcher.messages[0].text.contains(QStringLiteral("FuncNameNotFound")));
        QVERIFY(record_full_while_open);
        QVERIFY(fixture.view->kept_diagnostics().isEmpty());
    }

    void braskai_errors_name_their_lines()
    {
        Fixture fixture(3);
        fixture.view->text_edit()->setPlainText(QStringLiteral("target: [201]\n\nnosuchfunc: x\ntarget: [NOBODY]\n"));
        MessageCatcher catcher;
        fixture.compute();
        QCOMPARE(catcher.messages.size(), 1);
        const QString& text = catcher.messages[0].text;
        QVERIFY2(text.contains(QStringLiteral("• line 2: <i>EmptyLineError</i>")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("• line 3: <i>FuncNameNotFound</i>")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("• line 4: <i>ParamTargetBasicError</i>")), qPrintable(text));
    }

    void braskai_compile_stopped_by_an_error()
    {
        Fixture fixture(3);
        // A stray "{" stops the compile with LineUnexpectedCharaError, and it leaves no kept
        // diagnostics behind.
        fixture.view->text_edit()->setPlainText(QStringLiteral("target: [201]\n{\n"));
        MessageCatcher catcher;
        fixture.compute();
        QCOMPARE(fixture.hook_calls, 0);
        QCOMPARE(catcher.messages.size(), 1);
        QVERIFY(catcher.messages[0].text.contains(QStringLiteral("LineUnexpectedCharaError")));
        QVERIFY(fixture.view->kept_diagnostics().isEmpty());
    }

    // Typed text is what the window must not drop: filling the view is no typing, a base switch
    // keeps typed text typed, and only a successful Compute takes it.
    void typed_text_until_computed_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("good");
        QTest::newRow("raw-code") << 2 << "target(1, 2)\n"
                                  << "target(201)\n";
        QTest::newRow("braskai-code") << 3 << "target: [NOBODY AT ALL]\n"
                                      << "target: [201]\n";
    }
    // compute_typed_text returns true, without calling the hook, when nothing was typed. It
    // returns false and opens a box when typed text fails, and on success it calls the hook and
    // clears the typed state.
    void typed_text_until_computed()
    {
        QFETCH(int, mode);
        QFETCH(QString, bad);
        QFETCH(QString, good);
        Fixture fixture(mode);
        QSignalSpy typed(fixture.view.get(), &CodeWidget::text_typed);
        fixture.view->set_brask_ai_code_from_command(fixture.enemy_turn());
        fixture.view->set_text_from_command(fixture.enemy_turn());
        fixture.view->change_hex(true);
        QVERIFY(!fixture.view->has_typed_text());
        QVERIFY(fixture.view->compute_typed_text(QStringLiteral("unused")));
        QCOMPARE(fixture.hook_calls, 0);
        QCOMPARE(typed.count(), 0);

        fixture.view->change_hex(false);
        // setPlainText counts as typing: unlike the setters, it emits text_typed.
        fixture.view->text_edit()->setPlainText(bad);
        QVERIFY(typed.count() > 0);
        fixture.view->change_hex(true);
        fixture.view->change_hex(false);
        QVERIFY(fixture.view->has_typed_text());
        MessageCatcher catcher;
        // The note is HTML-escaped, so "<done>" must show up as "&lt;done&gt;", followed by a line
        // break before the errors.
        QVERIFY(!fixture.view->compute_typed_text(QStringLiteral("Not <done>.")));
        QCOMPARE(catcher.messages.size(), 1);
        QVERIFY(catcher.messages[0].text.startsWith(QStringLiteral("Not &lt;done&gt;.<br/>")));
        QVERIFY(fixture.view->has_typed_text());
        QCOMPARE(fixture.hook_calls, 0);

        fixture.view->text_edit()->setPlainText(good);
        QVERIFY(fixture.view->compute_typed_text(QStringLiteral("unused")));
        QCOMPARE(fixture.hook_calls, 1);
        // The good line's op code is {201}, checked through the first command the hook received.
        QCOMPARE(fixture.received.first().get_op_code(), QList<int>({201}));
        QVERIFY(!fixture.view->has_typed_text());
        QCOMPARE(catcher.messages.size(), 1);
        // The Compute button's own box has no note.
        fixture.view->text_edit()->setPlainText(bad);
        fixture.compute();
        QCOMPARE(catcher.messages.size(), 2);
        QVERIFY(!catcher.messages[1].text.startsWith(QStringLiteral("Not")));
    }

    void error_box_only_with_errors()
    {
        Fixture fixture(3);
        MessageCatcher catcher;
        // With no kept diagnostics, show_ai_errors opens nothing. Once one is kept, it opens a
        // single box and empties the list.
        fixture.view->show_ai_errors();
        QVERIFY(catcher.messages.isEmpty());
        fixture.view->keep_diagnostics({FuncNameNotFound(QStringLiteral("foo")).diagnostic()});
        fixture.view->show_ai_errors();
        QCOMPARE(catcher.messages.size(), 1);
        QVERIFY(fixture.view->kept_diagnostics().isEmpty());
    }
};

// Unlike a GUI-less main, QTEST_MAIN gives the widgets and message boxes an application object.
QTEST_MAIN(CodeWidgetTest)
#include "codewidget_test.moc"
