/*
 * Checks how CommandRichText turns a command into rich text: each value is wrapped in a colour
 * span, and in code form it is also put in brackets and line breaks are dropped. One GameData,
 * loaded once from the AI reference and card tables, feeds every case. The last test copies it and
 * rewrites both rich comparator lists and one op's text, so the output shows which list each form
 * reads and what happens to a line break.
 */
#include "commandrichtext.h"

#include "abilityfixture.h"
#include "gamedata.h"

#include <QJsonArray>
#include <QtTest>
#include <memory>

namespace {

using Bytes = QList<int>;

using testsupport::sample_abilities;

} // namespace

// Registered so Bytes can serve as a QTest data column.
Q_DECLARE_METATYPE(Bytes)

class CommandRichTextTest : public QObject {
    Q_OBJECT

private slots:
    // Loaded once for all the test functions. The copy test edits only its own copy, so this data
    // stays as loaded.
    void initTestCase()
    {
        m_data = std::make_unique<GameData>(QStringLiteral("Quillane"));
        m_data->load_ai_reference_data();
        m_data->load_card_data();
    }

    // Both rich comparator lists must be exactly as long as the plain list, and the plain list
    // must not be empty.
    void shipped_table_has_a_rich_form_of_every_comparator()
    {
        const QJsonObject& ai = m_data->ai_data_json;
        const qsizetype comparators = ai["list_comparator"].toArray().size();
        QVERIFY(comparators > 0);
        QCOMPARE(ai["list_comparator_html"].toArray().size(), comparators);
        QCOMPARE(ai["list_comparator_braskAI_html"].toArray().size(), comparators);
    }

    void rendering_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<bool>("for_code");
        QTest::addColumn<QString>("text");

        // DEFAULT_COLOR is expected to render as this span.
        const QString span = "<span style=\"color:#0055ff;\">";
        // Code form brackets each value inside its span and escapes the comparator "<" as "&lt;".
        QTest::newRow("html code form")
            << 2 << Bytes{2, 2, 1, 0, 0, 4, 0} << true
            << "If with Subject ID " + span + "[2]</span>, RANDOM VALUE BETWEEN 0 AND " + span + "[2]</span> " + span + "[&lt;]</span> " + span + "[0]</span>|Else jump " + span + "[4]</span> bytes";
        // Plain form has no brackets, and it keeps the text after the span, including the trailing
        // <br/>.
        QTest::newRow("html added text after the span")
            << 12 << Bytes{1} << false
            << "Use ability line " + span + "1</span> (Low - Ray Bomb (id 8) | Med - Ray Bomb (id 8) | High - Ray Bomb "
                                            "(id 8) )<br/>";
        QTest::newRow("code form drops line breaks")
            << 12 << Bytes{1} << true
            << "Use ability line " + span + "[1]</span> (Low - Ray Bomb (id 8) | Med - Ray Bomb (id 8) | High - Ray "
                                            "Bomb (id 8) )";
    }

    void rendering()
    {
        QFETCH(int, op);
        QFETCH(Bytes, bytes);
        QFETCH(bool, for_code);
        QFETCH(QString, text);
        // The ability provider returns sample_abilities, which supply the ability names in the
        // expected text.
        const CommandAnalyser command(op, bytes, *m_data, {}, [] { return sample_abilities(); });
        QCOMPARE(CommandRichText::text(command, CommandRichText::DEFAULT_COLOR, false, false, for_code, true), text);
    }

    void html_keeps_line_breaks_and_picks_the_comparator_form()
    {
        // Distinct rich-text forms show which list each rendering uses; a text with a line break shows
        // that comparators such as "<" leave the break alone.
        GameData data(*m_data);
        QJsonObject& ai = data.ai_data_json;
        // Distinct entries show which list is read. Byte 4 picks index 4: "LE" in the html list
        // and "&lt;=" in the BraskAI list.
        ai["list_comparator_html"] = QJsonArray{"EQ", "LT", "GT", "NE", "LE", "GE"};
        ai["list_comparator_braskAI_html"] = QJsonArray{"==", "&lt;", "&gt;", "!=", "&lt;=", "&gt;="};
        QJsonArray ops = ai["op_code_info"].toArray();
        QJsonObject target_status = ops[38].toObject();
        // A <br/> in op 38's text shows what each form does with line breaks.
        target_status["text"] = "Members of {}<br/>with status {} {} and {}";
        ops[38] = target_status;
        ai["op_code_info"] = ops;

        const CommandAnalyser command(38, {201, 4, 3, 0}, data);
        const QString span = "<span style=\"color:#ff0000;\">";
        QCOMPARE(CommandRichText::text(command, "#ff0000", false, false, false),
                 "Members of " + span + "ALLY TEAM</span><br/>with status " + span + "LE</span> " + span + "Darkness (Blind)</span> and " + span + "0</span>");
        // Code form reads the BraskAI list and drops the <br/>.
        QCOMPARE(CommandRichText::text(command, "#ff0000", false, false, true),
                 "Members of " + span + "[ALLY TEAM]</span>with status " + span + "[&lt;=]</span> " + span + "[Darkness (Blind)]</span> and " + span + "[0]</span>");
        // With the shorter call, the given colour still goes into every span.
        QVERIFY(CommandRichText::text(command, "#00ff00", false).contains("<span style=\"color:#00ff00;\">ALLY TEAM</span>"));
    }

private:
    std::unique_ptr<GameData> m_data;
};

QTEST_GUILESS_MAIN(CommandRichTextTest)
#include "commandrichtext_test.moc"
