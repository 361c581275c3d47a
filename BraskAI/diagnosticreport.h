#pragma once
// The compiler's diagnostics as the error box shows them (rich text).
#include "diagnostic.h"

#include <QString>
#include <QStringList>

namespace diagnosticreport {

// "<i>kind</i> - message" of each, after "line N: " for one about a line.
QStringList messages(const aisyntax::Diagnostics& diagnostics);
// "Found N error(s):<br/>" then one bulleted line per diagnostic, or "No errors".
QString for_display(const aisyntax::Diagnostics& diagnostics);

} // namespace diagnosticreport
