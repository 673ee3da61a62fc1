#!/usr/bin/env bash
# Installs what the build needs (Debian 12, as root) and builds everything.
# Safe to run again: it installs only what is missing and builds incrementally.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(build-essential cmake ninja-build pkg-config
          libusb-1.0-0-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
          sdcc libmgba-dev
          libcli11-dev libspdlog-dev
          qt6-base-dev fonts-dejavu-core
          umockdev libumockdev-dev
          zlib1g-dev libgcrypt20-dev libssl-dev libpugixml-dev)
PACKAGES+=(python3)  # tests/portable/cli_cases.sh: its ROMs and the JSON it reads
. "$(dirname "$0")/install-missing.sh"
install_missing "${PACKAGES[@]}"

BUILD_DIR="${BUILD_DIR:-build}"
# BUILD_TYPE and CARTIVO_CMAKE_ARGS (extra -D options) let the test script build its own way.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CARTIVO_CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
