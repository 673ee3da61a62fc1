#include "ops/save_name.h"

#include <cerrno>

#include "ops/flows.h"
#include "support/atomic_output.h"
#include "support/file_util.h"
#include "support/platform.h"
#include "support/text_util.h"

namespace cartivo {

namespace {
constexpr const char* kSaveExtension = ".sav";
// A card title has 16 bytes at most; a longer one given here is cut, so that the
// time and a number still fit the file system's 255 bytes.
constexpr size_t kTitleBytes = 64;

std::string Stem(const std::string& title, const std::tm& local) {
  const std::string name = title.empty() ? "card" : GameFileName(title.substr(0, kTitleBytes));
  char stamp[32];
  if (std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &local) == 0) stamp[0] = '\0';
  return name + stamp;
}

std::tm LocalTime(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  return platform::LocalTime(t);
}
}  // namespace

std::string DatedSaveName(const std::string& title, const std::tm& local) {
  return Stem(title, local) + kSaveExtension;
}

std::string DatedSaveName(const std::string& title, std::chrono::system_clock::time_point when) {
  return DatedSaveName(title, LocalTime(when));
}

std::string UnusedDatedSaveName(const std::string& folder, const std::string& title,
                                std::chrono::system_clock::time_point when) {
  const std::string stem = AddBackslash(folder) + Stem(title, LocalTime(when));
  std::string path = stem + kSaveExtension;
  // A dangling link counts as taken too: writing through it would land elsewhere.
  for (int n = 2; FileExists(path); ++n) path = stem + "-" + std::to_string(n) + kSaveExtension;
  return path;
}

std::string TakeDatedSaveName(const std::string& folder, const std::string& title,
                              std::chrono::system_clock::time_point when, int& error) {
  const std::string stem = AddBackslash(folder) + Stem(title, LocalTime(when));
  std::string path = stem + kSaveExtension;
  constexpr int kTries = 10000;
  for (int n = 2;; ++n) {
    if (ReserveOutputName(path)) {
      error = 0;
      return path;
    }
    error = errno;
    if (error != EEXIST || n > kTries) return path;
    path = stem + "-" + std::to_string(n) + kSaveExtension;
  }
}

}  // namespace cartivo
