#!/usr/bin/env bash
# Side-by-side timing of lumetra run against ImageMagick, GraphicsMagick, libvips and the libjpeg-turbo floor.
#
#   bench/compare/run.sh              # from the source tree, after building lumetra and make_bench_designs
#
# Settings (environment): BUILD (build/release), WORK (/dev/shm/lumetra-compare, a RAM disk so that disk
# speed stays out of the figures), RUNS (3 single-photo rounds), BATCH (20 photos), BATCH_RUNS (2),
# PEER_BATCH_JOBS ("a": the jobs whose batch the other tools also run; they are slow), REPORT (where the
# markdown table goes; default stdout).
#
# Every round runs each tool once in turn (A B C … A B C …), so a change of machine load hits all of them;
# /usr/bin/time gives the wall time, user + system CPU and the peak resident memory of each run.
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$SRC/build/release}
export WORK=${WORK:-/dev/shm/lumetra-compare}
RUNS=${RUNS:-3}
BATCH=${BATCH:-20}
BATCH_RUNS=${BATCH_RUNS:-2}
PEER_BATCH_JOBS=${PEER_BATCH_JOBS:-a}
TOOLS=$SRC/bench/compare/tools.sh

export INPUTS=$WORK LUMETRA=$BUILD/src/cli/lumetra DESIGNS=$WORK/designs SCRATCH=$WORK/scratch
[[ -x $LUMETRA ]] || LUMETRA=$(find "$BUILD" -name lumetra -type f -perm -u+x | head -1)
"$SRC/bench/compare/make_inputs.sh" "$WORK"
"$BUILD/bench/make_bench_designs" "$DESIGNS"
mkdir -p "$WORK/batch" "$WORK/out" "$SCRATCH"
for i in $(seq -w 1 "$BATCH"); do ln -f "$WORK/photo.jpg" "$WORK/batch/photo-$i.jpg"; done

RESULTS=$WORK/results.tsv
: >"$RESULTS"
# measure KIND JOB TOOL ROUND COMMAND...: one timed run, appended to the results.
measure() {
  local kind=$1 job=$2 tool=$3 round=$4; shift 4
  local t=$WORK/time.txt
  if ! /usr/bin/time -f '%e %U %S %M' -o "$t" "$@"; then
    echo "FAILED: $kind $job $tool: $*" >&2
    exit 1
  fi
  printf '%s\t%s\t%s\t%s\t%s\n' "$kind" "$job" "$tool" "$round" "$(tr ' ' '\t' <"$t")" >>"$RESULTS"
}

batch_of() {  # TOOL JOB: the tool's job on every photo of the batch, one after the other
  local tool=$1 job=$2 f
  for f in "$WORK"/batch/*.jpg; do
    if [[ $tool == floor ]]; then "$TOOLS" floor "$f" "$WORK/out/$(basename "$f")"
    else "$TOOLS" "$tool" "$job" "$f" "$WORK/out/$(basename "$f")"; fi
  done
}
export -f batch_of
export TOOLS

echo "load before: $(cat /proc/loadavg)" >&2
for r in $(seq 1 "$RUNS"); do
  for job in a b c; do
    measure single "$job" floor "$r" "$TOOLS" floor "$WORK/photo.jpg" "$WORK/out/floor.jpg"
    OUTDIR=$WORK/out measure single "$job" lumetra "$r" "$TOOLS" lumetra "$job" 1 "$WORK/photo.jpg"
    for tool in im gm vips; do
      measure single "$job" "$tool" "$r" "$TOOLS" "$tool" "$job" "$WORK/photo.jpg" "$WORK/out/$tool.jpg"
    done
  done
  echo "single round $r done ($(cat /proc/loadavg))" >&2
done
for r in $(seq 1 "$BATCH_RUNS"); do
  for job in a b c; do
    OUTDIR=$WORK/out measure batch "$job" lumetra-j1 "$r" "$TOOLS" lumetra "$job" 1 "$WORK/batch"
    OUTDIR=$WORK/out measure batch "$job" lumetra-j2 "$r" "$TOOLS" lumetra "$job" 2 "$WORK/batch"
    measure batch "$job" floor "$r" bash -c "batch_of floor $job"
    if [[ " $PEER_BATCH_JOBS " == *" $job "* && $r == 1 ]]; then
      for tool in im gm vips; do measure batch "$job" "$tool" "$r" bash -c "batch_of $tool $job"; done
    fi
  done
  echo "batch round $r done ($(cat /proc/loadavg))" >&2
done
echo "load after: $(cat /proc/loadavg)" >&2
python3 "$SRC/bench/compare/report.py" "$RESULTS" "$BATCH" 6000 4000 >"${REPORT:-/dev/stdout}"
