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
  libcli11-dev nlohmann-json3-dev libsndfile1-dev
  portaudio19-dev libasound2-dev libjack-jackd2-dev libpulse-dev
  python3 sox libfftw3-dev libsleef-dev
  clang-format clang-tidy-22
  # The desktop app: Qt's widgets and its TIFF reader (the logo), a font (without
  # one every text shows as boxes, with no warning), and Xvfb for the GUI tests'
  # screenshots in a real window, and xdotool for its keys in the end-to-end test.
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins libgl-dev
  fonts-dejavu-core xvfb xauth xdotool
  # The remote control: tonvale ctl's bus client (sd-bus; the window's side is
  # Qt's own QtDBus), and the bus daemon the tests start a session bus of
  # their own with.
  libsystemd-dev dbus-daemon
  # The audio server of the end-to-end tests, its recorder, and ALSA's pulse
  # device (only a recommendation of the others, so named here).
  pulseaudio pulseaudio-utils libasound2-plugins
  # The fuzz targets (libFuzzer) and the real-time checks (RealtimeSanitizer,
  # which clang 20 and later carry; Debian 12 has clang-22 in its security
  # updates).
  clang-22 libclang-rt-22-dev
  # A JACK server (its dummy backend needs no sound card), for the test of a
  # JACK server that dies under playback.
  jackd2
)

# Only for the comparison scripts under bench/.
bench_packages=(gstreamer1.0-tools gstreamer1.0-plugins-base alsa-utils)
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
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  # jackd2 asks whether to raise the real-time limits when it comes along;
  # answered here so an install never waits for a person.
  echo "jackd2 jackd/tweak_rt_limits boolean false" | "${sudo[@]}" debconf-set-selections
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  echo "setup: making the locale de_DE.UTF-8" >&2
  "${sudo[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
