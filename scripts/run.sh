#!/usr/bin/env bash
# Installs what is missing, builds Tonvale and starts the desktop app. Without a
# display, tonvale says so and names the command-line alternatives.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tonvale -j "$(nproc)" >/dev/null
exec ./build/release/app/tonvale "$@"
