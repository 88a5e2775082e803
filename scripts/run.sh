#!/usr/bin/env bash
# Builds what is out of date and starts the manual viewer on the sample manual.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
. "$top/scripts/packages.sh"
# shellcheck disable=SC2086
ensure_packages $BUILD_PACKAGES

echo "Building manual in build/ (what is out of date), then starting it on samples/MANUAL.TXT ..."
cmake -S "$top" -B "$top/build" -DBUILD_TESTING=OFF -DMANUAL_BENCHMARKS=OFF >/dev/null
cmake --build "$top/build" --target manual -j "$(nproc)"
exec "$top/build/manual" "$top/samples"
