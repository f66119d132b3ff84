#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer,
#   then the concurrency tests (suites named *Concurrency*) under ThreadSanitizer,
#   the web build (the site, tools/build.sh web) beside those builds, then its test in headless
#   Chromium against the native game (TS_WEB_TEST=0 skips both),
#   then each fuzz target of fuzz/ for a short time (TS_FUZZ_SECONDS, 20 by default; 0 skips).
# The web build's libraries are built once into the user's cache folder (tools/web/build.sh), so
# only a first run builds them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${TS_JOBS:-$(nproc 2>/dev/null || echo 2)}"
"$root/tools/install.sh"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

# The web build runs beside the sanitizer builds, on a third of the jobs, into its own log; it
# is stopped if this script ends first.
web=0
if [ "${TS_WEB_TEST:-1}" != 0 ]; then
  web=1
  mkdir -p "$root/build"
  web_log="$root/build/web-build.log"
  TS_JOBS=$(( (jobs + 2) / 3 )) setsid -w "$root/tools/build.sh" web >"$web_log" 2>&1 </dev/null &
  web_pid=$!
  trap 'kill -- -"$web_pid" 2>/dev/null || true' EXIT
  echo "== Web build started beside the others (its log: build/web-build.log)"
fi

echo "== ThreadSanitizer build: concurrency tests"
"$root/tools/build.sh" tsan
(cd "$root/build/tsan" && ctest --output-on-failure -j "$jobs" -R Concurrency)

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build: all tests"
"$root/tools/build.sh" asan
(cd "$root/build/asan" && ctest --output-on-failure -j "$jobs" --timeout 300)

if [ "$web" = 1 ]; then
  echo "== Web build: the site in headless Chromium, against the native game"
  if ! wait "$web_pid"; then
    tail -40 "$web_log" >&2
    echo "test: the web build failed; see build/web-build.log" >&2
    exit 1
  fi
  trap - EXIT
  grep -E '^web: (libraries ready|site built)' "$web_log" || true
  # Debian's own python3: it has python3-websocket.
  /usr/bin/python3 "$root/tests/web/web_page_test.py" "$root/build/web" "$root/build/web-test" "$root/build/asan/app/tiltandsip"
fi

if [ "${TS_FUZZ_SECONDS:-20}" != 0 ]; then
  echo "== libFuzzer: each parser of outside input for a short time"
  "$root/tools/fuzz.sh" "${TS_FUZZ_SECONDS:-20}"
fi
