#!/usr/bin/env bash
# The live path beside the lightest players, in one run on a PulseAudio server
# of the script's own (a 48 kHz float null sink, started here and stopped by
# its process id), through the tests' ALSA configuration so that nothing else
# on the machine is reached:
#   - start-up: CPU seconds (user + system) and peak memory of a play of 20 ms,
#     tonvale play beside sox (ALSA) and paplay; and the CPU of tonvale render
#     --frames 1 beside sox writing one frame;
#   - steady: CPU seconds per minute of play, from SECONDS of each (60 unless
#     --seconds says), for a sine, pink noise and everything on, tonvale at
#     1024 and 256 frames beside sox, paplay and speaker-test at tonvale's
#     buffer time (-b);
# each the median of RUNS runs (5), the tools interleaved. --tonvale names the
# binary (build/release/app/tonvale by default); give two to compare before
# and after: --tonvale OLD --tonvale NEW. speaker-test and paplay come with
# scripts/setup.sh --bench.
#
#   bench/compare_live.sh --tonvale /old/tonvale --tonvale build/release/app/tonvale
#   bench/compare_live.sh --seconds 10 --runs 3 --startup-only
set -euo pipefail
cd "$(dirname "$0")/.."

binaries=()
runs=5
seconds=60
startup_only=0
while [[ $# -gt 0 ]]; do
  case $1 in
    --tonvale) binaries+=("$2"); shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --startup-only) startup_only=1; shift ;;
    *) echo "compare_live: unknown option $1 (see the comment at the top of $0)" >&2; exit 2 ;;
  esac
done
[[ ${#binaries[@]} -gt 0 ]] || binaries=(build/release/app/tonvale)
for tool in sox paplay speaker-test pulseaudio; do
  command -v "$tool" >/dev/null ||
    { echo "compare_live: $tool is missing (scripts/setup.sh --bench)" >&2; exit 1; }
done

server=$(mktemp -d)
server_pid=""
stop_server() {
  if [[ -n "$server_pid" ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$server"
}
trap stop_server EXIT
chmod 700 "$server"
XDG_RUNTIME_DIR="$server" HOME="$server" pulseaudio --daemonize=no --exit-idle-time=-1 \
  -n --disable-shm=yes --use-pid-file=no \
  -L "module-null-sink sink_name=bench format=float32le rate=48000 channels=2 norewinds=1" \
  -L "module-native-protocol-unix socket=$server/native auth-anonymous=1" \
  >"$server/log" 2>&1 &
server_pid=$!
for _ in $(seq 200); do
  [[ -S "$server/native" ]] && break
  sleep 0.05
done
[[ -S "$server/native" ]] || { cat "$server/log" >&2; exit 1; }
export PULSE_SERVER="unix:$server/native"
export ALSA_CONFIG_PATH="$PWD/tests/audio/e2e/asound.conf"
export JACK_DEFAULT_SERVER="tonvale-bench-none-$$"

python3 - "$runs" "$seconds" "$startup_only" "${binaries[@]}" <<'PY'
import os, statistics, subprocess, sys

runs, seconds, startup_only = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3] == "1"
binaries = sys.argv[4:]
null = subprocess.DEVNULL

peak_file = os.path.join(os.environ["PULSE_SERVER"][5:] + ".peak")

def measure(argv):
    """CPU seconds (user + system, from the kernel's accounting) and peak
    resident MiB of one finished run. GNU time reports the peak: the process's
    own accounting would start from this script's size, which it is forked
    from; its own CPU, a fraction of a millisecond, is counted for every tool."""
    wrapped = ["/usr/bin/time", "-f", "%M", "-o", peak_file] + argv
    with subprocess.Popen(wrapped, stdout=null, stderr=null) as process:
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit(f"compare_live: {' '.join(argv)} exited {process.returncode}")
    with open(peak_file) as f:
        kib = float(f.read().split()[-1])
    return usage.ru_utime + usage.ru_stime, kib / 1024.0

def medians(commands):
    """{name: (cpu, mib)} medians over the runs, the commands interleaved."""
    samples = {name: [] for name in commands}
    for _ in range(runs):
        for name, argv in commands.items():
            samples[name].append(measure(argv))
    return {name: (statistics.median(s[0] for s in values), statistics.median(s[1] for s in values))
            for name, values in samples.items()}

def label(binary):
    return binary if len(binaries) == 1 else f"tonvale ({binary})"

signals = {
    "sine": (["--a", "sine", "--a-freq", "1000"], ["sine", "1000"], "sine"),
    "pink": (["--noise", "random", "--noise-filter", "pink"], ["pinknoise"], "pink"),
    "all on": (["--a", "sine", "--b", "rect", "--noise", "mls", "--noise-filter", "pink",
                "--sweep", "--sweep-to", "20k"], ["sine", "1000", "pinknoise"], None),
}

print("start-up (median of %d)" % runs)
tiny = 0.02
start = {}
for binary in binaries:
    start[label(binary) + " play"] = [binary, "play", "-q", "--seconds", str(tiny), "--a", "sine"]
    start[label(binary) + " render --frames 1"] = [binary, "render", "-", "--frames", "1", "--a", "sine"]
start["sox play"] = ["sox", "-q", "-n", "-r", "48000", "-c", "2", "-t", "alsa", "default",
                     "synth", str(tiny), "sine", "1000"]
start["sox render 1 frame"] = ["sox", "-q", "-n", "-r", "48000", "-c", "2", "-t", "f32", "-",
                               "synth", "1s", "sine", "1000", "trim", "0", "1s"]
silence = os.path.join(os.environ["PULSE_SERVER"][5:] + ".raw")
with open(silence, "wb") as f:
    f.write(b"\0" * int(48000 * tiny) * 8)
start["paplay play"] = ["paplay", "--raw", "--format=float32le", "--rate=48000", "--channels=2",
                        silence]
for name, (cpu, mib) in medians(start).items():
    print(f"  {name:60s} {cpu * 1000:7.1f} ms CPU {mib:7.1f} MiB peak")
if startup_only:
    sys.exit(0)

print(f"steady: CPU seconds per minute, from {seconds:g} s (median of {runs})")
for buffer in (1024, 256):
    ms = 2 * buffer / 48.0  # tonvale's latency: two buffers
    for signal, (options, sox_synth, speaker) in signals.items():
        commands = {}
        for binary in binaries:
            commands[label(binary)] = [binary, "play", "-q", "--buffer", str(buffer), "--seconds",
                                       str(seconds)] + options
        commands["sox (its own buffer)"] = ["sox", "-q", "-n", "-r", "48000", "-c", "2", "-t",
                                             "alsa", "default", "synth", str(seconds)] + sox_synth
        if speaker:
            # speaker-test plays until stopped; it is stopped as Ctrl-C would.
            commands["speaker-test -b %.0f ms" % ms] = [
                "timeout", "-s", "INT", str(seconds), "speaker-test", "-D", "default", "-r",
                "48000", "-c", "2", "-F", "FLOAT_LE", "-t", speaker, "-f", "1000", "-b",
                str(int(ms * 1000))]
        results = {name: [] for name in commands}
        for _ in range(runs):
            for name, argv in commands.items():
                with subprocess.Popen(argv, stdout=null, stderr=null) as process:
                    _, _, usage = os.wait4(process.pid, 0)
                results[name].append((usage.ru_utime + usage.ru_stime) * 60.0 / seconds)
        print(f"  {buffer} frames, {signal}:")
        for name, values in results.items():
            print(f"    {name:58s} {statistics.median(values):6.3f} s/min")
PY
