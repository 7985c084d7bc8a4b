#!/bin/bash
# Debian packages: installs what is missing, builds the four packages (libspectra1,
# libspectra-dev, scriptrun, lua-spectra) in build-deb/ as a Debian package build would (a
# tree configured for /usr with the multiarch library folder, Debian's build flags and strip),
# then checks them with tests/packages/check.sh: lintian with no E: or W: tag, their files and
# fields, and programs built and run from the packages unpacked into scratch roots. The
# packages land in build-deb/packages/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/deps.sh" lintian

multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
flags() { (cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
cppflags="$(flags CPPFLAGS)"
ldflags="$(flags LDFLAGS)"
cmake -S "$root" -B "$root/build-deb" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_INSTALL_LIBDIR="lib/$multiarch" -DBUILD_TESTING=OFF \
    -DCMAKE_C_FLAGS="$(flags CFLAGS) $cppflags" -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS) $cppflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
    -DCMAKE_STRIP="$root/tools/debian-strip.sh" ${WERROR:+-DCMAKE_COMPILE_WARNING_AS_ERROR="$WERROR"} >/dev/null
cmake --build "$root/build-deb" -j"$(nproc)"

rm -rf "$root/build-deb/packages"
(cd "$root/build-deb" && cpack -G DEB -B "$root/build-deb/packages" >cpack.log 2>&1) ||
    { cat "$root/build-deb/cpack.log"; exit 1; }
rm -rf "$root/build-deb/packages/_CPack_Packages"
bash "$root/tests/packages/check.sh" "$root/build-deb/packages" "$root" "$multiarch"
