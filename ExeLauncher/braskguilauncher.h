#pragma once
// Starts the legacy AI editing tool.
#include "exelauncher.h"

class BraskGuiLauncher : public ExeLauncher {
public:
    using ExeLauncher::ExeLauncher;
};
