#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, ASan + UBSan) and runs each for SECONDS (60 by
# default), TS_JOBS at a time (TS_FUZZ_TARGETS="script level" runs only those):
#   tools/fuzz.sh [SECONDS]
# Each target starts from its seeds (fuzz/<target>/corpus, read only) and its dictionary; what it
# learns goes to build/fuzz/corpus/<target>. A crash, a hang (an input taking over 10 seconds)
# or running out of memory is saved in fuzz/<target>/regressions/, which the test suite
# replays (tests/fuzz/FuzzReplayTest.cpp), and the script ends with status 1.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
jobs="${TS_JOBS:-$(nproc 2>/dev/null || echo 2)}"
targets=(${TS_FUZZ_TARGETS:-script richtext services level content buffet skeleton bundle translations remoteconfig})

"$root/tools/build.sh" fuzz fuzzers
build="$root/build/fuzz"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_one() {
  local t="$1" learnt="$build/corpus/$1" found="$root/fuzz/$1/regressions" log="$build/fuzz-$1.log"
  mkdir -p "$learnt" "$found"
  rm -f "$build/fuzz-$1.failed"
  # Inputs up to 1 MiB; one that takes over 10 s in this instrumented build counts as a hang (the
  # speed itself, well under a second for 1 MiB, is measured by bench/parsers_bench).
  if "$build/fuzz/fuzz_$t" "$learnt" "$root/fuzz/$t/corpus" -dict="$root/fuzz/$t/dict" \
      -max_total_time="$seconds" -max_len=1048576 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$found/" -print_final_stats=1 >"$log" 2>&1; then
    echo "fuzz $t: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs," \
         "$(grep -oE 'cov: [0-9]+' "$log" | tail -1) edges, no finding"
  else
    echo "fuzz $t: FINDING, see $log; the input is in fuzz/$t/regressions/" >&2
    tail -40 "$log" >&2
    return 1
  fi
}

# The targets run side by side, TS_JOBS at a time; each leaves a mark when it found something.
rm -f "$build"/fuzz-*.failed
for t in "${targets[@]}"; do
  (run_one "$t" || touch "$build/fuzz-$t.failed") &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
done
wait
if ls "$build"/fuzz-*.failed >/dev/null 2>&1; then exit 1; fi
