#!/usr/bin/env bash
# Compiles every header of the layers on its own (syntax only), so each includes what it uses.
#   tools/check_headers.sh COMPILER [compiler flags...]
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cxx="$1"; shift
jobs="${TS_JOBS:-$(nproc 2>/dev/null || echo 2)}"
export cxx root
flags="$*"; export flags
failed=$(cd "$root" && git ls-files 'engine/*.h' 'sdk/*.h' 'framework/*.h' 'game/*.h' 'app/*.h' |
  xargs -P "$jobs" -I{} sh -c 'printf "#include \"%s\"\n" "$1" |
    "$cxx" -std=c++20 -fsyntax-only -I"$root" $flags -x c++ - >/dev/null 2>&1 || echo "$1"' _ {})
if [ -n "$failed" ]; then
  echo "headers that do not compile on their own:"
  echo "$failed"
  exit 1
fi
echo "every header compiles on its own"
