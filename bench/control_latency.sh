#!/usr/bin/env bash
# The time from a remote command to its answer (median and worst of 1000),
# through a pipe into tonvale play --control and over the session bus to the
# desktop app, on an audio server, a session bus and an X server of this
# script's own, each started here and stopped by its process id. Then the time
# a shell takes for one whole tonvale ctl (process start, connection, call).
# Release build:
#   bash bench/control_latency.sh [BUILD_DIR]
set -euo pipefail
build=$(realpath "${1:-build/release}")
tonvale=$build/app/tonvale
root=$(mktemp -d "${TMPDIR:-/tmp}/tonvale-latency-XXXXXX")
chmod 700 "$root"
pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$root"
}
trap stop_all EXIT
wait_for() { for _ in $(seq 400); do [[ -e $1 ]] && return 0; sleep 0.05; done; echo "no $1" >&2; exit 1; }

XDG_RUNTIME_DIR=$root HOME=$root pulseaudio --daemonize=no --exit-idle-time=-1 -n \
  --disable-shm=yes --use-pid-file=no \
  -L "module-null-sink sink_name=latency format=float32le rate=48000 channels=2" \
  -L "module-native-protocol-unix socket=$root/native auth-anonymous=1" >"$root/pulse.log" 2>&1 &
pids+=($!)
dbus-daemon --session --nofork --nopidfile --address="unix:path=$root/bus" >"$root/bus.log" 2>&1 &
pids+=($!)
# A free display, which Xvfb names once it listens.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$root/display" >"$root/x.log" 2>&1 &
pids+=($!)
wait_for "$root/native"
wait_for "$root/bus"
for _ in $(seq 400); do [[ -s $root/display ]] && break; sleep 0.05; done
export PULSE_SERVER=unix:$root/native DBUS_SESSION_BUS_ADDRESS=unix:path=$root/bus
export DISPLAY=:$(head -1 "$root/display")
export ALSA_CONFIG_PATH=$PWD/tests/audio/e2e/asound.conf XDG_CONFIG_HOME=$root/config

"$build/bench/control_latency" pipe "$tonvale"

"$tonvale" >"$root/app.log" 2>&1 &
pids+=($!)
until "$tonvale" ctl get a >/dev/null 2>&1; do sleep 0.05; done
"$build/bench/control_latency" bus
start=$(date +%s%N)
for k in $(seq 100); do "$tonvale" ctl set a.freq $((200 + k * 10)) >/dev/null; done
echo "one tonvale ctl from a shell: $(( ($(date +%s%N) - start) / 100000 )) us on average of 100"
