#pragma once
// Starts Vintor, the init.out editor.
#include "exelauncher.h"

class VintorLauncher : public ExeLauncher {
public:
    using ExeLauncher::ExeLauncher;
};
