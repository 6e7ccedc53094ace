#!/usr/bin/env bash
# update-screenshots.sh [BUILD_DIR]: takes the pictures of the README and the guide from the real program and
# writes them, reduced to a palette, into docs/images. The pictures come from the acceptance case that drives
# the program through its windows (tests/app/acceptance/screens_cases.py); a test run alone leaves them in the
# build tree and never writes into the sources.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build/release}
command -v pngquant >/dev/null || { echo "update-screenshots: pngquant is missing (scripts/install-deps.sh)" >&2; exit 1; }

cmake --build "$build_dir" -j2 --target lumetra-studio lumetra make_design_table
ctest --test-dir "$build_dir" -R '^app_acceptance_screens_docs$' --output-on-failure

shots="$build_dir/tests/app/acceptance"
mkdir -p "$source_dir/docs/images"
for name in main-window editor batch-window; do
  # 256 colours at most, chosen for the picture: a window is flat colour and text, with a photo or two.
  pngquant --force --strip --speed 1 --quality 60-95 --output "$source_dir/docs/images/$name.png" \
    "$shots/screens_docs-normal-$name.png"
done
ls -l "$source_dir/docs/images"
