#!/usr/bin/env bash
# Sets up and builds (see setup.sh), then runs every test through ctest: first the Release
# build, then the same suite built by clang with AddressSanitizer and UBSan (every report
# fatal), which also gives each fuzz target of tools/fuzz a short run from its corpus; tests
# labelled "slow" (every cup on every stage) run only in the first.
# BF_SANITIZE=0 skips the second build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Tests run headless: no window, no sound device.
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
jobs=$(nproc 2>/dev/null || echo 2)
(cd build && ctest --output-on-failure -j"$jobs" --timeout 600)

if [ "${BF_SANITIZE:-1}" != 0 ]; then
  echo "sanitizer build (ASan + UBSan) in build-san"
  # -O1 -g1: quick to build, stack traces with lines.
  CC=clang CXX=clang++ cmake -S . -B build-san -DBF_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" > /dev/null
  cmake --build build-san -j"$jobs"
  export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
  (cd build-san && ctest --output-on-failure -j"$jobs" --timeout 900 -LE slow)
fi
