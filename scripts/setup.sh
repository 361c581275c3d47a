#!/usr/bin/env bash
# Installs what the build needs (only what is missing), then configures and builds.
# Usage: scripts/setup.sh [build folder]   (default: build)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"

packages=(build-essential cmake ninja-build ccache pkg-config
          qt6-base-dev qt6-svg-dev qt6-image-formats-plugins libgl-dev
          libxlsxwriter-dev libzip-dev liblz4-dev libbenchmark-dev
          clang-format-14 g++-mingw-w64-x86-64-posix)
"$here/scripts/install-packages.sh" "${packages[@]}"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -G Ninja "${launcher[@]}" ${KELVORN_CMAKE_ARGS:-}
cmake --build "$build" --parallel "$(nproc)"
