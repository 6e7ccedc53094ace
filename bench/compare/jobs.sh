#!/usr/bin/env bash
# How `lumetra run --jobs N` scales: one design over a batch of copies of the 24-megapixel photo, the worker
# counts alternating in every round so that a change of machine load hits all of them:
#
#   bench/compare/jobs.sh [LUMETRA] [WORK]
#
# WORK as prepared by make_inputs.sh and make_bench_designs (default /dev/shm/lumetra-compare). Settings:
# ROUNDS (5), BATCH (20), JOB (a), COUNTS ("1 2"). Prints the load average before and after, each count's
# median (min–max) wall and CPU seconds and peak memory, its speed-up over one worker, and whether every
# count wrote the same bytes. As a reference for what the machine allows, each round also runs two
# one-worker processes side by side, each on half of the batch ("2 processes"): what they lose against
# twice one worker is lost to the machine (shared memory bandwidth and caches), not to the program.
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../.." && pwd)
LUMETRA=${1:-$SRC/build/release/src/cli/lumetra}
WORK=${2:-/dev/shm/lumetra-compare}
ROUNDS=${ROUNDS:-5} BATCH=${BATCH:-20} JOB=${JOB:-a} COUNTS=${COUNTS:-1 2}
OUT=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$OUT"' EXIT
mkdir -p "$OUT/batch" "$OUT/half-1" "$OUT/half-2"
for i in $(seq -w 1 "$BATCH"); do
  cp "$WORK/photo.jpg" "$OUT/batch/photo-$i.jpg"
  ln "$OUT/batch/photo-$i.jpg" "$OUT/half-$((10#$i % 2 + 1))/photo-$i.jpg"
done
run() {  # WORKERS OUTPUT INPUT
  "$LUMETRA" run --project "$WORK/designs/job-$JOB.wtl" -o "$2" --jobs "$1" --quality 90 --on-clash overwrite \
    --program-folder "$WORK" "$3" >/dev/null 2>&1
}
export -f run
export LUMETRA WORK JOB OUT

echo "load before: $(cat /proc/loadavg)"
for r in $(seq 1 "$ROUNDS"); do
  for n in $COUNTS; do
    rm -rf "$OUT/out-$n"
    /usr/bin/time -f "$n %e %U %S %M" -a -o "$OUT/times" bash -c "run $n $OUT/out-$n $OUT/batch"
  done
  /usr/bin/time -f "pair %e %U %S %M" -a -o "$OUT/times" \
    bash -c 'run 1 "$OUT/pair" "$OUT/half-1" & run 1 "$OUT/pair" "$OUT/half-2"; wait'
done
echo "load after: $(cat /proc/loadavg)"
echo
python3 - "$OUT/times" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    n, wall, user, sys_, peak = line.split()
    key = (1, 2) if n == "pair" else (0, int(n))
    rows.setdefault(key, []).append((float(wall), float(user) + float(sys_), int(peak) / 1024))
base = statistics.median(w for w, _, _ in rows[min(rows)])
print("| workers | wall s | CPU s (user + sys) | peak MiB | speed-up |")
print("|---|---|---|---|---|")
for key, runs in sorted(rows.items()):
    walls, cpus, peaks = zip(*runs)
    med = statistics.median(walls)
    name = "2 processes × 1" if key[0] else str(key[1])
    peak = "—" if key[0] else f"{statistics.median(peaks):.0f}"
    print(f"| {name} | {med:.2f} ({min(walls):.2f}–{max(walls):.2f}) | {statistics.median(cpus):.2f} "
          f"| {peak} | {base / med:.2f} × |")
PY
first=${COUNTS%% *}
for other in ${COUNTS#"$first"} pair; do
  [[ $other == pair ]] && name="2 processes" || name="--jobs $other"
  dir=$OUT/out-$other
  [[ $other == pair ]] && dir=$OUT/pair
  diff -rq "$OUT/out-$first" "$dir" >/dev/null && echo "$name: the same bytes as --jobs $first" ||
    { echo "$name: DIFFERENT output from --jobs $first"; exit 1; }
done
