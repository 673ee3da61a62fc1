#!/usr/bin/env bash
# Sets everything up, makes a simulated card (an 8 MiB chip image) and a few
# generated ROMs, writes them to page 1 behind the menu, lists the card and reads
# the games back. Everything lands in ./demo-card (or $DEMO_DIR).
# CARTIVO_DEMO_SKIP_SETUP=1 leaves out ./scripts/setup.sh and uses the build in
# $BUILD_DIR as it is (the test suite runs the demo that way).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${CARTIVO_DEMO_SKIP_SETUP:-0}" != 1 ]; then ./scripts/setup.sh; fi
BUILD_DIR="${BUILD_DIR:-build}"
DEMO_DIR="${DEMO_DIR:-$PWD/demo-card}"
CLI="$BUILD_DIR/cartivo-cli"
mkdir -p "$DEMO_DIR/roms" "$DEMO_DIR/dumps"
rm -f "$DEMO_DIR/card.bin" "$DEMO_DIR/card.bin.sav" "$DEMO_DIR"/dumps/*
mapfile -t roms < <("$BUILD_DIR/cartivo-make-demo-roms" "$DEMO_DIR/roms")
# The card: an erased 8 MiB chip (all bytes 0xFF). The commands that only look at
# a card never make one; a missing image is an unplugged card to them.
head -c 8388608 /dev/zero | tr '\000' '\377' >"$DEMO_DIR/card.bin"
export CARTIVO_WORK_DIR="$DEMO_DIR/work"
ADAPTER="sim:$DEMO_DIR/card.bin"

echo "== The simulated card"
"$CLI" --adapter "$ADAPTER" info
echo
echo "== Writing ${#roms[@]} games to page 1 (behind the menu program)"
"$CLI" --adapter "$ADAPTER" --yes write --page 1 "${roms[@]}"
echo
echo "== The card's page 1"
"$CLI" --adapter "$ADAPTER" list --page 1
echo
echo "== Reading the games back into $DEMO_DIR/dumps"
"$CLI" --adapter "$ADAPTER" read --page 1 --out "$DEMO_DIR/dumps"
echo "== The files, side by side (same checksums: the card holds them intact)"
(cd "$DEMO_DIR" && sha1sum roms/* dumps/*)
echo
echo "Try more: $CLI --adapter $ADAPTER --help"
