#!/usr/bin/env bash
# Installs every Debian package that building, running, testing and benchmarking need.
# Quick when everything is present: dpkg is asked first, apt-get only for what is missing.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build ccache mold pkg-config clang-format
  # Qt
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-multimedia-dev qt6-image-formats-plugins
  qt6-l10n-tools libqt6svg6 libqt6multimedia6 libxkbcommon-dev libgl-dev
  # data and text
  nlohmann-json3-dev libicu-dev
  # X11
  libxcb1-dev libxcb-randr0-dev libxcb-shm0-dev libxcb-composite0-dev libxcb-xfixes0-dev
  libxcb-xtest0-dev libxcb-xinput-dev libxcb-keysyms1-dev libxcb-ewmh-dev libxcb-icccm4-dev
  libxcb-damage0-dev
  libxcb-image0-dev libxcb-util-dev libx11-xcb-dev
  # recognition, codes, language, images
  libtesseract-dev tesseract-ocr-eng libzxing-dev libcld2-dev libheif-dev
  zlib1g-dev
  # media
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libx264-dev
  libpulse-dev libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us
  # desktop services
  libsecret-1-dev dbus dbus-x11 gnome-keyring
  # tools the program runs; xdg-mime registers the URL schemes
  zip unzip xdg-utils
  # on-device translation: Apertium with the pairs to and from English that Debian ships
  # (Spanish, Catalan, Galician, Esperanto, Basque, Serbo-Croatian, Icelandic, Macedonian)
  apertium apertium-eng-spa apertium-eng-cat apertium-en-gl apertium-eo-en apertium-eu-en
  apertium-hbs-eng apertium-isl-eng apertium-mkd-eng
  # fonts: Inter for the interface, DejaVu Sans as its fallback and for digits in captures,
  # Comic Neue for the hand-drawn style, colour emoji for the panel's heart
  fonts-inter fonts-dejavu-core fonts-comic-neue fonts-noto-color-emoji
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb openbox xdotool xclip x11-utils ffmpeg imagemagick time
  # a system tray for the tray icon's end-to-end test
  trayer
  # a compositor, for the end-to-end tests of captures on a composited desktop
  picom
  # recordings: the review window's player (Qt's GStreamer backend), and the sound server,
  # player and speech the recording tests use
  gstreamer1.0-libav gstreamer1.0-plugins-good pulseaudio pulseaudio-utils espeak-ng
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

# Installing needs root: a normal user goes through sudo, which asks for the password.
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "deps.sh: these packages are missing and installing them needs root; run this as" \
      "root or install sudo: ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi

echo "deps.sh: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
