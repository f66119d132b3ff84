#!/usr/bin/env bash
# Configures and builds one flavour of the project into build/<flavour>.
#   tools/build.sh release|asan|tsan|fuzz [cmake target...]
#   tools/build.sh web        the web build (tools/web/build.sh): the site in build/web
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
flavour="${1:-release}"; shift || true
# TS_JOBS caps the parallel compile jobs (a shared or small machine); all cores by default.
jobs="${TS_JOBS:-$(nproc 2>/dev/null || echo 2)}"
case "$flavour" in
  web)     exec "$root/tools/web/build.sh" "$@" ;;
  release) opts=(-DCMAKE_BUILD_TYPE=Release) ;;
  # Sanitizer builds keep line tables only (-g1): stack traces name files and lines, and the
  # builds stay quick enough for small CI machines.
  asan)    opts=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1" -DTS_ASAN=ON -DTS_BUILD_BENCH=OFF) ;;
  # The ThreadSanitizer build also treats warnings as errors (TS_WERROR).
  tsan)    opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DTS_TSAN=ON
                 -DTS_ONLY_CORE=ON -DTS_BUILD_BENCH=OFF -DTS_WERROR=ON) ;;
  # The libFuzzer targets of fuzz/: clang, every library instrumented, no tests or benchmarks.
  fuzz)    export CC=clang CXX=clang++
           opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DTS_FUZZ=ON
                 -DTS_BUILD_TESTS=OFF -DTS_BUILD_BENCH=OFF) ;;
  *) echo "build: unknown flavour '$flavour' (release, asan, tsan, fuzz or web)" >&2; exit 2 ;;
esac
dir="$root/build/$flavour"
cmake -S "$root" -B "$dir" "${opts[@]}" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$dir" -j "$jobs" --target "$@"
else
  cmake --build "$dir" -j "$jobs"
fi
