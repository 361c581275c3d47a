#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang-16, AddressSanitizer and UndefinedBehaviorSanitizer) into
# build-fuzz/ and runs each for SECONDS (default 60) from its seeds, the regression corpus
# tests/fuzz-corpus/<harness> and the corpus earlier runs grew. Everything runs at the lowest CPU
# priority. Findings are kept in build-fuzz/findings/<harness>/; put each reproducer, once fixed,
# into tests/fuzz-corpus/<harness>/ so the ordinary test suite replays it.
# Usage: scripts/fuzz.sh [SECONDS] [HARNESS...]   (default: every harness)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-fuzz"
seconds="${1:-60}"
shift || true
case "$seconds" in
  ''|*[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS] [HARNESS...]" >&2; exit 2 ;;
esac

packages=(clang-16 libfuzzer-16-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}"
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
nice -n 19 cmake -S "$here" -B "$build" -G Ninja "${launcher[@]}" \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELVORN_FUZZ=ON -DKELVORN_BUILD_BENCH=OFF
nice -n 19 cmake --build "$build" --target kelvorn_fuzz_all --parallel "$(nproc)"

stage="$build/bin"
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for program in "$stage"/fuzz_*; do harnesses+=("$(basename "$program" | sed 's/^fuzz_//')"); done
fi

rm -rf "$build/seeds"
(cd "$stage" && nice -n 19 ./kelvorn-fuzz-seeds "$build/seeds")

export KELVORN_FUZZ_HOME="$stage"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
summary=()
status=0
for harness in "${harnesses[@]}"; do
  program="$stage/fuzz_$harness"
  [ -x "$program" ] || { echo "no harness named $harness" >&2; exit 2; }
  corpus="$build/corpus/$harness"
  findings="$build/findings/$harness"
  log="$build/logs/$harness.log"
  mkdir -p "$corpus" "$findings" "$build/logs" "$build/seeds/$harness"
  dirs=("$corpus" "$build/seeds/$harness")
  [ -d "$here/tests/fuzz-corpus/$harness" ] && dirs+=("$here/tests/fuzz-corpus/$harness")
  echo "== $harness: ${seconds} s"
  result=ok
  (cd "$stage" && nice -n 19 "$program" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/" "${dirs[@]}") >"$log" 2>&1 || result=FINDING
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)"
  if [ "$result" != ok ]; then
    status=1
    grep -m1 -E 'ERROR: |fuzz check failed|runtime error|SUMMARY' "$log" || true
  fi
  summary+=("$(printf '%-20s %5s s  %10s runs  %s' "$harness" "$seconds" "${runs:-?}" "$result")")
done
echo
echo "Harness               time        runs     result   (logs in $build/logs, findings in $build/findings)"
printf '%s\n' "${summary[@]}"
exit $status
