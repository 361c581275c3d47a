#pragma once
// Starts a second instance of Kelvorn.
#include "exelauncher.h"

class KelvornLauncher : public ExeLauncher {
public:
    using ExeLauncher::ExeLauncher;
};
