#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
# VARNHOLT_BUILD_DIR and VARNHOLT_CMAKE_ARGS choose another build (the CI's
# sanitizer run uses them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${VARNHOLT_BUILD_DIR:-build}
cmake -S . -B "$build" ${VARNHOLT_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
