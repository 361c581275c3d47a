#pragma once
// Synthetic AI code for the monster benchmarks: chains of if / else blocks with ordinary commands
// in their bodies, laid out as the game's byte code (every jump lands on a command boundary), and
// the store they decode with.
#include "gamedata.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace monsterbench {

// One store with the AI reference lists, loaded on first use.
inline GameData& store()
{
    static GameData data = [] {
        GameData loaded;
        loaded.load_ai_reference_data();
        return loaded;
    }();
    return data;
}

// One ordinary command picked from a few kinds that decode through different vocabularies.
inline void append_plain_command(QByteArray& out, QRandomGenerator& random, int& commands)
{
    switch (random.bounded(5)) {
    case 0: out.append("\x05", 1).append(static_cast<char>(random.bounded(20))); break;       // prepareAnim int
    case 1: out.append("\x01", 1).append(static_cast<char>(random.bounded(2))); break;        // print battle text
    case 2: out.append("\x03", 1).append(static_cast<char>(random.bounded(50))); break;       // prepareMagic
    case 3: out.append("\x0c", 1).append(static_cast<char>(random.bounded(2))); break;        // use ability line
    default: out.append("\x0e\xdc", 2).append(static_cast<char>(random.bounded(100))); break; // set local var
    }
    ++commands;
}

// An if block with a body, an optional else block, nesting down to `depth`.
inline void append_if_else(QByteArray& out, QRandomGenerator& random, int depth, int& commands)
{
    QByteArray body;
    const int n = 1 + random.bounded(3);
    for (int i = 0; i < n; ++i)
        append_plain_command(body, random, commands);
    if (depth > 0 && random.bounded(2) == 0)
        append_if_else(body, random, depth - 1, commands);
    QByteArray else_body;
    const bool with_else = random.bounded(3) != 0;
    if (with_else) {
        const int m = 1 + random.bounded(2);
        for (int i = 0; i < m; ++i)
            append_plain_command(else_body, random, commands);
        if (depth > 0 && random.bounded(2) == 0)
            append_if_else(else_body, random, depth - 1, commands);
    }
    // if RANDOM VALUE BETWEEN 0 AND 3 == 1, jump over the body and the closing jump
    const int jump = static_cast<int>(body.size()) + 3;
    out.append("\x02\x02\x03\x00\x01\x00", 6).append(static_cast<char>(jump & 0xFF)).append(static_cast<char>(jump >> 8));
    out.append(body);
    const int over = static_cast<int>(else_body.size());
    out.append('\x23').append(static_cast<char>(over & 0xFF)).append(static_cast<char>(over >> 8));
    out.append(else_body);
    commands += 2;
}

// Code of at least `min_commands` commands (or `min_bytes` bytes), made of if / else chains and
// plain commands, ending in one stop.
inline QByteArray ai_code(quint32 seed, int min_commands, int min_bytes = 0)
{
    QRandomGenerator random(seed);
    QByteArray out;
    int commands = 0;
    while (commands < min_commands || out.size() < min_bytes) {
        if (random.bounded(3) == 0)
            append_plain_command(out, random, commands);
        else
            append_if_else(out, random, 3, commands);
    }
    out.append('\0');
    return out;
}

} // namespace monsterbench
