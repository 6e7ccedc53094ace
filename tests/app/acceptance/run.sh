#!/bin/bash
# run.sh PROGRAM CASE OUTDIR: one acceptance case of the desktop program, in its own D-Bus session on its own
# Xvfb display.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$3"
# Displays are looked for from a number of our own, so parallel runs of other test programs do not race for :99.
exec dbus-run-session -- xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1280x800x24" /usr/bin/python3 "$here/acceptance.py" "$@"
