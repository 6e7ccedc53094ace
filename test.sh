#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests (Release with assertions), the same
# tests under AddressSanitizer + UndefinedBehaviorSanitizer, and a short run of every fuzz target.
# FUZZ_SECONDS sets the time per fuzz target (default 20; 0 skips fuzzing).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
source scripts/build-common.sh

fuzz_seconds=${FUZZ_SECONDS:-20}

step "Release build (assertions on)"
configure build/release -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2" -DCMAKE_C_FLAGS_RELEASE="-O2"
cmake --build build/release
step "Unit tests"
ctest --test-dir build/release --output-on-failure -j "$(nproc)" --timeout 600

step "Sanitizer build (ASan + UBSan)"
configure build/asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DLUMETRA_SANITIZE=ON -DLUMETRA_BENCH=OFF
cmake --build build/asan
step "Unit tests under the sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$(nproc)" --timeout 900

if [ "$fuzz_seconds" -gt 0 ]; then
  step "Fuzz targets (${fuzz_seconds}s each)"
  CC=clang CXX=clang++ configure build/fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DLUMETRA_FUZZ=ON -DLUMETRA_TESTS=OFF -DLUMETRA_BENCH=OFF
  cmake --build build/fuzz
  scripts/run-fuzzers.sh build/fuzz "$fuzz_seconds"
fi
step "All tests passed"
