#pragma once
// Starts Hollin, the kernel.bin editor.
#include "exelauncher.h"

class HollinLauncher : public ExeLauncher {
public:
    using ExeLauncher::ExeLauncher;
};
