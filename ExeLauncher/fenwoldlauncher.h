#pragma once
// Starts Fenwold, the Scene.out editor.
#include "exelauncher.h"

class FenwoldLauncher : public ExeLauncher {
public:
    using ExeLauncher::ExeLauncher;
};
