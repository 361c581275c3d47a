#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over the product code: every source folder but the
# tests, benchmarks, fuzz harnesses and generated code. Configures build-tidy/ for the compile
# commands (without precompiled headers, which clang cannot read from GCC).
# Fails when a check that finds faults reports anything; long functions are only reported.
# Usage: [TIDY_JOBS=N] scripts/tidy.sh [FILE...]   (default: every product source)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-tidy"
"$here/scripts/install-packages.sh" clang-tidy-16

cmake -S "$here" -B "$build" -G Ninja -DKELVORN_PCH=OFF -DKELVORN_BUILD_TESTS=OFF -DKELVORN_BUILD_BENCH=OFF \
  ${KELVORN_CMAKE_ARGS:-} >/dev/null

# Product folders: every top folder that is neither a build folder nor test, benchmark, fuzz or
# build-support code.
product=()
for dir in "$here"/*/; do
  name="$(basename "$dir")"
  case "$name" in build*|tests|bench|fuzz|scripts|cmake|Resources) continue ;; esac
  product+=("$name")
done
folders="$(IFS='|'; echo "${product[*]}")"

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  mapfile -t files < <(cd "$here" && git ls-files -- '*.cpp' | grep -E "^($folders)/")
fi
cd "$here"
log="$build/tidy.log"
: >"$log"
jobs="${TIDY_JOBS:-2}"
printf '%s\n' "${files[@]}" | xargs -P "$jobs" -I{} nice clang-tidy-16 -p "$build" --quiet \
  --header-filter="^$here/($folders)/" {} >>"$log" 2>/dev/null || true

# A header's finding is reported by every file that includes it: each is counted once.
grep -E ': (error|warning): ' "$log" | sort -u >"$log.unique" || true
cat "$log.unique"
errors="$(grep -c ': error: ' "$log.unique" || true)"
warnings="$(grep -c ': warning: ' "$log.unique" || true)"
echo "clang-tidy: ${#files[@]} files, $errors faults, $warnings reports (long functions)"
[ "$errors" -eq 0 ]
