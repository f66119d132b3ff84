#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer,
#   then the concurrency tests (suites named *Concurrency*) under ThreadSanitizer,
#   then each fuzz target of fuzz/ for a short time (TS_FUZZ_SECONDS, 20 by default; 0 skips).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${TS_JOBS:-$(nproc 2>/dev/null || echo 2)}"
"$root/tools/install.sh"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

echo "== ThreadSanitizer build: concurrency tests"
"$root/tools/build.sh" tsan
(cd "$root/build/tsan" && ctest --output-on-failure -j "$jobs" -R Concurrency)

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build: all tests"
"$root/tools/build.sh" asan
(cd "$root/build/asan" && ctest --output-on-failure -j "$jobs" --timeout 300)

if [ "${TS_FUZZ_SECONDS:-20}" != 0 ]; then
  echo "== libFuzzer: each parser of outside input for a short time"
  "$root/tools/fuzz.sh" "${TS_FUZZ_SECONDS:-20}"
fi
