#!/bin/bash
# Installs the Debian packages that the native build, tests and benchmarks need.
# Quick when everything is already there: apt is asked only for what is missing.
set -euo pipefail

pkgs=(cmake g++ make pkg-config luajit libluajit-5.1-dev libgtest-dev libgmock-dev
      libbenchmark-dev libfftw3-dev man-db dpkg-dev file clang-format luarocks "$@")

missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
((${#missing[@]})) || exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "installing: ${missing[*]}"
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}"
