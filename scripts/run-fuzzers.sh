#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a few seconds on a scratch copy of its seed corpus.
# Usage: scripts/run-fuzzers.sh BUILD_DIR SECONDS
set -euo pipefail
build=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
status=0
for exe in "$build"/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  work=$(mktemp -d)
  [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$work/"
  printf '%-28s ' "$name"
  if "$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=65536 \
       -artifact_prefix="$build/$name-" "$work" >"$build/$name.log" 2>&1; then
    echo ok
  else
    echo "FAILED (see $build/$name.log)"; tail -n 30 "$build/$name.log"; status=1
  fi
  rm -rf "$work"
done
exit $status
