#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Extra arguments go to the game
# (see --help): with no display it runs headless and writes a capture.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/install.sh"
"$root/tools/build.sh" release tiltandsip
exec "$root/build/release/app/tiltandsip" "$@"
