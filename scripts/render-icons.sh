#!/usr/bin/env bash
# Renders the PNG icons beside packaging/cartivo.svg (Debian's librsvg2-bin).
# The PNGs are kept in the repository so that building needs no SVG renderer;
# run this after changing the SVG. With an argument, renders into that folder
# instead (scripts/test-package.sh compares the two).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-packaging/icons}"
for size in 48 64 128 256; do
  mkdir -p "$out/${size}x${size}"
  rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio \
    --output "$out/${size}x${size}/cartivo.png" packaging/cartivo.svg
done
