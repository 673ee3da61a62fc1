#!/usr/bin/env bash
# Renders the menu program's screen to a PNG file: the menu runs in a Game Boy
# emulator (libmgba) on a page with a few sample games.
#
#   ./scripts/render-menu.sh [OUT.png] [--color] [--down N] [--games N] [--empty]
#                            [--model auto|dmg|cgb|agb] [--scale N] [--text]
#
# OUT.png defaults to menu.png in the current folder. --color uses the menu
# image with the Color bytes, --down N presses Down N times first, --games N
# lists N numbered games instead of the samples, --text also prints the screen
# as text. Sets everything up first (Debian 12, as root), like the other scripts.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-build}"
case "$BUILD_DIR" in /*) build="$BUILD_DIR" ;; *) build="$repo/$BUILD_DIR" ;; esac
(cd "$repo" && BUILD_DIR="$build" ./scripts/setup.sh) >&2
exec "$build/tests/menu/menu-render" "$@"
