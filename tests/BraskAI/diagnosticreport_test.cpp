/*
 * Checks how diagnosticreport renders the aisyntax::Diagnostics that AICodeError objects write
 * through report_to. messages gives one string per error in the order the errors were reported,
 * with a "line N: " prefix when a line is set. for_display joins them into a counted, bulleted
 * text, or gives "No errors".
 */
#include "aicodeerrors.h"
#include "diagnosticreport.h"

#include <QtTest>

// The diagnostics as the error box shows them.
class DiagnosticReportTest : public QObject {
    Q_OBJECT

private slots:
    void messages_in_order();
    void display_text();
};

namespace {

// Fills one Diagnostics by letting each error report itself, in list order, so that order is the
// one the assertions expect.
aisyntax::Diagnostics listed(std::initializer_list<const AICodeError*> errors)
{
    aisyntax::Diagnostics out;
    for (const AICodeError* error : errors)
        error->report_to(out);
    return out;
}

} // namespace

void DiagnosticReportTest::messages_in_order()
{
    const FuncNameNotFound first("foo");
    const EmptyLineError second;
    const BracketError third("b");
    QCOMPARE(diagnosticreport::messages(listed({&first, &second, &third})),
             QStringList({"<i>FuncNameNotFound</i> - Didn't find func name: <b>foo</b>",
                          "<i>EmptyLineError</i> - Unexpected empty line", "<i>BracketError</i> - b"}));
    EmptyLineError on_line;
    on_line.line = 7;
    QCOMPARE(diagnosticreport::messages(listed({&on_line})),
             QStringList({"line 7: <i>EmptyLineError</i> - Unexpected empty line"}));
}

void DiagnosticReportTest::display_text()
{
    const FuncNameNotFound first("foo");
    const LineError second("second");
    QCOMPARE(diagnosticreport::for_display(listed({&first, &second})),
             QString("Found 2 error(s):<br/>"
                     "• <i>FuncNameNotFound</i> - Didn't find func name: <b>foo</b><br/>\n"
                     "• <i>LineError</i> - second<br/>"));
    // An empty list gives "No errors", and so does a list holding one error with empty text.
    QCOMPARE(diagnosticreport::for_display({}), QString("No errors"));
    const LineError empty("");
    QCOMPARE(diagnosticreport::for_display(listed({&empty})), QString("No errors"));
}

QTEST_GUILESS_MAIN(DiagnosticReportTest)
#include "diagnosticreport_test.moc"
