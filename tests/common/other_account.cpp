/*
 * Puts a copy of a program into a new folder under /tmp, opens both to other accounts and
 * remembers the path, so that a second request for the same program gets the same copy. The
 * folders are removed by the destructor of one static object at normal process exit.
 */
#include "common/other_account.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <system_error>

namespace cartivo::testing {
namespace {

namespace fs = std::filesystem;

// The copies made by this process, removed with it.
struct Copies {
  std::map<std::string, std::string> byProgram;
  std::map<std::string, std::string> folders;
  ~Copies() {
    for (const auto& [program, folder] : folders) {
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
  }
};

Copies& TheCopies() {
  static Copies copies;
  return copies;
}

}  // namespace

std::string ReachableCopy(const std::string& program) {
  Copies& copies = TheCopies();
  if (const auto it = copies.byProgram.find(program); it != copies.byProgram.end()) return it->second;
  std::error_code ec;
  std::string pattern = (fs::path("/tmp") / "cartivo-run-XXXXXX").string();
  // mkdtemp writes the chosen name into pattern itself.
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  // Noted before the copy is tried, so the folder is removed even if a step below fails.
  copies.folders[program] = pattern;
  const fs::path copy = fs::path(pattern) / fs::path(program).filename();
  // mkdtemp creates the folder as 0700, which would keep other accounts out.
  if (::chmod(pattern.c_str(), 0755) != 0 || !fs::copy_file(program, copy, ec) ||
      ::chmod(copy.c_str(), 0755) != 0) {
    return {};
  }
  return copies.byProgram[program] = copy.string();
}

}  // namespace cartivo::testing
