#pragma once
// A problem found in AI code text, as a value: compiling returns these in the order they were
// found, and the caller shows, prints or keeps them.
#include <QList>
#include <QString>
#include <QVariantMap>

namespace aisyntax {

// One piece of a message: the program's own words, or a text the user typed, which a view shows
// as typed (and may stress where the message is about it).
struct MessagePart {
    enum class Role { WORDS,
                      TYPED,
                      STRESSED };
    Role role = Role::WORDS;
    QString text;
};

using MessageParts = QList<MessagePart>;

// The parts one after the other, as plain text.
QString plain_text(const MessageParts& parts);

struct Diagnostic {
    int line = 0;   // of the code text (from 1), 0 for none
    int column = 0; // of the line (from 1), 0 where not known
    QString kind;   // the error's class name, shown as the title ("FuncNameNotFound")
    MessageParts parts;
    QVariantMap context;
    QString plain; // the message as plain text, the user's text as typed
};

using Diagnostics = QList<Diagnostic>;

} // namespace aisyntax
