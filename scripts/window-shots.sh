#!/usr/bin/env bash
# Renders the main window to PNG files in OUTDIR (offscreen, no display needed):
# no device, ready with a listed page of three games and two files to burn, the
# right Ctrl key held, the overwrite question, and a write part-way; the advanced
# panel, the test panel after an "OK" and after a "FAILED in", and the port test window.
# The same again, but the question and the write, in a dark theme (*-dark.png) and
# in a font a quarter larger (*-large-font.png).
set -euo pipefail
cd "$(dirname "$0")/.."
OUTDIR="${1:?usage: scripts/window-shots.sh OUTDIR}"
BUILD_DIR="${BUILD_DIR:-build}"
mkdir -p "$OUTDIR"
OUTDIR="$(cd "$OUTDIR" && pwd)"
cmake --build "$BUILD_DIR" --target cartivo-cli cartivo-make-demo-roms cartivo-window-shots >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mapfile -t roms < <("$BUILD_DIR/cartivo-make-demo-roms" "$work")
export CARTIVO_WORK_DIR="$work/work"
# The access rule counts as installed, so no picture run writes to the system's folders.
mkdir -p "$work/rules.d"
cp assets/60-cartivo.rules "$work/rules.d/"
export CARTIVO_RULES_DIRS="$work/rules.d"
# A card holding the three demo games on page 1.
"$BUILD_DIR/cartivo-cli" --adapter "sim:$work/card.bin" --yes --quiet write --page 1 "${roms[@]}" >/dev/null 2>&1 \
  || { echo "window-shots: cannot make the card" >&2; exit 1; }
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/ui/cartivo-window-shots" "$OUTDIR" "$work/card.bin" "${roms[0]}" "${roms[1]}"
