#!/usr/bin/env bash
# The live path beside the lightest players, in one run on a PulseAudio server
# of the script's own (a 48 kHz float null sink, started here and stopped by
# its process id), through the tests' ALSA configuration so that nothing else
# on the machine is reached:
#   - start-up: CPU seconds (user + system) and peak memory of a play of 20 ms,
#     tonvale play beside sox (ALSA) and paplay; the CPU of tonvale render
#     --frames 1 beside sox writing one frame; and the time from each
#     player's start to its first non-zero sample at the sink (a recorder on
#     the sink's monitor with a 1 ms fragment, started before the player);
#   - steady: CPU seconds per minute of play, from SECONDS of each (60 unless
#     --seconds says; shorter runs are scaled to a minute), for a sine, pink
#     noise and everything on (--signals picks), tonvale at 1024 and 256
#     frames beside sox, paplay and speaker-test at tonvale's buffer time (-b);
# each the median of RUNS runs (5), the tools interleaved. --tonvale names the
# binary (build/release/app/tonvale by default); give two to compare before
# and after: --tonvale OLD --tonvale NEW. Each plays the default output as it
# would for a user: a binary from before the sound server's own backend
# through PortAudio and ALSA, a later one through its own client of the
# server. --pulse adds each binary again with --device pulse:.
# speaker-test and paplay come with scripts/setup.sh --bench.
#
#   bench/compare_live.sh --tonvale /old/tonvale --tonvale build/release/app/tonvale --pulse
#   bench/compare_live.sh --seconds 10 --runs 3 --signals sine --startup-only
set -euo pipefail
cd "$(dirname "$0")/.."

binaries=()
runs=5
seconds=60
startup_only=0
pulse=0
signals=sine,pink,all
while [[ $# -gt 0 ]]; do
  case $1 in
    --tonvale) binaries+=("$2"); shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --startup-only) startup_only=1; shift ;;
    --pulse) pulse=1; shift ;;
    --signals) signals=$2; shift 2 ;;
    *) echo "compare_live: unknown option $1 (see the comment at the top of $0)" >&2; exit 2 ;;
  esac
done
[[ ${#binaries[@]} -gt 0 ]] || binaries=(build/release/app/tonvale)
for tool in sox paplay parec speaker-test pulseaudio; do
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

python3 - "$runs" "$seconds" "$startup_only" "$pulse" "$signals" "${binaries[@]}" <<'PY'
import os, select, statistics, subprocess, sys, time

runs, seconds, startup_only = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3] == "1"
pulse, chosen_signals = sys.argv[4] == "1", sys.argv[5].split(",")
binaries = sys.argv[6:]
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
    return "tonvale" if len(binaries) == 1 else f"tonvale ({binary})"

# Each tonvale as (label, argv start): its default output, and with --pulse
# its own PulseAudio backend's named.
tonvales = []
for binary in binaries:
    tonvales.append((label(binary), [binary, "play"]))
    if pulse:
        tonvales.append((label(binary) + " pulse:", [binary, "play", "--device", "pulse:"]))

def first_sound(argv):
    """Seconds from the player's start to its first non-zero sample on the
    sink's monitor, or None. The recorder runs, and has delivered, first."""
    recorder = subprocess.Popen(["parec", "--latency-msec=1", "-d", "bench.monitor",
                                 "--format=float32le", "--rate=48000", "--channels=2", "--raw"],
                                stdout=subprocess.PIPE, stderr=null)
    out = recorder.stdout.fileno()
    os.read(out, 4096)
    settle = time.monotonic() + 0.2
    while time.monotonic() < settle:
        if select.select([out], [], [], 0.05)[0]:
            os.read(out, 65536)
    start = time.monotonic()
    player = subprocess.Popen(argv, stdout=null, stderr=null)
    heard = None
    while heard is None and time.monotonic() < start + 5:
        if select.select([out], [], [], 0.5)[0] and any(os.read(out, 65536)):
            heard = time.monotonic() - start
    player.wait()
    recorder.kill()
    recorder.wait()
    return heard

signals = {
    "sine": (["--a", "sine", "--a-freq", "1000"], ["sine", "1000"], "sine"),
    "pink": (["--noise", "random", "--noise-filter", "pink"], ["pinknoise"], "pink"),
    "all": (["--a", "sine", "--b", "rect", "--noise", "mls", "--noise-filter", "pink",
                "--sweep", "--sweep-to", "20k"], ["sine", "1000", "pinknoise"], None),
}

print("start-up (median of %d)" % runs)
tiny = 0.02
start = {}
for name, play in tonvales:
    start[name + " play"] = play + ["-q", "--seconds", str(tiny), "--a", "sine"]
for binary in binaries:
    start[label(binary) + " render --frames 1"] = [binary, "render", "-", "--frames", "1", "--a", "sine"]
start["sox play"] = ["sox", "-q", "-n", "-r", "48000", "-c", "2", "-t", "alsa", "default",
                     "synth", str(tiny), "sine", "1000"]
start["sox render 1 frame"] = ["sox", "-q", "-n", "-r", "48000", "-c", "2", "-t", "f32", "-",
                               "synth", "1s", "sine", "1000", "trim", "0", "1s"]
blip = os.path.join(os.environ["PULSE_SERVER"][5:] + ".blip.raw")
subprocess.run(["sox", "-q", "-n", "-r", "48000", "-c", "2", "-t", "f32", blip, "synth", str(tiny),
                "sine", "1000"], check=True)
start["paplay play"] = ["paplay", "--raw", "--format=float32le", "--rate=48000", "--channels=2",
                        blip]
players = {name: argv for name, argv in start.items() if "render" not in name}
heard = {name: [] for name in players}
for _ in range(runs):
    for name, argv in players.items():
        seconds_to_sound = first_sound(argv)
        if seconds_to_sound is not None:
            heard[name].append(seconds_to_sound)
for name, (cpu, mib) in medians(start).items():
    sound = (f" first sound {statistics.median(heard[name]) * 1000:6.1f} ms"
             if heard.get(name) else "")
    print(f"  {name:44s} {cpu * 1000:7.1f} ms CPU {mib:7.1f} MiB peak{sound}")
if startup_only:
    sys.exit(0)

sine = os.path.join(os.environ["PULSE_SERVER"][5:] + ".sine.raw")
subprocess.run(["sox", "-q", "-n", "-r", "48000", "-c", "2", "-t", "f32", sine, "synth",
                str(seconds), "sine", "1000"], check=True)

print(f"steady: CPU seconds per minute, from {seconds:g} s of each (median of {runs})")
for buffer in (1024, 256):
    ms = 2 * buffer / 48.0  # tonvale's latency: two buffers
    for signal, (options, sox_synth, speaker) in signals.items():
        if signal not in chosen_signals:
            continue
        commands = {}
        for name, play in tonvales:
            commands[name] = play + ["-q", "--buffer", str(buffer), "--seconds", str(seconds)] + options
        commands["sox (its own buffer)"] = ["sox", "-q", "-n", "-r", "48000", "-c", "2", "-t",
                                             "alsa", "default", "synth", str(seconds)] + sox_synth
        if signal == "sine":
            commands["paplay (its own buffer)"] = [
                "paplay", "--raw", "--format=float32le", "--rate=48000", "--channels=2", sine]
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
            print(f"    {name:44s} {statistics.median(values):6.3f} s/min")
PY
