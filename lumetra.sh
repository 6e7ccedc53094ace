#!/usr/bin/env bash
# Installs what is missing and builds. With a display ($DISPLAY or $WAYLAND_DISPLAY), starts the desktop program
# with the example photos in its list; without one, runs the main job headless: every example design applied to
# the example photos, written to out/<design>/. With arguments, runs `lumetra` with them instead.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
source scripts/build-common.sh
configure build/release -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2" -DCMAKE_C_FLAGS_RELEASE="-O2"
cmake --build build/release --target lumetra >/dev/null
lumetra=build/release/src/cli/lumetra
if [ $# -gt 0 ]; then
  exec "$lumetra" "$@"
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  step "Starting the desktop program with the example photos"
  cmake --build build/release --target lumetra-studio >/dev/null
  exec build/release/src/app/lumetra-studio "$(pwd)/examples/photos"
fi
"$lumetra" --version
for design in examples/designs/*.wtl; do
  name=$(basename "$design" .wtl)
  step "$name: $design on examples/photos"
  "$lumetra" run --project "$design" -o "out/$name" --on-clash overwrite examples/photos
done
step "Done: the watermarked photos are in $(pwd)/out/"
