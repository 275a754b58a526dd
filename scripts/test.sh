#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, the code checks (layering in
# the build, clang-format and clang-tidy after it), then the tests of the code
# shared between threads under ThreadSanitizer, then a minute of every signal
# in the release build (the soak), then the render path under RealtimeSanitizer
# (clang 22, with the compile-time nonblocking checks), then each fuzz target
# for a minute (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer). The end-to-end audio tests play into a private
# PulseAudio server that this script starts, with a null sink, and stops by its
# process id.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

audio_dir=$(mktemp -d "${TMPDIR:-/tmp}/tonvale-audio-XXXXXX")
audio_pid=""
stop_audio_server() {
  if [[ -n "$audio_pid" ]]; then
    kill "$audio_pid" 2>/dev/null || true
    wait "$audio_pid" 2>/dev/null || true
  fi
  rm -rf "$audio_dir"
}
trap stop_audio_server EXIT

# In the foreground of its own (no daemon, no idle exit, no default modules):
# a float null sink at the stream's rate, and a socket of its own that anyone
# may use, so it runs as root without a desktop session.
chmod 700 "$audio_dir"
XDG_RUNTIME_DIR="$audio_dir" HOME="$audio_dir" pulseaudio --daemonize=no --exit-idle-time=-1 \
  -n --disable-shm=yes --use-pid-file=no \
  -L "module-null-sink sink_name=tonvale_test format=float32le rate=48000 channels=2 norewinds=1" \
  -L "module-native-protocol-unix socket=$audio_dir/native auth-anonymous=1" \
  >"$audio_dir/log" 2>&1 &
audio_pid=$!
for _ in $(seq 200); do
  [[ -S "$audio_dir/native" ]] && break
  sleep 0.05
done
if [[ ! -S "$audio_dir/native" ]]; then
  echo "test: the audio server did not start:" >&2
  cat "$audio_dir/log" >&2
  exit 1
fi
export TONVALE_TEST_PULSE_SERVER="unix:$audio_dir/native"
export TONVALE_TEST_PULSE_SINK=tonvale_test
# Audio users run JACK, PipeWire or a desktop PulseAudio beside the tests: the
# tests' ALSA knows only their own server, and a JACK server is reached only
# by the tests that start one under a name of their own.
export ALSA_CONFIG_PATH="$PWD/tests/audio/e2e/asound.conf"
export JACK_DEFAULT_SERVER="tonvale-test-none-$$"

jobs=$(nproc)
for preset in debug tsan; do
  echo "== $preset: build" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  if [[ $preset == debug ]]; then
    start=$SECONDS
    bash scripts/check_code.sh build/debug
    echo "== code checks took $((SECONDS - start)) s" >&2
  fi
  echo "== $preset: test" >&2
  ctest --preset "$preset" -j "$jobs"
done

echo "== release: build the soak" >&2
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target tonvale_soak
echo "== release: a minute of every signal" >&2
ctest --preset soak

echo "== rtsan: build" >&2
cmake --preset rtsan >/dev/null
cmake --build --preset rtsan -j "$jobs"
echo "== rtsan: the render path under RealtimeSanitizer" >&2
ctest --preset rtsan

echo "== fuzz: build" >&2
cmake --preset fuzz -DTONVALE_FUZZ_SECONDS=60 >/dev/null
cmake --build --preset fuzz -j "$jobs"
echo "== fuzz: a minute of each target" >&2
ctest --preset fuzz -j "$jobs"
