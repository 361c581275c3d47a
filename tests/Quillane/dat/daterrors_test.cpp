/*
 * Checks the AI code errors one class at a time: the rich-text form of their parts, the plain text
 * returned by what(), the title, and the single diagnostic report_to appends. Each data row
 * carries a Factory that builds the error, so one test function can run every class. Further tests
 * cover the order and details of several diagnostics, a copied and thrown error, errors with no
 * message that add no diagnostic, and two errors outside the family.
 */
#include "daterrors.h"
#include "diagnosticreport.h"

#include <QtTest>
#include <functional>
#include <memory>

// The errors of the AI code language and the diagnostics they become.
class DatErrorsTest : public QObject {
    Q_OBJECT

private slots:
    void message_and_title_data();
    void message_and_title();
    void diagnostics_keep_order_and_details();
    void empty_message_is_not_listed();
    void other_errors();
};

using Factory = std::function<AICodeError*()>;
// Needed so a std::function can be stored in a QtTest data column.
Q_DECLARE_METATYPE(Factory)

void DatErrorsTest::message_and_title_data()
{
    QTest::addColumn<Factory>("make");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");

    // The row name also serves as the expected title, so every row checks that the title is the
    // class name.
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

    // unique_ptr takes ownership of the error the factory built and deletes it at the end of the
    // row.
    std::unique_ptr<AICodeError> error(make());
    QCOMPARE(diagnosticreport::rich_text(error->parts), message);
    // The exception's own text is the plain form: no markup below the editor.
    QCOMPARE(QString::fromStdString(error->what()), error->plain_message);
    QCOMPARE(error->title(), title);

    aisyntax::Diagnostics diagnostics;
    // report_to appends to the list it is given; the one diagnostic carries the title as its kind
    // and the same parts.
    error->report_to(diagnostics);
    QCOMPARE(diagnostics.size(), 1);
    QCOMPARE(diagnostics[0].kind, title);
    QCOMPARE(diagnosticreport::rich_text(diagnostics[0].parts), message);
}

void DatErrorsTest::diagnostics_keep_order_and_details()
{
    const QDateTime before = QDateTime::currentDateTime();
    FuncNameNotFound first("foo");
    first.line = 3;
    first.column = 5;
    EmptyLineError second;
    // The map passed here becomes the diagnostic's context; errors built without one get an empty
    // context.
    BracketError third("b", QVariantMap{{"line", 4}});

    aisyntax::Diagnostics entries;
    // The casts give the initializer list one element type, so the three different error classes
    // are reported in this order.
    for (const AICodeError* error : {static_cast<const AICodeError*>(&first), static_cast<const AICodeError*>(&second),
                                     static_cast<const AICodeError*>(&third)})
        error->report_to(entries);
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0].kind, QString("FuncNameNotFound"));
    QCOMPARE(entries[1].kind, QString("EmptyLineError"));
    QCOMPARE(entries[2].kind, QString("BracketError"));
    QCOMPARE(entries[0].line, 3);
    QCOMPARE(entries[0].column, 5);
    // A line never set is reported as 0.
    QCOMPARE(entries[1].line, 0);
    QVERIFY(entries[0].context.isEmpty());
    QCOMPARE(entries[2].context.value("line").toInt(), 4);
    QVERIFY(first.timestamp >= before);
    // Timestamps are taken when the error is built, so they never precede the time read before and
    // follow the order of construction.
    QVERIFY(first.timestamp <= third.timestamp);

    // A thrown and copied error is still one error.
    aisyntax::Diagnostics thrown;
    try {
        throw SectionError("Unexpected first line of if section: <b>x</b>");
    } catch (const AICodeError& error) {
        // The copy is a sliced AICodeError, yet it still gives SectionError as its title and
        // reports once.
        const AICodeError copy = error;
        QCOMPARE(copy.title(), QString("SectionError"));
        copy.report_to(thrown);
    }
    QCOMPARE(thrown.size(), 1);
}

void DatErrorsTest::empty_message_is_not_listed()
{
    aisyntax::Diagnostics diagnostics;
    // Neither the empty message nor a default-built error adds a diagnostic.
    LineError("").report_to(diagnostics);
    AICodeError().report_to(diagnostics);
    QVERIFY(diagnostics.isEmpty());
}

void DatErrorsTest::other_errors()
{
    // Outside the AI code family: they reach the caller only.
    const ParamConversionError conversion("int", "a<c");
    // rich_text also accepts errors outside the family: the value is escaped and bold, the type
    // italic, while message() gives the same words without markup.
    QCOMPARE(diagnosticreport::rich_text(conversion), QString("Cannot convert <b>a&lt;c</b> to a value of type <i>int</i>"));
    QCOMPARE(conversion.message(), QString("Cannot convert a<c to a value of type int"));
    QCOMPARE(conversion.kind(), QString("ParamConversionError"));
    const GarbageFileError garbage("offset beyond the file");
    const IndexError& as_index = garbage;
    // Seen through its IndexError base, the error still gives its own kind.
    QCOMPARE(as_index.kind(), QString("GarbageFileError"));
}

QTEST_GUILESS_MAIN(DatErrorsTest)
#include "daterrors_test.moc"
