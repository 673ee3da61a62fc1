#!/usr/bin/env bash
# Builds the two Debian packages as they ship, cartivo-cli and cartivo, into
# PACKAGE_BUILD_DIR/packages (default build-deb/packages). Only the two programs
# are built, in a folder of their own, with Debian's flags from dpkg-buildflags:
# stack protector, _FORTIFY_SOURCE=2, full RELRO with BIND_NOW (hardening=+all
# adds bindnow). CMake reads no CPPFLAGS, so they go in with the compiler flags.
# Release as in the test build: the same -O3 and NDEBUG as the tested programs.
# Timestamps in the packages come from packaging/changelog (SOURCE_DATE_EPOCH).
set -euo pipefail
cd "$(dirname "$0")/.."
pkg_build="$(realpath -m "${PACKAGE_BUILD_DIR:-build-deb}")"

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags="$(dpkg-buildflags --get CPPFLAGS)"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$pkg_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCARTIVO_WERROR=ON \
  -DCARTIVO_TESTS=OFF -DCARTIVO_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" "${launcher[@]}" >/dev/null
nice cmake --build "$pkg_build" -j "$(nproc)" --target cartivo cartivo-cli cartivo-package-files \
  >"$pkg_build/build.log" || { cat "$pkg_build/build.log" >&2; exit 1; }

rm -rf "$pkg_build/packages"
cpack --config "$pkg_build/CPackConfig.cmake" -B "$pkg_build/packages" >/dev/null
ls "$pkg_build"/packages/*.deb
