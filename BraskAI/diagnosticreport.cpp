/*
 * Turns AI code diagnostics and parameter conversion errors into the rich text of the error box.
 * Message parts are joined by role. messages prefixes each diagnostic with its line when that line
 * is above 0, and for_display counts and bullets them.
 */
#include "diagnosticreport.h"

#include "aicodeerrors.h"

namespace diagnosticreport {

QString rich_text(const aisyntax::MessageParts& parts)
{
    QString out;
    for (const aisyntax::MessagePart& part : parts) {
        switch (part.role) {
        case aisyntax::MessagePart::Role::WORDS:
            // WORDS text goes in unescaped, so any markup in it is kept as markup.
            out += part.text;
            break;
        case aisyntax::MessagePart::Role::TYPED:
            // TYPED text is escaped, so characters such as < in the user's code show as written.
            out += part.text.toHtmlEscaped();
            break;
        case aisyntax::MessagePart::Role::STRESSED:
            out += QStringLiteral("<b>") + part.text.toHtmlEscaped() + QStringLiteral("</b>");
            break;
        }
    }
    return out;
}

QString rich_text(const ParamConversionError& error)
{
    return QStringLiteral("Cannot convert <b>") + error.text().toHtmlEscaped() + QStringLiteral("</b> to a value of type <i>") +
           error.param_type().toHtmlEscaped() + QStringLiteral("</i>");
}

QStringList messages(const aisyntax::Diagnostics& diagnostics)
{
    QStringList out;
    out.reserve(diagnostics.size());
    for (const aisyntax::Diagnostic& diagnostic : diagnostics)
        out.append((diagnostic.line > 0 ? QStringLiteral("line %1: ").arg(diagnostic.line) : QString()) + QStringLiteral("<i>") + diagnostic.kind + QStringLiteral("</i> - ") + rich_text(diagnostic.parts));
    return out;
}

QString for_display(const aisyntax::Diagnostics& diagnostics)
{
    if (diagnostics.isEmpty())
        return QStringLiteral("No errors");
    QStringList lines;
    for (const QString& text : messages(diagnostics))
        lines.append(QStringLiteral("• ") + text + QStringLiteral("<br/>"));
    // The lines are joined with a newline, which rich text treats as a space; the <br/> after each
    // line makes the visible breaks.
    return QStringLiteral("Found %1 error(s):<br/>").arg(diagnostics.size()) + lines.join(QLatin1Char('\n'));
}

} // namespace diagnosticreport
