#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test: the formatting check, the unit
# and end-to-end tests, the unit tests again built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of each fuzz target. The end-to-end printing tests
# go through a local CUPS scheduler with a raw queue that writes each job to a file.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
. "$top/scripts/packages.sh"
ensure_packages $TEST_PACKAGES
jobs="$(nproc)"

echo "== formatting"
cd "$top"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== print spooler for the tests"
if [ "$(id -u)" -eq 0 ]; then
    . "$top/scripts/spooler.sh"
    spooler_start
    trap spooler_stop EXIT
else
    echo "not root: no test spooler can be set up, and the real-spooler tests are skipped"
fi

echo "== build and test (g++)"
cmake -S "$top" -B "$top/build" -DBUILD_TESTING=ON -DMANUAL_BENCHMARKS=ON -DMANUAL_WERROR=ON >/dev/null
cmake --build "$top/build" -j "$jobs"
ctest --test-dir "$top/build" --output-on-failure -j "$jobs" --timeout 120

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer (clang)"
CXX=clang++ cmake -S "$top" -B "$top/build-sanitize" -DBUILD_TESTING=ON -DMANUAL_BENCHMARKS=OFF \
    -DMANUAL_WERROR=ON -DMANUAL_SANITIZE=ON >/dev/null
cmake --build "$top/build-sanitize" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$top/build-sanitize" --output-on-failure -j "$jobs" --timeout 300

echo "== fuzzing: each target for a short fixed time on its seed corpus"
"$top/scripts/fuzz.sh"
