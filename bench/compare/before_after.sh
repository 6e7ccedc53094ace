#!/usr/bin/env bash
# CPU time of two builds of lumetra against the JPEG floor (djpeg | cjpeg), alternating the three in every
# round so that a change of machine load hits all of them:
#
#   bench/compare/before_after.sh OLD_LUMETRA NEW_LUMETRA [WORK]
#
# WORK as prepared by make_inputs.sh and make_bench_designs (default /dev/shm/lumetra-compare). Settings:
# ROUNDS (5), BATCH (20 links to the 24-megapixel photo), CAMERA (folder of camera JPEGs, default
# ../shared/testdata/photos), SMALL (one small camera photo, default CAMERA/exif-org_canon-ixus.jpg).
# Prints, per case, the median (min–max) CPU seconds, user + system, of each
# tool, and each build's ratio to the floor; startup costs are measured with `perf stat -r` (task-clock).
set -euo pipefail
OLD=$1 NEW=$2
WORK=${3:-/dev/shm/lumetra-compare}
ROUNDS=${ROUNDS:-5}
BATCH=${BATCH:-20}
SRC=$(cd "$(dirname "$0")/../.." && pwd)
CAMERA=${CAMERA:-$SRC/../shared/testdata/photos}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
mkdir -p "$OUT/batch" "$OUT/camera" "$OUT/o"
for i in $(seq -w 1 "$BATCH"); do ln -f "$WORK/photo.jpg" "$OUT/batch/photo-$i.jpg" 2>/dev/null ||
  cp "$WORK/photo.jpg" "$OUT/batch/photo-$i.jpg"; done
# The camera photos that decode (one in the folder is deliberately broken).
for f in "$CAMERA"/*.jpg; do djpeg "$f" >/dev/null 2>&1 && cp "$f" "$OUT/camera/"; done

cpu() {  # COMMAND...: prints user + system CPU seconds of the command and its children
  local t="$OUT/time"
  /usr/bin/time -f '%U %S' -o "$t" "$@" >/dev/null 2>&1 || { echo "FAILED: $*" >&2; exit 1; }
  awk '{printf "%.3f\n", $1 + $2}' "$t"
}
floor() { for f in "$@"; do djpeg "$f" | cjpeg -quality 90 >"$OUT/o/floor.jpg"; done; }
export -f floor
export OUT
# Each build keeps its own font lookup file: the file names the program that wrote it, so two builds taking
# turns on one file would each find it foreign and set fontconfig up again at every run.
cache_of() {  # BINARY: the build's own cache folder
  echo "$OUT/cache-$(realpath "$1" | md5sum | cut -c1-12)"
}
lumetra() {  # BINARY DESIGN INPUTS...: CPU seconds of one run
  local bin=$1 design=$2; shift 2
  local folder=()
  [[ $design == "$WORK"/* ]] && folder=(--program-folder "$WORK")
  XDG_CACHE_HOME=$(cache_of "$bin") cpu "$bin" run --project "$design" -o "$OUT/o" --jobs 1 --quality 90 \
    --on-clash overwrite "${folder[@]}" "$@"
}

summary() {  # NAME FILE_OF_"floor old new"_LINES PHOTOS
  python3 - "$@" <<'PY'
import statistics, sys
name, path, photos = sys.argv[1], sys.argv[2], int(sys.argv[3])
rows = [list(map(float, l.split())) for l in open(path) if l.strip()]
cols = list(zip(*rows))
med = [statistics.median(c) for c in cols]
def cell(i): return f"{med[i] / photos:.3f} ({min(cols[i]) / photos:.3f}–{max(cols[i]) / photos:.3f})"
print(f"| {name} | {cell(0)} | {cell(1)} | {med[1] / med[0]:.2f} | {cell(2)} | {med[2] / med[0]:.2f} |")
PY
}

echo "load before: $(cat /proc/loadavg)"
echo
echo "| case | floor CPU s / photo | before | before ÷ floor | after | after ÷ floor |"
echo "|---|---|---|---|---|---|"
case_run() {  # NAME PHOTOS DESIGN INPUTS...
  local name=$1 photos=$2 design=$3; shift 3
  local f="$OUT/$name.tsv"
  : >"$f"
  for r in $(seq 1 "$ROUNDS"); do
    echo "$(cpu bash -c 'floor "$@"' _ "$@") $(lumetra "$OLD" "$design" "$@") $(lumetra "$NEW" "$design" "$@")" >>"$f"
  done
  summary "$name" "$f" "$photos"
}
for job in a b c; do case_run "job $job, one photo" 1 "$WORK/designs/job-$job.wtl" "$WORK/photo.jpg"; done
case_run "job b, batch of $BATCH" "$BATCH" "$WORK/designs/job-b.wtl" "$OUT"/batch/*.jpg
ncam=$(ls "$OUT/camera" | wc -l)
if [[ $ncam -gt 0 ]]; then
  case_run "camera photos ($ncam), corner text, one run" "$ncam" "$SRC/examples/designs/corner-copyright.wtl" \
    "$OUT"/camera/*.jpg
fi
medians() {  # FILE of rows of numbers: the median of each column
  python3 -c '
import statistics, sys
cols = list(zip(*[map(float, l.split()) for l in open(sys.argv[1]) if l.strip()]))
print(" ".join(f"{statistics.median(c):.2f}" for c in cols))' "$1"
}
startup() {  # COMMAND...: task-clock milliseconds, mean of 30 runs
  perf stat -r 30 -x, -e task-clock "$@" 2>&1 >/dev/null | awk -F, '/task-clock/ {printf "%.2f", $1}'
}
echo
echo "| start-up, CPU ms (perf stat -r 30, task-clock mean) | before | after |"
echo "|---|---|---|"
for r in $(seq 1 "$ROUNDS"); do
  echo "$(startup /bin/true) $(startup "$OLD" --version) $(startup "$NEW" --version)"
done >"$OUT/version.tsv"
read -r true_v old_v new_v < <(medians "$OUT/version.tsv")
echo "| lumetra --version, median of $ROUNDS (/bin/true: $true_v) | $old_v | $new_v |"
# One small photo takes milliseconds, below /usr/bin/time's resolution: perf stat, floor and builds in turn,
# ROUNDS times; the median of the rounds. Each build's font lookup file is warmed first.
SMALL=${SMALL:-$CAMERA/exif-org_canon-ixus.jpg}
if [[ -f $SMALL ]]; then
  small_run() {  # BINARY
    XDG_CACHE_HOME=$(cache_of "$1") startup "$1" run --project "$SRC/examples/designs/corner-copyright.wtl" \
      -o "$OUT/o" --jobs 1 --quality 90 --on-clash overwrite "$SMALL"
  }
  small_run "$OLD" >/dev/null
  small_run "$NEW" >/dev/null
  : >"$OUT/small.tsv"
  for r in $(seq 1 "$ROUNDS"); do
    echo "$(startup bash -c 'floor "$1"' _ "$SMALL") $(small_run "$OLD") $(small_run "$NEW")" >>"$OUT/small.tsv"
  done
  read -r floor_ms old_ms new_ms < <(medians "$OUT/small.tsv")
  echo "| one $(basename "$SMALL"), corner-copyright example, median of $ROUNDS (floor: $floor_ms ms, with the \
shell that pipes it) \
| $old_ms ($(awk -v a="$old_ms" -v f="$floor_ms" 'BEGIN {printf "%.2f", a / f}') × floor) \
| $new_ms ($(awk -v a="$new_ms" -v f="$floor_ms" 'BEGIN {printf "%.2f", a / f}') × floor) |"
fi
echo "| shared libraries loaded | $(ldd "$OLD" | wc -l) | $(ldd "$NEW" | wc -l) |"
echo
echo "load after: $(cat /proc/loadavg)"
