// Helpers shared by the fuzz targets: a scratch folder for the files a target
// needs, whole-file reads and writes, and a host that shows nothing.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/operation_host.h"

namespace cartivo::fuzz {

class ScratchDir {
 public:
  ScratchDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/cartivo-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

inline void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  if (std::fclose(file) != 0) std::abort();
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  uint8_t chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(file);
  return bytes;
}

class SilentHost : public OperationHost {
 public:
  void SetStatus(int panel, const std::string& text) override { status_[panel] = text; }
  std::string Status(int panel) const override { return status_[panel]; }
  void SetProgress(int position) override { progress_ = position; }
  int Progress() const override { return progress_; }
  void ProcessEvents() override {}
  int MsgBox(const std::string&, const std::string&, MsgButtons buttons, MsgIcon) override {
    ++boxes;
    return buttons == MsgButtons::YesNo ? kIdYes : kIdOk;
  }
  void ShowBusyPanel(const std::string&) override {}
  void HideBusyPanel() override {}
  int boxes = 0;

 private:
  std::string status_[2];
  int progress_ = 0;
};

}  // namespace cartivo::fuzz
