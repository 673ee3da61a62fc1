// The page scan of the card listing over the simulated adapter: what the host
// spends per page, apart from the adapter's own pace.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "adapters/adapter_table.h"
#include "burn/rom_header.h"
#include "card/identify.h"
#include "card/listing.h"
#include "link/session.h"
#include "sim/sim_adapter.h"
#include "support/chips.h"
#include "support/operation_host.h"
#include "support/quiet_host.h"

using namespace cartivo;

namespace {

// A header at `at`: the signature, the title and the size code.
void PlaceHeader(std::vector<uint8_t>& chip, uint32_t at, const std::string& title, uint8_t code) {
  const uint8_t signature[4] = {0xBB, 0xB9, 0x33, 0x3E};
  std::copy(std::begin(signature), std::end(signature), chip.begin() + at + kHeaderSignatureOffset);
  std::fill(chip.begin() + at + kTitleOffset, chip.begin() + at + 0x150, 0);
  std::copy(title.begin(), title.end(), chip.begin() + at + kTitleOffset);
  chip[at + kRomSizeCodeOffset] = code;
}

// A temporary chip image; removed with its save file when the benchmark ends.
class Image {
 public:
  explicit Image(bool withGames) {
    std::string pattern = (std::filesystem::temp_directory_path() / "cartivo-bench-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) ::close(fd);
    path_ = pattern;
    std::vector<uint8_t> chip(kChips[1].size, 0xFF);  // two pages
    if (withGames) {
      // The worked example of the listing: menu, 32 KiB, 64 KiB and 1 MiB games.
      PlaceHeader(chip, 0x0, kMenuTitle, 0x00);
      PlaceHeader(chip, 0x8000, "SMALL", 0x00);
      PlaceHeader(chip, 0x10000, "MEDIUM", 0x01);
      PlaceHeader(chip, 0x100000, "LARGE", 0x05);
    }
    std::ofstream(path_, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(chip.data()), static_cast<std::streamsize>(chip.size()));
  }
  ~Image() {
    std::filesystem::remove(path_);
    std::filesystem::remove(path_ + ".sav");
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void ScanBenchmark(benchmark::State& state, bool withGames) {
  const Image image(withGames);
  QuietHost host;
  Session session(host);
  session.adapterAddress = SimAdapterAddress(image.path());
  session.openAdapter = AdapterOpenerWith({});
  if (!Reconnect(session) || !session.ChipKnown) {
    state.SkipWithError("the simulated adapter did not open");
    return;
  }
  auto* sim = dynamic_cast<SimAdapter*>(session.GetLink());
  sim->SetRecording(false);
  const int64_t before = sim->FrameCount();
  std::string summary;
  for (auto _ : state) {
    summary = ScanPage(session);
    benchmark::DoNotOptimize(summary);
  }
  const int64_t reads = sim->FrameCount() - before;
  state.SetItemsProcessed(reads);  // header reads
  state.SetBytesProcessed(reads * static_cast<int64_t>(kHeaderBlockSize));
  state.counters["reads/scan"] =
      static_cast<double>(reads) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.SetLabel(summary);
}

}  // namespace

static void BM_ScanPageWithGames(benchmark::State& state) { ScanBenchmark(state, true); }
BENCHMARK(BM_ScanPageWithGames)->Unit(benchmark::kMicrosecond);

static void BM_ScanPageEmpty(benchmark::State& state) { ScanBenchmark(state, false); }
BENCHMARK(BM_ScanPageEmpty)->Unit(benchmark::kMicrosecond);
