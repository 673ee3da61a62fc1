#!/usr/bin/env bash
# Cross-builds for 64-bit Windows into build-windows/ (Debian 12, as root): the
# library, build-windows/cartivo-cli.exe and the library's unit tests,
# build-windows/cartivo_windows_tests.exe. Installs MinGW-w64, its zlib and
# libgcrypt, wine64, GoogleTest's sources and the header-only CLI11, spdlog and
# fmt with apt-get when they are missing. docs/platforms.md says what is in this
# build and what is not.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(build-essential cmake ninja-build pkg-config sdcc googletest
          libcli11-dev libspdlog-dev libfmt-dev
          g++-mingw-w64-x86-64-posix libz-mingw-w64-dev libgcrypt-mingw-w64-dev
          wine64)
. "$(dirname "$0")/install-missing.sh"
install_missing "${PACKAGES[@]}"

BUILD_DIR="${WINDOWS_BUILD_DIR:-build-windows}"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# wine64 runs the tests that ctest starts in this build (scripts/test-windows.sh).
WINE="$(command -v wine64 || echo /usr/lib/wine/wine64)"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DCARTIVO_WERROR=ON -DCMAKE_CROSSCOMPILING_EMULATOR="$WINE" \
  "${launcher[@]}" >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
