#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when run as root
# and any of them is missing. As another user it only reports what is missing.
set -euo pipefail
packages=(build-essential cmake pkg-config libgtest-dev libbenchmark-dev libmatio-dev
          libeigen3-dev liblapack-dev libreadline-dev gnuplot-nox valgrind tmux
          clang-14 lcov
          # the Python package, its sweeps and their tests (for /usr/bin/python3)
          pybind11-dev python3-dev python3-numpy python3-pandas python3-dask
          python3-distributed python3-matplotlib python3-pytest)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "missing Debian packages (run as root to install): ${missing[*]}" >&2
  exit 1
fi
