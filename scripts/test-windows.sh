#!/usr/bin/env bash
# Builds for Windows (scripts/build-windows.sh) and runs the cross-built unit
# tests and the table of cartivo-cli cases (tests/portable/cli_cases.sh) under
# wine64: no display, wine's own messages off, a wine prefix of its own inside
# the build folder (made once).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build-windows.sh

BUILD_DIR="${WINDOWS_BUILD_DIR:-build-windows}"
WINE="$(command -v wine64 || echo /usr/lib/wine/wine64)"
WINESERVER="$(command -v wineserver64 || command -v wineserver || echo /usr/lib/wine/wineserver64)"
export WINEPREFIX="$(realpath -m "$BUILD_DIR")/wine"
export WINEDEBUG=-all
# No Mono or Gecko install offers (they would wait for a click), and no display at all.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the wine prefix $WINEPREFIX"
  timeout 600 "$WINE" wineboot --init >/dev/null 2>&1
  timeout 120 "$WINESERVER" -w
fi

status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 600 || status=$?
# The command line's table of cases on a simulated card, the one the Linux suite runs.
if [ -f "$BUILD_DIR/cartivo-cli.exe" ]; then
  cases_started=$SECONDS
  CARTIVO_CLI="$BUILD_DIR/cartivo-cli.exe" CARTIVO_CLI_RUNNER="$WINE" CARTIVO_CLI_PATHS=windows \
    ./tests/portable/cli_cases.sh || status=$?
  echo "The table of cartivo-cli cases under wine took $((SECONDS - cases_started)) s."
else
  echo "Skipped the table of cartivo-cli cases: this build has no $BUILD_DIR/cartivo-cli.exe yet."
fi
# The wine server of this prefix ends with the tests, not some seconds later.
"$WINESERVER" -k 2>/dev/null || true
exit "$status"
