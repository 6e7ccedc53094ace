#!/usr/bin/env bash
# The WebP, AVIF and JPEG XL writers of lumetra against each format's own command-line encoder (cwebp,
# avifenc, cjxl) on the same 24-megapixel photo at matched settings.
#
#   bench/compare/web_formats.sh     # from the source tree, after building lumetra
#
# Both sides read the same uncompressed input (PPM; PNG for avifenc, which reads no PPM, and for lumetra
# beside it), encode, and write one file: lumetra with `lumetra convert`, which is the run's own output
# writer without the watermark. /usr/bin/time gives user + system CPU seconds; each pair runs RUNS times
# in turn (A B A B …) and the table keeps each side's median round. The ratio is lumetra / encoder.
# Threads are matched: `lumetra convert` gives the JPEG XL encoder one thread per core, and cjxl is asked
# for as many; the other encoders run on one thread on both sides.
# Settings (environment): BUILD (build/release), WORK (/dev/shm/lumetra-compare), RUNS (3), ONLY (a
# pattern: only the jobs whose name matches it, e.g. ONLY=lossy).
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$SRC/build/release}
WORK=${WORK:-/dev/shm/lumetra-compare}
RUNS=${RUNS:-3}
LUMETRA=$BUILD/src/cli/lumetra
"$SRC/bench/compare/make_inputs.sh" "$WORK"
cd "$WORK"
[[ -s photo.ppm ]] || convert photo.jpg photo.ppm
[[ -s photo.png ]] || convert photo.jpg -define png:compression-level=1 photo.png
rm -rf web && mkdir -p web

cpu() {  # COMMAND...: user + system CPU seconds of one run
  /usr/bin/time -f '%U %S' -o web/time.txt "$@" >/dev/null 2>&1 || { echo "FAILED: $*" >&2; exit 1; }
  awk '{ printf "%.2f", $1 + $2 }' web/time.txt
}
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
CORES=$(nproc)

# NAME | lumetra arguments | input | reference encoder command (input and output appended)
jobs=(
  "WebP lossy q90 m4|--format webp --quality 90 --effort 4|photo.ppm|cwebp -quiet -q 90 -m 4 IN -o OUT"
  "WebP lossless m4|--format webp --lossless --effort 4|photo.ppm|cwebp -quiet -lossless -q 75 -m 4 IN -o OUT"
  "AVIF lossy q80 (quantiser 13) speed 6|--format avif --quality 80 --effort 6|photo.png|avifenc -j 1 -s 6 -y 420 -r full --min 13 --max 13 --minalpha 13 --maxalpha 13 IN OUT"
  "JPEG XL lossy q90 (distance 1) e7|--format jxl --quality 90 --effort 7|photo.ppm|cjxl -q 90 -e 7 --num_threads=$CORES IN OUT"
  "JPEG XL lossless e7|--format jxl --lossless --effort 7|photo.ppm|cjxl -d 0 -e 7 --num_threads=$CORES IN OUT"
)
load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "load average at the start: $(load)" >&2
echo "| Output | lumetra convert (CPU s) | reference encoder (CPU s) | ratio | sizes (lumetra / encoder) |"
echo "|---|---:|---:|---:|---|"
for job in "${jobs[@]}"; do
  IFS='|' read -r name args input ref <<<"$job"
  [[ -z ${ONLY:-} || $name =~ $ONLY ]] || continue
  ext=$(sed 's/.*--format \([a-z]*\).*/\1/' <<<"$args")
  ours="" theirs=""
  for r in $(seq 1 "$RUNS"); do
    rm -rf web/out && mkdir web/out
    ours+="$(cpu "$LUMETRA" convert "$input" -o web/out $args) "
    cmd=${ref/IN/$input}
    theirs+="$(cpu ${cmd/OUT/web/ref.$ext}) "
  done
  o=$(median <<<"$ours") t=$(median <<<"$theirs")
  so=$(stat -c %s web/out/photo.$ext) st=$(stat -c %s web/ref.$ext)
  echo "| $name | $o | $t | $(awk -v a="$o" -v b="$t" 'BEGIN { printf "%.2f", a / b }') | $so / $st |"
done
echo "load average at the end: $(load)" >&2
