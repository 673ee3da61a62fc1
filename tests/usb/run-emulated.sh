#!/bin/sh
# Runs a test program with umockdev's library preloaded. That library comes
# ahead of AddressSanitizer's runtime, which must be told to accept it.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
export ASAN_OPTIONS
exec umockdev-wrapper "$@"
