#pragma once
// Starts Ostrik, the archive editor.
#include "exelauncher.h"

class OstrikLauncher : public ExeLauncher {
public:
    using ExeLauncher::ExeLauncher;
};
