// The host side of writing and reading: how fast the engines move payload when
// the adapter is never the limit (a link that takes every frame, the simulated
// adapter for reads). Reported as bytes per second of payload.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/null_link.h"
#include "link/session.h"
#include "ops/read_engine.h"
#include "ops/write_engine.h"
#include "sim/sim_adapter.h"
#include "support/log.h"
#include "support/operation_host.h"
#include "support/quiet_host.h"

using namespace cartivo;
namespace fs = std::filesystem;

namespace {

std::string Scratch(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / "cartivo-bench";
  fs::create_directories(dir);
  return (dir / name).string();
}

std::string MakeSource(size_t size) {
  const std::string path = Scratch("source.bin");
  std::vector<char> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31);
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
  return path;
}

// A session on a fresh erased simulated chip, recording nothing.
void ConnectSim(Session& session, const std::string& name) {
  const std::string image = Scratch(name);
  fs::remove(image);
  fs::remove(image + ".sav");
  auto sim = SimAdapter::Open(image, true);
  sim->SetRecording(false);
  session.SetLink(std::move(sim));
}

void BM_WriteEngineNullLink(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  const std::string source = MakeSource(size);
  QuietHost host;
  Session session(host);
  session.SetLink(std::make_unique<NullLink>());
  for (auto _ : state) {
    if (!WriteToCard(session, {source, nullptr, false}, WriteMode::Flash, false)) {
      state.SkipWithError("write failed");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_WriteEngineNullLink)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

// The same with a run log attached, as the window always has one: the log takes
// a stage's start and end, not its steps, so it costs the write nothing measurable.
void BM_WriteEngineNullLinkLogged(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  const std::string source = MakeSource(size);
  QuietHost host;
  std::string error;
  fs::remove(Scratch("bench.log"));
  std::shared_ptr<RunLog> log = RunLog::Open(Scratch("bench.log"), nullptr, &error);
  if (!log) {
    state.SkipWithError(error.c_str());
    return;
  }
  host.SetLog(log);
  Session session(host);
  session.SetLink(std::make_unique<NullLink>());
  for (auto _ : state) {
    if (!WriteToCard(session, {source, nullptr, false}, WriteMode::Flash, false)) {
      state.SkipWithError("write failed");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_WriteEngineNullLinkLogged)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

void BM_WriteEngineSimulatedAdapter(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  const std::string source = MakeSource(size);
  QuietHost host;
  Session session(host);
  ConnectSim(session, "write-card.bin");
  for (auto _ : state) {
    if (!WriteToCard(session, {source, nullptr, false}, WriteMode::Flash, false)) {
      state.SkipWithError("write failed");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_WriteEngineSimulatedAdapter)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

void BM_ReadEngineSimulatedAdapter(benchmark::State& state) {
  const auto size = static_cast<int32_t>(state.range(0));
  QuietHost host;
  Session session(host);
  ConnectSim(session, "read-card.bin");
  const std::string out = Scratch("dump.bin");
  for (auto _ : state) {
    if (!ReadToFile(session, 0, size, Command::ReadFlash, out)) state.SkipWithError("read failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_ReadEngineSimulatedAdapter)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
