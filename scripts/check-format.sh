#!/usr/bin/env bash
# Holds every tracked C++ source to the house style (.clang-format). Prints the
# files that differ and the command that fixes them; exits 1 when there are any.
# The style is held with clang-format 14 (Debian 12's); another version may lay
# out a line differently, so it is then not used and the check says so.
set -euo pipefail
cd "$(dirname "$0")/.."
. ./scripts/install-missing.sh
install_missing clang-format

major="$(clang-format --version | sed -n 's/.*version \([0-9]*\).*/\1/p')"
if [ "$major" != 14 ]; then
  echo "check-format: clang-format $major here; the house style is held with clang-format 14, not checked."
  exit 0
fi

# The tool must see the style file and change what breaks it, or the check below proves nothing.
if printf 'int  f( ){return 1;}\n' | clang-format --assume-filename=probe.cpp | cmp -s - <(printf 'int  f( ){return 1;}\n'); then
  echo "check-format: clang-format left a misformatted line alone; is .clang-format readable?" >&2
  exit 1
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi
bad=()
# One run for all; only when it finds something, one run a file to name them.
if ! clang-format --dry-run --Werror "${files[@]}" >/dev/null 2>&1; then
  for f in "${files[@]}"; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
  done
  ((${#bad[@]})) || bad=("(clang-format failed on the whole set; run it by hand to see why)")
fi
if ((${#bad[@]})); then
  echo "check-format: ${#bad[@]} file(s) do not follow .clang-format:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  echo "Fix them with: clang-format -i ${bad[*]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files follow .clang-format."
