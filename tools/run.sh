#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it: a window on a desktop; without a
# display the game plays a drink by itself and prints the path of a contact sheet of it. Extra
# arguments go to the game (see --help). What the install and the build print goes to
# build/install.log and build/release-build.log; the terminal gets one line for each.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mkdir -p "$root/build"

ilog="$root/build/install.log"
if ! "$root/tools/install.sh" >"$ilog" 2>&1; then
  echo "run: installing the packages failed; the end of build/install.log:" >&2
  tail -n 20 "$ilog" >&2
  exit 1
fi
if grep -q '^install: installing' "$ilog"; then
  echo "run: $(grep '^install: installing' "$ilog" | head -n 1 | cut -c 10-)"
fi

blog="$root/build/release-build.log"
[ -x "$root/build/release/app/tiltandsip" ] || echo "run: building the game (the first build takes a few minutes)"
if ! "$root/tools/build.sh" release tiltandsip >"$blog" 2>&1; then
  echo "run: the build failed; the end of build/release-build.log:" >&2
  tail -n 30 "$blog" >&2
  exit 1
fi
exec "$root/build/release/app/tiltandsip" "$@"
