#!/usr/bin/env bash
# Checks a real card through the adapter, end to end, with cartivo-cli: identifies
# the chip, writes a generated set of games behind the menu to the chip's last
# page (verified as it is written), lists the page, reads the games back and
# compares them, sends a save RAM pattern through the save RAM and back (the
# card's own save is read first and written back afterwards), erases the page
# and lists it again. Prints a report to attach to an issue, and keeps it with the
# run's log and the original save in a folder of its own.
#
# The last page's games are erased: when it holds any, the check refuses to run
# unless --yes is given. The save RAM is restored even when a step fails.
#
# Usage: scripts/hardware-check.sh [--adapter ADDR] [--yes] [--cli PATH] [--out DIR]
#   --adapter ADDR  usb (the default: the adapter plugged in) or sim:PATH
#   --yes           overwrite the last page even when it holds games
#   --cli PATH      the cartivo-cli to run (default: build/cartivo-cli, else the one on PATH)
#   --out DIR       where the report, the log and the saved save RAM go (default: a new
#                   folder under $TMPDIR)
#   --demo-roms PATH  the ROM maker (default: beside the cartivo-cli of the build)
# Exit status: 0 every step passed, 1 a step failed or the check refused, 2 bad usage.
set -uo pipefail

usage() {
  sed -n '/^# Usage:/,/^# Exit status/p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

here="$(cd "$(dirname "$0")/.." && pwd)"
adapter="usb"
yes=0
cli=""
out=""
maker=""
while (($#)); do
  case $1 in
    --adapter) (($# >= 2)) || usage; adapter=$2; shift 2 ;;
    --adapter=*) adapter=${1#--adapter=}; shift ;;
    --yes|-y) yes=1; shift ;;
    --cli) (($# >= 2)) || usage; cli=$2; shift 2 ;;
    --out) (($# >= 2)) || usage; out=$2; shift 2 ;;
    --demo-roms) (($# >= 2)) || usage; maker=$2; shift 2 ;;
    -h|--help) usage ;;
    *) echo "hardware-check: unknown argument \"$1\"" >&2; usage ;;
  esac
done
case $adapter in
  usb|sim:?*) ;;
  *) echo "hardware-check: --adapter takes usb or sim:PATH, not \"$adapter\"" >&2; exit 2 ;;
esac
if [[ -z $cli ]]; then
  if [[ -x $here/build/cartivo-cli ]]; then cli="$here/build/cartivo-cli"; else cli="$(command -v cartivo-cli || true)"; fi
fi
[[ -n $cli && -x $cli ]] || { echo "hardware-check: no cartivo-cli (build it, or give --cli PATH)" >&2; exit 2; }
if [[ -z $maker ]]; then
  maker="$(dirname "$cli")/cartivo-make-demo-roms"
  [[ -x $maker ]] || maker="$here/build/cartivo-make-demo-roms"
fi
[[ -x $maker ]] || { echo "hardware-check: no cartivo-make-demo-roms (build it, or give --demo-roms PATH)" >&2; exit 2; }

if [[ -z $out ]]; then
  out="$(mktemp -d "${TMPDIR:-/tmp}/cartivo-hardware-check.XXXXXX")" || exit 1
else
  mkdir -p "$out" || exit 1
fi
work="$out/files"
mkdir -p "$work/roms" "$work/read" || exit 1
log="$out/cartivo.log"
report="$out/report.txt"
steps="$out/steps.txt"
: >"$steps"
# The check's own files stay apart from the user's: the check file of the writes too.
export CARTIVO_WORK_DIR="$work/cartivo"

# Runs cartivo-cli on the adapter with the run's log; its output in $work/NAME.out.
cli_run() {
  local name=$1
  shift
  "$cli" --adapter "$adapter" --log "$log" "$@" >"$work/$name.out" 2>"$work/$name.err"
}

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }
failed=0
# step NAME RESULT DETAIL START: one line of the report's table.
step() {
  local name=$1 result=$2 detail=$3 started=$4
  printf '  %-28s %-6s %7s s  %s\n' "$name" "$result" "$(seconds "$started" "$(now)")" "$detail" >>"$steps"
  [[ $result == ok ]] || failed=1
}
json_field() { sed -n "s/.*\"$1\":\"\{0,1\}\([^\",]*\)\"\{0,1\}[,}].*/\1/p" "$2" | head -n 1; }
# A text field of a JSON answer, its escaped quotes and backslashes undone; "" when none.
json_text() {
  sed -n 's/.*"'"$1"'":"\(\([^"\\]\|\\.\)*\)".*/\1/p' "$2" | head -n 1 | sed 's/\\"/"/g; s/\\\\/\\/g'
}
# Why a step failed, for the report. Every step runs with --json, whose failure
# object names the line that says what failed ("cause": "Error Code: 19", "Verify
# failed: ... at 0x...") and the one the run ended with ("error": "Write failed.").
# Without that answer (the program did not get so far): its last line on stderr.
why() {
  local cause error
  cause=$(json_text cause "$work/$1.out")
  error=$(json_text error "$work/$1.out")
  if [[ -n $cause && -n $error && $cause != "$error" ]]; then
    echo "$cause; $error"
  elif [[ -n $cause$error ]]; then
    echo "${cause:-$error}"
  else
    grep -v '^\s*$' "$work/$1.err" | tail -n 1
  fi
}

print_report() {
  {
    echo "Cartivo hardware check"
    echo "  date:        $(date '+%Y-%m-%d %H:%M:%S %z')"
    echo "  cartivo-cli: $("$cli" --version 2>/dev/null) ($cli)"
    echo "  system:      $(uname -srm)"
    echo "  adapter:     $adapter"
    echo "  chip:        ${chip_text:-not identified}"
    echo "  page:        ${page:-none}"
    echo
    cat "$steps"
    echo
    if ((refused)); then
      echo "RESULT: NOT RUN (the page holds games; --yes overwrites them)"
    elif ((failed)); then
      echo "RESULT: FAILED"
    else
      echo "RESULT: PASSED"
    fi
    echo "log:         $log"
    [[ -n ${save_kept:-} ]] && echo "saved save RAM: $save_kept"
  } | tee "$report"
  echo "report:      $report"
}

refused=0
chip_text=""
page=""
save_kept=""

finish() {
  print_report
  rm -rf "$work/roms" "$work/read"
  if ((refused || failed)); then exit 1; fi
  exit 0
}

# 1. The chip.
t=$(now)
if ! cli_run info info --json; then
  step "identify the chip" FAILED "$(why info)" "$t"
  finish
fi
chip_id=$(json_field chipId "$work/info.out")
chip_model=$(json_field chip "$work/info.out")
pages=$(json_field pages "$work/info.out")
if ! [[ $pages =~ ^[1-9][0-9]*$ ]]; then
  step "identify the chip" FAILED "no pages in: $(tr -d '\n' <"$work/info.out")" "$t"
  finish
fi
chip_text="$chip_id=$chip_model, $pages page(s)"
page=$pages
step "identify the chip" ok "$chip_text" "$t"

# 2. The last page must hold no games, unless --yes.
t=$(now)
if ! cli_run list-before list --page "$page" --json; then
  step "list page $page" FAILED "$(why list-before)" "$t"
  finish
fi
games=$(grep -o '"title":' "$work/list-before.out" | wc -l)
if ((games > 0 && !yes)); then
  cli_run list-text list --page "$page" || true
  step "list page $page" ok "$games game(s): not overwritten without --yes" "$t"
  refused=1
  {
    echo "hardware-check: page $page holds $games game(s); the check would erase them:"
    sed 's/^/  /' "$work/list-text.out"
    echo "Run it again with --yes to overwrite them, or choose a card whose last page is free."
  } >&2
  finish
fi
step "list page $page" ok "$games game(s) before the check" "$t"

# 3. The games, behind the menu, verified as they are written.
mapfile -t roms < <("$maker" --check "$work/roms")
t=$(now)
if ((${#roms[@]} == 0)) || ! cli_run write write --json --yes --page "$page" "${roms[@]}"; then
  step "write ${#roms[@]} games, verify" FAILED "$(why write)" "$t"
else
  step "write ${#roms[@]} games, verify" ok "$(sed -n 's/^Write complete.  Time used: /written in /p' "$work/write.err" |
    tail -n 1); $(sed -n 's/^Verify complete.  Time used: /verified in /p' "$work/write.err" | tail -n 1)" "$t"
fi

# 4. The page lists them, and reads them back as they were.
if ((!failed)); then
  t=$(now)
  if ! cli_run list-after list --page "$page" --json; then
    step "list the games" FAILED "$(why list-after)" "$t"
  else
    listed=$(grep -o '"title":"[^"]*"' "$work/list-after.out" | sed 's/"title":"\(.*\)"/\1/' | tr '\n' '|')
    want="CHECK 256K|CHECK 512K|CHECK 2M|CHECK 8M|CHECK 16M|"
    if [[ $listed == "$want" ]]; then
      step "list the games" ok "${#roms[@]} listed in order" "$t"
    else
      step "list the games" FAILED "listed: ${listed%|}" "$t"
    fi
  fi
  t=$(now)
  if ! cli_run read read --json --yes --page "$page" --out "$work/read"; then
    step "read back and compare" FAILED "$(why read)" "$t"
  else
    differ=""
    for rom in "${roms[@]}"; do
      title=$(dd if="$rom" bs=1 skip=$((0x134)) count=15 status=none | tr -d '\0')
      cmp -s "$rom" "$work/read/$title.GB" || differ+=" $(basename "$rom")"
    done
    if [[ -z $differ ]]; then
      step "read back and compare" ok "${#roms[@]} games identical" "$t"
    else
      step "read back and compare" FAILED "differ:$differ" "$t"
    fi
  fi
fi

# 4b. A rewrite: the same games again with 2 KiB of one changed. The write reads
# the page first and sends only the blocks that differ; the changed game is read
# back and held to its file, so a card that does not behave as the write assumes
# (a block erased only by a write to its first address) shows here.
if ((!failed)); then
  t=$(now)
  mkdir -p "$work/rewrite" "$work/reread"
  changed=("${roms[@]}")
  target=$((${#roms[@]} / 2))
  edited="$work/rewrite/$(basename "${roms[$target]}")"
  cp "${roms[$target]}" "$edited"
  # 2 KiB of zeros in the middle of the game: its header stays, its bytes change.
  middle=$(($(stat -c %s "$edited") / 2))
  dd if=/dev/zero of="$edited" bs=1 seek="$middle" count=2048 conv=notrunc status=none
  changed[$target]="$edited"
  if ! cli_run rewrite write --json --yes --page "$page" "${changed[@]}"; then
    step "rewrite one game changed" FAILED "$(why rewrite)" "$t"
  elif ! grep -q ' blocks unchanged$' "$work/rewrite.err"; then
    step "rewrite one game changed" FAILED "not written as a difference: $(grep '^Write complete' "$work/rewrite.err")" "$t"
  elif ! cli_run reread read --json --yes --page "$page" --out "$work/reread"; then
    step "rewrite one game changed" FAILED "$(why reread)" "$t"
  else
    title=$(dd if="$edited" bs=1 skip=$((0x134)) count=15 status=none | tr -d '\0')
    if cmp -s "$edited" "$work/reread/$title.GB"; then
      step "rewrite one game changed" ok "$(sed -n 's/^Write complete.  Time used: /written in /p' "$work/rewrite.err" |
        tail -n 1); read back identical" "$t"
    else
      step "rewrite one game changed" FAILED "$(basename "$edited") differs after the rewrite" "$t"
    fi
  fi
fi

# 5. Save RAM: the card's own save first, then a pattern there and back, then the
# save put back and read again. The original stays in the report folder.
t=$(now)
original="$out/save-before.sav"
if ! cli_run sram-read sram-read --json --yes "$original"; then
  step "save RAM round trip" FAILED "the card's save could not be read: $(why sram-read); save RAM left alone" "$t"
else
  save_kept=$original
  pattern="$work/pattern.sav"
  head -c 131072 /dev/urandom >"$pattern"
  trip=ok
  detail="128 KiB pattern written, read back identical; save restored"
  if ! cli_run sram-pattern sram-write --json --yes --no-backup "$pattern"; then
    trip=FAILED detail="pattern write: $(why sram-pattern)"
  elif ! cli_run sram-back sram-read --yes "$work/back.sav" || ! cmp -s "$pattern" "$work/back.sav"; then
    trip=FAILED detail="the pattern read back differs"
  fi
  # Put back on every way out of the round trip; checked by reading it again.
  if ! cli_run sram-restore sram-write --yes --no-backup "$original" || ! cli_run sram-again sram-read --yes "$work/again.sav" ||
     ! cmp -s "$original" "$work/again.sav"; then
    trip=FAILED detail="$detail; THE SAVE WAS NOT RESTORED: write $original back with cartivo-cli sram-write"
  fi
  step "save RAM round trip" "$trip" "$detail" "$t"
fi

# 6. The page erased again, and empty.
t=$(now)
if ! cli_run erase erase --json --yes --page "$page"; then
  step "erase page $page" FAILED "$(why erase)" "$t"
else
  step "erase page $page" ok "$(sed -n 's/^Erase complete.  Time used: /erased in /p' "$work/erase.err" | tail -n 1)" "$t"
fi
t=$(now)
if ! cli_run list-erased list --page "$page" --json; then
  step "list the erased page" FAILED "$(why list-erased)" "$t"
elif grep -q '"title":' "$work/list-erased.out"; then
  step "list the erased page" FAILED "games still listed" "$t"
else
  step "list the erased page" ok "no games" "$t"
fi

finish
