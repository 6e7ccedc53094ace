#!/usr/bin/env bash
# Installs what is missing, builds, and runs the lumetra command. Extra arguments go to lumetra.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
source scripts/build-common.sh
configure build/release -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2" -DCMAKE_C_FLAGS_RELEASE="-O2"
cmake --build build/release --target lumetra >/dev/null
if [ $# -gt 0 ]; then
  exec build/release/src/cli/lumetra "$@"
fi
build/release/src/cli/lumetra --version
build/release/src/cli/lumetra --help
