// Helpers shared by the burn tests: the temporary files a test leaves behind,
// and a disk that fills up.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_file.h"
#include "support/text_util.h"

namespace cartivo::testing {

// Files in this process's private temporary folder (patched copies, page images).
inline std::vector<std::string> TempFilesLeft() {
  const std::string probe = NewTempFileName();
  std::filesystem::remove(probe);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FolderOf(probe))) {
    names.push_back(entry.path().string());
  }
  return names;
}

// While it lives, no file of this process can grow past `bytes`: writes beyond
// fail as they would on a full disk.
class DiskFullAfter {
 public:
  explicit DiskFullAfter(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, saved_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~DiskFullAfter() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  DiskFullAfter(const DiskFullAfter&) = delete;
  DiskFullAfter& operator=(const DiskFullAfter&) = delete;

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

}  // namespace cartivo::testing
