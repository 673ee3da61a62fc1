// The modelled time of a 4 MiB page write, the same write with its read-back
// (the default), a page of padded ROMs (frames of 0xFF inside an erased block
// are not sent) against the same page with every frame sent, and a 4 MiB read
// on a full-speed USB bus, one transfer at a time and through the pipeline,
// beside the card's own limit for writing (its program and erase times) and the bus's. The engines run for real
// over a link with a virtual clock (bus_model.h); the figures are counters in
// modelled seconds, not the benchmark's own time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bus_model.h"
#include "common/rom_builder.h"
#include "link/session.h"
#include "link/usb_link.h"
#include "ops/read_engine.h"
#include "ops/write_engine.h"
#include "support/quiet_host.h"

using namespace cartivo;
namespace fs = std::filesystem;

namespace {

constexpr int64_t kFourMiB = 4 << 20;

std::string PageSource() {
  const fs::path dir = fs::temp_directory_path() / "cartivo-bench";
  fs::create_directories(dir);
  const std::string path = (dir / "model-page.bin").string();
  std::vector<char> bytes(kFourMiB);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

BusParams Params(const benchmark::State& state) {
  BusParams p;
  p.depth = static_cast<size_t>(state.range(0));
  return p;
}

void Describe(benchmark::State& state, const BusParams& p) {
  state.counters["depth"] = static_cast<double>(p.depth);
  state.counters["packets_per_ms"] = 1000.0 / p.packetUs;
  state.counters["completion_ms"] = p.completionUs / 1000;
  state.counters["program_us"] = p.programUs;
  state.counters["erase_s"] = p.eraseUs / 1e6;
}

// `readBack`: the write reads the page back and compares it once every frame went out.
void ModelPageWrite(benchmark::State& state, bool readBack) {
  const std::string source = PageSource();
  const BusParams p = Params(state);
  for (auto _ : state) {
    QuietHost host;
    Session session(host);
    auto link = std::make_unique<BusModelLink>(p);
    BusModelLink* model = link.get();
    session.SetLink(std::move(link));
    // The full write: the format, then every frame (bench_rewrite.cpp has the difference).
    WriteSource full{source, nullptr, false};
    full.fullWrite = true;
    if (!WriteToCard(session, full, WriteMode::Flash, false, readBack)) {
      state.SkipWithError(readBack ? "write or read-back failed" : "write failed");
    }
    Describe(state, p);
    state.counters["model_s"] = model->NowUs() / 1e6;
    state.counters["card_limit_s"] = model->CardBusyUs() / 1e6;
    state.counters["over_card_limit"] = model->NowUs() / model->CardBusyUs() - 1;
    state.counters["frames"] = static_cast<double>(model->Frames());
  }
}

void BM_ModelPageWrite(benchmark::State& state) { ModelPageWrite(state, false); }
BENCHMARK(BM_ModelPageWrite)
    ->Arg(1)
    ->Arg(4)
    ->Arg(kUsbWriteQueueDepth)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The card limit stays the write's own: reading back adds bus time, not card time.
void BM_ModelPageWriteVerify(benchmark::State& state) { ModelPageWrite(state, true); }
BENCHMARK(BM_ModelPageWriteVerify)
    ->Arg(1)
    ->Arg(kUsbWriteQueueDepth)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A page of eight 512 KiB ROMs padded as the bank-switching test ROMs are:
// `codeBytes` at the start of each 16 KiB bank, 0xFF after. With `noPadding` every
// 0xFF becomes 0xFE: the same page, but no frame can be left out.
std::string PaddedPageSource(uint32_t codeBytes, bool noPadding, double* paddedFrames) {
  const fs::path dir = fs::temp_directory_path() / "cartivo-bench";
  fs::create_directories(dir);
  const std::string path =
      (dir / ("model-padded-" + std::to_string(codeBytes) + (noPadding ? "-full" : "") + ".bin")).string();
  std::vector<uint8_t> page;
  for (uint8_t rom = 0; rom < 8; ++rom) {
    const auto bytes = testing::MakePaddedRom("MBC TEST " + std::to_string(rom), 0x80000, codeBytes,
                                              static_cast<uint8_t>(rom + 1));
    page.insert(page.end(), bytes.begin(), bytes.end());
  }
  int64_t blank = 0;
  for (size_t at = 0; at < page.size(); at += 32) {
    blank += std::all_of(page.begin() + at, page.begin() + at + 32, [](uint8_t b) { return b == 0xFF; });
  }
  if (paddedFrames) *paddedFrames = static_cast<double>(blank) / static_cast<double>(page.size() / 32);
  if (noPadding) std::replace(page.begin(), page.end(), uint8_t{0xFF}, uint8_t{0xFE});
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(page.data()), static_cast<std::streamsize>(page.size()));
  return path;
}

struct ModelledWrite {
  double seconds = 0, cardSeconds = 0, frames = 0;
};

ModelledWrite ModelWrite(const std::string& source, const BusParams& p, bool readBack,
                         benchmark::State& state) {
  QuietHost host;
  Session session(host);
  auto link = std::make_unique<BusModelLink>(p);
  BusModelLink* model = link.get();
  session.SetLink(std::move(link));
  WriteSource full{source, nullptr, false};
  full.fullWrite = true;
  if (!WriteToCard(session, full, WriteMode::Flash, false, readBack)) {
    state.SkipWithError("write failed");
  }
  return {model->NowUs() / 1e6, model->CardBusyUs() / 1e6, static_cast<double>(model->Frames())};
}

// Args: bytes of code a bank (160: ~99 % of the frames 0xFF, 1300: ~92 %), depth.
// `readBack`: with the read-back after the write (the default), which reads the whole page.
void ModelPaddedPageWrite(benchmark::State& state, bool readBack) {
  const auto codeBytes = static_cast<uint32_t>(state.range(0));
  BusParams p;
  p.depth = static_cast<size_t>(state.range(1));
  double padded = 0;
  const std::string source = PaddedPageSource(codeBytes, false, &padded);
  const std::string everyFrame = PaddedPageSource(codeBytes, true, nullptr);
  for (auto _ : state) {
    const ModelledWrite skip = ModelWrite(source, p, readBack, state);
    const ModelledWrite all = ModelWrite(everyFrame, p, readBack, state);
    Describe(state, p);
    state.counters["padded_frames_pct"] = padded * 100;
    state.counters["model_s"] = skip.seconds;
    state.counters["every_frame_s"] = all.seconds;
    state.counters["saved_pct"] = (1 - skip.seconds / all.seconds) * 100;
    state.counters["frames"] = skip.frames;
    state.counters["every_frames"] = all.frames;
    // The card's own limit when every byte is programmed: the padded page beats it.
    state.counters["card_limit_every_byte_s"] = all.cardSeconds;
  }
}

void BM_ModelPaddedPageWrite(benchmark::State& state) { ModelPaddedPageWrite(state, false); }
BENCHMARK(BM_ModelPaddedPageWrite)
    ->Args({160, 1})
    ->Args({160, kUsbWriteQueueDepth})
    ->Args({1300, 1})
    ->Args({1300, kUsbWriteQueueDepth})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ModelPaddedPageWriteVerify(benchmark::State& state) { ModelPaddedPageWrite(state, true); }
BENCHMARK(BM_ModelPaddedPageWriteVerify)
    ->Args({160, kUsbWriteQueueDepth})
    ->Args({1300, kUsbWriteQueueDepth})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ModelRead(benchmark::State& state) {
  const BusParams p = Params(state);
  const fs::path out = fs::temp_directory_path() / "cartivo-bench" / "model-read.bin";
  fs::create_directories(out.parent_path());
  for (auto _ : state) {
    QuietHost host;
    Session session(host);
    auto link = std::make_unique<BusModelLink>(p);
    BusModelLink* model = link.get();
    session.SetLink(std::move(link));
    if (!ReadToFile(session, 0, kFourMiB, Command::ReadFlash, out.string())) {
      state.SkipWithError("read failed");
    }
    const double blocks = static_cast<double>(kFourMiB / kReadBlockSize);
    Describe(state, p);
    state.counters["model_s"] = model->NowUs() / 1e6;
    state.counters["bus_s"] = model->BusUs() / 1e6;
    // The bound: the bus time plus one completion latency per 4096-byte block.
    state.counters["bound_s"] = (model->BusUs() + blocks * p.completionUs) / 1e6;
  }
}
BENCHMARK(BM_ModelRead)->Arg(1)->Arg(kUsbWriteQueueDepth)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
