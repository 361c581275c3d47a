#pragma once
// A problem found in AI code text, as a value: compiling returns these in the order they were
// found, and the caller shows, prints or keeps them.
#include <QList>
#include <QString>
#include <QVariantMap>

namespace aisyntax {

struct Diagnostic {
    int line = 0;    // of the code text (from 1), 0 for none
    int column = 0;  // of the line (from 1), 0 where not known
    QString kind;    // the error's class name, shown as the title ("FuncNameNotFound")
    QString message; // rich text, the user's text escaped in it
    QVariantMap context;
    QString plain; // the message as plain text, the user's text as typed
};

using Diagnostics = QList<Diagnostic>;

} // namespace aisyntax
