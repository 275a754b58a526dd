#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, the code checks (layering in
# the build, clang-format and clang-tidy after it), then the tests of the code
# shared between threads under ThreadSanitizer, then a minute of every signal
# in the release build (the soak), then the render path under RealtimeSanitizer
# (clang 22, with the compile-time nonblocking checks), then each fuzz target
# for a minute (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer).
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

echo "== release: build the soak" >&2
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target tonvale_soak
echo "== release: a minute of every signal" >&2
ctest --preset soak

echo "== rtsan: build" >&2
cmake --preset rtsan >/dev/null
cmake --build --preset rtsan -j "$jobs"
echo "== rtsan: the render path under RealtimeSanitizer" >&2
ctest --preset rtsan

echo "== fuzz: build" >&2
cmake --preset fuzz -DTONVALE_FUZZ_SECONDS=60 >/dev/null
cmake --build --preset fuzz -j "$jobs"
echo "== fuzz: a minute of each target" >&2
ctest --preset fuzz -j "$jobs"
