#include "ops/read_engine.h"

#include <vector>

#include "link/session.h"
#include "ops/progress.h"
#include "support/file_util.h"

namespace cartivo {

bool ReadToFile(Session& s, int32_t start, int32_t end, Command command, const std::string& path) {
  OperationHost& host = s.Host();
  s.Busy = true;
  host.SetStatus(kPanelOperation, "Now reading...");
  host.ProcessEvents();
  host.SetProgress(0);
  const int64_t total = int64_t{end} - start;
  OperationProgress progress(host, "Now reading...  Estimate remain time: ", total);
  FileHandle file(path, "wb");
  if (!file) {
    host.SetStatus(kPanelOperation, "File create error!");
    return false;
  }
  host.ReadFileStarted(path);
  std::vector<uint8_t> block(kReadBlockSize);
  for (int64_t done = 0; done < total;) {
    host.ProcessEvents();
    if (!s.Busy) return false;
    const auto n = static_cast<uint32_t>(std::min<int64_t>(kReadBlockSize, total - done));
    if (!s.ReadBlock(command, static_cast<int32_t>(start + done), n, block.data())) return false;
    if (!WriteAll(file.get(), block.data(), n)) {
      host.SetStatus(kPanelOperation, "File write error!");
      s.Busy = false;
      return false;
    }
    host.ReadFileData({block.data(), n});
    done += n;
    progress.Advance(done);
  }
  // Buffered bytes reach the disk only here; a full disk shows up now at the latest.
  if (!file.Close()) {
    host.SetStatus(kPanelOperation, "File write error!");
    s.Busy = false;
    return false;
  }
  progress.Complete("Read complete.  Time used: ");
  return true;
}

}  // namespace cartivo
