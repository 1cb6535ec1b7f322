#!/usr/bin/env bash
# Set up and build everything, then run the whole test suite:
#   1. every test in a normal build (display tests under Xvfb),
#   2. the headless tests again under AddressSanitizer + UBSan,
#   3. a short smoke run of every libFuzzer target.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
"$here/scripts/setup.sh" "$here/build"

echo "== tests (normal build)"
(cd "$here/build" && ctest --output-on-failure -j "$jobs")

echo "== tests (AddressSanitizer + UBSan, headless)"
cmake -S "$here" -B "$here/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVATH_SANITIZE=ON -DZORVATH_BUILD_BENCH=OFF >/dev/null
cmake --build "$here/build-asan" -j "$jobs"
(cd "$here/build-asan" && ctest --output-on-failure -j "$jobs" -LE display)

echo "== fuzz smoke"
CC=clang CXX=clang++ cmake -S "$here" -B "$here/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZORVATH_FUZZ=ON -DZORVATH_BUILD_TESTS=OFF -DZORVATH_BUILD_BENCH=OFF >/dev/null
cmake --build "$here/build-fuzz" -j "$jobs"
"$here/fuzz/run.sh" 10 "$here/build-fuzz"
echo "== all tests passed"
