// The write engine driven through the window's host: status bar, progress bar and
// event pumping between every block, over a link that takes every frame at once.
// What remains is the window's own cost per block. Reported as payload bytes per
// second; the window should never be what the user waits for (at least 4 MB/s).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/null_link.h"
#include "link/link.h"
#include "ops/write_engine.h"
#include "ui/main_form.h"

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

void BM_WriteEngineThroughWindow(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  const std::string source = MakeSource(size);
  TMainForm form("null");
  // The access rule counts as installed: no start-up box, nothing written to the system.
  const std::string rules = (std::filesystem::temp_directory_path() / "cartivo-bench").string();
  std::ofstream(rules + "/60-cartivo.rules") << "# bench\n";
  form.SetRuleFolders({rules, {rules}});
  form.show();
  while (!form.Started()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  Session& session = form.GetSession();
  session.SetLink(std::make_unique<NullLink>());
  for (auto _ : state) {
    form.Host().BeginOperation(OperationKind::AdvancedWrite, true);
    if (!WriteToCard(session, {source, nullptr, false}, WriteMode::Flash, false)) {
      state.SkipWithError("write failed");
    }
    session.Busy = false;
    form.Host().EndOperation(OperationKind::AdvancedWrite);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_WriteEngineThroughWindow)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
