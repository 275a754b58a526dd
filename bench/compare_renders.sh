#!/usr/bin/env bash
# Renders every signal family with two tonvale binaries and compares the files
# byte for byte: the check that a change to a render path moved no sample.
#   bench/compare_renders.sh [--strict] OLD_TONVALE NEW_TONVALE
# Compares whole files. Where a WAV or AIFF pair differs, it compares the bytes
# of their sample data chunks too: older builds wrote WAVEX headers, and a PEAK
# chunk with a time stamp into AIFF, so the same samples can come in another
# container. What a render says on standard error (the clip count) is compared
# too, but for its closing line of levels: its figures come from the samples
# compared here, and builds from before it have none. Prints one line per pair
# that differs; exits 1 if any sample or message differs, or with --strict if
# any byte does.
set -euo pipefail
strict=0
binaries=()
for argument in "$@"; do
  case $argument in
    --strict) strict=1 ;;
    -*) echo "compare: unknown option $argument" >&2; exit 2 ;;
    *) binaries+=("$argument") ;;
  esac
done
if [[ ${#binaries[@]} -ne 2 ]]; then
  echo "usage: $0 [--strict] OLD_TONVALE NEW_TONVALE" >&2
  exit 2
fi
old=${binaries[0]}
new=${binaries[1]}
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

# The bytes of the sample data chunk of a WAV, RF64 or AIFF file, as stored.
sample_bytes() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
big = data[:4] == b'FORM'
position = 12
while position + 8 <= len(data):
    tag = data[position:position + 4]
    size = struct.unpack('>I' if big else '<I', data[position + 4:position + 8])[0]
    body = position + 8
    if tag in (b'data', b'SSND'):
        if tag == b'SSND':
            body += 8 + struct.unpack('>I', data[body:body + 4])[0]  # offset, block size
        end = len(data) if size == 0xFFFFFFFF else position + 8 + size
        open(sys.argv[2], 'wb').write(data[body:end])
        sys.exit(0)
    position = body + size + (size & 1)
sys.exit('no sample data in ' + sys.argv[1])
PY
}

differ=0
containers=0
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
      sed -i -e "s#$file#FILE#" -e '/^tonvale: levels: /d' "$work/$side.err"
    done
    count=$((count + 1))
    if ! cmp -s "$work/old.err" "$work/new.err"; then
      echo "MESSAGE DIFFERS: render $target $signal"
      differ=1
    fi
    cmp -s "$work/old.$extension" "$work/new.$extension" && continue
    if [[ $extension == wav || $extension == aiff ]]; then
      for side in old new; do
        sample_bytes "$work/$side.$extension" "$work/$side.samples"
      done
      if cmp -s "$work/old.samples" "$work/new.samples"; then
        echo "CONTAINER DIFFERS, SAMPLES SAME: render $target $signal"
        containers=$((containers + 1))
        continue
      fi
    fi
    echo "DIFFERS: render $target $signal"
    differ=1
  done
done
echo "compared $count renders ($(( ${#signals[@]} )) signals x ${#targets[@]} targets);" \
  "$containers differ in their container only"
[[ $strict == 1 && $containers -gt 0 ]] && differ=1
exit $differ
