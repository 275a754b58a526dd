#!/usr/bin/env bash
# Installs what is missing, builds Tonvale and renders a demo signal: a 1 kHz
# sine on A and a 1.5 kHz triangle on B, five seconds, into out/demo.wav.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tonvale -j "$(nproc)" >/dev/null
mkdir -p out
./build/release/app/tonvale render out/demo.wav --seconds 5 \
  --a sine --a-freq 1000 --a-level -12dB \
  --b triangle --b-freq 1500 --b-level -18dB --b-pan 50
echo "$(pwd)/out/demo.wav"
