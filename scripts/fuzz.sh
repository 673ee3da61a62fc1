#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (and ASan/UBSan) and runs each
# for a while at low priority, growing its corpus in a scratch folder.
#   scripts/fuzz.sh                 build, then run every target for FUZZ_SECONDS (600)
#   scripts/fuzz.sh ips card_listing  only these targets
# Findings (crash-*, leak-*, timeout-*) land in $FUZZ_OUT/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
# The build's own packages come from scripts/setup.sh; the fuzzer needs clang as well.
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev libfuzzer-14-dev)
. scripts/install-missing.sh
install_missing "${FUZZ_PACKAGES[@]}"
BUILD_DIR="${FUZZ_BUILD_DIR:-build-fuzz}"
FUZZ_OUT="${FUZZ_OUT:-$BUILD_DIR/findings}"
SECONDS_EACH="${FUZZ_SECONDS:-600}"
TARGETS=("$@")
((${#TARGETS[@]})) || TARGETS=(ips rom_header card_listing burn_list hex_text)

SAN="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang-14 CXX=clang++-14 cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCARTIVO_TESTS=OFF -DCARTIVO_BENCH=OFF -DCARTIVO_WERROR=OFF -DCARTIVO_LIBFUZZER=ON \
  -DCMAKE_C_FLAGS="$SAN -fsanitize=fuzzer-no-link" -DCMAKE_CXX_FLAGS="$SAN -fsanitize=fuzzer-no-link" >/dev/null
cmake --build "$BUILD_DIR" --target $(printf 'fuzz_%s ' "${TARGETS[@]}")

for t in "${TARGETS[@]}"; do
  out="$FUZZ_OUT/$t"
  mkdir -p "$out/corpus"
  echo "== fuzz_$t for ${SECONDS_EACH}s"
  nice -n 19 "$BUILD_DIR/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$out/" -print_final_stats=1 "$out/corpus" "fuzz/corpus/$t" 2>&1 | tail -n 25 \
    || echo "fuzz_$t: stopped with a finding, see $out"
done
