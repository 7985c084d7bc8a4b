#!/bin/bash
# minimal-root.sh DIR: a minimal Debian 12 system in DIR (mmdebstrap --variant=minbase), from the
# mirror this machine's own apt sources name, with its package lists, a hosts entry for this
# machine's name, sudo for the group sudo without a password, and this source tree copied to
# /src in it. It is where the README's commands are tried as a newcomer would: as root, or as a
# user with sudo after
#   chroot DIR apt-get install -y sudo
#   chroot DIR useradd -m -s /bin/bash -G sudo newcomer
#   chroot DIR su - newcomer -c 'cp -r /src ~/src'
# Enter it with the folders a shell there needs, then (as the user) cd ~/src:
#   mount -t proc proc DIR/proc; mount --rbind /dev DIR/dev; mount --make-rslave DIR/dev
#   chroot DIR su - newcomer                                  # or: chroot DIR, as root
# and leave it with umount DIR/proc; umount -R DIR/dev. (.ci/run does all of this.) Its log is
# DIR.log, beside DIR. Run as root.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir=${1:?usage: minimal-root.sh DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
log=$dir.log
: >"$log"
# Each step one line, its output in the log, whose end is shown on failure (tools/steps.sh).
step_label="minimal-root: " step_append=yes
source "$root/tools/steps.sh"

# mmdebstrap itself, when missing (as tools/deps.sh would, but logged beside DIR, not in the
# tree); a machine's image may come without package lists.
if ! command -v mmdebstrap >/dev/null; then
    apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
    step "updating the package lists" "$log" "${apt[@]}" update
    step "installing mmdebstrap" "$log" "${apt[@]}" install -y --no-install-recommends mmdebstrap
fi

# The first bookworm mirror of the host's own sources (deb822 or one-line form), and its
# security suite when it has one, as an installed system has it.
sources() { cat /etc/apt/sources.list.d/*.sources 2>/dev/null || true; }
mirror=$(sources | awk '
    /^URIs:/ { uri = $2 } /^Suites:/ && / bookworm( |$)/ && uri != "" { print uri; exit }')
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true)
[ -n "$mirror" ] || { echo "no bookworm mirror in this machine's apt sources" >&2; exit 1; }
security=$(sources | awk '/^URIs:/ { uri = $2 } /^Suites:/ && /bookworm-security/ { print uri; exit }')
[ -n "$security" ] || security=$(awk '$1 == "deb" && $3 == "bookworm-security" { print $2; exit }' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true)
lines=("deb $mirror bookworm main" "deb $mirror bookworm-updates main")
[ -z "$security" ] || lines+=("deb $security bookworm-security main")

# The package lists are kept, as an installed system has them, so that apt-get install works
# at once. sudo resolves the machine's name (the host's: a chroot shares it), so the hosts file
# names it; the sudoers rule is in place before sudo is installed, so a user of the group sudo,
# who has no password here, can use it.
hostname=$(hostname)
step "mmdebstrap --variant=minbase bookworm $dir (about 30 s)" "$log" \
    mmdebstrap --variant=minbase --skip=cleanup/apt/lists \
    --customize-hook='printf "127.0.0.1\tlocalhost\n127.0.1.1\t%s\n::1\tlocalhost ip6-localhost ip6-loopback\n" "'"$hostname"'" >"$1/etc/hosts"' \
    --customize-hook='mkdir -p "$1/etc/sudoers.d" && echo "%sudo ALL=(ALL:ALL) NOPASSWD: ALL" >"$1/etc/sudoers.d/nopasswd" && chmod 0440 "$1/etc/sudoers.d/nopasswd"' \
    bookworm "$dir" "${lines[@]}"
cp /etc/resolv.conf "$dir/etc/resolv.conf"

# The source tree as a fresh clone has it: the committed files (or, outside git, the tree
# without its build folders).
mkdir -p "$dir/src"
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
    git -C "$root" archive HEAD | tar -C "$dir/src" -xf -
else
    tar -C "$root" --exclude='./build*' -cf - . | tar -C "$dir/src" -xf -
fi
echo "minimal-root: $dir, the source tree in $dir/src (log: $log)"
