// libFuzzer entry point of one harness, chosen at build time by KELVORN_HARNESS (a function name).
#include "harnesses.h"

#include <QDir>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The harnesses read the Quillane resources relative to the working folder, like the program;
    // KELVORN_FUZZ_HOME (set by scripts/fuzz.sh) names the staged folder.
    if (const char* home = std::getenv("KELVORN_FUZZ_HOME"))
        QDir::setCurrent(QString::fromLocal8Bit(home));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return kelvornfuzz::KELVORN_HARNESS(data, size);
}
