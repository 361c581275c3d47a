#pragma once
// Starts Melsk, the price.bin editor.
#include "exelauncher.h"

class MelskLauncher : public ExeLauncher {
public:
    using ExeLauncher::ExeLauncher;
};
