/*
 * Times the encoding of one command frame and one 32-byte data frame with no link involved, moving
 * the address on each pass; DoNotOptimize keeps the otherwise unused frames from being dropped.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "link/frames.h"

using namespace cartivo;

static void BM_EncodeCommandFrame(benchmark::State& state) {
  uint32_t address = 0;
  for (auto _ : state) {
    auto frame = EncodeCommandFrame(Command::ReadFlash, address, 4096);
    benchmark::DoNotOptimize(frame);
    address += 4096;
  }
}
BENCHMARK(BM_EncodeCommandFrame);

static void BM_EncodeDataFrame(benchmark::State& state) {
  std::vector<uint8_t> block(32, 0xA5);
  uint32_t address = 0;
  for (auto _ : state) {
    auto frame = EncodeDataFrame(Command::WriteFlash, address, block);
    benchmark::DoNotOptimize(frame);
    address += 32;
  }
  // Payload bytes only, whatever the frame adds around them.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 32);
}
BENCHMARK(BM_EncodeDataFrame);

BENCHMARK_MAIN();
