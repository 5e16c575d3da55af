#!/usr/bin/env bash
# Installs every system package the build, the application and the tests need (Debian 12, as root).
# Safe to run again: apt only installs what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libboost1.81-dev libsqlite3-dev nlohmann-json3-dev libsodium-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev
  python3 python3-aiohttp python3-pytest espeak-ng lame
  chromium xvfb xauth
  fonts-wqy-microhei  # Chinese page texts in the headless browser tests
  fonts-noto-color-emoji  # emoji that users type into notes and chat
  openbox xcompmgr xdotool wmctrl x11-utils x11-apps imagemagick dbus-daemon libglib2.0-bin
  flake8 clang-format clang-tidy clang libclang-rt-14-dev  # style checks and fuzzing
  python3-pyaudio libasound2-plugins python3-pocketsphinx pocketsphinx-en-us  # listening
  pulseaudio pulseaudio-utils sox  # a sound server without a sound card, for the voice tests
  libgtk-layer-shell-dev weston sway  # native Wayland and its headless tests
  dpkg-dev fakeroot desktop-file-utils appstream  # the .deb package and its checks
)
# Node.js may come from elsewhere than Debian (with its own npm); only install Debian's when none is there.
command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
