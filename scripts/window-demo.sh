#!/usr/bin/env bash
# Opens the window on the demo's simulated card (./demo-card, or $DEMO_DIR): sets
# up and builds when needed, makes the card (an erased 8 MiB chip image) and three
# generated ROMs in demo-card/roms when they are missing, then starts cartivo.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
if [ ! -x "$BUILD_DIR/ui/cartivo" ]; then ./scripts/setup.sh; fi
DEMO_DIR="${DEMO_DIR:-$PWD/demo-card}"
mkdir -p "$DEMO_DIR/roms"
export CARTIVO_WORK_DIR="$DEMO_DIR/work"
if [ ! -e "$DEMO_DIR/roms/puzzle.gb" ]; then "$BUILD_DIR/cartivo-make-demo-roms" "$DEMO_DIR/roms" >/dev/null; fi
# The window never makes a missing image (that is an unplugged card): an erased 8 MiB chip.
if [ ! -e "$DEMO_DIR/card.bin" ]; then
  head -c 8388608 /dev/zero | tr '\000' '\377' >"$DEMO_DIR/card.bin"
fi
echo "The card: $DEMO_DIR/card.bin; ROMs to add: $DEMO_DIR/roms"
CARTIVO_ADAPTER="sim:$DEMO_DIR/card.bin" exec "$BUILD_DIR/ui/cartivo" "$@"
