#!/usr/bin/env bash
# Makes the ARM64 sysroot of the cross build: Debian's arm64 packages of the
# libraries the build and its tests use, downloaded and unpacked into DIR
# (dpkg -x), never installed. apt runs with a state of its own under DIR
# (package lists, an empty status, its downloads), reading the machine's
# sources: the machine's packages, its dpkg database and apt's lists stay as
# they are. (A multiarch install would add arm64 to dpkg and need every -dev
# package co-installable with its amd64 twin, which libhdf5's and others are
# not.) Nothing is done when DIR already holds a sysroot of the same lists.
#   make-aarch64-sysroot.sh DIR
set -euo pipefail
mkdir -p "$1"
dir=$(cd "$1" && pwd)  # apt takes its folders as absolute paths

# What the ARM64 build has a library for: MAT files (libmatio) and the
# debugger's line editing (readline). It packs no FMU: its FMI 3.0 binaries
# are packed by the x86-64 Linux build (FMI 2.0 names no folder for ARM64
# Linux), and its FMU importer reads unpacked FMUs with a reader of its own,
# so neither libzip nor the FMU tests' libxml2 and SUNDIALS.
# Headers, pkg-config files and link names only (libmatio's pkg-config file
# names HDF5 and zlib): their dependencies (the arm64 compilers of HDF5...) are
# not needed to build against them.
headers=(libmatio-dev libhdf5-dev zlib1g-dev libreadline-dev)
# The libraries that are linked or loaded, with every dependency Debian names
# (libc6 and libstdc++6 for qemu-aarch64 -L), resolved by apt.
libraries=(libc6 libstdc++6 libmatio11 libreadline8)

stamp="$dir/.packages"
wanted="${headers[*]} | ${libraries[*]}"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
  exit 0
fi
rm -rf "$dir"
apt_dir="$dir.apt"
rm -rf "$apt_dir"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/headers" "$dir"
: >"$apt_dir/status"
apt_options=(-o APT::Architecture=arm64 -o APT::Architectures::=arm64
             -o Dir::State="$apt_dir" -o Dir::State::Lists="$apt_dir/lists"
             -o Dir::State::status="$apt_dir/status" -o Dir::Cache="$apt_dir"
             -o Dir::Cache::archives="$apt_dir/archives"
             # the downloads land in this folder as root, not as apt's own user
             -o APT::Sandbox::User=root)
log="$apt_dir/apt.log"
if ! {
  apt-get "${apt_options[@]}" update &&
  apt-get "${apt_options[@]}" install -y --download-only --no-install-recommends "${libraries[@]}" &&
  (cd "$apt_dir/headers" && apt-get "${apt_options[@]}" download "${headers[@]}")
} >"$log" 2>&1; then
  echo "make-aarch64-sysroot.sh: downloading the arm64 packages failed; apt's messages are in $log" >&2
  tail -n 5 "$log" >&2
  exit 1
fi
for deb in "$apt_dir"/archives/*.deb "$apt_dir"/headers/*.deb; do
  dpkg-deb -x "$deb" "$dir"
done
# Links that name an absolute path (libz.so -> /lib/.../libz.so.1) point into
# the sysroot instead: the linker would take the machine's file, or none.
find "$dir" -type l -lname '/*' | while read -r link; do
  ln -srfn "$dir$(readlink "$link")" "$link"
done
echo "$wanted" >"$stamp"
echo "make-aarch64-sysroot.sh: $(ls "$apt_dir"/archives/*.deb "$apt_dir"/headers/*.deb | wc -l) arm64 packages unpacked into $dir"
