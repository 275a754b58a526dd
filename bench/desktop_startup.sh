#!/usr/bin/env bash
# Start-up of the desktop app, measured from outside as a user sees it: the
# time from starting tonvale to its window on the screen, and to its stream
# on the audio server (when the first audio is played), and the memory of the
# running window. Needs a display (xvfb-run works) and an audio server
# (PULSE_SERVER); runs the release build five times and prints each run.
#   xvfb-run -a bench/desktop_startup.sh [BUILD_DIR]
set -euo pipefail
build=${1:-${TONVALE_BUILD_DIR:-build/release}}
binary=$build/app/tonvale
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
now() { date +%s.%N; }
for run in 1 2 3 4 5; do
  start=$(now)
  XDG_CONFIG_HOME=$config "$binary" >/dev/null 2>&1 &
  pid=$!
  # Polled here: xdotool's own --sync waits half a second between looks.
  until xdotool search --onlyvisible --name '^Tonvale$' >/dev/null 2>&1; do sleep 0.005; done
  window=$(now)
  until pactl list short sink-inputs 2>/dev/null | grep -q .; do sleep 0.005; done
  audio=$(now)
  sleep 1
  rss=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
  hwm=$(awk '/VmHWM/ {print $2}' /proc/$pid/status)
  pss=$(awk '/^Pss:/ {sum += $2} END {print sum}' /proc/$pid/smaps_rollup)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  printf 'run %d: window %.3f s, audio stream %.3f s, RSS %d KiB (peak %d KiB), PSS %d KiB\n' \
    "$run" "$(echo "$window - $start" | bc)" "$(echo "$audio - $start" | bc)" "$rss" "$hwm" "$pss"
done
