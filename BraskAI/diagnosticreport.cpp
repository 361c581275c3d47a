#include "diagnosticreport.h"

namespace diagnosticreport {

QStringList messages(const aisyntax::Diagnostics& diagnostics)
{
    QStringList out;
    out.reserve(diagnostics.size());
    for (const aisyntax::Diagnostic& diagnostic : diagnostics)
        out.append((diagnostic.line > 0 ? QStringLiteral("line %1: ").arg(diagnostic.line) : QString()) + QStringLiteral("<i>") + diagnostic.kind + QStringLiteral("</i> - ") + diagnostic.message);
    return out;
}

QString for_display(const aisyntax::Diagnostics& diagnostics)
{
    if (diagnostics.isEmpty())
        return QStringLiteral("No errors");
    QStringList lines;
    for (const QString& text : messages(diagnostics))
        lines.append(QStringLiteral("• ") + text + QStringLiteral("<br/>"));
    return QStringLiteral("Found %1 error(s):<br/>").arg(diagnostics.size()) + lines.join(QLatin1Char('\n'));
}

} // namespace diagnosticreport
