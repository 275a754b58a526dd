#!/usr/bin/env bash
# Installs the Debian packages Tonvale needs and lacks; does nothing when all
# are there. Uses sudo when not run as root.
#   scripts/setup.sh           what the build and the tests need
#   scripts/setup.sh --bench   also the peers bench/compare_peers.sh runs beside
#                              tonvale (GStreamer's audiotestsrc); the test
#                              command does not need them
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev libsndfile1-dev portaudio19-dev
  python3 sox libfftw3-dev libsleef-dev
  clang-format clang-tidy
)

# Only for the comparison scripts under bench/.
bench_packages=(gstreamer1.0-tools gstreamer1.0-plugins-base)
for argument in "$@"; do
  case $argument in
    --bench) packages+=("${bench_packages[@]}") ;;
    *) echo "setup: unknown option $argument (--bench adds the benchmark peers)" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "setup: installing ${missing[*]}" >&2
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
