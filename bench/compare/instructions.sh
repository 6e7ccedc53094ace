#!/usr/bin/env bash
# Instructions (valgrind --tool=callgrind) of two builds of lumetra against the JPEG floor (djpeg, then
# cjpeg -quality 90, on the same file): steady on a busy machine, where CPU times wobble.
#
#   bench/compare/instructions.sh OLD_LUMETRA NEW_LUMETRA [WORK]
#
# WORK as prepared by make_inputs.sh and make_bench_designs (default /dev/shm/lumetra-compare). The cases:
# job B on the 24-megapixel photo, one 640 × 480 camera photo with the corner-copyright example (SMALL, a file
# of ../shared/testdata/photos), and `lumetra --version`. The font lookup file is warmed by one run of each
# build first, as any run after the first finds it; each build keeps its own (the file names the program that
# wrote it, so two builds taking turns on one file would each find it foreign and set fontconfig up again).
set -euo pipefail
OLD=$1 NEW=$2
WORK=${3:-/dev/shm/lumetra-compare}
SRC=$(cd "$(dirname "$0")/../.." && pwd)
SMALL=${SMALL:-$SRC/../shared/testdata/photos/exif-org_canon-ixus.jpg}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

count() {  # COMMAND...: instructions executed, in millions
  valgrind --tool=callgrind --callgrind-out-file="$OUT/cg" "$@" >/dev/null 2>"$OUT/log" ||
    { cat "$OUT/log" >&2; exit 1; }
  awk '/Collected :/ {printf "%.1f\n", $NF / 1e6}' "$OUT/log"
}
floor() {  # PHOTO: djpeg plus cjpeg
  local d c
  d=$(count djpeg -outfile "$OUT/floor.ppm" "$1")
  c=$(count cjpeg -quality 90 -outfile "$OUT/floor.jpg" "$OUT/floor.ppm")
  awk -v d="$d" -v c="$c" 'BEGIN {printf "%.1f\n", d + c}'
}
cache_of() {  # BINARY: the build's own cache folder
  echo "$OUT/cache-$(realpath "$1" | md5sum | cut -c1-12)"
}
lumetra() {  # BINARY DESIGN PHOTO
  local folder=()
  [[ $2 == "$WORK"/* ]] && folder=(--program-folder "$WORK")
  XDG_CACHE_HOME=$(cache_of "$1") count "$1" run --project "$2" -o "$OUT" --jobs 1 --quality 90 \
    --on-clash overwrite "${folder[@]}" "$3"
}
row() {  # NAME FLOOR OLD NEW
  awk -v n="$1" -v f="$2" -v o="$3" -v w="$4" 'BEGIN {
    if (f > 0) printf "| %s | %.1f M | %.1f M | %.2f | %.1f M | %.2f | %.2f |\n", n, f, o, o / f, w, w / f, w / o
    else printf "| %s | — | %.1f M | — | %.1f M | — | %.2f |\n", n, o, w, w / o }'
}

small_design=$SRC/examples/designs/corner-copyright.wtl
for bin in "$OLD" "$NEW"; do
  for design in "$small_design" "$WORK/designs/job-b.wtl"; do
    XDG_CACHE_HOME=$(cache_of "$bin") "$bin" run --project "$design" -o "$OUT" --jobs 1 --quality 90 \
      --on-clash overwrite --program-folder "$WORK" "$SMALL" >/dev/null 2>&1
  done
done
echo "| run | floor | before | before ÷ floor | after | after ÷ floor | after ÷ before |"
echo "|---|---|---|---|---|---|---|"
row "B: tiled text 30°, one 24-megapixel photo" "$(floor "$WORK/photo.jpg")" \
  "$(lumetra "$OLD" "$WORK/designs/job-b.wtl" "$WORK/photo.jpg")" \
  "$(lumetra "$NEW" "$WORK/designs/job-b.wtl" "$WORK/photo.jpg")"
row "one $(basename "$SMALL"), corner-copyright example" "$(floor "$SMALL")" \
  "$(lumetra "$OLD" "$small_design" "$SMALL")" "$(lumetra "$NEW" "$small_design" "$SMALL")"
row "lumetra --version" 0 "$(count "$OLD" --version)" "$(count "$NEW" --version)"
