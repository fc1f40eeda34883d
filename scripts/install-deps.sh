#!/usr/bin/env bash
# Installs what the native Linux build, its tests (Ardour and Qtractor among them), benchmarks
# and fuzz targets (clang) need, and the tools that make and check the release packages and the
# installer (Debian 12, as root).
set -euo pipefail
packages=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libpng-dev zlib1g-dev libcairo2-dev libfontconfig-dev libfreetype-dev
          fontconfig fonts-dejavu-core python3 python3-mido clang libclang-rt-14-dev
          libx11-dev libxext-dev libxtst-dev libasound2-dev xvfb xauth
          libdbus-1-dev dbus-daemon zip unzip nsis file cmark-gfm
          juce-modules-source-data  # the VST3 format's published headers, for the VST3 layout test only
          dpf-source  # its copy of the official CLAP headers, which the CLAP layout test reads
          lv2-dev lilv-utils serdi sordi  # the LV2 headers, and the tools the bundle checks run
          ardour   # the real DAW of the Ardour tests (its VST2 and VST3 scanners and Lua session tool)
          qtractor jackd2   # the Qtractor tests: the DAW headless on JACK's dummy backend
          jalv xdotool)     # the jalv test: the host (JACK from jackd2), its menu clicked
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "install-deps: installing ${#missing[@]} package(s): ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "install-deps: every package is installed"
fi
