#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs the
# whole test suite there, with leak reports on. Leaks that Qt and the system libraries keep until exit
# are forgiven by scripts/lsan.supp (each with its reason); any other leak, memory error or undefined
# behaviour fails the test that caused it. Arguments go to ctest (e.g. -L model, -R csvtable).
# Usage: [SANITIZE_JOBS=N] scripts/sanitize.sh [CTEST ARGS...]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-asan"
KELVORN_CMAKE_ARGS="-DKELVORN_SANITIZE=ON ${KELVORN_CMAKE_ARGS:-}" "$here/scripts/setup.sh" "$build"

export QT_QPA_PLATFORM=offscreen
# Full stacks for every allocation, so that a suppression matches the library function, not only the
# allocator it called.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure -j "${SANITIZE_JOBS:-2}" "$@"
