#!/usr/bin/env bash
# Runs two builds of lumetra on the same designs and photos and compares every written file byte for byte:
#
#   bench/compare/same_output.sh OLD_LUMETRA NEW_LUMETRA [WORK]
#
# The cases: the benchmark's jobs A, B and C on its 24-megapixel photo (WORK as prepared by make_inputs.sh and
# make_bench_designs, default /dev/shm/lumetra-compare), every example design on examples/photos, and the
# example designs and job B on the camera photos of ../shared/testdata/photos (mixed sizes, EXIF with
# thumbnails, rotated ones), in one run each so that buffers pass between photos of different sizes.
# Prints one line per case and "N identical, N different"; exits 1 when a file differs or is missing.
set -uo pipefail
OLD=$1 NEW=$2
WORK=${3:-/dev/shm/lumetra-compare}
SRC=$(cd "$(dirname "$0")/../.." && pwd)
CAMERA=${CAMERA:-$SRC/../shared/testdata/photos}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
same=0 differ=0

run_case() {  # NAME DESIGN INPUTS... (the benchmark's designs find their logo in WORK, the examples in data/)
  local name=$1 design=$2; shift 2
  local folder=()
  [[ $design == "$WORK"/* ]] && folder=(--program-folder "$WORK")
  for which in old new; do
    local bin=$OLD
    [[ $which == new ]] && bin=$NEW
    mkdir -p "$OUT/$which/$name"
    "$bin" run --project "$design" -o "$OUT/$which/$name" --jobs 1 --quality 90 --on-clash overwrite \
      "${folder[@]}" "$@" >/dev/null 2>&1
  done
  local files=0 bad=0 f
  [[ -n $(ls "$OUT/old/$name") ]] || { echo "  nothing written: $name"; differ=$((differ + 1)); return; }
  for f in "$OUT/old/$name"/*; do
    [[ -e $f ]] || continue
    files=$((files + 1))
    cmp -s "$f" "$OUT/new/$name/$(basename "$f")" || { bad=$((bad + 1)); echo "  differs: $name/$(basename "$f")"; }
  done
  [[ $(ls "$OUT/new/$name" | wc -l) == "$files" ]] || { bad=$((bad + 1)); echo "  file count differs: $name"; }
  printf '%-40s %3d files  %s\n' "$name" "$files" "$([[ $bad == 0 ]] && echo identical || echo DIFFERENT)"
  if [[ $bad == 0 ]]; then same=$((same + 1)); else differ=$((differ + 1)); fi
}

for job in a b c; do run_case "job-$job" "$WORK/designs/job-$job.wtl" "$WORK/photo.jpg"; done
cameras=()
for f in "$CAMERA"/*.jpg; do [[ -e $f ]] && cameras+=("$f"); done
for design in "$SRC"/examples/designs/*.wtl; do
  name=$(basename "$design" .wtl)
  run_case "examples-$name" "$design" "$SRC/examples/photos"
  [[ ${#cameras[@]} -gt 0 ]] && run_case "camera-$name" "$design" "${cameras[@]}"
done
[[ ${#cameras[@]} -gt 0 ]] && run_case "camera-job-b" "$WORK/designs/job-b.wtl" "${cameras[@]}"
# Large pictures of different sizes in turn: buffers pass from one photo to the next, grown or shared.
[[ ${#cameras[@]} -gt 0 ]] && run_case "mixed-sizes-job-a" "$WORK/designs/job-a.wtl" "${cameras[@]}" "$WORK/photo.jpg" \
  "${cameras[@]}"
echo "$same identical, $differ different"
[[ $differ == 0 ]]
