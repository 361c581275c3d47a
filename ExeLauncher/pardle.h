#pragma once
// Starts Pardle, the mweapon.bin editor.
#include "exelauncher.h"

class PardleLauncher : public ExeLauncher {
public:
    using ExeLauncher::ExeLauncher;
};
