#!/usr/bin/env bash
# Builds what is out of date and starts the manual viewer on the sample manual.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
. "$top/scripts/packages.sh"
ensure_packages $BUILD_PACKAGES

cmake -S "$top" -B "$top/build" -DBUILD_TESTING=OFF -DMANUAL_BENCHMARKS=OFF >/dev/null
cmake --build "$top/build" --target manual -j "$(nproc)" >/dev/null
cd "$top/samples"
exec "$top/build/manual"
