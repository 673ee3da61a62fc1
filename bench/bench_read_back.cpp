// What --verify and the checksums add to a transfer: the read-back of a 4 MiB
// write on the simulated adapter (compare with BM_WriteEngineSimulatedAdapter),
// and the streamed CRC32 + SHA-1 + SHA-256 over 4 MiB of read data.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "link/session.h"
#include "ops/read_back.h"
#include "ops/write_engine.h"
#include "sim/sim_adapter.h"
#include "support/digests.h"
#include "support/quiet_host.h"

using namespace cartivo;
namespace fs = std::filesystem;

namespace {

std::string ScratchFile(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / "cartivo-bench";
  fs::create_directories(dir);
  return (dir / name).string();
}

// The card is written once before the loop, so the timing covers only the read-back and its
// comparison.
void BM_ReadBackAfterWriteSimulatedAdapter(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  const std::string source = ScratchFile("read-back-source.bin");
  std::vector<char> bytes(size);
  // i * 13 alone repeats every 256 bytes; the shift adds one for each KiB, so byte 0 is 0 but byte
  // 1024 is 1, and neighbouring KiB differ.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 + (i >> 10));
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // engine opens it.
  std::ofstream(source, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
  const std::string image = ScratchFile("read-back-card.bin");
  // An image left by an earlier run goes first, with its save file, so that Open creates a new
  // one.
  fs::remove(image);
  fs::remove(image + ".sav");
  QuietHost host;
  Session session(host);
  auto sim = SimAdapter::Open(image, true);
  sim->SetRecording(false);
  session.SetLink(std::move(sim));
  if (!WriteToCard(session, {source, nullptr, false}, WriteMode::Flash, false)) {
    state.SkipWithError("write failed");
    return;
  }
  for (auto _ : state) {
    if (!ReadBackAndCompare(session, source, Command::ReadFlash, 0, static_cast<int64_t>(size)).ok) {
      state.SkipWithError("read-back differs");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ReadBackAfterWriteSimulatedAdapter)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

void BM_StreamDigests(benchmark::State& state) {
  std::vector<uint8_t> block(4096);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
  // 4 MiB in blocks of 4096 bytes makes 1024 updates a pass.
  const auto blocks = static_cast<size_t>(state.range(0)) / block.size();
  for (auto _ : state) {
    // New digests for each pass, so no state carries over from the last.
    StreamDigests digests;
    for (size_t i = 0; i < blocks; ++i) digests.Update(block);
    // Counts as a use of the result, so the compiler cannot drop the hashing as dead work.
    benchmark::DoNotOptimize(digests.Result());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * blocks * block.size()));
}
BENCHMARK(BM_StreamDigests)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
