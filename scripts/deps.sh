#!/usr/bin/env bash
# Installs with apt-get whatever the build, the tests and the benchmarks need
# and this machine lacks. Checks first, so a second run costs a moment.
set -euo pipefail

packages=(
  cmake make g++            # the Linux build
  googletest                # GoogleTest sources, built per preset (Linux, sanitizers, Windows)
  g++-mingw-w64-x86-64-posix  # the Windows cross build (posix threads: std::thread)
  wine64                    # runs the Windows test programs
  libcli11-dev              # the command-line host's argument parser
  libbenchmark-dev          # make bench
  clang libclang-rt-14-dev  # make fuzz, the ThreadSanitizer build
  mawk time                 # the command-line benchmark
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
echo "deps: done"
