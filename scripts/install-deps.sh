#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when run as root
# and any of them is missing. As another user it only reports what is missing.
# The package manager's own output goes to a log file, not the terminal; a
# failure names the file. With --windows (scripts/test-windows.sh) also the
# Windows cross compiler and Wine; with --aarch64 (scripts/test-aarch64.sh)
# the ARM64 cross compiler and qemu-aarch64 (its libraries are not installed:
# scripts/make-aarch64-sysroot.sh unpacks them into the build folder). Then the
# run view's JavaScript libraries from the npm registry, exactly as
# view/package-lock.json pins them (npm ci, without running any package's
# install script), when view/node_modules is missing or older than the lock file.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(build-essential cmake pkg-config libgtest-dev libbenchmark-dev libmatio-dev
          libeigen3-dev liblapack-dev libreadline-dev gnuplot-nox valgrind tmux
          clang-14 lcov
          # the tests load every MAT file the tools write in Octave (octave-cli);
          # the Octave build of the library and its tests (mkoctfile, liboctinterp)
          octave liboctave-dev
          # the Python package, its sweeps and their tests (for /usr/bin/python3)
          pybind11-dev python3-dev python3-numpy python3-pandas python3-dask
          python3-distributed python3-matplotlib python3-pytest
          # the package built and installed as a user does: pip, build, venv
          python3-pip python3-setuptools python3-wheel python3-build python3-pybind11 python3-venv
          # the sweep test's certificates for a scheduler that speaks TLS only
          openssl
          # the generators of the host's sin and cos tables and of their reference
          python3-mpmath
          # the FMU: its archive, and the tests' importer (XML, CVODE, xmllint)
          libzip-dev libxml2-dev libxml2-utils libsundials-dev
          # the run view's tests open its page in headless Chromium
          chromium)
# The run view's page is bundled at build time by Node.js (npm for its libraries).
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
if [ "${1:-}" = "--windows" ]; then
  packages+=(g++-mingw-w64-x86-64-posix wine64 wine)
fi
if [ "${1:-}" = "--aarch64" ]; then
  packages+=(g++-aarch64-linux-gnu qemu-user)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

install_view_libraries() {
  local modules=view/node_modules
  if [ -f "$modules/.package-lock.json" ] && [ "$modules/.package-lock.json" -nt view/package-lock.json ]; then
    return 0
  fi
  local log=${VARNHOLT_INSTALL_LOG:-${TMPDIR:-/tmp}/varnholt-install-deps.log}.npm
  echo "install-deps.sh: installing the run view's JavaScript libraries (npm ci in view/; log: $log)"
  if ! (cd view && npm ci --ignore-scripts --no-audit --no-fund) >"$log" 2>&1; then
    echo "install-deps.sh: npm ci failed; its messages are in $log" >&2
    tail -n 5 "$log" >&2
    exit 1
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  install_view_libraries
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps.sh: missing Debian packages (run as root to install): ${missing[*]}" >&2
  exit 1
fi
log=${VARNHOLT_INSTALL_LOG:-${TMPDIR:-/tmp}/varnholt-install-deps.log}
echo "install-deps.sh: installing the packages the build and the tests need: ${missing[*]} (log: $log)"
export DEBIAN_FRONTEND=noninteractive
if ! { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  echo "install-deps.sh: installing failed; apt-get's messages are in $log" >&2
  tail -n 5 "$log" >&2
  exit 1
fi
install_view_libraries
