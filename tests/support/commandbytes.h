#pragma once
// Command lists as the bytes the game stores, for tests that link the monster library.
#include "command.h"

#include <QByteArray>
#include <QList>

namespace testsupport {

// Each command's op code byte followed by its parameter bytes.
inline QByteArray command_bytes(const QList<CommandAnalyser>& commands)
{
    QByteArray out;
    for (const CommandAnalyser& command : commands) {
        out.append(static_cast<char>(command.get_id()));
        for (int b : command.get_op_code())
            out.append(static_cast<char>(b));
    }
    return out;
}

} // namespace testsupport
