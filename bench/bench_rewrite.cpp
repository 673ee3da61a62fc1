// The modelled time of a write that sends only what differs, each beside the
// full write (every block, the format first) of the same page in the same run,
// both with the read-back: the same page written again, a page of seven games
// with an eighth of 256 KiB added, a 1 MiB game with 2 KiB of its code changed,
// and a first write to an erased page. The engines run for real over the bus
// model (bus_model.h); the figures are counters in modelled seconds.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "burn/burn_list.h"
#include "bus_model.h"
#include "card/listing.h"
#include "common/rom_builder.h"
#include "link/session.h"
#include "link/usb_link.h"
#include "ops/write_engine.h"
#include "support/quiet_host.h"

using namespace cartivo;
namespace fs = std::filesystem;

namespace {

// A card on the bus model that keeps what earlier writes put on it.
class ModelCard {
 public:
  ModelCard() : session_(host_) {
    BusParams p;
    p.depth = kUsbWriteQueueDepth;
    auto link = std::make_unique<BusModelLink>(p);
    model_ = link.get();
    session_.SetLink(std::move(link));
  }
  struct Timed {
    double seconds = 0, frames = 0;
    bool ok = false;
  };
  // The write of `source` alone: its modelled time and frames. The page is
  // listed first, untimed, as the window and cartivo-cli list it before any write
  // (the question about its games, and which of them may stay where they are).
  Timed Write(WriteSource source, bool full) {
    source.fullWrite = full;
    ScanPage(session_);
    const double start = model_->NowUs();
    const int64_t frames = model_->Frames();
    const bool ok = WriteToCard(session_, source, WriteMode::Flash, false, true).Done();
    return {(model_->NowUs() - start) / 1e6, static_cast<double>(model_->Frames() - frames), ok};
  }

 private:
  QuietHost host_;
  Session session_;
  BusModelLink* model_ = nullptr;
};

fs::path Folder() {
  const fs::path dir = fs::temp_directory_path() / "cartivo-bench" / "rewrite";
  fs::create_directories(dir);
  return dir;
}

std::string Saved(const std::string& name, const std::vector<uint8_t>& bytes) {
  const fs::path path = Folder() / name;
  cartivo::testing::WriteFile(path, bytes);
  return path.string();
}

// Every case: the rewrite beside the full write of the same source, and what it costs
// over (or saves from) that.
void Report(benchmark::State& state, const ModelCard::Timed& rewrite, const ModelCard::Timed& full) {
  if (!rewrite.ok || !full.ok) state.SkipWithError("a write failed");
  state.counters["rewrite_s"] = rewrite.seconds;
  state.counters["full_s"] = full.seconds;
  state.counters["ratio"] = rewrite.seconds / full.seconds;
  state.counters["rewrite_frames"] = rewrite.frames;
  state.counters["full_frames"] = full.frames;
}

BurnList ListOf(const std::vector<std::string>& paths) {
  BurnList list;
  for (const auto& path : paths) list.AddFile(path);
  return list;
}

// A 4 MiB page written again as it is.
void BM_RewriteSamePage(benchmark::State& state) {
  std::vector<uint8_t> page(4 << 20);
  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i * 7);
  const std::string path = Saved("page.bin", page);
  for (auto _ : state) {
    ModelCard card;
    card.Write({path, nullptr, false}, true);
    const ModelCard::Timed again = card.Write({path, nullptr, false}, false);
    ModelCard fresh;
    fresh.Write({path, nullptr, false}, true);
    Report(state, again, fresh.Write({path, nullptr, false}, true));
  }
}
BENCHMARK(BM_RewriteSamePage)->Iterations(1)->Unit(benchmark::kMillisecond);

// Seven games behind the menu, then the same seven and an eighth of 256 KiB.
void BM_RewriteOneGameAdded(benchmark::State& state) {
  const std::vector<std::pair<const char*, uint32_t>> seven = {
      {"G32K", 0x8000},   {"G64K", 0x10000}, {"G128K", 0x20000}, {"G256K", 0x40000},
      {"G512K", 0x80000}, {"G1M", 0x100000}, {"G1MB", 0x100000}};
  std::vector<std::string> paths;
  uint8_t seed = 1;
  for (const auto& [title, size] : seven) {
    paths.push_back(Saved(std::string(title) + ".gb", cartivo::testing::MakeRom(title, size, seed++)));
  }
  const BurnList before = ListOf(paths);
  paths.push_back(Saved("EIGHTH.gb", cartivo::testing::MakeRom("EIGHTH", 0x40000, seed)));
  const BurnList after = ListOf(paths);
  for (auto _ : state) {
    ModelCard card;
    card.Write({"", &before, false}, false);
    const ModelCard::Timed added = card.Write({"", &after, false}, false);
    ModelCard other;
    other.Write({"", &before, false}, false);
    Report(state, added, other.Write({"", &after, false}, true));
  }
}
BENCHMARK(BM_RewriteOneGameAdded)->Iterations(1)->Unit(benchmark::kMillisecond);

// A 1 MiB game, then its next build: 2 KiB of code changed and its global checksum with it.
void BM_RewriteChangedGame(benchmark::State& state) {
  std::vector<uint8_t> rom = cartivo::testing::MakeRom("HOMEBREW", 0x100000, 9);
  const BurnList first = ListOf({Saved("build1.gb", rom)});
  for (size_t i = 0x64000; i < 0x64800; ++i) rom[i] = static_cast<uint8_t>(rom[i] ^ 0x5A);
  rom[0x14E] = static_cast<uint8_t>(rom[0x14E] + 1);
  const BurnList next = ListOf({Saved("build2.gb", rom)});
  for (auto _ : state) {
    ModelCard card;
    card.Write({"", &first, false}, false);
    const ModelCard::Timed changed = card.Write({"", &next, false}, false);
    ModelCard other;
    other.Write({"", &first, false}, false);
    Report(state, changed, other.Write({"", &next, false}, true));
  }
}
BENCHMARK(BM_RewriteChangedGame)->Iterations(1)->Unit(benchmark::kMillisecond);

// A first write to an erased page: the read costs, nothing is saved.
void BM_FirstWriteToErasedPage(benchmark::State& state) {
  std::vector<uint8_t> page(4 << 20);
  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i * 7);
  const std::string path = Saved("page.bin", page);
  for (auto _ : state) {
    ModelCard card;
    const ModelCard::Timed first = card.Write({path, nullptr, false}, false);
    ModelCard fresh;
    Report(state, first, fresh.Write({path, nullptr, false}, true));
  }
}
BENCHMARK(BM_FirstWriteToErasedPage)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
