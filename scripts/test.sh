#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test: the formatting check, the unit
# and end-to-end tests, all of them again built with AddressSanitizer and
# UndefinedBehaviorSanitizer (the end-to-end tests then run the program built so, with the
# sanitizers' options below), the Debian package (its contents, its man page through groff and
# mandoc, and the packaged program run), and a short run of each fuzz target. The end-to-end
# printing tests of both builds go through a private CUPS scheduler of their own
# (scripts/spooler.sh), never the machine's.
#
#   MANUAL_JOBS=8   parallel compile and test jobs (default: the number of processors)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
. "$top/scripts/packages.sh"
# shellcheck disable=SC2086
ensure_packages $TEST_PACKAGES
jobs="${MANUAL_JOBS:-$(nproc)}"
export MANUAL_JOBS="$jobs"

spooler_started=
unpacked=
cleanup() {
    [ -n "$spooler_started" ] && spooler_stop
    [ -n "$unpacked" ] && rm -rf -- "$unpacked"
    return 0
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# The man page as it is installed: any message of either checker is a failure.
check_man_page() {
    local page="$1" messages
    messages="$(zcat "$page" | groff -man -ww -z 2>&1)" || fail "groff could not read $page"
    [ -z "$messages" ] || fail "groff on the man page: $messages"
    messages="$(zcat "$page" | mandoc -Tlint 2>&1)" || true
    [ -z "$messages" ] || fail "mandoc on the man page: $messages"
}

# Builds the package as a packager would, looks at what it holds, and runs the program it
# installs: its version, and the command-line tests (a start in a pseudo-terminal on the
# sample manual among them) against the packaged program.
check_package() {
    local build="$top/build-package" debs deb program contents depends version elf
    rm -f "$build"/manual_*.deb
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        -DMANUAL_WERROR=ON >/dev/null
    cmake --build "$build" -j "$jobs"
    (cd "$build" && cpack -G DEB >/dev/null)
    debs=("$build"/manual_*.deb)
    if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
        fail "cpack made no single package: ${debs[*]}"
    fi
    deb="${debs[0]}"

    contents="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort | tr '\n' ' ')"
    [ "$contents" = "./usr/bin/manual ./usr/share/doc/manual/copyright ./usr/share/man/man1/manual.1.gz " ] ||
        fail "the package holds: $contents"
    unpacked="$(mktemp -d)"
    dpkg-deb -x "$deb" "$unpacked"
    program="$unpacked/usr/bin/manual"
    elf="$(readelf -S -d --wide "$program")"
    [[ "$elf" != *.symtab* ]] || fail "the packaged program is not stripped"
    [[ "$elf" == *"(NEEDED)"* ]] || fail "the packaged program links no shared library"
    depends="$(dpkg-deb -f "$deb" Depends)"
    [[ "$depends" == *libc6* && "$depends" == *libstdc++6* ]] ||
        fail "the package's Depends lacks the shared libraries: $depends"
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
        "$unpacked/usr/share/doc/manual/copyright" || fail "no machine-readable copyright file"
    check_man_page "$unpacked/usr/share/man/man1/manual.1.gz"

    version="$(dpkg-deb -f "$deb" Version)"
    [ "$("$program" --version)" = "manual $version" ] ||
        fail "the packaged program's version is not $version"
    MANUAL_PROGRAM="$program" "$top/build/tests/e2e/e2e_command_line_tests" --gtest_brief=1
    echo "$(basename "$deb"): $(stat -c %s "$deb") bytes, program $(stat -c %s "$program") bytes"
    echo "Depends: $depends"
}

echo "== formatting"
cd "$top"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== print spooler for the tests: a private scheduler"
if [ "$(id -u)" -eq 0 ]; then
    . "$top/scripts/spooler.sh"
    # Exports what the printing tests need to reach it; it goes when this run ends, however.
    spooler_start $$
    spooler_started=yes
else
    echo "not root: no test spooler can be set up, and the real-spooler tests are skipped"
fi

echo "== build and test (g++)"
cmake -S "$top" -B "$top/build" -DBUILD_TESTING=ON -DMANUAL_BENCHMARKS=ON -DMANUAL_WERROR=ON \
    -DMANUAL_ASSERTIONS=ON >/dev/null
cmake --build "$top/build" -j "$jobs"
ctest --test-dir "$top/build" --output-on-failure -j "$jobs" --timeout 120

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer (clang)"
CXX=clang++ cmake -S "$top" -B "$top/build-sanitize" -DBUILD_TESTING=ON -DMANUAL_BENCHMARKS=OFF \
    -DMANUAL_WERROR=ON -DMANUAL_SANITIZE=ON -DMANUAL_ASSERTIONS=ON >/dev/null
cmake --build "$top/build-sanitize" -j "$jobs"
# The end-to-end tests hand these options on to the program they run; the spooler's exports
# reach this run as they reached the one before.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$top/build-sanitize" --output-on-failure -j "$jobs" --timeout 300

echo "== Debian package: build, contents, man page, the packaged program"
check_package

echo "== fuzzing: each target for a short fixed time on its seed corpus"
"$top/scripts/fuzz.sh"
