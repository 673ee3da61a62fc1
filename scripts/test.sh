#!/usr/bin/env bash
# Sets everything up and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
# A Release build with warnings as errors: what users build, held to CI's standard.
export BUILD_TYPE="${BUILD_TYPE:-Release}"
export CARTIVO_CMAKE_ARGS="${CARTIVO_CMAKE_ARGS:--DCARTIVO_WERROR=ON}"
# Every C++ source in the house style (.clang-format) before anything is built.
./scripts/check-format.sh
./scripts/setup.sh
BUILD_DIR="${BUILD_DIR:-build}"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"
# The two .debs, built as they ship (Debian's flags, only the programs, beside the
# test build), checked with Debian's tools, installed and run as a user would.
BUILD_DIR="$BUILD_DIR" ./scripts/test-package.sh
# The portable part cross-built for Windows, its unit tests under wine64.
[ "${CARTIVO_SKIP_WINDOWS:-0}" = 1 ] || ./scripts/test-windows.sh
# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer.
[ "${CARTIVO_SKIP_SANITIZERS:-0}" = 1 ] || ./scripts/test-sanitizers.sh
