#!/bin/bash
# minimal-root.sh DIR: a minimal Debian 12 system in DIR (debootstrap --variant=minbase), from
# the mirror this machine's own apt sources name, with this source tree copied to /src in it.
# It is where the README's commands are tried as a newcomer would: as root, or after
#   chroot DIR apt-get install -y sudo; chroot DIR useradd -m -G sudo newcomer
# as a user with sudo. Enter it with the folders a shell there needs:
#   mount -t proc proc DIR/proc; mount --rbind /dev DIR/dev; chroot DIR
# Run as root.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir=${1:?usage: minimal-root.sh DIR}
bash "$root/tools/deps.sh" debootstrap

# The first bookworm mirror of the host's own sources (deb822 or one-line form).
mirror=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '
    /^URIs:/ { uri = $2 } /^Suites:/ && / bookworm( |$)/ && uri != "" { print uri; exit }')
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null)
[ -n "$mirror" ] || { echo "no bookworm mirror in this machine's apt sources" >&2; exit 1; }

mkdir -p "$dir"
log=$dir.debootstrap.log
debootstrap --variant=minbase bookworm "$dir" "$mirror" >"$log" 2>&1 ||
    { tail -n 20 "$log"; exit 1; }
cp /etc/resolv.conf "$dir/etc/resolv.conf"
# The security suite too, as an installed system has it.
if grep -rqs 'bookworm-security' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    security=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '
        /^URIs:/ { uri = $2 } /^Suites:/ && /bookworm-security/ { print uri; exit }')
    [ -z "$security" ] ||
        echo "deb $security bookworm-security main" >>"$dir/etc/apt/sources.list"
fi
echo "deb $mirror bookworm-updates main" >>"$dir/etc/apt/sources.list"

# The source tree as a fresh clone has it: the committed files (or, outside git, the tree
# without its build folders).
mkdir -p "$dir/src"
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
    git -C "$root" archive HEAD | tar -C "$dir/src" -xf -
else
    tar -C "$root" --exclude='./build*' -cf - . | tar -C "$dir/src" -xf -
fi
echo "minimal root in $dir (log: $log)"
