#!/usr/bin/env bash
# Renders every signal family with two tonvale binaries and compares the files
# byte for byte: the check that a change to a render path moved no sample.
#   bench/compare_renders.sh OLD_TONVALE NEW_TONVALE
# Prints one line per command and exits 1 if any pair differs, in the samples
# or in what the render says on standard error (the clip count). AIFF float
# files carry a time stamp in older builds, so AIFF is compared on its format
# and sample chunks (COMM and SSND), byte for byte.
set -euo pipefail
old=$1
new=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

signals=(
  "--a sine --a-freq 997 --a-level 100"
  "--a sine --a-freq 1000 --b sine --b-freq 1500 --b-phase 90 --a-pan -100 --b-pan 60"
  "--a rect --a-duty 25 --a-freq 441 --a-level -6dB"
  "--a triangle --a-freq 1234.5 --b saw --b-freq 77 --b-level 30"
  "--b rect --b-freq 3000 --b-duty 10 --a triangle --a-freq 50"
  "--a saw --a-freq 20000 --a-level 150"
  "--noise random"
  "--noise random --noise-filter pink --noise-level 50 --noise-pan 30"
  "--noise mls --mls-order 5"
  "--noise mls --mls-order 16 --noise-filter pink"
  "--noise psrand --psrand-length 240"
  "--noise psrand --psrand-length 48000 --noise-filter pink"
  "--sweep --sweep-from 20 --sweep-to 20000 --sweep-seconds 1"
  "--sweep --sweep-from 20 --sweep-to 20000 --sweep-type log --sweep-seconds 1.5"
  "--sweep --sweep-type log --sweep-from 100 --sweep-to 1000 --sweep-direction up-down --sweep-samples 20000"
  "--sweep --sweep-direction down-up --sweep-once --sweep-samples 30000 --sweep-level -3dB"
  "--a saw --a-level 200 --b triangle --b-level 150 --b-pan 40 --b-freq 333"
  "--a sine --a-level 1000 --a-pan -100 --b rect --b-level 1000 --b-pan -100 --noise random --noise-level 1000"
  "--a sine --b triangle --noise psrand --noise-filter pink --sweep --sweep-type log --sweep-from 20"
)
targets=("wav --format float" "wav --format pcm16" "wav --format pcm24" "wav --format pcm32"
         "flac" "aiff --format float" "aiff --format pcm24" "raw --format pcm32" "raw")

# Keeps only the COMM and SSND chunks of an AIFF file, in place.
aiff_samples() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
kept, at = b"", 12
while at + 8 <= len(data):
    kind, size = data[at:at + 4], struct.unpack(">I", data[at + 4:at + 8])[0]
    if kind in (b"COMM", b"SSND"):
        kept += data[at:at + 8 + size]
    at += 8 + size + (size & 1)
open(sys.argv[1], "wb").write(kept)
PY
}

differ=0
count=0
for signal in "${signals[@]}"; do
  for target in "${targets[@]}"; do
    extension=${target%% *}
    format=${target#"$extension"}
    for side in old new; do
      binary=$old
      [[ $side == new ]] && binary=$new
      file="$work/$side.$extension"
      # shellcheck disable=SC2086
      if [[ $extension == raw ]]; then
        "$binary" render - --frames 70001 --rate 48000 $format $signal >"$file" 2>"$work/$side.err"
      else
        "$binary" render "$file" --frames 70001 --rate 48000 $format $signal 2>"$work/$side.err"
      fi
      sed -i "s#$file#FILE#" "$work/$side.err"
      if [[ $extension == aiff ]]; then
        aiff_samples "$file"
      fi
    done
    count=$((count + 1))
    if ! cmp -s "$work/old.$extension" "$work/new.$extension" ||
       ! cmp -s "$work/old.err" "$work/new.err"; then
      echo "DIFFERS: render $target $signal"
      differ=1
    fi
  done
done
echo "compared $count renders ($(( ${#signals[@]} )) signals x ${#targets[@]} targets)"
exit $differ
