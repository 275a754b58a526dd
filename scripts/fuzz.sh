#!/usr/bin/env bash
# The long fuzz run: builds the fuzz preset and runs every fuzz target (or the
# ones named) for SECONDS each (default 3600), two at a time, from the
# committed seeds and what earlier runs learned. A finding fails its target
# and is left in build/fuzz/fuzz/findings/.
#   bash scripts/fuzz.sh [SECONDS] [fuzz_settings_file fuzz_command_line ...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3600}
[[ $# -gt 0 ]] && shift
bash scripts/setup.sh
cmake --preset fuzz -DTONVALE_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build --preset fuzz -j 2
selection=()
if [[ $# -gt 0 ]]; then
  selection=(-R "^($(IFS='|'; echo "$*"))\$")
fi
ctest --preset fuzz -j 2 "${selection[@]}"
