#pragma once
// Starts Lurvin, the save editor.
#include "exelauncher.h"

class LurvinLauncher : public ExeLauncher {
public:
    using ExeLauncher::ExeLauncher;
};
