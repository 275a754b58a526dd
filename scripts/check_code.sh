#!/usr/bin/env bash
# The code checks of the test command: clang-format over every source and
# header, then clang-tidy with the project's .clang-tidy over every file of the
# build's compile commands (sources and tests), their headers included, in
# parallel. Any finding fails. clang-tidy 22 (Debian 12's security updates)
# rather than 14: it skips the system headers' declarations when matching,
# which makes it three to six times faster on Qt and CLI11 code.
#   scripts/check_code.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/check_code.sh BUILD_DIR}
root=$(pwd)
folders='base|engine|dsp|analysis|platform|audio|ui|control|cli|app|soak|fuzz|tests|bench'

mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp' |
  grep -E "^($folders)/")
echo "== clang-format: ${#sources[@]} files" >&2
clang-format --dry-run -Werror "${sources[@]}"

echo "== clang-tidy" >&2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! run-clang-tidy-22 -clang-tidy-binary clang-tidy-22 -p "$build" -quiet -j "$(nproc)" \
    -header-filter="^$root/($folders)/" "^$root/($folders)/" >"$log" 2>&1; then
  sed -e "s/\x1b\[[0-9;]*m//g" -e "s#$root/##" "$log" | grep -E -A3 "error:|warning:" | grep -v "^--$" >&2 || cat "$log" >&2
  echo "clang-tidy: findings above" >&2
  exit 1
fi
