#include "daterrors.h"

#include <QtTest>
#include <functional>
#include <memory>

// Every error records itself when it is created; each test starts from an empty record.
class DatErrorsTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        AICodeError::set_auto_print(false);
        AICodeError::clear_errors();
    }
    void cleanupTestCase() { AICodeError::set_auto_print(true); }

    void message_and_title_data();
    void message_and_title();
    void record_keeps_creation_order_and_details();
    void empty_message_is_not_recorded();
    void thrown_and_copied_errors_are_recorded_once();
    void clear_and_display_text();
    void other_errors();
};

using Factory = std::function<AICodeError*()>;
Q_DECLARE_METATYPE(Factory)

void DatErrorsTest::message_and_title_data()
{
    QTest::addColumn<Factory>("make");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");

    auto row = [](const char* title, Factory make, const QString& message) {
        QTest::newRow(title) << make << QString::fromLatin1(title) << message;
    };
    row(
        "FuncNameNotFound", [] { return new FuncNameNotFound("foo"); }, "Didn't find func name: <b>foo</b>");
    row(
        "FuncNameUnexpected", [] { return new FuncNameUnexpected("iff", "if"); },
        "Unexpected func name: <b>iff</b>, expected if");
    row(
        "LineUnexpectedCharaError", [] { return new LineUnexpectedCharaError("{{ or }}", "{"); },
        "Unexpected <b>{{ or }}</b> in line {");
    row(
        "EmptyLineError", [] { return new EmptyLineError(); }, "Unexpected empty line");
    row(
        "LineError", [] { return new LineError("as <b>given</b>"); }, "as <b>given</b>");
    row(
        "BracketError", [] { return new BracketError("Probably missing bracket"); }, "Probably missing bracket");
    row(
        "SectionError", [] { return new SectionError("s"); }, "s");
    row(
        "ParamCountError", [] { return new ParamCountError("p"); }, "p");
    row(
        "ParamSlotIdEnableError", [] { return new ParamSlotIdEnableError("x"); }, "Unexpected slot id enable: x");
    row(
        "ParamAssignSlotIdError", [] { return new ParamAssignSlotIdError("x"); }, "Unexpected assign slot id: x");
    row(
        "ParamLocalVarParamError", [] { return new ParamLocalVarParamError("x"); },
        "Unexpected local var param: x");
    row(
        "ParamSceneOutSlotIdError", [] { return new ParamSceneOutSlotIdError("x"); },
        "Unexpected scene out slot id: x");
    row(
        "ParamMagicIdError", [] { return new ParamMagicIdError("x"); }, "Unexpected magic id: x");
    row(
        "ParamMagicTypeError", [] { return new ParamMagicTypeError("x"); }, "Unexpected magic type: x");
    row(
        "ParamStatusAIError", [] { return new ParamStatusAIError("x"); }, "Unexpected status ai: x");
    row(
        "ParamItemError", [] { return new ParamItemError("x"); }, "Unexpected item: x");
    row(
        "ComparatorError", [] { return new ComparatorError("=<"); }, "Unexpected comparator: =&lt;");
    row(
        "ParamGfError", [] { return new ParamGfError("x"); }, "Unexpected gf: x");
    row(
        "ParamCardError", [] { return new ParamCardError("x"); }, "Unexpected card: x");
    row(
        "ParamSpecialActionError", [] { return new ParamSpecialActionError("x"); },
        "Unexpected special_action: x");
    row(
        "ParamTargetBasicError", [] { return new ParamTargetBasicError("x"); }, "Unexpected target_basic: x");
    row(
        "ParamTargetGenericError", [] { return new ParamTargetGenericError("x"); },
        "Unexpected target_generic: x");
    row(
        "ParamTargetSpecificError", [] { return new ParamTargetSpecificError("x"); },
        "Unexpected target_specific: x");
    row(
        "ParamTargetSlotError", [] { return new ParamTargetSlotError("x"); }, "Unexpected target_slot: x");
    // The messages are rich text: what the user typed shows as written.
    QTest::newRow("typed markup in a name") << Factory([] { return new FuncNameNotFound("a<b>&c"); })
                                            << QString("FuncNameNotFound") << QString("Didn't find func name: <b>a&lt;b&gt;&amp;c</b>");
    QTest::newRow("typed markup in a line") << Factory([] { return new LineUnexpectedCharaError("<", "x <i>"); })
                                            << QString("LineUnexpectedCharaError")
                                            << QString("Unexpected <b>&lt;</b> in line x &lt;i&gt;");
    QTest::newRow("typed markup in a parameter") << Factory([] { return new ParamItemError("<Potion>"); })
                                                 << QString("ParamItemError") << QString("Unexpected item: &lt;Potion&gt;");
}

void DatErrorsTest::message_and_title()
{
    QFETCH(Factory, make);
    QFETCH(QString, title);
    QFETCH(QString, message);

    std::unique_ptr<AICodeError> error(make());
    QCOMPARE(error->message, message);
    QCOMPARE(QString::fromStdString(error->what()), message);
    QCOMPARE(error->title(), title);

    const QList<AICodeError::Entry> entries = AICodeError::get_errors();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].title, title);
    QCOMPARE(entries[0].message, message);
}

void DatErrorsTest::record_keeps_creation_order_and_details()
{
    const QDateTime before = QDateTime::currentDateTime();
    FuncNameNotFound first("foo");
    EmptyLineError second;
    BracketError third("b", QVariantMap{{"line", 4}});

    const QList<AICodeError::Entry> entries = AICodeError::get_errors();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(AICodeError::get_error_count(), 3);
    QVERIFY(AICodeError::has_errors());
    QCOMPARE(entries[0].title, QString("FuncNameNotFound"));
    QCOMPARE(entries[1].title, QString("EmptyLineError"));
    QCOMPARE(entries[2].title, QString("BracketError"));
    QVERIFY(entries[0].context.isEmpty());
    QCOMPARE(entries[2].context.value("line").toInt(), 4);
    QVERIFY(entries[0].timestamp >= before);
    QVERIFY(entries[0].timestamp <= entries[2].timestamp);
    QCOMPARE(AICodeError::get_error_messages(),
             QStringList({"<i>FuncNameNotFound</i> - Didn't find func name: <b>foo</b>",
                          "<i>EmptyLineError</i> - Unexpected empty line", "<i>BracketError</i> - b"}));
}

void DatErrorsTest::empty_message_is_not_recorded()
{
    LineError empty("");
    AICodeError base;
    QCOMPARE(AICodeError::get_error_count(), 0);
    QVERIFY(!AICodeError::has_errors());
    QCOMPARE(AICodeError::format_errors_for_display(), QString("No errors"));
}

void DatErrorsTest::thrown_and_copied_errors_are_recorded_once()
{
    try {
        throw SectionError("Unexpected first line of if section: <b>x</b>");
    } catch (const AICodeError& error) {
        const AICodeError copy = error;
        QCOMPARE(copy.title(), QString("SectionError"));
    }
    QCOMPARE(AICodeError::get_error_count(), 1);
}

void DatErrorsTest::clear_and_display_text()
{
    FuncNameNotFound first("foo");
    LineError second("second");
    QCOMPARE(AICodeError::format_errors_for_display(),
             QString("Found 2 error(s):<br/>"
                     "• <i>FuncNameNotFound</i> - Didn't find func name: <b>foo</b><br/>\n"
                     "• <i>LineError</i> - second<br/>"));
    AICodeError::clear_errors();
    QVERIFY(!AICodeError::has_errors());
    QCOMPARE(AICodeError::get_error_count(), 0);
    QCOMPARE(AICodeError::format_errors_for_display(), QString("No errors"));
}

void DatErrorsTest::other_errors()
{
    // Outside the recorded family: they reach the caller only.
    const ParamConversionError conversion("int", "a<c");
    QCOMPARE(conversion.message(), QString("Cannot convert <b>a&lt;c</b> to a value of type <i>int</i>"));
    QCOMPARE(conversion.kind(), QString("ParamConversionError"));
    const GarbageFileError garbage("offset beyond the file");
    const IndexError& as_index = garbage;
    QCOMPARE(as_index.kind(), QString("GarbageFileError"));
    QVERIFY(!AICodeError::has_errors());
}

QTEST_GUILESS_MAIN(DatErrorsTest)
#include "daterrors_test.moc"
