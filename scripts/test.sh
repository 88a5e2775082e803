#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test: the formatting check, the unit
# and end-to-end tests, all of them again built with AddressSanitizer and
# UndefinedBehaviorSanitizer (the end-to-end tests then run the program built so, with the
# sanitizers' options below), the samples against the script that makes them, the Debian package
# (lintian, hardening-check, a second build that must give the same bytes, its contents, its man
# page through groff and mandoc, and the packaged program run), and a short run of each fuzz
# target. The end-to-end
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

# Builds the package as a packager would and checks it as Debian's tools do: lintian (no error
# or warning, pedantic tags included), hardening-check on the program it installs, and a second
# build from a copy of the sources in another folder, which must give the same bytes. Then it
# looks at what the package holds and runs the program it installs: its version, and the
# command-line tests (a start in a pseudo-terminal on the sample manual among them) against the
# packaged program.
build_package() {
    local source="$1" build="$2"
    rm -f "$build"/manual_*.deb
    cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        -DMANUAL_WERROR=ON >/dev/null
    cmake --build "$build" -j "$jobs" >/dev/null
    (cd "$build" && cpack -G DEB >/dev/null)
}

# The same sources built again in other folders, with the last commit's date given as the
# package build takes it when SOURCE_DATE_EPOCH is not set.
check_reproducible() {
    local deb="$1" copy
    copy="$unpacked/copy"
    mkdir -p "$copy/sources"
    git -C "$top" ls-files -z --cached --others --exclude-standard |
        (cd "$top" && tar --null -T - -cf -) | tar -xf - -C "$copy/sources"
    SOURCE_DATE_EPOCH="$(git -C "$top" log -1 --format=%ct)" \
        build_package "$copy/sources" "$copy/build"
    cmp "$deb" "$copy"/build/manual_*.deb ||
        fail "two builds of the same sources in different folders differ"
}

check_package() {
    local build="$top/build-package" debs deb program contents depends version elf messages
    (unset SOURCE_DATE_EPOCH && build_package "$top" "$build")
    debs=("$build"/manual_*.deb)
    if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
        fail "cpack made no single package: ${debs[*]}"
    fi
    deb="${debs[0]}"

    messages="$(lintian -EviIL +pedantic --tag-display-limit 0 "$deb" 2>&1 |
        grep -v -e '^N: ' -e '^running with root privileges' || true)"
    [[ "$messages" != *"E: "* && "$messages" != *"W: "* ]] || fail "lintian: $messages"
    [ -z "$messages" ] || echo "lintian: $messages"

    contents="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort | tr '\n' ' ')"
    [ "$contents" = "./usr/bin/manual ./usr/share/doc/manual/changelog.gz ./usr/share/doc/manual/copyright ./usr/share/man/man1/manual.1.gz " ] ||
        fail "the package holds: $contents"
    unpacked="$(mktemp -d)"
    dpkg-deb -x "$deb" "$unpacked"
    program="$unpacked/usr/bin/manual"
    elf="$(readelf -S -d --wide "$program")"
    [[ "$elf" != *.symtab* ]] || fail "the packaged program is not stripped"
    [[ "$elf" != *" .comment "* ]] || fail "the packaged program keeps its .comment section"
    [[ "$elf" == *"(NEEDED)"* ]] || fail "the packaged program links no shared library"
    # Debian 12's C start files have no control-flow note, so no program there gets one: the
    # protection is looked for in the code instead.
    hardening-check --quiet --nocfprotection "$program" ||
        fail "hardening-check on the packaged program"
    [ "$(objdump -d "$program" | grep -c endbr64)" -gt 0 ] ||
        fail "the packaged program has no control-flow protection"
    depends="$(dpkg-deb -f "$deb" Depends)"
    [[ "$depends" == *libc6* && "$depends" == *libstdc++6* ]] ||
        fail "the package's Depends lacks the shared libraries: $depends"
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
        "$unpacked/usr/share/doc/manual/copyright" || fail "no machine-readable copyright file"
    check_man_page "$unpacked/usr/share/man/man1/manual.1.gz"

    version="$(dpkg-deb -f "$deb" Version)"
    [ "$("$program" --version | head -n 1)" = "manual $version" ] ||
        fail "the packaged program's version is not $version"
    zcat "$unpacked/usr/share/doc/manual/changelog.gz" | head -n 1 | grep -q "^manual ($version) " ||
        fail "the changelog's newest entry is not version $version"
    MANUAL_PROGRAM="$program" "$top/build/tests/e2e/e2e_command_line_tests" --gtest_brief=1
    check_reproducible "$deb"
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

echo "== the samples: made again in memory, compared with samples/"
python3 "$top/scripts/make_samples.py" --check

echo "== Debian package: lintian, hardening, contents, man page, the packaged program, a second build"
check_package

echo "== fuzzing: each target for a short fixed time on its seed corpus"
"$top/scripts/fuzz.sh"
