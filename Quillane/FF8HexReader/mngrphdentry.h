#pragma once
// One entry of the menu archive's table of contents (mngrphd.bin): where a section starts and how
// long it is.
#include <QtGlobal>

struct MngrphdEntry {
    static constexpr int SEEK_LENGTH = 4;
    static constexpr int SIZE_LENGTH = 4;
    static constexpr int ENTRY_LENGTH = SEEK_LENGTH + SIZE_LENGTH;
    // Seek values that mark a slot without section. The game's files use FF FF FF FF; FF FF FF is the
    // marker older tools wrote.
    static constexpr qint64 INVALID_SEEK = 0xFFFFFF;
    static constexpr qint64 INVALID_SEEK_FULL = 0xFFFFFFFF;

    qint64 seek = 0; // 0-based start for a valid entry, the stored value for an invalid one
    qint64 size = 0;
    bool invalid_value = false;
    // Valid entries only: whether the stored size was the section's length padded to 2048 bytes
    // (the game's own files) rather than its bare length; the rewrite keeps the same form.
    bool size_padded = true;

    static bool is_invalid(qint64 stored_seek, qint64 size)
    {
        return stored_seek == INVALID_SEEK || stored_seek == INVALID_SEEK_FULL || size == 0;
    }
};
