#!/usr/bin/env bash
# Times `tonvale render` of 60 s of a 1 kHz sine at 48 kHz (stereo float WAV)
# beside sox making the same file, and beside a bare loop of std::sin over the
# same frames; prints the ratios. Release build. The file render includes the
# fsync that makes its rename into place safe; the raw render to /dev/null shows
# the synthesis and conversion alone.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TONVALE_BUILD_DIR:-build/release}
cmake --preset release >/dev/null
cmake --build "$build" --target tonvale >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/bare.cpp" <<'CPP'
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <vector>
// 60 s x 48000 frames of a 1 kHz sine through std::sin, kept so it is not optimised away.
int main() {
  const long frames = 60L * 48000;
  std::vector<float> out(2 * 4096);
  double phase = 0, sum = 0;
  const double step = 6.28318530717959 * 1000.0 / 48000.0;
  for (long done = 0; done < frames; done += 4096) {
    for (int i = 0; i < 4096; ++i) {
      const float v = static_cast<float>(0.05 * std::sin(phase));
      out[2 * i] = v;
      out[2 * i + 1] = v;
      phase += step;
      if (phase > 6.28318530717959) phase -= 6.28318530717959;
    }
    sum += out[7];
  }
  std::printf("%g\n", sum);
}
CPP
g++ -O2 -o "$work/bare" "$work/bare.cpp"

best() {  # best wall time of five runs of a command, in nanoseconds
  local best=0
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>/dev/null
    end=$(date +%s%N)
    if (( best == 0 || end - start < best )); then best=$((end - start)); fi
  done
  echo "$best"
}

tonvale=$(best "$build/app/tonvale" render "$work/tonvale.wav" --seconds 60 --a sine --a-freq 1000)
raw=$(best "$build/app/tonvale" render - --seconds 60 --a sine --a-freq 1000)
sox=$(best sox -n -r 48000 -c 2 -e floating-point -b 32 "$work/sox.wav" synth 60 sine 1000)
bare=$(best "$work/bare")
awk -v t="$tonvale" -v r="$raw" -v s="$sox" -v b="$bare" 'BEGIN {
  printf "tonvale render  %.3f s\n", t / 1e9
  printf "sox synth       %.3f s   (tonvale/sox  %.2f)\n", s / 1e9, t / s
  printf "bare std::sin   %.3f s   (tonvale/bare %.2f)\n", b / 1e9, t / b
  printf "tonvale raw     %.3f s   (to /dev/null, no file: raw/bare %.2f)\n", r / 1e9, r / b
}'
