#pragma once
// A monster's three ability tables for the AI command tests (header only: for tests that link the
// AI library).
#include "decodingcontext.h"

namespace testsupport {

// Row 0 uses the same ability on every level, row 1 too, row 2 differs per level; the high table
// ends after row 1.
inline MonsterAbilityLists sample_abilities()
{
    MonsterAbilityLists lists;
    lists.abilities_low = {{8, 0, 2}, {8, 0, 8}, {2, 0, 1}};
    lists.abilities_med = {{8, 0, 2}, {8, 0, 8}, {4, 0, 7}};
    lists.abilities_high = {{8, 0, 2}, {8, 0, 8}, {0, 0, 0}};
    for (auto* list : {&lists.abilities_low, &lists.abilities_med, &lists.abilities_high})
        while (list->size() < 16)
            list->append(AbilityEntry{});
    return lists;
}

} // namespace testsupport
