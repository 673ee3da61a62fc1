#!/usr/bin/env bash
# cartivo-cli's cases on a simulated card, for any build of the program: the same
# table holds the Linux build and the Windows build run under wine.
#
#   CARTIVO_CLI=build/cartivo-cli tests/portable/cli_cases.sh [CASE...]
#   CARTIVO_CLI=build-windows/cartivo-cli.exe CARTIVO_CLI_RUNNER=/usr/lib/wine/wine64 \
#     tests/portable/cli_cases.sh
#
# CARTIVO_CLI_RUNNER is put before the program (split at spaces). CARTIVO_CLI_PATHS
# is "posix" (paths as they are) or "windows" (Z:\tmp\...: the program sees every
# path the way a Windows user types it); it defaults to "windows" for an .exe.
# Every case runs in a folder of its own, with a card image made here; the files
# are checked on this side (cmp, sha1sum, python3 for JSON). Prints each case's
# name, PASS or FAIL with the reason, and its time; exits 1 when any case failed.
# CARTIVO_CASES_KEEP=1 keeps the scratch folder (its path is printed).
set -uo pipefail
export LC_ALL=C.UTF-8  # wine turns the arguments' bytes into UTF-16 by the locale

CLI="${CARTIVO_CLI:?CARTIVO_CLI names the cartivo-cli to test}"
[ -f "$CLI" ] || { echo "no program at $CLI"; exit 1; }
CLI="$(realpath "$CLI")"
read -r -a RUNNER <<<"${CARTIVO_CLI_RUNNER:-}"
PATHS="${CARTIVO_CLI_PATHS:-}"
if [ -z "$PATHS" ]; then
  case "$CLI" in *.exe) PATHS=windows ;; *) PATHS=posix ;; esac
fi
# The system's python3 first: a version manager's wrapper may take a second to start.
PYTHON="$(command -v /usr/bin/python3 || command -v python3)" || { echo "python3 is needed (ROMs, JSON)"; exit 1; }

SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/cartivo-cases.XXXXXX")"
if [ "${CARTIVO_CASES_KEEP:-0}" = 1 ]; then
  echo "scratch folder: $SCRATCH"
else
  trap 'rm -rf "$SCRATCH"' EXIT
fi

# ---- Helpers ----
# A case runs in a subshell inside its folder $CASE, which holds only the files the
# case makes and the program writes; the program's outputs, its work folder and the
# case's log sit apart in $RUN.

# The path as the program is given it: absolute, and under Windows Z:\ and backslashes.
p() {
  local path="$1"
  [[ "$path" = /* ]] || path="$PWD/$path"
  if [ "$PATHS" = windows ]; then
    path="Z:${path//\//\\}"
  fi
  printf '%s' "$path"
}

fail() {
  printf '%s\n' "$*" >"$RUN/reason"
  exit 1
}

# Runs the program with ARGS; stdout goes to $RUN/LABEL.out, stderr to
# $RUN/LABEL.err, the exit status to $status. Extra environment in RUN_ENV (an array).
# The timeout only keeps a hung program from holding up the suite.
status=0
RUN_ENV=()
cli() {
  local label="$1"
  shift
  env "${RUN_ENV[@]}" CARTIVO_WORK_DIR="$(p "$RUN/work")" \
    timeout -s KILL 300 "${RUNNER[@]}" "$CLI" "$@" </dev/null >"$RUN/$label.out" 2>"$RUN/$label.err"
  status=$?
  [ "$status" -ne 137 ] || fail "$label: did not end within 300 s"
}

# The same, in the background (no timeout: $! is the program itself, to be killed or waited for).
cli_bg() {
  local label="$1"
  shift
  env "${RUN_ENV[@]}" CARTIVO_WORK_DIR="$(p "$RUN/work")" \
    "${RUNNER[@]}" "$CLI" "$@" </dev/null >"$RUN/$label.out" 2>"$RUN/$label.err" &
  BG_PID=$!
}

expect_status() {  # WANT LABEL
  [ "$status" -eq "$1" ] || fail "$2: exit status $status, expected $1; its stderr: $(tail -n 3 "$RUN/$2.err")"
}

expect_text() {  # LABEL out|err TEXT: TEXT on a line of that stream (carriage returns aside)
  tr -d '\r' <"$RUN/$1.$2" | grep -qF -- "$3" || fail "$1: its std$2 lacks \"$3\""
}

# The same for a path the program joined from a folder and a name: either separator.
expect_path_text() {
  tr -d '\r' <"$RUN/$1.$2" | tr '\\' / | grep -qF -- "$(printf '%s' "$3" | tr '\\' /)" ||
    fail "$1: its std$2 lacks \"$3\""
}

expect_no_text() {
  ! tr -d '\r' <"$RUN/$1.$2" | grep -qF -- "$3" || fail "$1: its std$2 says \"$3\""
}

expect_same() {  # FILE EXPECTED
  [ -f "$1" ] || fail "no file $1"
  cmp -s "$1" "$2" || fail "$1 differs from $2 ($(cmp "$1" "$2" 2>&1 | head -n 1))"
}

sha1() { sha1sum "$1" | cut -d' ' -f1; }

# An erased chip image of SIZE MiB.
erased_image() {
  head -c "$(($2 * 1048576))" /dev/zero | tr '\000' '\377' >"$1"
}

# Game Boy ROMs with valid headers and a body that differs from byte to byte and
# from ROM to ROM: FILE:TITLE:SIZECODE (32 KiB << code) ...
make_roms() {
  "$PYTHON" - "$@" <<'PY' || fail "could not make the ROMs"
import random, sys
LOGO = bytes.fromhex("CEED6666CC0D000B03730083000C000D0008111F8889000EDCCC6EE6DDDDD999BBBB67636E0EECCCDDDC999FBBB9333E")
for n, spec in enumerate(sys.argv[1:]):
    path, title, code = spec.rsplit(":", 2)
    size = 0x8000 << int(code)
    rom = bytearray(random.Random(n * 7919 + size).randbytes(size))
    rom[0x100:0x104] = b"\x00\xC3\x50\x01"
    rom[0x104:0x134] = LOGO
    rom[0x134:0x150] = bytes(0x1C)
    rom[0x134:0x134 + len(title)] = title.encode("ascii")
    rom[0x147] = 0x19 if int(code) else 0x00
    rom[0x148] = int(code)
    check = 0
    for i in range(0x134, 0x14D):
        check = (check - rom[i] - 1) & 0xFF
    rom[0x14D] = check
    total = (sum(rom) - rom[0x14E] - rom[0x14F]) & 0xFFFF
    rom[0x14E:0x150] = total.to_bytes(2, "big")
    with open(path, "wb") as f:
        f.write(rom)
PY
}

# JSON on LABEL's stdout, held to Python expressions over it (`d`); each failing one is named.
expect_json() {
  local label="$1"
  shift
  local why
  why="$("$PYTHON" - "$RUN/$label.out" "$@" <<'PY' 2>&1
import json, sys, hashlib, zlib
text = open(sys.argv[1], "rb").read().decode("utf-8")
try:
    d = json.loads(text)
except ValueError as e:
    print("not one JSON object (%s): %r" % (e, text[:200]))
    sys.exit(1)
def sha1(path): return hashlib.sha1(open(path, "rb").read()).hexdigest()
def sha256(path): return hashlib.sha256(open(path, "rb").read()).hexdigest()
def crc32(path): return "%08x" % zlib.crc32(open(path, "rb").read())
for expr in sys.argv[2:]:
    try:
        ok = eval(expr)
    except Exception as e:
        ok = False
        expr += " (%s: %s)" % (type(e).__name__, e)
    if not ok:
        print("does not hold: " + expr + " in " + text[:300])
        sys.exit(1)
PY
)" || fail "$label --json: $why"
}

# Every name under the folders, one a line (to compare before and after).
snapshot() {
  local folder
  for folder in "$@"; do [ -d "$folder" ] && find "$folder" -mindepth 1; done | LC_ALL=C sort -u
}

# Waits until LABEL's stderr shows TEXT (the background run is under way), at most 60 s.
wait_for_text() {
  local i
  for ((i = 0; i < 600; ++i)); do
    [ -f "$RUN/$1.err" ] && tr -d '\r' <"$RUN/$1.err" | grep -qF -- "$2" && return 0
    kill -0 "$BG_PID" 2>/dev/null || fail "$1 ended before it showed \"$2\": $(tail -n 3 "$CASE/$1.err")"
    sleep 0.1
  done
  fail "$1 did not show \"$2\" within 60 s"
}

# A card image with three games behind the menu on page 1 (and the ROMs in roms/).
ROMS=(alpha.gb bravo.gb charlie.gbc)
card_with_games() {
  mkdir -p roms
  make_roms roms/alpha.gb:ALPHA:0 roms/bravo.gb:BRAVO:1 "roms/charlie.gbc:CHARLIE DX:3"
  erased_image card.bin 8
  cli write --adapter "sim:$(p card.bin)" --yes write --page 1 \
    "$(p roms/alpha.gb)" "$(p roms/bravo.gb)" "$(p roms/charlie.gbc)"
  expect_status 0 write
}

# ---- The cases ----

case_write_list_read() {
  card_with_games
  expect_text write err "Write complete."
  expect_text write err "Verify complete."
  # The menu program at address 0 (a Game Boy header and the menu's own texts).
  cmp -s <(dd if=card.bin bs=1 skip=$((0x104)) count=48 status=none) \
    <(dd if=roms/alpha.gb bs=1 skip=$((0x104)) count=48 status=none) || fail "no Game Boy header at address 0"
  head -c 32768 card.bin | grep -qaF "CARTIVO GAME MENU" || fail "no menu program at address 0 of the image"
  local ad
  ad="sim:$(p card.bin)"
  cli list --adapter "$ad" list --page 1
  expect_status 0 list
  expect_text list out "Page NO. 1 (32M)"
  expect_text list out "  1  0x008000  256K   ALPHA"
  expect_text list out "  2  0x010000  512K   BRAVO"
  expect_text list out "  3  0x040000  2M     CHARLIE DX"
  expect_text list out "[3 Game(s) Total, Size: 3M, Free: 29M]"

  # All games into a folder: one file each, equal to its ROM, its SHA-1 shown.
  mkdir dumps
  cli read --adapter "$ad" read --page 1 --out "$(p dumps)"
  expect_status 0 read
  [ "$(ls dumps | wc -l)" -eq 3 ] || fail "read: expected 3 files in dumps/, found: $(ls dumps)"
  local rom found file
  for rom in "${ROMS[@]}"; do
    found=""
    for file in dumps/*; do cmp -s "$file" "roms/$rom" && found="$file"; done
    [ -n "$found" ] || fail "read: no file in dumps/ equals roms/$rom"
    expect_path_text read out "SHA-1 $(sha1 "roms/$rom")  $(p "$found")"
  done
  # One game by its title, one by its number.
  cli one --adapter "$ad" read --out "$(p bravo-back.gb)" BRAVO
  expect_status 0 one
  expect_same bravo-back.gb roms/bravo.gb
  cli two --adapter "$ad" read --out "$(p charlie-back.gb)" 3
  expect_status 0 two
  expect_same charlie-back.gb roms/charlie.gbc
}

case_dump() {
  # A chip of random bytes: every byte value, newlines among them.
  head -c 4194304 /dev/urandom >card.bin
  local ad
  ad="sim:$(p card.bin)"
  cli file --adapter "$ad" dump --size 4096 --out "$(p chip.bin)"
  expect_status 0 file
  expect_same chip.bin card.bin
  expect_text file out "SHA-1 $(sha1 card.bin)  $(p chip.bin)"
  # To standard output: the bytes and nothing else; every text goes to stderr.
  cli stdout --adapter "$ad" dump --size 4096 --out -
  expect_status 0 stdout
  expect_same "$RUN/stdout.out" card.bin
  expect_text stdout err "SHA-1 $(sha1 card.bin)  -"
  # A part of the chip.
  cli part --adapter "$ad" dump --size 64 --out "$(p part.bin)"
  expect_status 0 part
  head -c 65536 card.bin >expected.bin
  expect_same part.bin expected.bin
}

case_save_ram() {
  erased_image card.bin 8
  head -c 131072 /dev/urandom >card.bin.sav
  cp card.bin.sav old.sav
  mkdir saves
  head -c 131072 /dev/urandom >saves/new.sav
  local ad
  ad="sim:$(p card.bin)"
  # Written, with the save RAM it replaced kept beside the file first.
  cli write --adapter "$ad" --yes sram-write "$(p saves/new.sav)"
  expect_status 0 write
  expect_same card.bin.sav saves/new.sav
  expect_text write err "Verify complete."
  local backup
  backup="$(find saves -name 'card-*.sav')"
  [ -n "$backup" ] || fail "sram-write: no dated backup in saves/: $(ls saves)"
  expect_same "$backup" old.sav
  expect_text write out "The save RAM it replaced is in $(p "$backup")"
  # Read back into a file and to standard output.
  cli read --adapter "$ad" sram-read "$(p back.sav)"
  expect_status 0 read
  expect_same back.sav saves/new.sav
  expect_text read out "SHA-1 $(sha1 saves/new.sav)  $(p back.sav)"
  cli stdout --adapter "$ad" sram-read -
  expect_status 0 stdout
  expect_same "$RUN/stdout.out" saves/new.sav
  # A shorter file fills only the start of the save RAM.
  head -c 1000 /dev/urandom >short.sav
  cli short --adapter "$ad" --yes sram-write --no-backup "$(p short.sav)"
  expect_status 0 short
  { cat short.sav; tail -c +1001 saves/new.sav; } >expected.sav
  expect_same card.bin.sav expected.sav
}

case_erase_format_blank() {
  card_with_games
  local ad
  ad="sim:$(p card.bin)"
  # A game on page 2 as well: clearing page 1 leaves it.
  cli page2 --adapter "$ad" --yes write --page 2 "$(p roms/bravo.gb)"
  expect_status 0 page2
  cli blank1 --adapter "$ad" blank-check
  expect_status 1 blank1
  expect_text blank1 err "Error in 0x00000100"

  # Unconfirmed: nothing changes.
  local before
  before="$(sha1 card.bin)"
  cli no --adapter "$ad" erase --page 1
  expect_status 1 no
  expect_text no err "Erase: Are you sure to erase \"Page NO. 1 (32M)\"? no (not a terminal; pass --yes to confirm)"
  expect_text no err "Cancelled: nothing was changed."
  [ "$(sha1 card.bin)" = "$before" ] || fail "a declined erase changed the image"

  # Format removes the headers: the listing is empty, the bodies are still there.
  cli format --adapter "$ad" --yes format --page 1
  expect_status 0 format
  expect_text format err "Format: Are you sure to format \"Page NO. 1 (32M)\"? yes (--yes)"
  cli list1 --adapter "$ad" list --page 1
  expect_status 0 list1
  expect_text list1 out "[0 Game(s) Total, Size: 0K, Free: 32M]"
  "$PYTHON" - <<'PY' || fail "format changed a game's bytes outside the headers"
image = open("card.bin", "rb").read()[0x40000:0x80000]
rom = open("roms/charlie.gbc", "rb").read()
header = lambda i: 0x130 <= i % 0x8000 < 0x150  # where the listing looks for a game
raise SystemExit(any(image[i] != rom[i] for i in range(len(rom)) if not header(i)))
PY

  # Erase clears page 1 to 0xFF and leaves page 2.
  cli erase --adapter "$ad" --yes erase --page 1
  expect_status 0 erase
  expect_text erase err "Erase complete."
  head -c 4194304 card.bin | cmp -s - <(head -c 4194304 /dev/zero | tr '\000' '\377') ||
    fail "page 1 is not all 0xFF after erase --page 1"
  cli list2 --adapter "$ad" list --page 2
  expect_status 0 list2
  expect_text list2 out "  1  0x000000  512K   BRAVO"
  cli blank2 --adapter "$ad" blank-check
  expect_status 1 blank2

  # The whole chip.
  cli chip --adapter "$ad" --yes erase --chip
  expect_status 0 chip
  expect_text chip err "Erase: Are you sure to erase chip? yes (--yes)"
  cmp -s card.bin <(head -c 8388608 /dev/zero | tr '\000' '\377') || fail "erase --chip left bytes other than 0xFF"
  cli blank3 --adapter "$ad" blank-check
  expect_status 0 blank3
  expect_text blank3 out "Blank Check: OK!"
  cli list3 --adapter "$ad" list --page 2
  expect_text list3 out "[0 Game(s) Total, Size: 0K, Free: 32M]"
}

# How many frames a run takes, into FRAMES: the simulated adapter's trace of the same run.
frames_of() {
  local label="$1"
  shift
  RUN_ENV=(CARTIVO_SIM_TRACE="$(p "$RUN/$label.trace")")
  cli "$label" "$@"
  RUN_ENV=()
  expect_status 0 "$label"
  FRAMES=$(wc -l <"$RUN/$label.trace")
}

case_failed_read_keeps_old_file() {
  card_with_games
  local ad frames
  ad="sim:$(p card.bin)"
  mkdir out
  frames_of probe --adapter "$ad" read --out "$(p probe.gb)" 3
  frames=$FRAMES
  [ "$frames" -gt 40 ] || fail "the read of a 2M game took only $frames frames"
  printf 'the old file\n' >out/game.gb
  cp out/game.gb old.gb
  local before
  before="$(snapshot out)"
  # The adapter is gone half way through the game.
  RUN_ENV=(CARTIVO_SIM_FAULTS="unplug=$((frames / 2))")
  cli read --adapter "$ad" --yes read --out "$(p out/game.gb)" 3
  expect_status 1 read
  expect_text read err "Error Code: 19"
  expect_text read err "Read failed: the old file \"$(p out/game.gb)\" was kept."
  expect_same out/game.gb old.gb
  [ "$(snapshot out)" = "$before" ] || fail "the failed read left files behind: $(ls -A out)"
  # No old file: none afterwards either, and no partial one.
  cli dump --adapter "$ad" dump --size 4096 --out "$(p out/chip.bin)"
  expect_status 1 dump
  expect_text dump err "Read failed."
  [ "$(snapshot out)" = "$before" ] || fail "the failed dump left files behind: $(ls -A out)"
}

case_read_over_existing_file() {
  card_with_games
  local ad
  ad="sim:$(p card.bin)"
  printf 'the old file\n' >game.gb
  cp game.gb old.gb
  # Not confirmed (no terminal, no --yes): kept.
  cli no --adapter "$ad" read --out "$(p game.gb)" ALPHA
  expect_status 1 no
  expect_text no err "Replace: \"$(p game.gb)\" already exists. Do you want to replace it? no (not a terminal; pass --yes to confirm)"
  expect_text no err "Cancelled: no file was replaced."
  expect_same game.gb old.gb
  # Confirmed: replaced by the game, nothing else left in the folder.
  local before
  before="$(snapshot .)"
  cli yes --adapter "$ad" --yes read --out "$(p game.gb)" ALPHA
  expect_status 0 yes
  expect_same game.gb roms/alpha.gb
  [ "$(snapshot .)" = "$before" ] || fail "the read left other files: $(ls -A)"
  # The same for a dump, and a longer old file is not left with its tail.
  head -c 10000000 /dev/zero >chip.bin
  cli dump --adapter "$ad" --yes dump --size 8192 --out "$(p chip.bin)"
  expect_status 0 dump
  expect_same chip.bin card.bin
}

case_names() {
  # Non-ASCII letters in the folder, the image, the ROM and the output names;
  # under Windows the paths reach the program with backslashes, and one of them relative.
  local dir="Spiele für 日本"
  mkdir -p "$dir/roms" "$dir/aus"
  make_roms "$dir/roms/jeu été.gb:ETE:0" "$dir/roms/ゲーム.gb:GEMU:1"
  erased_image "$dir/kärtchen é.bin" 8
  local ad
  ad="sim:$(p "$dir/kärtchen é.bin")"
  cli write --adapter "$ad" --yes write --page 1 "$(p "$dir/roms/jeu été.gb")" "$(p "$dir/roms/ゲーム.gb")"
  expect_status 0 write
  cli list --adapter "$ad" list
  expect_text list out "[2 Game(s) Total"
  # A relative output path, from the folder of the card.
  local rel="aus/日本.gb"
  [ "$PATHS" = windows ] && rel="aus\\日本.gb"
  cd "$dir" || fail "no folder $dir"
  cli read --adapter "$ad" read --out "$rel" GEMU
  cd "$CASE" || fail "no folder $CASE"
  expect_status 0 read
  expect_same "$dir/aus/日本.gb" "$dir/roms/ゲーム.gb"
  expect_text read out "日本.gb"
  # Over that file, and the other game in a folder of its own.
  cli again --adapter "$ad" --yes read --out "$(p "$dir/aus/日本.gb")" ETE
  expect_status 0 again
  expect_same "$dir/aus/日本.gb" "$dir/roms/jeu été.gb"
  mkdir "$dir/aus/ü"
  cli folder --adapter "$ad" read --out "$(p "$dir/aus/ü")"
  expect_status 0 folder
  [ "$(ls "$dir/aus/ü" | wc -l)" -eq 2 ] || fail "expected 2 games in aus/ü, found: $(ls "$dir/aus/ü")"
  cli dump --adapter "$ad" dump --size 8192 --out "$(p "$dir/aus/dump é.bin")"
  expect_status 0 dump
  expect_same "$dir/aus/dump é.bin" "$dir/kärtchen é.bin"
  cli sram --adapter "$ad" sram-read "$(p "$dir/aus/sève ü.sav")"
  expect_status 0 sram
  expect_same "$dir/aus/sève ü.sav" "$dir/kärtchen é.bin.sav"
  cli check check "$(p "$dir/roms/ゲーム.gb")"
  expect_status 0 check
}

case_json() {
  card_with_games
  local ad
  ad="sim:$(p card.bin)"
  cli info --adapter "$ad" --json info
  expect_status 0 info
  expect_json info "d['adapter'] == 'sim:' + r'''$(p card.bin)'''" "d['chipId'] == '8917'" \
    "d['chip'] == 'E28F640J3A'" "d['pages'] == 2" "d['page'] == 1"
  cli list --adapter "$ad" list --json
  expect_status 0 list
  expect_json list "[(g['title'], g['offset'], g['size'], g['sizeText']) for g in d['games']] == \
    [('ALPHA', 0x8000, 0x8000, '256K'), ('BRAVO', 0x10000, 0x10000, '512K'), ('CHARLIE DX', 0x40000, 0x40000, '2M')]" \
    "d['summary'] == '[3 Game(s) Total, Size: 3M, Free: 29M]'"
  cli read --adapter "$ad" --json read --out "$(p bravo.gb)" BRAVO
  expect_status 0 read
  expect_same bravo.gb roms/bravo.gb
  expect_json read "len(d['files']) == 1" "d['files'][0]['path'] == r'''$(p bravo.gb)'''" \
    "d['files'][0]['size'] == 65536" "d['files'][0]['sha1'] == sha1('roms/bravo.gb')" \
    "d['files'][0]['sha256'] == sha256('roms/bravo.gb')" "d['files'][0]['crc32'] == crc32('roms/bravo.gb')"
  cli dump --adapter "$ad" --json dump --size 64 --out "$(p part.bin)"
  expect_status 0 dump
  expect_json dump "d['files'][0]['size'] == 65536" "d['files'][0]['sha1'] == sha1('part.bin')" \
    "open('part.bin', 'rb').read() == open('card.bin', 'rb').read()[:65536]"
  cli sram --adapter "$ad" --json sram-read "$(p s.sav)"
  expect_status 0 sram
  expect_json sram "d['files'][0]['size'] == 131072" "d['files'][0]['sha1'] == sha1('card.bin.sav')"
  # A failure is one object too, with the same error number on every system.
  RUN_ENV=(CARTIVO_SIM_FAULTS=unplug=30)
  cli failed --adapter "$ad" --yes --json read --out "$(p failed.gb)" CHARLIE\ DX
  RUN_ENV=()
  expect_status 1 failed
  expect_json failed "d['error'] == 'Read failed.'" "d['cause'] == 'Error Code: 19'" "d['exit'] == 1"
  [ ! -e failed.gb ] || fail "the failed read left failed.gb"
}

case_second_process_refused() {
  card_with_games
  local ad before
  ad="sim:$(p card.bin)"
  before="$(sha1 card.bin)"
  # The first reads slowly; while it holds the image, a second is refused.
  RUN_ENV=(CARTIVO_SIM_FAULTS=slow=60)
  cli_bg first --adapter "$ad" read --out "$(p first.gb)" CHARLIE\ DX
  local first=$BG_PID
  RUN_ENV=()
  wait_for_text first "Now reading..."
  cli second --adapter "$ad" list
  local list_status=$status
  cli third --adapter "$ad" --yes write --page 2 "$(p roms/alpha.gb)"
  kill -0 "$first" 2>/dev/null || fail "the first run ended before the others were refused; slow it down"
  local write_status=$status
  wait "$first"
  status=$?
  expect_status 0 first
  expect_same first.gb roms/charlie.gbc
  local refused
  for refused in second third; do
    [ "$refused" = second ] && status=$list_status || status=$write_status
    expect_status 1 "$refused"
    expect_text "$refused" err "Device Disconnected: the chip image \"$(p card.bin)\" is in use by another program."
  done
  [ "$(sha1 card.bin)" = "$before" ] || fail "the refused write changed the image"
}

case_kill_leaves_no_temp_file() {
  erased_image card.bin 8
  mkdir -p roms tmp
  make_roms roms/alpha.gb:ALPHA:0 roms/bravo.gb:BRAVO:1 "roms/charlie.gbc:CHARLIE DX:3"
  local ad
  ad="sim:$(p card.bin)"
  # The temporary folders the program may use: ours through TMPDIR, and under wine
  # the prefix's own (wine sets %TEMP% itself, and would put its server's folder
  # into a TMPDIR given to it).
  local temps=("$CASE/tmp") t
  RUN_ENV=(TMPDIR="$CASE/tmp")
  if [ "$PATHS" = windows ]; then
    RUN_ENV=()
    for t in "${WINEPREFIX:-$HOME/.wine}"/drive_c/users/*/{Temp,AppData/Local/Temp}; do
      [ -d "$t" ] && temps+=("$t")
    done
  fi
  head -c 131072 /dev/zero | tr '\000' '\377' >card.bin.sav
  local before
  before="$(snapshot "$CASE" "${temps[@]}")"
  RUN_ENV+=(CARTIVO_SIM_FAULTS=slow=10)
  cli_bg write --adapter "$ad" --yes write --page 1 "$(p roms/alpha.gb)" "$(p roms/bravo.gb)" "$(p roms/charlie.gbc)"
  RUN_ENV=()
  wait_for_text write "Now writting..."
  sleep 1
  kill -0 "$BG_PID" 2>/dev/null || fail "the write ended before it was killed; slow it down"
  kill -9 "$BG_PID"
  wait "$BG_PID" 2>/dev/null
  # The system closes what the program held (under wine, its server does) once it is gone.
  local after i
  for ((i = 0; i < 50; ++i)); do
    after="$(snapshot "$CASE" "${temps[@]}")"
    [ "$after" = "$before" ] && break
    sleep 0.1
  done
  [ "$after" = "$before" ] ||
    fail "the killed write left: $(comm -13 <(printf '%s\n' "$before") <(printf '%s\n' "$after") | tr '\n' ' ')"
  # The image opens again; the unfinished write lists no game that is not whole.
  cli list --adapter "$ad" list --page 1
  expect_status 0 list
  expect_no_text list out "CHARLIE DX"
  cli write2 --adapter "$ad" --yes write --page 1 "$(p roms/alpha.gb)" "$(p roms/bravo.gb)"
  expect_status 0 write2
}

CASES=(write_list_read dump save_ram erase_format_blank failed_read_keeps_old_file
       read_over_existing_file names json second_process_refused kill_leaves_no_temp_file)

# ---- The runner ----
[ "$#" -gt 0 ] && CASES=("$@")
failed=0
started=$SECONDS
echo "cartivo-cli cases: ${RUNNER[*]:+${RUNNER[*]} }$CLI (paths: $PATHS)"
for name in "${CASES[@]}"; do
  if ! declare -F "case_$name" >/dev/null; then
    echo "FAIL $name: no such case"
    failed=1
    continue
  fi
  CASE="$SCRATCH/$name"
  RUN="$SCRATCH/$name.run"
  mkdir -p "$CASE" "$RUN/work"
  t0=$(date +%s%N)
  (cd "$CASE" && "case_$name") >"$RUN/log" 2>&1
  rc=$?
  ms=$((($(date +%s%N) - t0) / 1000000))
  took="$((ms / 1000)).$((ms % 1000 / 100))"
  if [ "$rc" -eq 0 ]; then
    echo "PASS $name (${took} s)"
  else
    failed=1
    reason="$(cat "$RUN/reason" 2>/dev/null)"
    echo "FAIL $name (${took} s): ${reason:-ended with status $rc}"
    [ -s "$RUN/log" ] && sed 's/^/    /' "$RUN/log" | tail -n 10
  fi
done
echo "$((SECONDS - started)) s in all"
exit "$failed"
