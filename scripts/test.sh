#!/usr/bin/env bash
# Set up, build (product code with warnings as errors), and run every test under Qt's offscreen
# platform (no display needed). Arguments go to ctest, e.g. scripts/test.sh -L model.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build"
# Product code must be formatted (scripts/format.sh fixes it); KELVORN_FORMAT_CHECK=0 skips the check.
if [ "${KELVORN_FORMAT_CHECK:-1}" = 1 ]; then
  "$here/scripts/format.sh" --check
fi
# The benchmarks are no tests: the set-up and run commands build them, the test command does not.
KELVORN_CMAKE_ARGS="-DKELVORN_WERROR=ON -DKELVORN_BUILD_BENCH=OFF ${KELVORN_CMAKE_ARGS:-}" "$here/scripts/setup.sh" "$build"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --timeout 600 "$@"
