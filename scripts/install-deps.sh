#!/usr/bin/env bash
# Installs every Debian package Lumetra Studio needs to build, test and benchmark.
# Idempotent: prints nothing and changes nothing when everything is present;
# otherwise runs `apt-get update` once and installs only what is missing.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config git ccache
  # codecs and metadata
  libjpeg62-turbo-dev libturbojpeg0-dev libpng-dev zlib1g-dev libtiff-dev libgif-dev
  libopenjp2-7-dev libraw-dev libheif-dev libwebp-dev libimagequant-dev libexiv2-dev
  libavif-dev libaom-dev libjxl-dev liblcms2-dev
  # command-line options
  libcli11-dev
  # text
  libfreetype-dev libharfbuzz-dev libfontconfig-dev
  fonts-liberation2 fonts-dejavu-core fonts-wqy-microhei
  # network and credentials
  libcurl4-openssl-dev ca-certificates libsecret-1-dev
  # desktop program
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev qt6-l10n-tools libgl-dev
  # the Wayland platform plugin, and a headless compositor for the acceptance cases under Wayland
  qt6-wayland weston
  # a dark system palette for the acceptance cases (the qt6ct platform theme and its colour schemes)
  qt6ct
  desktop-file-utils appstream
  # tests, fuzzing, benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev libfuzzer-14-dev
  xvfb xauth dbus dbus-x11 at-spi2-core python3-pyatspi xdotool x11-apps gnome-keyring libsecret-tools python3 python3-pyftpdlib
  imagemagick pngquant graphicsmagick libvips-tools libjpeg-turbo-progs libtiff-tools
  libimage-exiftool-perl time
  # reference encoders and decoders of the web formats, and Little CMS's converters
  webp libavif-bin libjxl-tools liblcms2-utils
  # the scale-out recipe of docs/scaling.md
  parallel
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
  sudo=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
