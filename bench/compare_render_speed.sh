#!/usr/bin/env bash
# Times two tonvale binaries rendering the same signals to raw standard
# output (discarded): the device's offline path against an older build.
#   bench/compare_render_speed.sh OLD_TONVALE NEW_TONVALE [SECONDS]
set -euo pipefail
old=$1
new=$2
seconds=${3:-600}
signals=(
  "--a sine --b sine --b-freq 1500 --noise random --noise-filter pink --sweep --sweep-from 20 --sweep-to 20000"
  "--a sine --b sine --b-freq 1500 --noise random --noise-filter pink --sweep --sweep-type log --sweep-from 20 --sweep-to 20000"
  "--a sine --b sine --b-freq 1500 --noise psrand --noise-filter pink --sweep --sweep-from 20 --sweep-to 20000"
)
elapsed_seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
for signal in "${signals[@]}"; do
  # shellcheck disable=SC2086
  best_old=$(for _ in 1 2 3; do elapsed_seconds "$old" render - --seconds "$seconds" $signal; done | sort -n | head -1)
  # shellcheck disable=SC2086
  best_new=$(for _ in 1 2 3; do elapsed_seconds "$new" render - --seconds "$seconds" $signal; done | sort -n | head -1)
  printf '%-120s old %6.2f s (x%.0f)  new %6.2f s (x%.0f)\n' "$signal" "$best_old" \
    "$(echo "$seconds / $best_old" | bc -l)" "$best_new" "$(echo "$seconds / $best_new" | bc -l)"
done
