#!/bin/bash
# run.sh PROGRAM CASE OUTDIR: one acceptance case of the desktop program, in its own D-Bus session; the case
# starts its own Xvfb display (studio.py).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$3"
exec dbus-run-session -- /usr/bin/python3 "$here/acceptance.py" "$@"
