#!/usr/bin/env bash
# Drives cartivo-cli's bash completion through a table of typed lines, the way
# bash calls it on TAB: COMP_WORDS is split at the characters of COMP_WORDBREAKS
# (a run of them is a word of its own, so "--adapter=sim:/x" arrives as
# --adapter = sim : /x), and what the function offers replaces only the text
# after the last of them. Usage: completion.sh FILE (the completion to test).
set -uo pipefail
file="$(realpath "${1:?usage: completion.sh COMPLETION-FILE}")"

# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion || exit 1
# shellcheck disable=SC1090
source "$file" || exit 1

# Outside a real TAB compopt cannot run: note what was asked for instead.
compopt_asked=()
compopt() { local IFS=" "; compopt_asked+=("$*"); }

# A folder of its own with a few files to complete.
fixture="$(mktemp -d)"
trap 'rm -rf "$fixture"' EXIT
mkdir "$fixture/roms" "$fixture/saves"
touch "$fixture/game.gb" "$fixture/other.gbc" "$fixture/card.bin" "$fixture/notes.txt" \
      "$fixture/save.sav" "$fixture/roms/zelda.gb" "$fixture/saves/gb.dat"
cd "$fixture" || exit 1

# Splits LINE (the cursor at its end) as bash does and runs the completion.
# Prints the offers sorted, a folder with the "/" bash adds under -o filenames,
# and "(nospace)" when bash is told not to add a space.
complete_line() {
  local line=$1 breaks=${COMP_WORDBREAKS//[[:space:]]/} word="" c i
  local -a split=()
  for ((i = 0; i < ${#line}; i++)); do
    c=${line:i:1}
    if [[ $c == [[:space:]] ]]; then
      [[ -n $word ]] && split+=("$word")
      word=""
    elif [[ $breaks == *"$c"* ]]; then
      if [[ -n $word && $breaks != *"${word: -1}"* ]]; then split+=("$word"); word=""; fi
      word+=$c
    else
      if [[ -n $word && $breaks == *"${word: -1}"* ]]; then split+=("$word"); word=""; fi
      word+=$c
    fi
  done
  # A line that ends in a space starts a new, empty word.
  if [[ -n $word ]]; then split+=("$word"); else split+=(""); fi

  COMP_WORDS=("${split[@]}")
  COMP_CWORD=$((${#split[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  compopt_asked=()
  _cartivo_cli 2>/dev/null

  local shown=() offer
  for offer in "${COMPREPLY[@]}"; do
    [[ " ${compopt_asked[*]} " == *"-o filenames"* && -d $offer ]] && offer+=/
    shown+=("$offer")
  done
  local out
  out="$(printf '%s\n' "${shown[@]}" | LC_ALL=C sort | tr '\n' ' ')"
  out=${out% }
  [[ " ${compopt_asked[*]} " == *"-o nospace"* ]] && out+=" (nospace)"
  printf '%s' "$out"
}

commands="blank-check check dump erase flash format help info install-rules list ports read sram-read sram-write test write"
first="$commands --adapter --dat --help --json --log --quiet --verbose --version --yes -v"
roms="card.bin game.gb other.gbc roms/ saves/"
write_options="--adapter --color --full --help --json --log --no-verify --page --quiet --verbose --verify --yes"
abs="$fixture"

# The line typed | what the completion offers for the word at the cursor
cases="
cartivo-cli |$first
cartivo-cli in|info install-rules
cartivo-cli --adapter |sim: usb
cartivo-cli --adapter s|sim: (nospace)
cartivo-cli --adapter=|sim: usb
cartivo-cli --adapter=u|usb
cartivo-cli --adapter sim:|$roms notes.txt save.sav
cartivo-cli --adapter sim:ga|game.gb
cartivo-cli --adapter sim:ro|roms/
cartivo-cli --adapter sim:roms/|roms/zelda.gb
cartivo-cli --adapter sim:$abs/ca|$abs/card.bin
cartivo-cli --adapter=sim:|$roms notes.txt save.sav
cartivo-cli --adapter=sim:ga|game.gb
cartivo-cli --adapter=sim:$abs/no|$abs/notes.txt
cartivo-cli --adapter sim:card.bin |$first
cartivo-cli --adapter sim:card.bin wr|write
cartivo-cli --adapter=sim:card.bin li|list
cartivo-cli --adapter sim:card.bin write |$roms
cartivo-cli --adapter sim:card.bin write --|$write_options
cartivo-cli --adapter=sim:card.bin write ro|roms/
cartivo-cli --adapter sim:card.bin check ga|game.gb
cartivo-cli --adapter sim:card.bin sram-write |roms/ save.sav saves/
cartivo-cli sram-write --no-|--no-backup --no-verify
cartivo-cli -y --adapter usb flash n|notes.txt
cartivo-cli write --adapter sim:ga|game.gb
cartivo-cli write --adapter=sim:card.bin |$roms
cartivo-cli list --page |1 2 3 4
cartivo-cli list --page=|1 2 3 4
cartivo-cli dump --size 1|128 1024 16384
cartivo-cli help s|sram-read sram-write
cartivo-cli erase --|--adapter --chip --help --json --log --page --quiet --verbose --yes
cartivo-cli --log |$roms notes.txt save.sav
cartivo-cli --log=ga|game.gb
cartivo-cli --log run.log |$first
cartivo-cli --log run.log wr|write
cartivo-cli -v --log run.log list --|--adapter --help --json --log --page --quiet --verbose --yes
cartivo-cli --dat saves/|saves/gb.dat
cartivo-cli --dat=saves/|saves/gb.dat
cartivo-cli --dat saves/gb.dat |$first
cartivo-cli --dat saves/gb.dat check ga|game.gb
cartivo-cli check --|--adapter --dat --help --json --log --quiet --verbose --yes
cartivo-cli read --|--adapter --dat --help --json --log --out --page --quiet --verbose --yes
"

passed=0 failed=0
while IFS='|' read -r line expected; do
  [[ -z $line ]] && continue
  got="$(complete_line "$line")"
  # Either side in C order, the "(nospace)" mark last.
  mark=""
  [[ $expected == *" (nospace)" ]] && mark=" (nospace)" && expected=${expected% (nospace)}
  expected="$(printf '%s\n' $expected | LC_ALL=C sort | tr '\n' ' ')"
  expected="${expected% }$mark"
  if [[ $got == "$expected" ]]; then
    ((passed++))
  else
    ((failed++))
    printf 'completion: "%s<TAB>"\n  expected: %s\n  got:      %s\n' "$line" "$expected" "$got" >&2
  fi
done <<<"$cases"
echo "completion: $passed passed, $failed failed"
((failed == 0))
