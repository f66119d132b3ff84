#!/usr/bin/env bash
# tools/soak.sh HOURS [DATA_DIR]: builds the release soak tool and plays the game headless for
# HOURS hours of virtual clock, printing memory and frame time per tenth of the run. Exit status
# 1 when memory after the first minute moved by more than 5%.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -lt 1 ]; then
  echo "usage: tools/soak.sh HOURS [DATA_DIR]" >&2
  exit 2
fi
"$root/tools/build.sh" release soak >&2
exec "$root/build/release/tools/soak/soak" "$@"
