#!/bin/bash
# deps.sh [-a ARCH] [PACKAGE...]: installs the Build-Depends of debian/control, the one list of
# what the native build and its tests need (apt-get build-dep ./), with -a ARCH also those of
# a cross build for Debian's ARCH (profiles cross and nocheck), and the PACKAGEs a suite needs
# beyond them (cross tools, Wine, emulators: what those fields cannot say). Quick when nothing
# is missing: dpkg-checkbuilddeps and dpkg-query find that without apt.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cross=()
if [ "${1:-}" = -a ]; then
    # shellcheck disable=SC2054 # -P takes the build profiles as one list
    cross=(-a "$2" -Pcross,nocheck)
    shift 2
fi

# A fresh system has no dpkg-checkbuilddeps (dpkg-dev) yet: then everything is missing.
builddeps() { # the options of a build: nothing, or ARCH's
    command -v dpkg-checkbuilddeps >/dev/null &&
        (cd "$root" && dpkg-checkbuilddeps "$@") >/dev/null 2>&1
}
todo=()
builddeps || todo+=(native)
((${#cross[@]} == 0)) || builddeps "${cross[@]}" || todo+=("${cross[1]}")
missing=()
for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
((${#todo[@]} + ${#missing[@]})) || exit 0

# As root, or through sudo; sudo resets the environment, so the setting that keeps apt from
# asking questions is passed on the command line it runs.
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)

# apt's and dpkg's progress go to a log that every run appends to, under a line naming the
# run; each step is one line here (tools/steps.sh), and the log's end is shown when a step
# fails. apt-get build-dep ./ reads the source folder's debian/control.
cd "$root"
mkdir -p build
logs=$root/build
step_label="deps: " step_append=yes
source "$root/tools/steps.sh"
echo "== $(date -u '+%F %T UTC'): build-dep ${todo[*]:-none}; ${missing[*]:-}" >>"$logs/deps.log"
step "updating the package lists, logged in build/deps.log" deps.log "${apt[@]}" update
for t in "${todo[@]}"; do
    opts=()
    [ "$t" = native ] || opts=("${cross[@]}")
    step "installing debian/control's Build-Depends${opts:+ for ${opts[1]}}" deps.log \
        "${apt[@]}" build-dep -y --no-install-recommends "${opts[@]}" ./
done
if ((${#missing[@]})); then
    step "installing ${missing[*]}" deps.log "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
fi
