#!/usr/bin/env bash
# The main job: installs what is missing, builds the varnholt program and the
# model library in build/, and simulates the arm's closed tracking loop.
# Arguments go to `varnholt simulate` (see `build/varnholt simulate --help`);
# the outputs go to out/ unless --out says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${VARNHOLT_BUILD_DIR:-build}
# The build's own output is kept quiet; say what the wait is for.
[ -x "$build/varnholt" ] || echo "simulate.sh: building $build/varnholt (the first build takes a minute or two)" >&2
cmake -S . -B "$build" ${VARNHOLT_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)" --target varnholt >/dev/null
# The program prints the tracking figures and where it wrote the CSV trace,
# the MAT file, the plot and the view.
status=0
"$build/varnholt" simulate "$@" || status=$?
case $status in
  0|2) ;;  # done, or a usage error the program has explained
  *) echo "simulate.sh: the simulation did not finish (exit code $status); see the message above" >&2 ;;
esac
exit $status
