#!/bin/sh
# Runs one `lumetra run` as N shards with GNU parallel, on this machine or on several.
#
#   lumetra-parallel.sh N LUMETRA-RUN-OPTIONS...
#
# Every shard gets the same options plus "--shard K/N". The options must give every shard the same photo
# list: the same photos and folders in the same order, at the same paths, and the same design.
#
#   LUMETRA_HOSTS   GNU parallel's --sshlogin list, e.g. "8/:,8/alice@render1,8/alice@render2" (":" is this
#                   machine, "8/" runs up to 8 shards there at once). Default ":", this machine only.
#   LUMETRA         the lumetra command on every machine (default "lumetra").
set -eu
if [ $# -lt 2 ]; then
  echo "usage: $0 N LUMETRA-RUN-OPTIONS..." >&2
  exit 2
fi
shards=$1
shift
# -q keeps each option one argument (paths with spaces survive); --tag prefixes every line with its shard.
exec parallel -q --will-cite --halt never --tag --line-buffer -S "${LUMETRA_HOSTS:-:}" \
  "${LUMETRA:-lumetra}" run --shard "{}/$shards" "$@" ::: $(seq "$shards")
