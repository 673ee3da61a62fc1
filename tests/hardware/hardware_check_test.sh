#!/usr/bin/env bash
# scripts/hardware-check.sh run against simulated cards, as it runs against the
# adapter: a 16 MiB chip whose last page (4) is free passes every step, leaves the
# rest of the chip and the save RAM as they were, and reports each step; a card
# whose last page holds a game is refused without --yes (nothing sent that
# changes it) and checked with it; a card whose adapter goes away mid-write, or
# that reads back a wrong byte, fails and the report quotes why.
# Usage: hardware_check_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$1
build=$2
check=("$src/scripts/hardware-check.sh" --cli "$build/cartivo-cli" --demo-roms "$build/cartivo-make-demo-roms")
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
expect_in() { grep -qF -- "$2" "$1" || fail "$3: \"$2\" not in $(basename "$1"):"$'\n'"$(cat "$1")"; }

# A 16 MiB chip, erased but for a marker in page 1 that must stay, and a save RAM
# with the user's own save in it.
erased() { head -c "$1" /dev/zero | tr '\000' '\377'; }
erased 16777216 >"$tmp/card.bin"
printf 'KEEP THIS' | dd of="$tmp/card.bin" bs=1 seek=4096 conv=notrunc status=none
head -c 131072 /dev/urandom >"$tmp/card.bin.sav"
cp "$tmp/card.bin.sav" "$tmp/save-before"
first_pages_before=$(head -c 12582912 "$tmp/card.bin" | sha256sum)

"${check[@]}" --adapter "sim:$tmp/card.bin" --out "$tmp/free" >"$tmp/free.txt" 2>&1
status=$?
[[ $status == 0 ]] || fail "a free last page: exit $status"
report="$tmp/free/report.txt"
for line in "chip:        8918=E28F128J3A, 4 page(s)" "page:        4" "RESULT: PASSED" \
            "write 5 games, verify" "read back and compare        ok" "5 games identical" \
            "rewrite one game changed     ok" "blocks unchanged; read back identical" \
            "save RAM round trip          ok" "erase page 4                 ok" "list the erased page         ok"; do
  expect_in "$report" "$line" "free last page"
done
expect_in "$tmp/free.txt" "report:      $report" "the report's place is printed"
cmp -s "$tmp/save-before" "$tmp/card.bin.sav" || fail "the card's save RAM is not what it was"
cmp -s "$tmp/save-before" "$tmp/free/save-before.sav" || fail "the kept save is not the card's save"
[[ $(head -c 12582912 "$tmp/card.bin" | sha256sum) == "$first_pages_before" ]] || fail "pages 1 to 3 changed"
[[ $(tail -c 4194304 "$tmp/card.bin" | tr -d '\377' | wc -c) == 0 ]] || fail "page 4 is not erased afterwards"
# The log names what ran on the card: the chip, the write of the page with its
# files, the erase, and how each ended.
log="$tmp/free/cartivo.log"
expect_in "$log" "chip 8918=E28F128J3A, 4 page(s), page 4 selected" "log"
expect_in "$log" "behind the menu to page 4 at 0xC00000, verified after" "log"
expect_in "$log" "[info] write: done" "log"
expect_in "$log" "[info] erase page 4: 0xC00000, 4194304 bytes" "log"
expect_in "$log" "[info] erase: done" "log"
expect_in "$log" "read save RAM 0x000000, 131072 bytes" "log"

# The same card with a game on page 4: refused, the card untouched; then --yes.
"$build/cartivo-make-demo-roms" "$tmp" >/dev/null
"$build/cartivo-cli" --adapter "sim:$tmp/card.bin" --yes --quiet write --page 4 "$tmp/racer.gb" >/dev/null 2>&1 ||
  fail "could not put a game on page 4"
card_before=$(sha256sum <"$tmp/card.bin")
save_before=$(sha256sum <"$tmp/card.bin.sav")
"${check[@]}" --adapter "sim:$tmp/card.bin" --out "$tmp/busy" >"$tmp/busy.txt" 2>&1
status=$?
[[ $status == 1 ]] || fail "a page with games: exit $status, not 1"
expect_in "$tmp/busy.txt" "page 4 holds 1 game(s); the check would erase them:" "refusal"
expect_in "$tmp/busy.txt" "RACER" "refusal names the game"
expect_in "$tmp/busy.txt" "RESULT: NOT RUN" "refusal"
[[ $(sha256sum <"$tmp/card.bin") == "$card_before" ]] || fail "the refused check changed the card"
[[ $(sha256sum <"$tmp/card.bin.sav") == "$save_before" ]] || fail "the refused check changed the save RAM"
"${check[@]}" --adapter "sim:$tmp/card.bin" --out "$tmp/yes" --yes >"$tmp/yes.txt" 2>&1
status=$?
[[ $status == 0 ]] || fail "--yes: exit $status"$'\n'"$(cat "$tmp/yes.txt")"
expect_in "$tmp/yes/report.txt" "RESULT: PASSED" "--yes"

# The adapter gone in the middle of the write: the step fails, the run says so.
erased 8388608 >"$tmp/lost.bin"
CARTIVO_SIM_FAULTS=unplug=2000 "${check[@]}" --adapter "sim:$tmp/lost.bin" --out "$tmp/lost" >"$tmp/lost.txt" 2>&1
status=$?
[[ $status == 1 ]] || fail "an adapter lost mid-write: exit $status, not 1"
expect_in "$tmp/lost/report.txt" "write 5 games, verify        FAILED" "lost adapter"
expect_in "$tmp/lost/report.txt" "RESULT: FAILED" "lost adapter"
# The report quotes the line that says what failed, not only the run's last word.
expect_in "$tmp/lost/report.txt" "Error Code: 19; Write failed." "lost adapter: the cause"

# A card that reads back one wrong byte: the report names the address.
erased 8388608 >"$tmp/wrong.bin"
CARTIVO_SIM_FAULTS=wrongbyte=0x401234:0x5A "${check[@]}" --adapter "sim:$tmp/wrong.bin" --out "$tmp/wrong" >"$tmp/wrong.txt" 2>&1
status=$?
[[ $status == 1 ]] || fail "a byte read back wrong: exit $status, not 1"
expect_in "$tmp/wrong/report.txt" "write 5 games, verify        FAILED" "wrong byte"
expect_in "$tmp/wrong/report.txt" "Verify error! 00401234" "wrong byte: the address"

# Bad usage is refused before anything runs.
"${check[@]}" --adapter "nowhere" >"$tmp/usage.txt" 2>&1
[[ $? == 2 ]] || fail "a bad --adapter is not exit 2"

if ((failures)); then
  echo "hardware check test: $failures failure(s)"
  exit 1
fi
echo "hardware check test: passed"
