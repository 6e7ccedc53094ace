#!/usr/bin/env bash
# The grid thumbnail (140 × 105) of a 24-megapixel JPEG without an EXIF thumbnail, side by side with
# vipsthumbnail for the same file and box: both as a process per file, run alternately, median of RUNS.
# Usage: bench/compare/thumbnail_vs_vips.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$1
runs=${2:-15}
tool="$build/bench/grid_thumbnail_file"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" --make-photo "$work/photo.jpg"
"$tool" --make-photo "$work/photo_exif.jpg" --exif
# Wall and CPU (user + system) milliseconds of one run; CPU time is the fairer figure on a busy machine.
run() { /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" >/dev/null 2>&1; awk '{printf "%d %d\n", $1 * 1000, ($2 + $3) * 1000}' "$work/time"; }
median() { sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.0f", m}'; }
for file in photo.jpg photo_exif.jpg; do
  : >"$work/ours" && : >"$work/vips"
  for ((i = 0; i < runs; i++)); do
    run "$tool" "$work/$file" "$work/ours.bmp" >>"$work/ours"
    # vipsthumbnail shrinks on load (libjpeg's DCT scaling) to fit inside the box, as we do.
    run vipsthumbnail "$work/$file" --size 140x105 -o "$work/vips.jpg" >>"$work/vips"
  done
  printf '%-15s lumetra wall %5s ms cpu %5s ms | vipsthumbnail wall %5s ms cpu %5s ms  (median of %d runs, one process each)\n' \
    "$file" "$(cut -d' ' -f1 "$work/ours" | median)" "$(cut -d' ' -f2 "$work/ours" | median)" \
    "$(cut -d' ' -f1 "$work/vips" | median)" "$(cut -d' ' -f2 "$work/vips" | median)" "$runs"
done
