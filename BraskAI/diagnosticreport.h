#pragma once
// The AI code errors as the error box shows them (rich text): the user's text escaped, and in bold
// where the message is about it.
#include "diagnostic.h"

#include <QString>
#include <QStringList>

class ParamConversionError;

namespace diagnosticreport {

QString rich_text(const aisyntax::MessageParts& parts);
// "Cannot convert <b>text</b> to a value of type <i>type</i>"
QString rich_text(const ParamConversionError& error);

// "<i>kind</i> - message" of each, after "line N: " for one about a line.
QStringList messages(const aisyntax::Diagnostics& diagnostics);
// "Found N error(s):<br/>" then one bulleted line per diagnostic, or "No errors".
QString for_display(const aisyntax::Diagnostics& diagnostics);

} // namespace diagnosticreport
