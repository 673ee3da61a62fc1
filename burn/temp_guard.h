// Owns a temporary file (a patched copy or a page image) and deletes it on
// every way out, unless the file is handed on to the caller.
#pragma once

#include <string>
#include <utility>

#include "support/file_util.h"

namespace cartivo {

// Tries for a temporary file: up to 1001 rounds, 1 ms apart.
constexpr int kTempDeleteRetries = 1000;

class TempFileGuard {
 public:
  TempFileGuard() = default;
  explicit TempFileGuard(std::string path) : path_(std::move(path)) {}
  ~TempFileGuard() { Delete(); }
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;

  const std::string& path() const { return path_; }
  // Takes over `path`; the file guarded so far is deleted first.
  void Reset(std::string path) {
    Delete();
    path_ = std::move(path);
  }
  // The caller now owns the file and deletes it.
  std::string Release() { return std::exchange(path_, std::string()); }

 private:
  void Delete() {
    if (!path_.empty()) DeleteFileRetry(path_, kTempDeleteRetries);
    path_.clear();
  }
  std::string path_;
};

}  // namespace cartivo
