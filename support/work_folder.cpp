#include "support/work_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "support/text_util.h"

namespace cartivo {

namespace {
void MakeFolders(const std::string& path) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at == path.size() || path[at] == kPathSeparator) {
      ::mkdir(path.substr(0, at).c_str(), 0700);
    }
  }
}
// The user's home from the password database, for a session without $HOME.
std::string HomeOfUser() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && *found->pw_dir) {
    return found->pw_dir;
  }
  return "";
}

// Last resort: a folder of this user's own under /tmp. A fixed shared name would let
// another user create it first and read or replace the check file.
std::string PrivateTmpFolder() {
  const std::string folder = "/tmp/cartivo-" + std::to_string(::getuid());
  ::mkdir(folder.c_str(), 0700);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
      (st.st_mode & 077) == 0) {
    return folder;
  }
  return "";
}

}  // namespace

std::string WorkFolder() {
  std::string folder;
  if (const char* dir = std::getenv("CARTIVO_WORK_DIR"); dir && *dir) {
    folder = dir;
  } else if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
    folder = std::string(data) + "/cartivo";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folder = std::string(home) + "/.local/share/cartivo";
  } else if (const std::string user = HomeOfUser(); !user.empty()) {
    folder = user + "/.local/share/cartivo";
  } else {
    folder = PrivateTmpFolder();
    if (folder.empty()) return "";
  }
  MakeFolders(folder);
  return AddBackslash(folder);
}

namespace {
// Never a bare name: that would land in whatever the current folder is.
std::string InWorkFolder(const char* name) {
  const std::string folder = WorkFolder();
  return folder.empty() ? "" : folder + name;
}
}  // namespace

std::string CheckFilePath() { return InWorkFolder("CARTIVO.TMP"); }
std::string TestRomFilePath() { return InWorkFolder("GBTestROM.gb"); }
std::string TestSramFilePath() { return InWorkFolder("GBTestSRAM.sav"); }

}  // namespace cartivo
