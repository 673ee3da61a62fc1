#include "support/work_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "support/temp_file.h"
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

// A folder of this user's own under `parent`, made when missing. Another user could
// have made it first (or left a link there) to read or replace the check file.
std::string OwnFolderIn(const std::string& parent, const std::string& name) {
  const std::string folder = parent + "/" + name;
  ::mkdir(folder.c_str(), 0700);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
      (st.st_mode & 077) == 0) {
    return folder;
  }
  return "";
}

// The folder, made when missing, when this user can keep files in it; else "".
std::string Usable(const std::string& folder) {
  MakeFolders(folder);
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
                 ::access(folder.c_str(), W_OK | X_OK) == 0
             ? folder
             : "";
}

}  // namespace

std::string WorkFolderFor(const std::string& passwordHome) {
  if (const char* dir = std::getenv("CARTIVO_WORK_DIR"); dir && *dir) {
    MakeFolders(dir);
    return AddBackslash(dir);
  }
  // A home that cannot be had (the password file names /nonexistent for system
  // accounts) is passed over for a folder that can.
  std::vector<std::string> candidates;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
    candidates.push_back(std::string(data) + "/cartivo");
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    candidates.push_back(std::string(home) + "/.local/share/cartivo");
  } else if (!passwordHome.empty()) {
    candidates.push_back(passwordHome + "/.local/share/cartivo");
  }
  for (const auto& candidate : candidates) {
    if (const std::string folder = Usable(candidate); !folder.empty()) return AddBackslash(folder);
  }
  // Last resort: a folder of this user's own in the runtime folder or the temporary one.
  // A fixed shared name would let another user create it first.
  const std::string name = "cartivo-" + std::to_string(::getuid());
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    if (const std::string folder = OwnFolderIn(runtime, "cartivo"); !folder.empty() && !Usable(folder).empty()) {
      return AddBackslash(folder);
    }
  }
  std::string tmp = TempDirectory();
  if (tmp.size() > 1) tmp.pop_back();  // the trailing separator
  const std::string folder = OwnFolderIn(tmp, name);
  return folder.empty() || Usable(folder).empty() ? "" : AddBackslash(folder);
}

std::string WorkFolder() { return WorkFolderFor(HomeOfUser()); }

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
