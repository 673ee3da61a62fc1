#!/usr/bin/env bash
# The hardware check on the adapter plugged in: skipped (exit 77, which ctest
# counts as skipped) unless CARTIVO_TEST_DEVICE=1 says that one is there.
# Usage: on_device.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
if [[ ${CARTIVO_TEST_DEVICE:-0} != 1 ]]; then
  echo "skipped: plug in the adapter with a card and set CARTIVO_TEST_DEVICE=1"
  exit 77
fi
exec "$1/scripts/hardware-check.sh" --adapter usb --cli "$2/cartivo-cli" --demo-roms "$2/cartivo-make-demo-roms"
