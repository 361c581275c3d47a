#pragma once
// Stops a journaled write of several files after a number of renames, as a kill would, so tests can
// check what the next open makes of the set.
#include "atomicfile.h"

#include <functional>

namespace testsupport {

// Runs `work` with the writes stopped once `renames` renames are done (0: with the journal on the
// disk, before any rename); true when `work` was stopped there.
inline bool killed_after_renames(int renames, const std::function<void()>& work)
{
    struct Killed {};
    struct Reset {
        ~Reset() { set_atomic_write_rename_hook({}); }
    } reset;
    set_atomic_write_rename_hook([renames](int done) {
        if (done == renames)
            throw Killed{};
    });
    try {
        work();
    } catch (const Killed&) {
        return true;
    }
    return false;
}

} // namespace testsupport
