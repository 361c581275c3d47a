#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang-16, AddressSanitizer and UndefinedBehaviorSanitizer) into
# build-fuzz/ and runs each for SECONDS (default 60) from its seeds, the regression corpus
# tests/fuzz-corpus/<harness> and the corpus earlier runs grew. Everything runs at the lowest CPU
# priority. Findings are kept in build-fuzz/findings/<harness>/; put each reproducer, once fixed,
# into tests/fuzz-corpus/<harness>/ so the ordinary test suite replays it.
# Usage: [FUZZ_JOBS=N] scripts/fuzz.sh [SECONDS] [HARNESS...]   (default: every harness, one at a time)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-fuzz"
seconds="${1:-60}"
shift || true
case "$seconds" in
  ''|*[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS] [HARNESS...]" >&2; exit 2 ;;
esac

packages=(clang-16 libfuzzer-16-dev)
"$here/scripts/install-packages.sh" "${packages[@]}"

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
jobs="${FUZZ_JOBS:-1}"
case "$jobs" in
  ''|*[!0-9]*|0) echo "FUZZ_JOBS must be a positive number" >&2; exit 2 ;;
esac
for harness in "${harnesses[@]}"; do
  [ -x "$stage/fuzz_$harness" ] || { echo "no harness named $harness" >&2; exit 2; }
done

# Runs one harness; its result line goes to build-fuzz/logs/<harness>.result for the summary.
run_harness() {
  local harness="$1"
  local program="$stage/fuzz_$harness"
  local corpus="$build/corpus/$harness"
  local findings="$build/findings/$harness"
  local log="$build/logs/$harness.log"
  mkdir -p "$corpus" "$findings" "$build/logs" "$build/seeds/$harness"
  local dirs=("$corpus" "$build/seeds/$harness")
  [ -d "$here/tests/fuzz-corpus/$harness" ] && dirs+=("$here/tests/fuzz-corpus/$harness")
  echo "== $harness: ${seconds} s"
  local result=ok
  (cd "$stage" && nice -n 19 "$program" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/" "${dirs[@]}") >"$log" 2>&1 || result=FINDING
  local runs
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)"
  if [ "$result" != ok ]; then
    echo "$harness: $(grep -m1 -E 'ERROR: |fuzz check failed|runtime error|SUMMARY' "$log" || echo "exit status not zero")"
  fi
  printf '%-20s %5s s  %10s runs  %s\n' "$harness" "$seconds" "${runs:-?}" "$result" >"$build/logs/$harness.result"
}

mkdir -p "$build/logs"
for harness in "${harnesses[@]}"; do rm -f "$build/logs/$harness.result"; done
# FUZZ_JOBS harnesses run at a time; each job is limited by wall time, not CPU.
for harness in "${harnesses[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_harness "$harness" &
done
wait

status=0
echo
echo "Harness               time        runs     result   (logs in $build/logs, findings in $build/findings)"
for harness in "${harnesses[@]}"; do
  line="$(cat "$build/logs/$harness.result" 2>/dev/null || printf '%-20s %5s s  %10s runs  %s' "$harness" "$seconds" "?" "FINDING")"
  echo "$line"
  case "$line" in *FINDING*) status=1 ;; esac
done
exit $status
