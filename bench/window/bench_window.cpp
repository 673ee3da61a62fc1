// The write engine as the window runs it, side by side with the engine alone,
// over a link that takes every frame at once: what remains is the window's own
// cost. Through the window the engine runs on the runner's thread and its
// progress, status texts and bar positions travel to the window's thread, whose
// event loop keeps running meanwhile. Reported as payload bytes per second. The
// window's cost is mostly fixed per operation: handing the job to its thread,
// hearing of its end, and painting the window locked and unlocked again (about
// a millisecond each time here, on the offscreen platform). Over this link, far
// faster than any adapter, it weighs most on the smallest write.
//
// Each operation is timed from its start until the window has heard of its end,
// from a window that has painted what the last one left ("settled", as between
// two operations a user starts), and also back to back, where the picture of
// one operation's end is painted while the next one runs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/null_link.h"
#include "link/link.h"
#include "ops/write_engine.h"
#include "support/quiet_host.h"
#include "ui/main_form.h"
#include "ui/operation_runner.h"

using namespace cartivo;

namespace {

std::string MakeSource(size_t size) {
  const auto dir = std::filesystem::temp_directory_path() / "cartivo-bench";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "window-source.bin").string();
  std::vector<char> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31);
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
  return path;
}

void BM_WriteEngineAlone(benchmark::State& state) {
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
// A page, and the largest chip whole.
BENCHMARK(BM_WriteEngineAlone)->Arg(4 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteEngineThroughWindow(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  const std::string source = MakeSource(size);
  TMainForm form("null");
  // The access rule counts as installed: no start-up box, nothing written to the system.
  const std::string rules = (std::filesystem::temp_directory_path() / "cartivo-bench").string();
  std::ofstream(rules + "/60-cartivo.rules") << "# bench\n";
  form.SetRuleFolders({rules, {rules}});
  form.show();
  while (!form.Started() || !form.Idle()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  Session& session = form.GetSession();
  session.SetLink(std::make_unique<NullLink>());
  OperationRunner runner;
  // Where the time goes, in microseconds an operation: until the job's thread
  // runs, the job itself, and from its end until the window has heard of it.
  using Clock = std::chrono::steady_clock;
  const auto micros = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
  double toStart = 0, inJob = 0, toEnd = 0;
  const bool settled = state.range(1) != 0;
  for (auto _ : state) {
    bool ok = false;
    const Clock::time_point asked = Clock::now();
    Clock::time_point ended;
    runner.Start(OperationRunner::Kind::Operation, [&] {
      const Clock::time_point began = Clock::now();
      form.Host().BeginOperation(OperationKind::AdvancedWrite, true);
      ok = WriteToCard(session, {source, nullptr, false}, WriteMode::Flash, false).Done();
      form.Host().OperationEnded(OperationKind::AdvancedWrite);
      ended = Clock::now();
      toStart += micros(began - asked);
      inJob += micros(ended - began);
    });
    // The window's loop runs as it does for the user, until the job's end has reached it.
    while (runner.Running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    toEnd += micros(Clock::now() - ended);
    if (!ok) state.SkipWithError("write failed");
    if (settled) {
      // The window paints the operation's end before the next one starts.
      state.PauseTiming();
      QCoreApplication::processEvents();
      state.ResumeTiming();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  const auto runs = static_cast<double>(state.iterations());
  state.counters["startUs"] = toStart / runs;
  state.counters["jobUs"] = inJob / runs;
  state.counters["endUs"] = toEnd / runs;
}
BENCHMARK(BM_WriteEngineThroughWindow)
    ->ArgNames({"size", "settled"})
    ->ArgsProduct({{4 << 20, 16 << 20}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
