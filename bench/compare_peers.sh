#!/usr/bin/env bash
# Renders each signal with tonvale, sox (synth) and GStreamer (audiotestsrc,
# where it has the signal) and compares the CPU time each tool takes (user +
# system, from the kernel's accounting of the finished process), in one run:
#   - "60 s": 60 s of 48 kHz stereo, start-up included;
#   - "steady": 600 s less a run of one frame, so the start-up drops out.
# By default every tool writes 32-bit PCM raw to /dev/null (GStreamer S32LE
# into fakesink); --wav makes each write a 32-bit float WAV file instead,
# fsync and all for tonvale. Each figure is the median of RUNS runs, the tools
# interleaved so that all see the same machine; the spread column says how
# noisy the medians are. Ratios are peer / tonvale: above 1, tonvale is ahead.
#
#   bench/compare_peers.sh                       # build/release, building it if missing
#   bench/compare_peers.sh --tonvale OLD/tonvale --runs 5 --cpu 3 --signals sine,rect
#   TONVALE_BUILD_DIR=build/mine bench/compare_peers.sh --wav
#
# sox comes with scripts/setup.sh; GStreamer with scripts/setup.sh --bench.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${TONVALE_BUILD_DIR:-build/release}
tonvale="$build/app/tonvale"
runs=3
cpu=""
signals="sine,rect,triangle,saw,white,pink,logsweep,linsweep"
wav=0
while [[ $# -gt 0 ]]; do
  case $1 in
    --tonvale) tonvale=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --cpu) cpu=$2; shift 2 ;;
    --signals) signals=$2; shift 2 ;;
    --wav) wav=1; shift ;;
    *) echo "compare: unknown option $1 (see the comment at the top of $0)" >&2; exit 2 ;;
  esac
done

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
if ! command -v gst-launch-1.0 >/dev/null; then
  echo "compare: gst-launch-1.0 is missing (scripts/setup.sh --bench installs it); without GStreamer" >&2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$tonvale" "$runs" "$cpu" "$signals" "$wav" "$work" <<'PY'
import os, shutil, statistics, subprocess, sys

tonvale, runs, cpu, wanted, wav, work = sys.argv[1:]
runs, wav = int(runs), wav == "1"
rate = 48000
have_gst = shutil.which("gst-launch-1.0") is not None
pin = ["taskset", "-c", cpu] if cpu else []

# Every tool plays its signal at full scale on both channels: tonvale's level
# 200 at centre pan puts 1.0 on each channel, as sox's synth and GStreamer's
# volume=1 do.
SIGNALS = {  # name: (tonvale options, sox synth, GStreamer wave or None)
    "sine": ("sine 1 kHz", ["--a", "sine", "--a-freq", "1000", "--a-level", "200"],
             ["sine", "1000"], "sine freq=1000"),
    "rect": ("rectangle 1 kHz", ["--a", "rect", "--a-freq", "1000", "--a-level", "200"],
             ["square", "1000"], "square freq=1000"),
    "triangle": ("triangle 1 kHz", ["--a", "triangle", "--a-freq", "1000", "--a-level", "200"],
                 ["triangle", "1000"], "triangle freq=1000"),
    "saw": ("sawtooth 1 kHz", ["--a", "saw", "--a-freq", "1000", "--a-level", "200"],
            ["sawtooth", "1000"], "saw freq=1000"),
    "white": ("white noise", ["--noise", "random", "--noise-level", "200"],
              ["whitenoise"], "white-noise"),
    "pink": ("pink noise", ["--noise", "random", "--noise-filter", "pink", "--noise-level", "200"],
             ["pinknoise"], "pink-noise"),
    "logsweep": ("log sweep 20 Hz-20 kHz", None, ["sine", "20/20000"], None),
    "linsweep": ("linear sweep 20 Hz-20 kHz", None, ["sine", "20:20000"], None),
}


def tonvale_command(name, seconds, frames, target):
    options = SIGNALS[name][1]
    if options is None:  # the sweep spans the whole render, as sox's does
        kind = "log" if name == "logsweep" else "lin"
        options = ["--sweep", "--sweep-type", kind, "--sweep-from", "20", "--sweep-to", "20000",
                   "--sweep-seconds", str(seconds), "--sweep-level", "200"]
    out = ["-", "--format", "pcm32"] if target is None else [target, "--format", "float"]
    return [tonvale, "render", *out, "--rate", str(rate), "--frames", str(frames), *options]


def sox_command(name, seconds, frames, target):
    encoding = ["-e", "signed-integer", "-b", "32", "-t", "raw", "/dev/null"] if target is None \
        else ["-e", "floating-point", "-b", "32", target]
    return ["sox", "-n", "-r", str(rate), "-c", "2", *encoding, "synth", f"{frames}s",
            *SIGNALS[name][2]]


def gst_command(name, seconds, frames, target):
    wave = SIGNALS[name][3]
    if wave is None or not have_gst:
        return None
    per_buffer = 960 if frames % 960 == 0 else 1  # 20 ms buffers
    caps = f"audio/x-raw,format={'S32LE' if target is None else 'F32LE'},rate={rate},channels=2"
    sink = ["fakesink"] if target is None else ["wavenc", "!", "filesink", f"location={target}"]
    return ["gst-launch-1.0", "-q", "audiotestsrc", *f"wave={wave}".split(), "volume=1",
            f"samplesperbuffer={per_buffer}", f"num-buffers={frames // per_buffer}", "!", caps,
            "!", *sink]


TOOLS = {"tonvale": tonvale_command, "sox": sox_command, "GStreamer": gst_command}


def cpu_seconds(command):
    """User plus system time of the finished process and the children it waited for."""
    with open(os.devnull, "wb") as null:
        process = subprocess.Popen(pin + command, stdout=null, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(process.pid, 0)
        error = process.stderr.read().decode(errors="replace")
        process.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"compare: {' '.join(command)} failed: {error.strip()}")
    return usage.ru_utime + usage.ru_stime


def target_for(tool):
    return None if not wav else os.path.join(work, tool + ".wav")


LENGTHS = {"60 s": (60, 60 * rate), "600 s": (600, 600 * rate), "1 frame": (1, 1)}
names = [n for n in wanted.split(",") if n]
for n in names:
    if n not in SIGNALS:
        sys.exit(f"compare: unknown signal {n}; one of {', '.join(SIGNALS)}")

# A first run of each tool outside the count: GStreamer builds its plugin
# registry then, and the binaries come into the page cache.
for tool, make in TOOLS.items():
    command = make("sine", 1, 960, target_for(tool))
    if command:
        cpu_seconds(command)

results = {}  # (signal, tool, length) -> list of seconds
for n in names:
    for _ in range(runs):
        for length, (seconds, frames) in LENGTHS.items():
            for tool, make in TOOLS.items():
                command = make(n, seconds, frames, target_for(tool))
                if command:
                    results.setdefault((n, tool, length), []).append(cpu_seconds(command))

def median(n, tool, length):
    return statistics.median(results[(n, tool, length)])

def steady_runs(n, tool):
    return [a - b for a, b in zip(results[(n, tool, "600 s")], results[(n, tool, "1 frame")])]

def spread(values):
    middle = statistics.median(values)
    return (max(values) - min(values)) / middle * 100 if middle > 0 else 0.0

mode = "32-bit float WAV files" if wav else "32-bit PCM raw to /dev/null (GStreamer: fakesink)"
print(f"CPU seconds, 48 kHz stereo, {mode}; median of {runs}"
      f"{'; pinned to CPU ' + cpu if cpu else ''}")
print()
print("| signal | 60 s: Tonvale / fastest peer | ratio | steady: Tonvale / fastest peer | ratio |")
print("|---|---|---|---|---|")
detail = []
for n in names:
    label = SIGNALS[n][0]
    peers = [t for t in TOOLS if t != "tonvale" and (n, t, "60 s") in results]
    cells = []
    for kind in ("60 s", "steady"):
        value = {t: (median(n, t, "60 s") if kind == "60 s" else statistics.median(steady_runs(n, t)))
                 for t in ["tonvale", *peers]}
        best = min(peers, key=lambda t: value[t])
        ratio = value[best] / value["tonvale"] if value["tonvale"] > 0 else float("inf")
        mark = "**" if ratio < 1.5 else ""
        cells += [f"{value['tonvale']:.3f} / {best} {value[best]:.3f}", f"{mark}{ratio:.2f}{mark}"]
        for t in ["tonvale", *peers]:
            values = results[(n, t, "60 s")] if kind == "60 s" else steady_runs(n, t)
            detail.append((label, kind, t, value[t], spread(values)))
    print(f"| {label} | " + " | ".join(cells) + " |")
print()
print("(bold: less than 1.5 times ahead of the fastest peer)")
print()
print(f"{'signal':24}{'length':8}{'tool':11}{'median s':>10}{'spread %':>10}")
for label, kind, tool, value, noise in detail:
    print(f"{label:24}{kind:8}{tool:11}{value:10.3f}{noise:10.1f}")
start = {t: statistics.median(results[(names[0], t, "1 frame")])
         for t in TOOLS if (names[0], t, "1 frame") in results}
print()
print("start-up (one frame, " + SIGNALS[names[0]][0] + "): " +
      ", ".join(f"{t} {v:.3f} s" for t, v in start.items()))
PY
