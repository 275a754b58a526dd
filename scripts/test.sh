#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, the code checks (layering in
# the build, clang-format and clang-tidy after it), then the tests of the code
# shared between threads under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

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
