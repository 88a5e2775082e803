#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (coverage for the fuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, assertions on) in build-fuzz, and runs each for a fixed time on a
# working corpus: the seeds tests/fuzz/make_seeds.py makes and the inputs kept in
# tests/fuzz/corpus/ (what the fuzzer found before). Exits non-zero when any target found a crash, a leak, a timeout or a
# sanitizer report; the input that did it is kept in build-fuzz/findings/<target>/.
#
#   FUZZ_SECONDS=30   seconds per target (default 30)
#   FUZZ_TARGETS="fuzz_viewer fuzz_key_decoder"   run only these (default: all)
#   FUZZ_JOBS=1       parallel fuzzing processes per target (default 1)
#   MANUAL_JOBS=8     parallel compile jobs (default: the number of processors)
#
# A finding is replayed by running the target on it: build-fuzz/tests/fuzz/<target> <file>.
# A longer run that keeps what it learns: tests/fuzz/make_seeds.py <seed folder>, then
# build-fuzz/tests/fuzz/<target> <corpus folder> <seed folder>/<target> tests/fuzz/corpus/<target>
# -max_total_time=3600 -timeout=10 -max_len=65536 (new inputs go to the first folder).
set -uo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
. "$top/scripts/packages.sh"
ensure_packages $BUILD_PACKAGES clang libclang-rt-14-dev

build="$top/build-fuzz"
seconds="${FUZZ_SECONDS:-30}"
jobs="${FUZZ_JOBS:-1}"
all_targets="fuzz_file_read_block fuzz_file_window fuzz_line_preparation fuzz_key_decoder fuzz_viewer"
targets="${FUZZ_TARGETS:-$all_targets}"

echo "== build the fuzz targets (clang, libFuzzer, ASan, UBSan)"
mkdir -p "$build"
# Assertions stay on (-O1 -g without NDEBUG), and so do the standard library's bounds checks.
# shellcheck disable=SC2086
if ! { CXX=clang++ cmake -S "$top" -B "$build" -DMANUAL_FUZZ=ON -DBUILD_TESTING=OFF \
    -DMANUAL_BENCHMARKS=OFF -DMANUAL_WERROR=ON -DMANUAL_SANITIZE=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link -D_GLIBCXX_ASSERTIONS" &&
    cmake --build "$build" -j "${MANUAL_JOBS:-$(nproc)}" --target $targets; } >"$build/fuzz-build.log" 2>&1; then
    tail -n 40 "$build/fuzz-build.log"
    echo "the fuzz targets did not build"
    echo "0 passed, $(echo $targets | wc -w) failed"
    exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$top/tests/fuzz/make_seeds.py" "$work"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
passed=0
failed=0
for target in $targets; do
    corpus="$work/$target"
    findings="$build/findings/$target"
    mkdir -p "$corpus" "$findings"
    kept="$top/tests/fuzz/corpus/$target"
    [ -d "$kept" ] && cp -r "$kept/." "$corpus/"
    echo "== $target: ${seconds}s"
    rm -f "$work"/fuzz-*.log
    args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536
        -artifact_prefix="$findings/" -print_final_stats=1)
    # Parallel runs share the corpus copy; each worker writes its own log next to it.
    [ "$jobs" -gt 1 ] && args+=(-jobs="$jobs" -workers="$jobs")
    if (cd "$work" && "$build/tests/fuzz/$target" "$corpus" "${args[@]}") \
        >"$work/$target.log" 2>&1; then
        passed=$((passed + 1))
        grep -E "^(#[0-9]+.*DONE|stat::number_of_executed_units)" "$work/$target.log" | tail -n 1
    else
        failed=$((failed + 1))
        cp "$work/$target.log" "$work"/fuzz-*.log "$findings/" 2>/dev/null
        tail -n 60 "$work/$target.log"
        echo "$target FAILED; inputs in $findings"
    fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
