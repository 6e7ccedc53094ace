#!/bin/sh
# A private Secret Service for the keyring tests: a session bus of its own with gnome-keyring-daemon on it,
# its keyrings under the scratch folder $1. Prints the bus address as the first line and lives until its
# stdin closes; then the bus goes away and the keyring daemon with it.
set -e
scratch=$1
mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/run"
chmod 700 "$scratch/run"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
       XDG_RUNTIME_DIR="$scratch/run"
exec dbus-run-session -- sh -c '
  printf "unlock-for-tests" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || exit 1
  echo "$DBUS_SESSION_BUS_ADDRESS"
  cat >/dev/null
' 2>/dev/null
