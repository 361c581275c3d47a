#pragma once
// Starts a second instance of Kelvorn: this program's own executable, whatever it is called on
// this platform.
#include "exelauncher.h"

#include <QCoreApplication>

class KelvornLauncher : public ExeLauncher {
public:
    using ExeLauncher::ExeLauncher;
    KelvornLauncher() : ExeLauncher(QCoreApplication::applicationFilePath()) {}
};
