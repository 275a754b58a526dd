#!/usr/bin/env bash
# Times `tonvale render` of a 60 s logarithmic sweep from 20 Hz to 20 kHz at
# 48 kHz into a float WAV beside sox writing the same sweep
# (synth 60 sine 20/20000), and prints the ratio.
#
#   bench/compare_sweep_sox.sh            # uses build/release, building it if missing
#   TONVALE_BUILD_DIR=build/mine RUNS=9 bench/compare_sweep_sox.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=${TONVALE_BUILD_DIR:-build/release}
runs=${RUNS:-5}
tonvale="$build/app/tonvale"
if [[ ! -x "$tonvale" ]]; then
  echo "compare: building $tonvale" >&2
  if [[ "$build" == build/release ]]; then
    cmake --preset release >/dev/null
    cmake --build --preset release --target tonvale
  else
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target tonvale
  fi
fi
command -v sox >/dev/null || { echo "compare: sox is missing (scripts/setup.sh installs it)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$runs" "$work" "$tonvale" <<'PY'
import os, statistics, subprocess, sys, time

runs, work, tonvale = int(sys.argv[1]), sys.argv[2], sys.argv[3]
# Level 200 at centre pan puts 1.0 on each channel, as sox's synth does.
commands = {
    "tonvale": [tonvale, "render", os.path.join(work, "tonvale.wav"), "--rate", "48000",
                "--seconds", "60", "--sweep", "--sweep-type", "log", "--sweep-from", "20",
                "--sweep-to", "20000", "--sweep-seconds", "60", "--sweep-level", "200"],
    "sox": ["sox", "-n", "-r", "48000", "-c", "2", "-e", "floating-point", "-b", "32",
            os.path.join(work, "sox.wav"), "synth", "60", "sine", "20/20000"],
}
times = {name: [] for name in commands}
for _ in range(runs):
    for name, command in commands.items():  # interleaved, so both see the same machine
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times[name].append(time.perf_counter() - start)

print(f"60 s logarithmic sweep 20 Hz - 20 kHz, 48 kHz stereo float WAV; {runs} runs each")
print(f"{'':10}{'best s':>10}{'median s':>10}{'size MB':>10}")
for name in commands:
    size = os.path.getsize(os.path.join(work, name + ".wav")) / 1e6
    print(f"{name:10}{min(times[name]):10.3f}{statistics.median(times[name]):10.3f}{size:10.1f}")
ratio = statistics.median(times["sox"]) / statistics.median(times["tonvale"])
print(f"sox / tonvale (median): {ratio:.2f} ({'tonvale faster' if ratio > 1 else 'sox faster'})")
PY
