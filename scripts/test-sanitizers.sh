#!/usr/bin/env bash
# Builds the whole project once more with AddressSanitizer and
# UndefinedBehaviorSanitizer in its own folder and runs every test there.
# Any finding (a leak, an overflow, undefined behaviour) fails the test run.
set -euo pipefail
cd "$(dirname "$0")/.."

SAN_DIR="${SAN_BUILD_DIR:-build-asan}"
SAN="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# -O1 with line tables only: what the sanitizers are tuned for, and the
# quickest build that still gives reports with file and line.
OPT="-O1 -g1"
# GCC 12 gives false "may be used uninitialized" warnings inside the standard
# library when it instruments, so warnings stay warnings in this build; the
# normal build already holds them as errors. Benchmarks measure nothing here.
cmake -S . -B "$SAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCARTIVO_BENCH=OFF -DCARTIVO_WERROR=OFF \
  -DCMAKE_C_FLAGS="$OPT $SAN" -DCMAKE_CXX_FLAGS="$OPT $SAN" \
  -DCMAKE_EXE_LINKER_FLAGS="$SAN" -DCMAKE_SHARED_LINKER_FLAGS="$SAN" >/dev/null
cmake --build "$SAN_DIR" -j "$(nproc)"

# abort_on_error: a finding in a program a test starts (the CLI) ends it with
# SIGABRT, which no test takes for an expected exit status.
# The USB tests run under umockdev-wrapper, whose preloaded library comes
# ahead of the ASan runtime; tests/usb/run-emulated.sh tells ASan to accept it.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
ctest --test-dir "$SAN_DIR" --output-on-failure -j "$(nproc)"
