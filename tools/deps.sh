#!/bin/bash
# Installs the Debian packages that the native build and tests need, and those named as
# arguments. Quick when everything is already there: apt is asked only for what is missing.
# With --list first, prints the packages instead (tools/suite-deps.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
list=false
if [ "${1:-}" = --list ]; then
    list=true
    shift
fi

pkgs=(cmake g++ make pkg-config luajit libluajit-5.1-dev libgtest-dev libgmock-dev
      libbenchmark-dev libfftw3-dev man-db dpkg-dev file clang-format luarocks python3-numpy
      python3-pytest "$@")
if $list; then
    printf '%s\n' "${pkgs[@]}"
    exit 0
fi

missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
((${#missing[@]})) || exit 0

# As root, or through sudo; sudo resets the environment, so the setting that keeps apt from
# asking questions is passed on the command line it runs.
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)

# apt's and dpkg's progress go to a log that every run appends to, under a line naming the
# run; each step is one line here, and the log's end is shown when a step fails.
mkdir -p "$root/build"
log=$root/build/deps.log
echo "== $(date -u '+%F %T UTC'): ${missing[*]}" >>"$log"
step() { # what, then the command
    echo "deps: $1"
    shift
    "$@" >>"$log" 2>&1 || {
        echo "deps: failed; the end of $log:" >&2
        tail -n 25 "$log" >&2
        exit 1
    }
}
step "updating the package lists (log: build/deps.log)" "${apt[@]}" update
step "installing ${missing[*]}" "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
