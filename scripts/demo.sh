#!/usr/bin/env bash
# Sets everything up, makes a demo card with a few generated games on a
# simulated adapter, and lists it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
BUILD_DIR="${BUILD_DIR:-build}"
exec "$BUILD_DIR/cartivo-demo" "$@"
