#!/usr/bin/env bash
# The README's first command, ./scripts/demo.sh, as a newcomer runs it on a fresh
# clone (only the setup step is left out: the build is already there): it must end
# with 0, list the three games it wrote, and read back files equal to the ROMs.
# Arguments: the source tree and the build folder.
set -uo pipefail
SOURCE_DIR="$1"
BUILD_DIR="$2"
DEMO_DIR="$(mktemp -d)"
trap 'rm -rf "$DEMO_DIR"' EXIT
fail() { echo "FAIL: $*"; echo "---- demo output"; cat "$DEMO_DIR/output"; exit 1; }

CARTIVO_DEMO_SKIP_SETUP=1 BUILD_DIR="$BUILD_DIR" DEMO_DIR="$DEMO_DIR" \
  "$SOURCE_DIR/scripts/demo.sh" >"$DEMO_DIR/output" 2>&1 </dev/null
status=$?
[ "$status" -eq 0 ] || fail "demo.sh exited with $status"

# The listing of page 1: the three generated games with their sizes, and the summary.
for row in "0x008000  256K   PUZZLE" "0x010000  512K   RACER" "0x100000  8M     QUEST DX" \
           "[3 Game(s) Total, Size: 9M, Free: 23M]"; do
  grep -qF -- "$row" "$DEMO_DIR/output" || fail "the listing lacks \"$row\""
done

# Every ROM was read back into a file of its own with the same SHA-1, and the demo
# printed those sums side by side.
mapfile -t roms < <(cd "$DEMO_DIR" && ls roms)
[ "${#roms[@]}" -eq 3 ] || fail "expected 3 ROMs, found ${#roms[@]}"
declare -A dumped
while read -r sum name; do dumped[$sum]="$name"; done < <(cd "$DEMO_DIR" && sha1sum dumps/*)
[ "${#dumped[@]}" -eq 3 ] || fail "expected 3 different dumps, found ${#dumped[@]}"
for rom in "${roms[@]}"; do
  sum=$(cd "$DEMO_DIR" && sha1sum "roms/$rom" | cut -d' ' -f1)
  [ -n "${dumped[$sum]:-}" ] || fail "no dump has the SHA-1 of roms/$rom ($sum)"
  grep -qF "$sum  roms/$rom" "$DEMO_DIR/output" || fail "the demo did not show the sum of roms/$rom"
  grep -qF "$sum  ${dumped[$sum]}" "$DEMO_DIR/output" || fail "the demo did not show the sum of ${dumped[$sum]}"
done
echo "demo.sh: exit 0, 3 games listed, 3 dumps equal to their ROMs"
